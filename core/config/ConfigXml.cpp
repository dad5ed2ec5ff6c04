/*
 * Helpers around CXmlDocument for the settings files: a recursive walk down a named child path,
 * saving through FileReplacement, a new document with the standard declaration, and reading
 * ConfigVersion.
 */
#include "core/config/ConfigXml.h"

#include "core/FileReplacement.h"

void ForEachChildPath(CXmlDocument& xml, const QStringList& path,
                      const std::function<void(CXmlDocument&)>& visit)
{
    while (xml.FindChildElem(path.front())) {
        if (path.size() == 1) {
            visit(xml);
            continue;
        }
        // Stepping in makes the found child the parent for the next name; stepping out afterwards
        // lets the loop go on to that child's next sibling.
        xml.IntoElem();
        ForEachChildPath(xml, path.mid(1), visit);
        xml.OutOfElem();
    }
}

bool SaveConfigXml(CXmlDocument& xml, const QString& path)
{
    return FileReplacement::Write(path, xml.EncodedDoc());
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
