#pragma once

#include <QString>

class QWidget;

// Asks where the failed rows of an Excel import go: a save dialog with filter (Qt's form) that
// proposes the server time as fourteen digits, then the .xlsx name the book is written under,
// asking again when that name differs from the chosen one and exists. Empty when the user
// cancels either question.
QString PickFailedRowsTarget(QWidget* parent, const QString& filter);
