#include "core/LogRedaction.h"

#include <QRegularExpression>

namespace {

// Key names whose values are secret, compared without case; "flag" carries the SMS session id
// in the answer of the code request.
const QRegularExpression& SecretPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<![A-Za-z0-9_])(["']?)()"
                       R"(access_?token|token|pass_?word|passwd|pwd|newpass|oldpass|login_?key|)"
                       R"(sid|session_?id|session|mobile_?code|sms_?code|verify_?code|flag)"
                       R"()\1([ \t]*[:=：][ \t]*)("(?:[^"\\]|\\.)*"|'[^']*'|[^\s&,;"'}<>\]]+))"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString Masked(const QString& value)
{
    const QString mask = QString::fromLatin1(kRedactedValue);
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'');
    if (!quoted)
        return mask;
    if (value.size() == 2)
        return value; // an empty secret reveals nothing
    return value.front() + mask + value.back();
}

} // namespace

QString RedactSecrets(const QString& text)
{
    QString result;
    qsizetype last = 0;
    auto it = SecretPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype valueStart = m.capturedStart(4);
        result += QStringView(text).mid(last, valueStart - last);
        result += Masked(m.captured(4));
        last = m.capturedEnd(4);
    }
    result += QStringView(text).mid(last);
    return result;
}
