#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Flat JSON objects whose members are all text values (the custom-field memo of an invoice row,
// for example).

// {"keys[0]":"values[0]",...} with no blanks, members in list order, every text escaped.
// Only as many members as both lists have are written.
QString BuildJsonObject(const QStringList& values, const QStringList& keys);

// The member names of a JSON object text, ordered by their GBK bytes; for each name its value
// is appended to values (not cleared first). Text values come as they read after unescaping,
// numbers and booleans as their JSON text, null as the empty text, nested objects and arrays as
// compact JSON. Text that is not a JSON object gives no names.
QStringList GetJsonMemberNames(const QString& text, QStringList& values);

// The members of a JSON object text with their values (as above), ordered by name.
QMap<QString, QString> ParseJsonObject(const QString& text);
