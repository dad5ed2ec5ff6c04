/*
 * Draws the used-car sales invoice. It chooses the fill and frame from the mode and side, lays the
 * watermark and hands the band, caption and value tables to DrawRuledForm, with the label colour
 * for the footer. The tables are matched by band index. The spec's 22 rows per frame set u; the
 * header takes about 3.5 u and the bands 17 u, leaving room for the footer row.
 */
#include "render/forms/UsedCarInvoiceForm.h"

#include "render/forms/FormColours.h"
#include "render/forms/RuledForm.h"
#include "render/kit/FormArtSteps.h"
#include "render/kit/FormCanvas.h"
#include "render/kit/FormGeometry.h"

#include <QPainter>

namespace {

// Fourteen bands. Bands 8 and 10 have no inner rules, so their caption and value share one open
// row; band 11's 0.55 adds a half rule under its first row on the right.
const RuledBand kBands[] = {
    {3, {0.12, 0.45, 0.48}},
    {1, {0.2, 0.55, 0.75}},
    {1, {0.2, 0.75, 0.8}},
    {1, {0.2, 0.55, 0.75}},
    {1, {0.2, 0.75, 0.8}},
    {1, {0.2, 0.4, 0.5, 0.7, 0.8}},
    {1, {0.2, 0.4, 0.5, 0.7, 0.8}},
    {1, {0.2, 0.75, 0.8}},
    {1, {}},
    {1, {0.2, 0.7, 0.8}},
    {1, {}},
    {2, {0.2, 0.55, 0.65}, 0.55},
    {1, {0.2, 0.75, 0.8}},
    {1, {0.2}},
};

// The market caption spans rows 0–2 of the two-row band 11, centred beside the tax-number and
// address rows.
const RuledCell kCaptions[] = {
    {0, "机 打 代 码", 0, 0.12, 0, 1},
    {0, "机 打 号 码", 0, 0.12, 1, 2},
    {0, "机 器 编 码", 0, 0.12, 2, 3},
    {0, "税", 0.45, 0.48, 0, 1},
    {0, "控", 0.45, 0.48, 1, 2},
    {0, "码", 0.45, 0.48, 2, 3},
    {1, "买方单位/个人", 0, 0.2, 0, 1},
    {1, "单位代码/身份证号码", 0.55, 0.75, 0, 1},
    {2, "买方单位/个人住址", 0, 0.2, 0, 1},
    {2, "电话", 0.75, 0.8, 0, 1},
    {3, "卖方单位/个人", 0, 0.2, 0, 1},
    {3, "单位代码/身份证号码", 0.55, 0.75, 0, 1},
    {4, "卖方单位/个人住址", 0, 0.2, 0, 1},
    {4, "电话", 0.75, 0.8, 0, 1},
    {5, "车 牌 照 号", 0, 0.2, 0, 1},
    {5, "登记证号", 0.4, 0.5, 0, 1},
    {5, "车辆类型", 0.7, 0.8, 0, 1},
    {6, "车架号/车辆识别代码", 0, 0.2, 0, 1},
    {6, "厂牌型号", 0.4, 0.5, 0, 1},
    {6, "转入地车辆管理所名称", 0.7, 0.8, 0, 1},
    {7, "车价合计（大写）", 0, 0.2, 0, 1},
    {7, "小写", 0.75, 0.8, 0, 1},
    {8, "经营、拍卖单位", 0, 0.2, 0, 1},
    {9, "经营、拍卖单位地址", 0, 0.2, 0, 1},
    {9, "纳税人识别号", 0.7, 0.8, 0, 1},
    {10, "开户银行、账号", 0, 0.2, 0, 1},
    {11, "二手车市场", 0, 0.2, 0, 2},
    {11, "纳税人识别号", 0.55, 0.65, 0, 1},
    {11, "地址", 0.55, 0.65, 1, 2},
    {12, "开户银行、账号", 0, 0.2, 0, 1},
    {12, "电话", 0.75, 0.8, 0, 1},
    {13, "备注", 0, 0.2, 0, 1},
};

// "auctionbank" and "usedCarbank" are spelt with a lower-case b, as the recognition service sends them.
const RuledCell kValues[] = {
    {0, "invoiceCode", 0.13, 0.45, 0, 1},
    {0, "invoiceNumber", 0.13, 0.45, 1, 2},
    {0, "machineCode", 0.13, 0.45, 2, 3},
    {1, "purchaserName", 0.2, 0.55, 0, 1},
    {1, "purchaserTaxNo", 0.75, 1, 0, 1},
    {2, "purchaserAddress", 0.2, 0.75, 0, 1},
    {2, "purchaserPhone", 0.8, 1, 0, 1},
    {3, "salesName", 0.2, 0.55, 0, 1},
    {3, "salesTaxNo", 0.75, 1, 0, 1},
    {4, "salesAddress", 0.2, 0.75, 0, 1},
    {4, "salesPhone", 0.8, 1, 0, 1},
    {5, "carNumber", 0.2, 0.4, 0, 1},
    {5, "registrationNumber", 0.5, 0.7, 0, 1},
    {5, "vehicleType", 0.8, 1, 0, 1},
    {6, "vehicleNo", 0.2, 0.4, 0, 1},
    {6, "brandModel", 0.5, 0.7, 0, 1},
    {6, "vehiclePlaceName", 0.8, 1, 0, 1},
    {7, "amountTaxCN", 0.2, 0.75, 0, 1},
    {7, "amountTax", 0.8, 1, 0, 1},
    {8, "auctionName", 0.2, 1, 0, 1},
    {9, "auctionAddress", 0.2, 0.7, 0, 1},
    {9, "auctionTaxNo", 0.8, 1, 0, 1},
    {10, "auctionbank", 0.2, 1, 0, 1},
    {11, "usedCarName", 0.2, 0.55, 0, 2},
    {11, "usedCarTaxNo", 0.65, 1, 0, 1},
    {11, "usedCarAddress", 0.65, 1, 1, 2},
    {12, "usedCarbank", 0.2, 0.75, 0, 1},
    {12, "usedCarPhone", 0.8, 1, 0, 1},
    {13, "remarks", 0.2, 1, 0, 1},
};

const RuledFooterText kFooter[] = {{"开票单位（盖章）", 0}, {"开票人", 0.5}, {"手写无效", 0.8}};

// Twenty-two rows per frame make u smaller than on the motor-vehicle form, which has fewer rows.
const RuledFormSpec kSpec{"二 手 车 销售 统 一 发 票", "黑体", 22, kBands, kCaptions, kValues, kFooter};

} // namespace

void DrawUsedCarInvoiceForm(const FormCall& call)
{
    FormCanvas c(call.painter);
    // An export draws straight into the bitmap, which starts white; painting fills and frames.
    GdiRect frame = call.given;
    // The input side fills and frames in export too; only a management export draws on the given
    // rectangle unchanged.
    if (!call.exportMode || call.side == FormSide::Input) {
        c.FillRect(call.given, QColor(250, 250, 250));
        frame = ApplyMarginRule(call.given, {0.02, 0.02, 0.02, 0.02});
    }
    DrawWatermark(c, frame);
    // Both sides draw the footer in the label colour, unlike the motor-vehicle form.
    DrawRuledForm(c, frame, call.invoice.record, kSpec, FormColours::Label);
}
