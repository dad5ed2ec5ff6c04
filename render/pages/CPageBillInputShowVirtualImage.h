#pragma once

#include "core/records/InvoiceRecord.h"
#include "render/kit/GdiRect.h"
#include "render/kit/GoodsLines.h"

#include <QWidget>

// The input side's virtual image: the invoice drawn as its paper form, chosen by its type. A
// click on the goods-list link opens the goods-list popup.
class CPageBillInputShowVirtualImage : public QWidget {
    Q_OBJECT
public:
    explicit CPageBillInputShowVirtualImage(QWidget* parent = nullptr);

    // Takes the record to draw and its goods lines (item 21 of a VAT-type record), repaints.
    void SetBillInfo(InvoiceRecord record);

    const InvoiceRecord& Record() const { return m_record; }
    const GoodsLines& GoodsLinesShown() const { return m_vecGoodsLines; }
    // Where the goods-list link was last drawn (empty when the last drawing had none).
    const GdiRect& GoodsListLink() const { return m_rcGoodsListLink; }

    // The goods lines of a record as the input side reads them: item 21 of types 1, 2, 4, 10, 11
    // and 14 with at least 22 items.
    static GoodsLines GoodsLinesOf(const InvoiceRecord& record);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    InvoiceRecord m_record;
    GoodsLines m_vecGoodsLines;
    GdiRect m_rcGoodsListLink;
};
