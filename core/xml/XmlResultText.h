#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

// The result text of a parse or file operation: one empty element per event, without line breaks,
// attributes in the order given. Nothing is added once the text has reached 1,000 characters.
using XmlResultAttrib = std::pair<const char*, QString>;
void AddXmlResult(QString& result, const char* entry, std::initializer_list<XmlResultAttrib> attribs = {});

// Sets an attribute of the first entry of that name.
void SetXmlResultAttrib(QString& result, const char* entry, const char* name, const QString& value);
