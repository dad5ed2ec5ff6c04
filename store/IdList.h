#pragma once

#include <QString>
#include <vector>

// Comma-separated row IDs ("12,13,20"). IDs are read as integers before they reach any SQL.
namespace IdList {

// Reads decimal integers from left to right, skipping commas and blanks; stops at the end or at
// the first place where no number can be read.
std::vector<int> Parse(const QString& text);
// Splits at "," into pieces (no trimming); an empty text gives no piece.
QStringList Pieces(const QString& text);
// True when id in decimal equals one of the pieces of text, blanks around it aside.
bool Contains(const QString& text, int id);
// Drops every piece equal to id (blanks aside) and joins the rest with ",".
QString Remove(const QString& text, int id);
// text unchanged when it already contains id; id alone when text is empty; else text, ",", id.
QString Add(const QString& text, int id);
// "?, ?, ?" for count placeholders.
QString Placeholders(size_t count);

} // namespace IdList
