#pragma once

#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QStringList>
#include <vector>

struct HeaderImageItem {
    int nColumn = 0;
    int nMode = 0;  // 1 image only, 2 caption left + image right, 3 caption right + image left
    int nImage = 1; // 1-based number in m_vecImages
    QString strCaption;
};

// The report list's header: a vertical colour gradient behind every caption, a check-all box
// over column 0 when the list has check boxes, and optional images beside or instead of captions.
// Owners set the public attributes directly and then repaint (viewport()->update()).
class CHeaderCtrlCl : public QHeaderView {
    Q_OBJECT
public:
    explicit CHeaderCtrlCl(QWidget* parent = nullptr);

    // Appends an image (PNG resource number or path) to m_vecImages; false when it is missing.
    bool SetColumnImage(int id);
    bool SetColumnImage(const QString& path);
    void SetColumnImageMode(int column, const QString& caption, int mode);

    // Fits an image into a rectangle keeping its aspect ratio, then insets it by 15 % per side.
    static QRect FitImageRect(const QImage& image, const QRect& rect);

    QSize sizeHint() const override;

    QStringList m_arrCaptions;
    QString m_strAlign = QStringLiteral("1"); // per column: '0' left, anything else centred
    bool m_bChecked = false;
    bool m_bHasCheckBox = false;
    std::vector<HeaderImageItem> m_vecImageItems;
    std::vector<QImage> m_vecImages;
    int m_nRed = 18, m_nGreen = 150, m_nBlue = 220, m_nGradient = 3;
    int m_nGrayRed = 200, m_nGrayGreen = 200, m_nGrayBlue = 200, m_nGrayGradient = 3;
    bool m_bEnabled = true;
    float m_fHeight = 20.0f;
    int m_nTextHeight = 12;
    int m_nTextWidth = 0;
    QColor m_clrCaption{255, 255, 255};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintItem(QPainter& painter, QRect rect, int column) const;
    void PaintGradient(QPainter& painter, const QRect& rect) const;
    const HeaderImageItem* ImageItem(int column) const;
    QString Caption(int column) const;
};
