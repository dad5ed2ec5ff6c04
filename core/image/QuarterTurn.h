#pragma once

#include <optional>

class CDib;

// Quarter and half turns: mode 1 clockwise, 2 half turn, 3 anticlockwise. The output takes the
// source's depth and its horizontal resolution in both directions. 1 done, 0 failed.
int QuarterTurn(const CDib& source, CDib& output, int mode);

// What every rotation starts with: modes 1-3 are quarter turns; an angle below 1e-7 does nothing
// and answers 1. Nothing when the rotation by the angle should run.
std::optional<int> QuarterTurnOrNothing(const CDib& source, CDib& output, int mode, double angle);

// Bytes per pixel of an 8- or 24-bit image.
int BytesPerPixel(const CDib& image);
