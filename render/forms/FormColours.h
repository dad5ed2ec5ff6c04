#pragma once

#include <QColor>

// Colours the forms share.
namespace FormColours {
inline const QColor Label(205, 102, 0);
inline const QColor Value(50, 97, 238);
} // namespace FormColours
