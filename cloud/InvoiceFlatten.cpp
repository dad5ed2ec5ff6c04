/*
 * Turns an invoice object of a cloud answer into a field list. It uses the definitions of the
 * object's type from the settings snapshot; attachments (type 101) use the definitions of their
 * annex type instead. Plain fields take the member's text, and list fields become one text of rows
 * and cells joined by the separators.
 */
#include "cloud/InvoiceFlatten.h"

#include "core/JsonAccess.h"
#include "core/JsonMember.h"
#include "core/config/SystemSettingInfo.h"

namespace {

constexpr int kAttachmentType = 101;

// An absent key gives a single space or an empty text, depending on the mode.
QString CellValue(const Json::Value& element, const QString& key, MissingCell missing)
{
    const std::string k = key.toStdString();
    if (!JsonHasMember(element, k.c_str()))
        return missing == MissingCell::Blank ? QStringLiteral(" ") : QString();
    return JsonIntegralOrText(JsonMember(element, k));
}

// Only "state" is translated, and only its codes 1 and 2; every other value passes through
// unchanged.
QString TranslateState(const QString& key, const QString& value)
{
    if (key != QLatin1String("state"))
        return value;
    if (value == QLatin1String("1"))
        return QStringLiteral("正常");
    if (value == QLatin1String("2"))
        return QStringLiteral("疑票");
    return value;
}

// A null result means no annex entry matches annexCode, and the caller then skips that settings
// entry.
const QList<InvoiceFieldItem>* DefinitionsFor(const SystemSettingInfo& settings,
                                              const InvoiceTypeFields& entry, int typeCode, int annexCode)
{
    if (typeCode != kAttachmentType)
        return &entry.vecFields;
    for (const InvoiceTypeFields& annex : settings.vecAnnexType) {
        if (annex.InvoiceTypeIndex == annexCode)
            return &annex.vecFields;
    }
    return nullptr;
}

} // namespace

QString FlattenDetailRows(const Json::Value& rows, const QList<InvoiceFieldDetail>& details,
                          MissingCell missing)
{
    QString text;
    if (!rows.isArray())
        return text;
    // Example: two rows with the details a and b give "a:1&0_0&b:2&&a:3&0_0&b:4".
    for (Json::ArrayIndex i = 0; i < rows.size(); ++i) {
        if (i > 0)
            text += QLatin1String(kFlatRowSep);
        for (qsizetype d = 0; d < details.size(); ++d) {
            if (d > 0)
                text += QLatin1String(kFlatCellSep);
            text +=
                details[d].CloudName + QLatin1Char(':') + CellValue(rows[i], details[d].CloudName, missing);
        }
    }
    return text;
}

QList<InvoiceFieldItem> FlattenInvoiceInfo(Json::Value invoice)
{
    const int typeCode = JsonGetInt2(invoice, "invoiceType", "value");
    // -1 stands for a missing "annexType".
    const int annexCode =
        JsonHasMember(invoice, "annexType") ? JsonGetInt2(invoice, "annexType", "value") : -1;
    const Json::Value val = JsonGetValue(invoice, "val");

    const auto settings = SystemSettingSnapshot();
    QList<InvoiceFieldItem> result;
    // Every settings entry with the type's index adds its fields; FillFieldsFromInvoiceInfo, by
    // contrast, stops at the first.
    for (const InvoiceTypeFields& entry : settings->vecInvoiceType) {
        if (entry.InvoiceTypeIndex != typeCode)
            continue;
        const QList<InvoiceFieldItem>* defs = DefinitionsFor(*settings, entry, typeCode, annexCode);
        if (!defs)
            continue;
        for (const InvoiceFieldItem& def : *defs) {
            const std::string key = def.CloudName.toStdString();
            const bool present = JsonHasMember(val, key.c_str());
            InvoiceFieldItem item;
            item.FieldName = def.FieldName;
            item.CloudName = def.CloudName;
            item.bEditShow = def.bEditShow;
            // A list field is left out when it is absent, or when its member is neither null nor
            // an array. A plain field stays in the list, with an empty value when absent.
            if (!def.details.isEmpty()) {
                if (!present)
                    continue;
                const Json::Value& member = JsonMember(val, key);
                if (!member.isNull() && !member.isArray())
                    continue;
                item.value = FlattenDetailRows(member, def.details, MissingCell::Blank);
            } else if (present) {
                item.value = TranslateState(def.CloudName, JsonIntegralOrText(JsonMember(val, key)));
            }
            result.append(item);
        }
    }
    return result;
}
