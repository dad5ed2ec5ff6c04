#pragma once

#include "core/records/InvoiceRecord.h"
#include "render/kit/GdiRect.h"
#include "render/kit/VirtualInvoice.h"

#include <QRect>
#include <QWidget>

class QPainter;

// The management side's virtual image. Its drawing operations also draw into any painter for
// the export and print callers: with useRect the given rectangle is the bitmap (export mode),
// otherwise it is the page's client area (paint mode). `link` receives where the goods-list link
// was drawn (an empty rectangle when none); export callers never change a page.
class CPageBillManageShowVirtualImage : public QWidget {
    Q_OBJECT
public:
    explicit CPageBillManageShowVirtualImage(QWidget* parent = nullptr);

    // Takes the record and its goods lines (its last item's flattened text for types 1, 2, 4,
    // 10, 11 and 14), repaints.
    void SetBillInfo(InvoiceRecord record);

    // The goods lines of a record as the management side reads them.
    static GoodsLines GoodsLinesOf(const InvoiceRecord& record);

    using DrawOperation = void (*)(QPainter&, const VirtualInvoice&, const QRect&, bool, QRect*);
    static void DrawVatInvoice(QPainter& painter, const VirtualInvoice& invoice, const QRect& rect,
                               bool useRect, QRect* link = nullptr);
    static void DrawQuotaInvoice(QPainter& painter, const VirtualInvoice& invoice, const QRect& rect,
                                 bool useRect, QRect* link = nullptr);
    static void DrawTrainTicket(QPainter& painter, const VirtualInvoice& invoice, const QRect& rect,
                                bool useRect, QRect* link = nullptr);
    static void DrawVatRollInvoice(QPainter& painter, const VirtualInvoice& invoice, const QRect& rect,
                                   bool useRect, QRect* link = nullptr);
    static void DrawTaxiInvoice(QPainter& painter, const VirtualInvoice& invoice, const QRect& rect,
                                bool useRect, QRect* link = nullptr);
    static void DrawMotorVehicleInvoice(QPainter& painter, const VirtualInvoice& invoice, const QRect& rect,
                                        bool useRect, QRect* link = nullptr);
    static void DrawAirItinerary(QPainter& painter, const VirtualInvoice& invoice, const QRect& rect,
                                 bool useRect, QRect* link = nullptr);
    static void DrawUsedCarInvoice(QPainter& painter, const VirtualInvoice& invoice, const QRect& rect,
                                   bool useRect, QRect* link = nullptr);
    static void DrawFieldList(QPainter& painter, const VirtualInvoice& invoice, const QRect& rect,
                              bool useRect, QRect* link = nullptr);

    InvoiceRecord m_billInfo;
    GoodsLines m_vecSalesList;
    GdiRect m_rcSalesList; // where the link was last drawn on the page

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
