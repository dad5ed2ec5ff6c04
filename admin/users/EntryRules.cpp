/*
 * Whole-text pattern checks used by the user and company entry dialogs.
 */
#include "admin/users/EntryRules.h"

#include <QRegularExpression>

namespace {

bool MatchesWhole(const QString& pattern, const QString& text)
{
    // anchoredPattern makes a partial match fail: "12a" does not pass a digits-only rule. The
    // expression is compiled on every call.
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    return expression.match(text).hasMatch();
}

} // namespace

bool IsValidUserEmail(const QString& email)
{
    return MatchesWhole(QStringLiteral(R"(([0-9A-Za-z\-_\.]+)@([0-9a-z]+\.[a-z]{2,3}(\.[a-z]{2})?))"), email);
}

bool IsValidDutyNo(const QString& dutyNo)
{
    return MatchesWhole(
        QStringLiteral("(?:[A-Za-z0-9]{15}|[A-Za-z0-9]{17}|[A-Za-z0-9]{18}|[A-Za-z0-9]{20})"), dutyNo);
}

bool IsValidCompanyPhone(const QString& phone)
{
    return MatchesWhole(QStringLiteral("([0-9]{3,4}-)?[0-9]{7,8}"), phone);
}

bool IsValidAccountNo(const QString& accountNo)
{
    // The star lets the empty text match, which is what makes the account optional in the company
    // dialog.
    return MatchesWhole(QStringLiteral("[0-9]*"), accountNo);
}
