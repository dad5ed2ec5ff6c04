/*
 * Draws the fixed-amount invoice as a white box with a grey outline, a watermark and eight centred
 * or left-aligned texts. The texts array and kRows are paired by index, so a new row needs an
 * entry in both and a higher loop bound. Box edges and font heights are fractions of the frame, so
 * the sheet scales with the rectangle it is given.
 */
#include "render/forms/QuotaInvoiceForm.h"

#include "core/AmountText.h"
#include "core/TextUtils.h"
#include "render/kit/FieldValues.h"
#include "render/kit/FormArtSteps.h"
#include "render/kit/FormCanvas.h"
#include "render/kit/FormGeometry.h"
#include "render/kit/TextAlign.h"

#include <QPainter>

namespace {

constexpr int kCentred = TextAlign::SingleLine | TextAlign::Center | TextAlign::VCenter;
constexpr int kLeftMiddle = TextAlign::SingleLine | TextAlign::VCenter;

// One text of the sheet: its box in frame fractions, alignment and cell font.
struct QuotaRow {
    double left, top, right, bottom;
    int align;
    const char* face;
    double height; // of H
    int weight;
};

} // namespace

void DrawQuotaInvoiceForm(const FormCall& call)
{
    FormCanvas canvas(call.painter);
    // Both sides frame the sheet only when painting; an export takes the bitmap as the frame.
    const GdiRect frame =
        call.exportMode ? call.given : ApplyMarginRule(call.given, {0.02, 0.02, 0.02, 0.02});
    canvas.SetPen(QColor(100, 102, 100));
    canvas.Rectangle(frame, Qt::white);
    DrawWatermark(canvas, frame);
    canvas.SetTextColor(QColor(150, 71, 38));
    const InvoiceRecord& record = call.invoice.record;
    // Only the province, code, number and amount come from the record. The amount is parsed as a
    // number and written in Chinese capital figures, and the two registration lines are fixed
    // masked text.
    const QString texts[] = {
        LastValueByKey(record, QStringLiteral("province")) + QStringLiteral("通用定额发票"),
        QStringLiteral("发票联"),
        QStringLiteral("发票代码：") + LastValueByKey(record, QStringLiteral("invoiceCode")),
        QStringLiteral("发票号码：") + LastValueByKey(record, QStringLiteral("invoiceNumber")),
        AmountToChineseCapital(_wtof(LastValueByKey(record, QStringLiteral("amountTax")))),
        QStringLiteral("(加盖发票专用章有效)"),
        QStringLiteral("工商登记号：***************"),
        QStringLiteral("国税沪字：***************"),
    };
    // Font heights are fractions of the frame height: the 0.15-tall title row gets 0.09 H, so a
    // 400-pixel frame gives a 36-pixel title.
    static constexpr QuotaRow kRows[] = {
        {0, 0, 1, 0.15, kCentred, "楷体", 0.15 * 0.6, 700},
        {0, 0.15, 1, 0.3, kCentred, "宋体", 0.15 * 0.7, 700},
        {0.3, 0.4, 1, 0.45, kLeftMiddle, "楷体", 0.05, 0},
        {0.3, 0.45, 1, 0.5, kLeftMiddle, "楷体", 0.05, 0},
        {0, 0.6, 1, 0.75, kCentred, "宋体", 0.15 * 0.5, 700},
        {0, 0.75, 1, 0.8, kCentred, "楷体", 0.05, 700},
        {0, 0.85, 0.5, 0.9, kCentred, "楷体", 0.045, 700},
        {0.5, 0.85, 1, 0.9, kCentred, "楷体", 0.045, 700},
    };
    for (int i = 0; i < 8; ++i) {
        const QuotaRow& row = kRows[i];
        // Each row sets its own font, so no font carries over from one row to the next.
        canvas.SetFont(CellFont(QString::fromUtf8(row.face), frame.height() * row.height, row.weight));
        const GdiRect box{FracX(frame, row.left), FracY(frame, row.top), FracX(frame, row.right),
                          FracY(frame, row.bottom)};
        canvas.TextInBox(texts[i], box, row.align);
    }
}
