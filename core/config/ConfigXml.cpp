#include "core/config/ConfigXml.h"

#include <QFile>

#include <cstdio>

void ForEachChildPath(CXmlDocument& xml, const QStringList& path,
                      const std::function<void(CXmlDocument&)>& visit)
{
    while (xml.FindChildElem(path.front())) {
        if (path.size() == 1) {
            visit(xml);
            continue;
        }
        xml.IntoElem();
        ForEachChildPath(xml, path.mid(1), visit);
        xml.OutOfElem();
    }
}

bool SaveConfigXml(CXmlDocument& xml, const QString& path)
{
    const QString temporary = path + QStringLiteral(".part");
    if (!xml.Save(temporary)) {
        QFile::remove(temporary);
        return false;
    }
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

CXmlDocument NewConfigXml()
{
    return CXmlDocument(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
}

QString ReadConfigVersion(CXmlDocument& xml)
{
    xml.ResetPos();
    const QString version = xml.FindChildElem(QStringLiteral("ConfigVersion"))
                                ? xml.GetChildAttrib(QStringLiteral("Version"))
                                : QString();
    xml.ResetPos();
    return version;
}
