/*
 * Widget tests for the shell's small controls: Restrict_Edit's character filter in numeric,
 * ideograph and letter modes together with its key handling, CXPGroupBox's chained setters and its
 * painting in both caption layouts, CCheckCombox's check summary and popup clicks, and
 * CDateTimeCtrlEX's fixed format and font fitting. Type feeds one code point as a key press, so it
 * runs through the same event path as real typing. Colours are checked by grabbing the parent
 * widget and reading single pixels.
 */
#include "TestImages.h"
#include "core/Folders.h"
#include "shell/controls/CCheckCombox.h"
#include "shell/controls/CDateTimeCtrlEX.h"
#include "shell/controls/CXPGroupBox.h"
#include "shell/controls/Restrict_Edit.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>
#include <QLineEdit>
#include <gtest/gtest.h>

using shelltest::Grab;

namespace {

// Types one character (a whole code point, surrogate pairs included) as a key press.
void Type(QWidget& w, char32_t c)
{
    // For a code point beyond the basic plane, fromUcs4 yields a surrogate pair, so the event's
    // text carries the whole character at once.
    const QString text = QString::fromUcs4(&c, 1);
    // Code 8 is sent as the Backspace key so the edit deletes. Every other character has key 0,
    // and only its text counts.
    QKeyEvent press(QEvent::KeyPress, c == 8 ? Qt::Key_Backspace : 0, Qt::NoModifier, text);
    QApplication::sendEvent(&w, &press);
}

} // namespace

// The maximum is 100. With "99" and the cursor at the end, '9' would make 999 and is refused,
// while replacing the selected first digit with '1' makes 19. setText bypasses the filter, so
// "150" goes in unchecked. With a maximum of 0, '5' is refused but '0' and "-5" pass.
TEST(Restrict_Edit, NumericModeWithMaximum)
{
    Restrict_Edit edit;
    edit.m_bNumberOnly = true;
    edit.m_bCheckMax = true;
    edit.m_fMax = 100;
    edit.setText(QStringLiteral("99"));
    edit.setCursorPosition(2);
    EXPECT_FALSE(edit.AcceptsChar('9')); // 999
    Type(edit, '9');
    EXPECT_EQ(edit.text(), QStringLiteral("99"));
    Type(edit, 'x');
    EXPECT_EQ(edit.text(), QStringLiteral("99"));
    edit.setSelection(0, 1);
    Type(edit, '1'); // 19
    EXPECT_EQ(edit.text(), QStringLiteral("19"));
    EXPECT_TRUE(edit.AcceptsChar('.'));

    edit.setText(QStringLiteral("150"));
    EXPECT_FALSE(edit.AcceptsChar('-'));
    Type(edit, 8);
    EXPECT_EQ(edit.text(), QStringLiteral("15"));

    edit.m_fMax = 0;
    edit.setText(QString());
    EXPECT_FALSE(edit.AcceptsChar('5'));
    EXPECT_TRUE(edit.AcceptsChar('0'));
    Type(edit, '-');
    Type(edit, '5');
    EXPECT_EQ(edit.text(), QStringLiteral("-5"));
}

