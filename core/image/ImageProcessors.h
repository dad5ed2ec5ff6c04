#pragma once

class CDib;

// Image turns and cuts. A null output works on the source in place: the source is replaced only
// when the operation succeeded. Each answers 1 done, 0 failed.

// Quarter turns (mode 1 clockwise, 2 half turn, 3 anticlockwise), else a small slope rotation.
int RotateDib(CDib* source, CDib* output, int mode, double angle);
// Quarter turns, else a rotation by angle radians (see CRotateProcessor).
int RotateDibEx(CDib* source, CDib* output, int mode, double angle, int interpolate, int keepSize,
                int whiteFill);
// The rectangle [left, right) x [top, bottom), clamped to the image; left > right or top > bottom fails.
int CropDib(CDib* source, CDib* output, int left, int top, int right, int bottom);
