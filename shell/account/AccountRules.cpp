/*
 * Text checks for the account dialogs. Both validators anchor their patterns with \A and \z, so
 * the whole text must match and not only part of it.
 */
#include "shell/account/AccountRules.h"

#include <QRegularExpression>

QString RemoveBlanks(const QString& text)
{
    QString result = text;
    result.remove(QLatin1Char(' '));
    return result;
}

bool IsValidPassword(const QString& password)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9_.!@#$&*-]{6,16}\\z"));
    return pattern.match(password).hasMatch();
}

bool IsValidEmail(const QString& email)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A([0-9A-Za-z\\-_\\.]+)@([0-9a-z]+\\.[a-z]{2,3}(\\.[a-z]{2})?)\\z"));
    return pattern.match(email).hasMatch();
}
