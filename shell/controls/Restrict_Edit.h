#pragma once

#include <QLineEdit>

// An edit that filters typed characters by mode: numbers (optionally not above a maximum),
// CJK ideographs only, or CJK ideographs and Latin letters. In every mode Left and Right move
// the caret one place (dropping any selection), Up and Down do nothing and Delete empties the
// text. Text set by the program or pasted from the context menu is not filtered.
class Restrict_Edit : public QLineEdit {
    Q_OBJECT
public:
    explicit Restrict_Edit(QWidget* parent = nullptr);

    float m_fMax = 0.0f;
    bool m_bNumberOnly = false;
    bool m_bChineseOnly = false;
    bool m_bChineseOrLetter = false;
    bool m_bCheckMax = false;

    // Whether typing the character (a code point; 8 is backspace) is accepted now.
    bool AcceptsChar(char32_t c) const;
    static bool IsCjkIdeograph(char32_t c);
    // The leading decimal number of a text (blanks skipped, longest valid prefix, 0 when none).
    static double LeadingNumber(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Text committed by an input method is typed one character at a time, each filtered.
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool IsFiltering() const { return m_bNumberOnly || m_bChineseOnly || m_bChineseOrLetter; }
    bool NumberAccepted(char32_t c) const;
    bool HandleNavigationKey(QKeyEvent* event);

    int m_nCaret = 0;
};
