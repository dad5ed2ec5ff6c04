/*
 * Reads one INI value by decoding the whole file, then scanning the lines for the section header
 * and the first matching key inside it.
 */
#include "core/config/ProfileIni.h"

#include "core/xml/XmlTextEncoding.h"

#include <QFile>
#include <QStringConverter>

namespace {

QString DecodeProfile(const QByteArray& bytes)
{
    // After a UTF-16LE mark, the rest is taken as UTF-16 in host byte order, and an odd trailing
    // byte is dropped.
    if (bytes.startsWith("\xFF\xFE"))
        return QString(reinterpret_cast<const QChar*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // Without a mark, bytes that pass TestUtf8 are read as UTF-8.
    if (XmlTextEncoding::TestUtf8(bytes.constData(), bytes.size()))
        return QString::fromUtf8(bytes);
    return XmlTextEncoding::ToUtf16(bytes, QString()); // the system code page
}

} // namespace

QString ReadProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& defaultValue)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    // Splitting on '\n' alone is enough because trimmed() removes the '\r' of CRLF lines.
    const QStringList lines = DecodeProfile(file.readAll()).split(u'\n');
    bool inSection = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // Any later header, even one without ']', ends the matching section; a repeated header
            // with the same name starts it again.
            inSection =
                close > 0 && line.mid(1, close - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inSection || eq < 0 || line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // Only the first match counts; a 300-character value returns its first 259.
        return value.left(259);
    }
    return defaultValue;
}