// Each case sets both flags again, so the two modes are tested apart. The cases include the range
// edges U+3400, U+20000 and U+2A6DF, which are accepted, and U+2A6E0 just past them, which is
// refused. Backspace (8) passes in both modes.
TEST(Restrict_Edit, CjkAndLetterModes)
{
    struct Case {
        char32_t c;
        bool cjkOnly;
        bool cjkOrLetter;
    } cases[] = {
        {U'中', true, true},         {U'\u3400', true, true},       {U'\U00020000', true, true},
        {U'\U0002A6DF', true, true}, {U'A', false, true},           {U'z', false, true},
        {U'5', false, false},        {U' ', false, false},          {U'_', false, false},
        {U'，', false, false},       {U'\U0002A6E0', false, false}, {8, true, true},
    };
    Restrict_Edit edit;
    for (const Case& c : cases) {
        edit.m_bChineseOnly = true;
        edit.m_bChineseOrLetter = false;
        EXPECT_EQ(edit.AcceptsChar(c.c), c.cjkOnly) << std::hex << uint32_t(c.c);
        edit.m_bChineseOnly = false;
        edit.m_bChineseOrLetter = true;
        EXPECT_EQ(edit.AcceptsChar(c.c), c.cjkOrLetter) << std::hex << uint32_t(c.c);
    }
    // Two ideographs (one beyond the basic plane) and a capital letter can be typed.
    for (char32_t c : {U'发', U'\U00020001', U'Q', U'7', U'_'})
        Type(edit, c);
    EXPECT_EQ(edit.text(), QString::fromUcs4(U"发\U00020001Q"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier); // no paste by keyboard here
    EXPECT_EQ(edit.text(), QString::fromUcs4(U"发\U00020001Q"));

    // Text from an input method goes through the same filter, character by character.
    edit.clear();
    QInputMethodEvent commit;
    // The commit string "票a1_据" keeps only 票, a and 据.
    commit.setCommitString(QString::fromUcs4(U"票a1_据"));
    QApplication::sendEvent(&edit, &commit);
    EXPECT_EQ(edit.text(), QString::fromUcs4(U"票a据"));

    // With neither mode flag set, every character is accepted.
    Restrict_Edit free;
    for (char32_t c : {U'a', U'_', U' ', U'中'})
        EXPECT_TRUE(free.AcceptsChar(c));
}

TEST(Restrict_Edit, ArrowAndDeleteKeys)
{
    Restrict_Edit edit;
    edit.setText(QStringLiteral("abc"));
    edit.setCursorPosition(0);
    // Left at position 0 stays at 0, and Right at the end stays at 3.
    QTest::keyClick(&edit, Qt::Key_Left);
    EXPECT_EQ(edit.cursorPosition(), 0);
    edit.setSelection(1, 2);
    // Selection start 1, length 2: the cursor moves to start + 1 = 2, the Shift modifier is
    // ignored and the selection goes.
    QTest::keyClick(&edit, Qt::Key_Right, Qt::ShiftModifier); // start + 1, selection dropped
    EXPECT_EQ(edit.cursorPosition(), 2);
    EXPECT_FALSE(edit.hasSelectedText());
    edit.setCursorPosition(3);
    QTest::keyClick(&edit, Qt::Key_Right);
    EXPECT_EQ(edit.cursorPosition(), 3);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.cursorPosition(), 3);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_TRUE(edit.text().isEmpty());
}

TEST(CXPGroupBox, SettersAndTheTwoLayouts)
{
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(10, 20, 30));
    parent.setPalette(pal);
    auto* box = new CXPGroupBox(&parent);
    box->setGeometry(0, 0, 200, 100);
    parent.resize(200, 100);
    const QColor a(250, 0, 0), b(0, 0, 250);
    // Each setter returns the box, so they chain. SetText pads the caption with one blank on each
    // side.
    box->SetFrameStyle(2).SetBorderColor(Qt::black).SetBackgroundColors(a, b).SetCaptionLayout(1).SetText(
        QStringLiteral("abc"));
    EXPECT_EQ(box->Text(), QStringLiteral(" abc "));
    // Alignment 7 falls back to 0, while 2 is kept.
    EXPECT_EQ(box->SetAlignment(7).Alignment(), 0);
    EXPECT_EQ(box->SetAlignment(2).Alignment(), 2);
    parent.show();

    const int cy = QFontMetrics(box->CaptionFont()).height();
    QImage image = parent.grab().toImage();
    // In layout 1, colour a fills a band from the top through the caption line, and the body below
    // it is b. The rows sampled are 2 pixels below the caption and 24 pixels below it.
    EXPECT_EQ(QColor(image.pixel(100, 1 + cy + 2)), a);      // inside the band, clear of the caption
    EXPECT_EQ(QColor(image.pixel(100, 1 + cy + 4 + 20)), b); // body

    box->SetCaptionLayout(0);
    image = parent.grab().toImage();
    // In layout 0 only the caption gets background colour a. Alignment 2 puts the caption at the
    // right, so it is sampled at x 198-10-2 = 186, halfway down the caption.
    EXPECT_EQ(QColor(image.pixel(100, 60)), QColor(10, 20, 30)); // the inside keeps the parent's colour
    EXPECT_EQ(QColor(image.pixel(198 - 10 - 2, 1 + cy / 2)), a); // behind the right-aligned caption

    // An empty caption: a band of 4 pixels in layout 1.
    auto* empty = new CXPGroupBox(&parent);
    empty->setGeometry(0, 0, 100, 60);
    empty->SetBackgroundColors(a, b).SetCaptionLayout(1);
    empty->raise();
    empty->show();
    image = parent.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(50, 3)), a);
    EXPECT_EQ(QColor(image.pixel(50, 10)), b);
}

