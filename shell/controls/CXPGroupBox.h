#pragma once

#include <QColor>
#include <QFont>
#include <QGroupBox>

// A group frame painted by itself: a rounded border with the caption on the frame line
// (layout 0) or in a coloured band across the top (any other layout). Every setter repaints
// and returns the box, so calls chain.
class CXPGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit CXPGroupBox(QWidget* parent = nullptr);
    explicit CXPGroupBox(const QString& title, QWidget* parent = nullptr);

    virtual CXPGroupBox& SetBorderColor(const QColor& color);
    virtual CXPGroupBox& SetFrameStyle(int borderWidth);
    virtual CXPGroupBox& SetCaptionTextColor(const QColor& color);
    virtual CXPGroupBox& SetBackgroundColors(const QColor& caption, const QColor& client);
    virtual CXPGroupBox& SetBackgroundColor(const QColor& color);
    virtual CXPGroupBox& SetCaptionLayout(int layout);
    virtual CXPGroupBox& SetText(const QString& text);
    virtual CXPGroupBox& SetFontBold(bool bold);
    virtual CXPGroupBox& SetFontName(const QString& face);
    virtual CXPGroupBox& SetFontUnderline(bool underline);
    virtual CXPGroupBox& SetFontItalic(bool italic);
    virtual CXPGroupBox& SetFontSize(int points);
    virtual CXPGroupBox& SetFont(const QFont& font);
    virtual CXPGroupBox& SetAlignment(int alignment); // 1 centre, 2 right, anything else left

    QString Text() const { return m_strText; }
    int Alignment() const { return m_nAlignment; }
    int CaptionLayout() const { return m_nCaptionLayout; }
    QFont CaptionFont() const { return m_font; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CXPGroupBox& Repaint();
    QRect CaptionRect(const QRect& rc, int top, int margin, QSize text) const;

    QString m_strText; // as drawn: one blank before and after
    int m_nBorderWidth = 1;
    QColor m_clrBorder;
    QColor m_clrCaptionBk;
    QColor m_clrClientBk;
    QColor m_clrCaptionText;
    int m_nCaptionLayout = 0;
    int m_nAlignment = 0;
    QFont m_font;
};
