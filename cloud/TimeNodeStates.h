#pragma once

#include <QMap>
#include <QString>
#include <json/json.h>

// A time-node label as the expense trees use it: "+" written as "*" and "/" as "-".
QString SafeTimeNodeText(const QString& text);

// Reads "timeLinked" and "timeLinkedState" of a time-node answer's data: the label text, and
// one state ("val") per member of the state object under its label; a repeated label keeps its
// first state.
void ReadTimeNodeStates(const Json::Value& data, QMap<QString, int>& states, QString& timeLinked);
