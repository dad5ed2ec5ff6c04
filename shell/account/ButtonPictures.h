#pragma once

#include <QString>

class CGdipButton;
class QWidget;

// How a stand-in picture looks: a filled button, or a link-like caption.
enum class PictureStyle { Button, Link };

// A picture button with its documented id as object name and its caption as text. It shows PNG
// resource `png`; while the program ships no picture of that number, a picture with the caption
// drawn on it stands in.
CGdipButton* MakePictureButton(QWidget* parent, int id, int png, const QString& caption,
                               PictureStyle style = PictureStyle::Button);
