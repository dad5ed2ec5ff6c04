/*
 * Paints the employee's title strip. Without a title, it covers the strip with the background
 * picture loaded at construction. Otherwise it draws the title centred in the text area, in 宋体 at
 * TitleFontHeight of that area's height.
 */
#include "expense/titles/CViewExpenseTitle.h"

#include "core/FontMapping.h"
#include "core/ProgramDir.h"

#include <QPainter>

CViewExpenseTitle::CViewExpenseTitle(QWidget* parent) : ReimbTitleStrip(parent)
{
    setObjectName(QStringLiteral("CViewExpenseTitle"));
    // A missing file leaves the image null, and the untitled strip then keeps the base class's
    // white fill.
    m_background.load(ProgramDir() + QStringLiteral("Images/MyReimburse/Bg.jpg"));
}

void CViewExpenseTitle::PaintTitle(QPainter& painter)
{
    if (Title().isEmpty()) {
        if (!m_background.isNull())
            painter.drawImage(rect(), m_background);
        return;
    }
    const QRect box = TextRect();
    // For example, a 50-pixel strip gives a 30-pixel text box and a 30-pixel font; a tall box caps
    // at 60.
    painter.setFont(MakeWindowsFont(QStringLiteral("宋体"), qMax(1, TitleFontHeight(box.height()))));
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, Title());
}