// Item 0 stands for all. The summary joins the checked items with ", ", or shows item 0's text
// alone once item 0 is checked. SetCheck on index 3 of 3 items returns CB_ERR and changes nothing.
// SelectAll sets every item's data to 1, and on an empty combo it leaves an empty summary.
TEST(CCheckCombox, SummaryWithAndWithoutAll)
{
    CCheckCombox combo;
    combo.addItems({QStringLiteral("全部"), QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(combo.GetWindowText(), QString());
    combo.SetCheck(1, true);
    combo.SetCheck(2, true);
    EXPECT_EQ(combo.GetWindowText(), QStringLiteral("A, B"));
    combo.SetCheck(0, true);
    EXPECT_EQ(combo.GetWindowText(), QStringLiteral("全部"));
    EXPECT_EQ(combo.SetCheck(3, true), CCheckCombox::CB_ERR);
    EXPECT_EQ(combo.GetWindowText(), QStringLiteral("全部"));
    combo.SetCheck(0, false);
    combo.SetCheck(1, false);
    EXPECT_EQ(combo.GetWindowText(), QStringLiteral("B"));
    combo.SelectAll();
    EXPECT_EQ(combo.GetItemData(1), 1);
    EXPECT_EQ(combo.GetWindowText(), QStringLiteral("全部"));

    CCheckCombox none;
    none.SelectAll();
    EXPECT_EQ(none.GetWindowText(), QString());
}

TEST(CCheckCombox, ClicksToggleItemsAndKeepTheListOpen)
{
    // A scale of 1 keeps the 180 pixel minimum for the popup width unscaled.
    g_dDpiScale = 1.0;
    QWidget parent;
    auto* combo = new CCheckCombox(&parent);
    combo->setGeometry(0, 0, 80, 24);
    combo->addItems({QStringLiteral("全部"), QStringLiteral("A"), QStringLiteral("B")});
    parent.show();
    QSignalSpy changes(combo, &CCheckCombox::selChange);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    QTRY_VERIFY(list->isVisible());
    EXPECT_GE(list->width(), 180);

    const QPoint itemB = list->visualRect(list->model()->index(2, 0)).center();
    // Each click on a row toggles its item data, emits selChange once and records the row in
    // g_nCheckComboLastClick, and the list stays open.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, itemB);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(g_nCheckComboLastClick, 2);
    EXPECT_EQ(combo->GetItemData(2), 1);
    EXPECT_TRUE(list->isVisible());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, itemB);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(combo->GetItemData(2), 0);

    // Below the last item: nothing toggles.
    const QRect last = list->visualRect(list->model()->index(2, 0));
    // A click below the last row is only tried when the viewport has room for it.
    if (last.bottom() + 3 < list->viewport()->height()) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 3));
        EXPECT_EQ(changes.count(), 2);
    }

    // The space bar toggles the current item without touching the last click.
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(combo->GetItemData(1), 1);
    EXPECT_EQ(g_nCheckComboLastClick, 2);
    EXPECT_EQ(changes.count(), 3);
    combo->hidePopup();
}

TEST(CDateTimeCtrlEX, ShowsTheFixedFormatAgainAfterAChange)
{
    CDateTimeCtrlEX picker;
    EXPECT_EQ(picker.displayFormat(), QStringLiteral("yyyy-MM-dd"));
    picker.SetTime(QDate(2024, 3, 5));
    EXPECT_EQ(picker.text(), QStringLiteral("2024-03-05"));
    // The new format is not kept: the next SetTime shows yyyy-MM-dd again.
    picker.SetFormat(QStringLiteral("dd/MM/yyyy"));
    picker.SetTime(QDate(2024, 3, 6));
    EXPECT_EQ(picker.displayFormat(), QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(picker.text(), QStringLiteral("2024-03-06"));
}

TEST(CDateTimeCtrlEX, ANarrowPickerShrinksItsFontToShowTheWholeDateAndAWideOneGetsItBack)
{
    QWidget window;
    auto* picker = new CDateTimeCtrlEX(&window);
    picker->SetTime(QDate(2026, 12, 14));
    window.resize(400, 100);
    window.show();
    const qreal normal = window.font().pointSizeF();
    const auto fits = [picker] {
        const auto* edit = picker->findChild<QLineEdit*>();
        return edit->fontMetrics().horizontalAdvance(picker->text()) <= edit->width();
    };
    // Making the picker only 10 pixels wider than its text at the window's font forces the font to
    // shrink, so the date fits its inner line edit.
    picker->resize(picker->fontMetrics().horizontalAdvance(picker->text()) + 10, picker->height());
    EXPECT_LT(picker->font().pointSizeF(), normal);
    EXPECT_TRUE(fits());
    // At 300 pixels the window's size comes back, and WA_SetFont is cleared, so the picker
    // inherits its window's font again.
    picker->resize(300, picker->height());
    EXPECT_EQ(picker->font().pointSizeF(), normal);
    EXPECT_TRUE(fits());
    EXPECT_FALSE(picker->testAttribute(Qt::WA_SetFont)); // follows its window's font again
}
