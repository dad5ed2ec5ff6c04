#pragma once

#include "expense/forms/ReimbDrawList.h"

class QPainter;

// Replays a form's draw list with the drawing kit: lines with their pens, texts on one line
// clipped to their boxes (a tab shows as a gap), fills.
void PaintReimbDrawList(QPainter& painter, const ReimbDrawList& list);
