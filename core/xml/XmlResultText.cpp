/*
 * Builds and edits the result text: AddXmlResult appends one empty element with escaped, quoted
 * attributes, and SetXmlResultAttrib parses the text as a document, changes one attribute and
 * writes the document back.
 */
#include "core/xml/XmlResultText.h"

#include "core/xml/CXmlDocument.h"

void AddXmlResult(QString& result, const char* entry, std::initializer_list<XmlResultAttrib> attribs)
{
    if (result.size() >= 1000)
        return;
    result += u'<' + QString::fromLatin1(entry);
    for (const auto& [name, value] : attribs)
        result += u' ' + QString::fromLatin1(name) + QStringLiteral("=\"") +
                  CXmlDocument::EscapeText(value, CXmlDocument::EscapeQuotes) + u'"';
    result += QStringLiteral("/>");
}

void SetXmlResultAttrib(QString& result, const char* entry, const char* name, const QString& value)
{
    // The text is replaced only when the entry is found and the attribute is set; otherwise it
    // stays unchanged.
    CXmlDocument doc(result);
    if (doc.FindElem(QString::fromLatin1(entry)) && doc.SetAttrib(QString::fromLatin1(name), value))
        result = doc.GetDoc();
}
