#pragma once

#include "expense/titles/ReimbTitleStrip.h"

#include <QImage>

// The employee's title strip: the background picture without a form, else the form's name.
class CViewExpenseTitle : public ReimbTitleStrip {
    Q_OBJECT
public:
    explicit CViewExpenseTitle(QWidget* parent = nullptr);
    // The pixel height of the title font for the strip's text height.
    static int TitleFontHeight(int textHeight) { return qMin(textHeight, 60); }

protected:
    void PaintTitle(QPainter& painter) override;

private:
    QImage m_background;
};
