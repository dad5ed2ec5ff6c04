#pragma once

#include "core/xml/CXmlDocument.h"

#include <QString>
#include <QStringList>

#include <functional>

// Walks the child path below the current position: for each element named path[0] (stepping into
// it for the next name), and calls visit with the last one as the child position.
void ForEachChildPath(CXmlDocument& xml, const QStringList& path,
                      const std::function<void(CXmlDocument&)>& visit);

// Saves through a temporary file renamed over the target, so a failed write keeps the old file.
bool SaveConfigXml(CXmlDocument& xml, const QString& path);

// A new document holding the XML declaration the settings files start with.
CXmlDocument NewConfigXml();

// Version of the root's ConfigVersion child; empty when there is none.
QString ReadConfigVersion(CXmlDocument& xml);
