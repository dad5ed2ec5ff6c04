/*
 * Builds the fee-type list JSON by string concatenation, quoting every text through JsonQuote.
 */
#include "core/config/FeeTypeListJson.h"

#include "core/JsonEscape.h"

#include <QStringList>

namespace {

QString RuleJson(const FeeTypeRule& rule)
{
    return QStringLiteral("{\"name\":") + JsonQuote(rule.name) + QStringLiteral(",\"fieldKey\":") +
           JsonQuote(rule.fieldKey) + QStringLiteral(",\"fieldValue\":") +
           JsonQuote(rule.fieldValue.join(u'#')) + u'}';
}

} // namespace

QString FeeTypeListToJson(const QList<FeeTypeInfo>& feeTypes)
{
    QStringList types;
    for (const FeeTypeInfo& fee : feeTypes) {
        QStringList rules;
        for (const FeeTypeRule& rule : fee.value)
            rules.append(RuleJson(rule));
        types.append(QStringLiteral("{\"key\":") + JsonQuote(fee.key) + QStringLiteral(",\"value\":[") +
                     rules.join(u',') + QStringLiteral("]}"));
    }
    return u'[' + types.join(u',') + u']';
}
