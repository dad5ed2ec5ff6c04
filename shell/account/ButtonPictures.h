#pragma once

#include <QString>

class CGdipButton;
class QWidget;

// How a stand-in picture looks: a filled button, or a link-like caption.
enum class PictureStyle { Button, Link };

// A picture button with its documented id as object name and its caption as text. It shows PNG
// resource `png`; while the program ships no picture of that number, the caption is drawn as its
// picture at the button's own size and the screen's pixel ratio.
CGdipButton* MakePictureButton(QWidget* parent, int id, int png, const QString& caption,
                               PictureStyle style = PictureStyle::Button);

// Gives button PNG resource `png`, or, while the program ships no picture of that number, its
// caption drawn as the picture (with a red dot in the corner when badge is set).
void ShowPicture(CGdipButton* button, int png, const QString& caption,
                 PictureStyle style = PictureStyle::Button, bool badge = false);

// Drawn captions of this button take the size at which `widest` fits, so a row of buttons shows
// its captions in one size.
void SetCaptionSizingText(CGdipButton* button, const QString& widest);
