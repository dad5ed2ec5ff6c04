/*
 * A line edit that filters typed and input-method text by mode: numbers only (optionally capped at
 * a maximum), CJK ideographs only, or ideographs and Latin letters. Key presses are first checked
 * as navigation, then each character of the key's text goes through AcceptsChar. Committed
 * input-method text is inserted one character at a time, and refused characters are dropped.
 */
#include "shell/controls/Restrict_Edit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>
#include <cstdlib>

namespace {
// The backspace code point, used as a pseudo-character so that each mode can accept or refuse
// deletion.
constexpr char32_t kBackspace = 8;

bool IsLatinLetter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
} // namespace

double Restrict_Edit::LeadingNumber(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    // strtod reads the longest numeric prefix: "12.5kg" gives 12.5, and text with no number gives
    // 0.
    return std::strtod(bytes.constData(), nullptr);
}

Restrict_Edit::Restrict_Edit(QWidget* parent) : QLineEdit(parent) {}

bool Restrict_Edit::IsCjkIdeograph(char32_t c)
{
    // One range lies above 0xFFFF, which is why characters are handled as UCS-4.
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DFF) || (c >= 0x20000 && c <= 0x2A6DF);
}

bool Restrict_Edit::NumberAccepted(char32_t c) const
{
    const bool digit = c >= '0' && c <= '9';
    if (!digit && c != '.' && c != '-' && c != kBackspace)
        return false;
    if (!m_bCheckMax)
        return true;
    QString wouldBe = text();
    if (digit) {
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        const int end = hasSelectedText() ? start + static_cast<int>(selectedText().size()) : start;
        const QString d(QChar(static_cast<char16_t>(c)));
        // The digit is tried where it would land, replacing the selection or going in at the
        // caret: "15" with the caret at 1 and digit 0 gives "105". '.' and '-' are checked against
        // the current text.
        wouldBe = start >= wouldBe.size() ? wouldBe + d : wouldBe.left(start) + d + wouldBe.mid(end);
    }
    const float value = static_cast<float>(LeadingNumber(wouldBe));
    // Backspace always passes, so a value already over the maximum can still be shortened.
    return value <= m_fMax || c == kBackspace;
}

bool Restrict_Edit::AcceptsChar(char32_t c) const
{
    if (m_bNumberOnly)
        return NumberAccepted(c);
    if (m_bChineseOnly)
        return IsCjkIdeograph(c) || c == kBackspace;
    if (m_bChineseOrLetter)
        return IsCjkIdeograph(c) || IsLatinLetter(c) || c == kBackspace;
    return true;
}

bool Restrict_Edit::HandleNavigationKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        // The caret moves one place from the selection start (or caret), is clamped to 0..length,
        // and the selection is dropped.
        m_nCaret =
            std::clamp(start + (event->key() == Qt::Key_Left ? -1 : 1), 0, static_cast<int>(text().size()));
        deselect();
        setCursorPosition(m_nCaret);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    case Qt::Key_Delete:
        // Delete empties the field and still falls through to the filtering and default handling.
        setText(QString());
        return false;
    default:
        return false;
    }
}

void Restrict_Edit::keyPressEvent(QKeyEvent* event)
{
    if (HandleNavigationKey(event)) {
        event->accept();
        return;
    }
    if (IsFiltering()) {
        if (event->key() == Qt::Key_Backspace) {
            if (!AcceptsChar(kBackspace))
                return;
        } else if (event->modifiers() & Qt::ControlModifier) {
            // Control characters (Ctrl+C, Ctrl+V, Ctrl+X...) are not typing: refused here.
            if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
                return;
        } else {
            for (char32_t c : event->text().toUcs4()) {
                // Characters below 0x20, such as tab or return, are not tested and pass through.
                if (c >= 0x20 && !AcceptsChar(c))
                    return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void Restrict_Edit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!IsFiltering() || event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    const QString committed = event->commitString();
    // The pre-edit text passes unchanged; the commit is taken out of the event and re-inserted
    // after filtering.
    QInputMethodEvent preeditOnly(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&preeditOnly);
    for (char32_t c : committed.toUcs4()) {
        if (c >= 0x20 && AcceptsChar(c))
            insert(QString::fromUcs4(&c, 1));
    }
}
