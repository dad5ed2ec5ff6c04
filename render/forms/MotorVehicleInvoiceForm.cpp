/*
 * Draws the motor-vehicle sales invoice. It picks colours for the page side, fills the given
 * rectangle, frames it, lays the watermark and hands the rest to DrawRuledForm with the tables
 * below. kBands, kCaptions and kValues are matched by band index, so a cell's first number must
 * name a row of kBands, and its x fractions should fall between that band's rules. The spec's 19
 * sets the row unit u to a nineteenth of the frame height.
 */
#include "render/forms/MotorVehicleInvoiceForm.h"

#include "render/forms/FormColours.h"
#include "render/forms/RuledForm.h"
#include "render/kit/FormArtSteps.h"
#include "render/kit/FormCanvas.h"
#include "render/kit/FormGeometry.h"

#include <QPainter>

namespace {

// Colours that differ between the input and management sides; DrawMotorVehicleInvoiceForm picks
// one profile from call.side.
struct MotorProfile {
    QColor exportFill; // the paint fills the client RGB(250,250,250)
    QColor footer;     // colour of the three footer texts
};

// Eleven bands below the header, fifteen rows of u in all. Each list holds the x fractions of the
// inner vertical rules: band 0 has three rows split at 0.12 for captions and at 0.45 and 0.48 for
// the narrow column that holds one caption character per row.
const RuledBand kBands[] = {
    {3, {0.12, 0.45, 0.48}},
    {2, {0.12, 0.48, 0.6}},
    {1, {0.12, 0.35, 0.45, 0.75, 0.8}},
    {1, {0.12, 0.35, 0.48, 0.7, 0.8}},
    {1, {0.12, 0.48, 0.7}},
    {1, {0.12}},
    {1, {0.12, 0.7, 0.75}},
    {1, {0.12, 0.7, 0.75}},
    {1, {0.12, 0.6, 0.7}},
    {2, {0.12, 0.2, 0.3, 0.43, 0.55}},
    {1, {0.12, 0.35, 0.48, 0.7, 0.75, 0.8, 0.9}},
};

// Band 1's three captions use thirds, so they stack in boxes of t = trunc(2u/3) over its two rows;
// with u = 40, t = 26 gives boxes 0–26, 26–52 and 52–78 below the band top.
const RuledCell kCaptions[] = {
    {0, "机 打 代 码", 0, 0.12, 0, 1},
    {0, "机 打 号 码", 0, 0.12, 1, 2},
    {0, "机 器 编 码", 0, 0.12, 2, 3},
    {0, "税", 0.45, 0.48, 0, 1},
    {0, "控", 0.45, 0.48, 1, 2},
    {0, "码", 0.45, 0.48, 2, 3},
    {1, "购买方名称及", 0, 0.12, 0, 1, true},
    {1, "身份证号码/", 0, 0.12, 1, 2, true},
    {1, "组织机构代码", 0, 0.12, 2, 3, true},
    {1, "纳税人识别号", 0.48, 0.6, 0, 2},
    {2, "车 辆 类 型", 0, 0.12, 0, 1},
    {2, "厂牌型号", 0.35, 0.45, 0, 1},
    {2, "产地", 0.75, 0.8, 0, 1},
    {3, "合 格 证 号", 0, 0.12, 0, 1},
    {3, "进口证明书号", 0.35, 0.48, 0, 1},
    {3, "商检单号", 0.7, 0.8, 0, 1},
    {4, "发动机号码", 0, 0.12, 0, 1},
    {4, "车辆识别代号/车架号码", 0.48, 0.7, 0, 1},
    {5, "小写", 0.6, 0.7, 0, 1},
    {5, "价税合计", 0, 0.12, 0, 1},
    {6, "销货单位名称", 0, 0.12, 0, 1},
    {6, "电话", 0.7, 0.75, 0, 1},
    {7, "纳税人识别号", 0, 0.12, 0, 1},
    {7, "账号", 0.7, 0.75, 0, 1},
    {8, "地   址", 0, 0.12, 0, 1},
    {8, "开户银行", 0.6, 0.7, 0, 1},
    {9, "增值税税率", 0, 0.12, 0, 1},
    {9, "或 征 收 率", 0, 0.12, 1, 2},
    {9, "增值税", 0.2, 0.3, 0, 1},
    {9, "税额", 0.2, 0.3, 1, 2},
    {9, "主 管 税 务", 0.43, 0.55, 0, 1},
    {9, "机关及代码", 0.43, 0.55, 1, 2},
    {10, "不含税价", 0, 0.12, 0, 1},
    {10, "完税凭证号码", 0.35, 0.48, 0, 1},
    {10, "吨位", 0.7, 0.75, 0, 1},
    {10, "限乘人数", 0.8, 0.9, 0, 1},
};

// Each text is a record key, drawn as its last value. Values start 0.01 right of the rule before
// them, and the two money cells get "¥ " in front. A value with rows 0–2 in a two-row band, such
// as purchaserTaxNo, spans the whole band.
const RuledCell kValues[] = {
    {0, "invoiceCode", 0.13, 0.45, 0, 1},
    {0, "invoiceNumber", 0.13, 0.45, 1, 2},
    {0, "machineCode", 0.13, 0.45, 2, 3},
    {1, "purchaserName", 0.13, 0.48, 0, 1},
    {1, "idCardNo", 0.13, 0.48, 1, 2},
    {1, "purchaserTaxNo", 0.61, 1, 0, 2},
    {2, "vehicleType", 0.13, 0.35, 0, 1},
    {2, "brandModel", 0.46, 0.75, 0, 1},
    {2, "originPlace", 0.81, 1, 0, 1},
    {3, "certificateNo", 0.13, 0.35, 0, 1},
    {3, "importCertificateNo", 0.49, 0.7, 0, 1},
    {3, "inspectionListNo", 0.81, 1, 0, 1},
    {4, "engineNo", 0.13, 0.35, 0, 1},
    {4, "vehicleNo", 0.71, 1, 0, 1},
    {5, "amountTaxCN", 0.13, 0.6, 0, 1},
    {5, "amountTax", 0.71, 1, 0, 1, false, true},
    {6, "salesName", 0.13, 0.7, 0, 1},
    {6, "salesPhone", 0.76, 1, 0, 1},
    {7, "salesTaxNo", 0.13, 0.7, 0, 1},
    {7, "salesBankNo", 0.76, 1, 0, 1},
    {8, "salesAddress", 0.13, 0.6, 0, 1},
    {8, "salesBank", 0.71, 1, 0, 1},
    {9, "taxRate", 0.13, 0.2, 0, 2},
    {9, "totalTax", 0.31, 0.43, 0, 2, false, true},
    {9, "taxAuthorityName", 0.56, 1, 0, 1},
    {9, "taxAuthorityNo", 0.56, 1, 1, 2},
    {10, "totalAmount", 0.13, 0.35, 0, 1},
    {10, "paymentVoucherNo", 0.49, 0.7, 0, 1},
    {10, "tonnage", 0.76, 0.8, 0, 1},
    {10, "passengersLimited", 0.9, 1, 0, 1},
};

const RuledFooterText kFooter[] = {{"销货单位盖章", 0}, {"开票人", 0.5}, {"备注：一车一票", 0.8}};

// The spans are built from the arrays, so each table's size travels with it into DrawRuledForm.
const RuledFormSpec kSpec{"机 动 车 销 售 统 一 发 票", "楷体", 19, kBands, kCaptions, kValues, kFooter};

} // namespace

void DrawMotorVehicleInvoiceForm(const FormCall& call)
{
    // Both profiles are built once and shared by every call.
    static const MotorProfile kInput{QColor(250, 250, 250), FormColours::Label};
    static const MotorProfile kManage{QColor(251, 251, 251), Qt::black};
    const MotorProfile& profile = call.side == FormSide::Input ? kInput : kManage;
    FormCanvas c(call.painter);
    // Painting always fills RGB(250,250,250), and only an export takes the side's fill, so a
    // management export is one step lighter.
    c.FillRect(call.given, call.exportMode ? profile.exportFill : QColor(250, 250, 250));
    // A 2 % margin on every side; the watermark and the ruled form both use this inner frame, so
    // the fill shows as a border around it.
    const GdiRect frame = ApplyMarginRule(call.given, {0.02, 0.02, 0.02, 0.02});
    DrawWatermark(c, frame);
    DrawRuledForm(c, frame, call.invoice.record, kSpec, profile.footer);
}
