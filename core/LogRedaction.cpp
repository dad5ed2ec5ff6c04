#include "core/LogRedaction.h"

#include <QRegularExpression>

namespace {

// A pattern for the values of the keys in the alternation `keys`, compared without case.
QRegularExpression KeyPattern(const QString& keys)
{
    return QRegularExpression(
        QStringLiteral(R"((?<![A-Za-z0-9_])(["']?)()") + keys +
            QStringLiteral(R"()\1([ \t]*[:=：][ \t]*)("(?:[^"\\]|\\.)*"|'[^']*'|[^\s&,;"'}<>\]]+))"),
        QRegularExpression::CaseInsensitiveOption);
}

// Key names whose values are secret; "flag" carries the SMS session id in the answer of the
// code request.
const QRegularExpression& SecretPattern()
{
    static const QRegularExpression pattern =
        KeyPattern(QStringLiteral("access_?token|token|pass_?word|passwd|pwd|newpass|oldpass|login_?key|"
                                  "sid|session_?id|session|mobile_?code|sms_?code|verify_?code|flag"));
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

QString MaskMatches(const QString& text, const QRegularExpression& pattern)
{
    QString result;
    qsizetype last = 0;
    auto it = pattern.globalMatch(text);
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

} // namespace

QString RedactSecrets(const QString& text)
{
    return MaskMatches(text, SecretPattern());
}

QString RedactMember(const QString& text, const QString& key)
{
    return MaskMatches(text, KeyPattern(QRegularExpression::escape(key)));
}
