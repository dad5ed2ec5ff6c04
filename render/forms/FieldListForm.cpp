/*
 * Draws an invoice's field items as "label:" and value pairs, two pairs per row, in the record's
 * order. The profile, chosen by the call's side, decides the background fill, the margins, the
 * font and whether invoiceType codes are shown as type-table names.
 */
#include "render/forms/FieldListForm.h"

#include "core/config/SystemSettingInfo.h"
#include "render/forms/FormColours.h"
#include "render/kit/FormCanvas.h"
#include "render/kit/FormGeometry.h"
#include "render/kit/TextAlign.h"

#include <QPainter>

namespace {

struct FieldListProfile {
    bool fillGiven;       // the given rectangle filled RGB(240,240,240) first
    bool marginsInExport; // the margin rule also when exporting
    bool pointFont;       // "黑体" 120 tenths; else "楷体" cell FH x 0.05 x 0.8
    bool typeNames;       // "invoiceType" shown as its type-table name
};

constexpr FieldListProfile kInput{false, true, true, true};
constexpr FieldListProfile kManage{true, true, false, false};

constexpr int kLabelAlign = TextAlign::SingleLine | TextAlign::VCenter | TextAlign::Right;
constexpr int kValueAlign = TextAlign::SingleLine | TextAlign::VCenter;

// The name of the last type-table entry of the given code, or the empty text.
QString TypeTableName(const QString& value)
{
    // The whole table is scanned, so a later entry with the same code wins; text that is not a
    // number converts to 0 through toInt.
    QString name;
    const int code = value.toInt();
    for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType) {
        if (type.InvoiceTypeIndex == code)
            name = type.InvoiceTypeName;
    }
    return name;
}

QString ShownValue(const InvoiceFieldItem& item, const FieldListProfile& profile)
{
    if (profile.typeNames && item.CloudName == QLatin1String("invoiceType"))
        return TypeTableName(item.value);
    return item.value;
}

} // namespace

void DrawFieldListForm(const FormCall& call)
{
    const FieldListProfile& profile = call.side == FormSide::Input ? kInput : kManage;
    FormCanvas canvas(call.painter);
    if (profile.fillGiven)
        canvas.FillRect(call.given, QColor(240, 240, 240));
    const bool margins = !call.exportMode || profile.marginsInExport;
    const GdiRect frame = margins ? ApplyMarginRule(call.given, {0.02, 0.02, 0.02, 0.05}) : call.given;
    // Input uses a fixed point font; manage uses a font 4% of the frame height.
    canvas.SetFont(profile.pointFont ? PointFontTenths(QStringLiteral("黑体"), 120)
                                     : CellFont(QStringLiteral("楷体"), frame.height() * 0.05 * 0.8));
    canvas.SetTextColor(FormColours::Label);
    // Row height is one CJK glyph's height in the current font, so the font must be set first.
    const int lineHeight = canvas.TextHeight(QStringLiteral("中"));
    const QList<InvoiceFieldItem>& items = call.invoice.record.fields;
    // Edges at 0, 20%, 50%, 70% and 100% of the frame: a label column then a value column, twice.
    const int columns[] = {frame.left, FracX(frame, 0.2), FracX(frame, 0.5), FracX(frame, 0.7), frame.right};
    for (int i = 0; i < items.size(); ++i) {
        // Item i goes to row i / 2; even items use columns 0–1 for the label and 1–2 for the
        // value, odd items 2–3 and 3–4. For example, item 3 is in row 1, with its label at 50–70%
        // and its value at 70–100%.
        const int row = i / 2;
        const int pair = (i % 2) * 2;
        const int top = frame.top + row * lineHeight;
        const int bottom = top + lineHeight;
        canvas.TextInBox(items[i].FieldName + QStringLiteral(":"),
                         {columns[pair], top, columns[pair + 1], bottom}, kLabelAlign);
        canvas.TextInBox(ShownValue(items[i], profile), {columns[pair + 1], top, columns[pair + 2], bottom},
                         kValueAlign);
    }
}
