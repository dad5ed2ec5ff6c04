/*
 * Holds the pieces the reimbursement form layouts share: the page frame, the title, grouped
 * amounts, the payee rules and the remarks block. ShowsPayeeDetails decides two things. It decides
 * whether ApplyPayeeFallback fills in the claimant's bank and payee, and whether LayoutRemarks
 * draws the three payee lines or the single one, so the two stay in step.
 */
#include "expense/forms/ReimbFormParts.h"

#include "core/AmountText.h"
#include "render/kit/FormGeometry.h"

namespace {

QString WithoutBlanks(QString text)
{
    // Only space characters are removed; other whitespace stays.
    return text.remove(u' ');
}

// openingBank and accountNo without blanks, joined by "," when both are there.
QString BankText(const ReimbBillRecord& form)
{
    const QString bank = WithoutBlanks(form.openingBank);
    const QString account = WithoutBlanks(form.accountNo);
    return !bank.isEmpty() && !account.isEmpty() ? bank + u',' + account : bank + account;
}

// The value rectangle of the remarks line from a x H to b x H below y.
GdiRect ValueBox(const ReimbFrame& frame, int y, double a, double b)
{
    // Inset by one pixel above and below, spanning 0.3 to 0.9, the stretch the remarks underline
    // covers.
    return {frame.X(0.3), Trunc(y + a * frame.H + 1), frame.X(0.9), Trunc(y + b * frame.H - 1)};
}

GdiRect LineBox(const ReimbFrame& frame, int y, double a, double b)
{
    return {frame.X(0.06), Trunc(y + a * frame.H), frame.page.right, Trunc(y + b * frame.H)};
}

// label is drawn, cell names the editable cell, and value fills it.
struct RemarkLine {
    const char16_t* label;
    const char16_t* cell;
    QString value;
};

} // namespace

int ReimbFrame::X(double fraction) const
{
    return FracX(page, fraction);
}

ReimbFrame MakeReimbFrame(const GdiRect& client, int scroll, double vertical, double rowFactor)
{
    ReimbFrame frame;
    frame.page = ApplyMarginRule(client, {0.05, vertical, 0.05, vertical});
    // The top is recomputed from client.top, so the scroll offset moves the whole page up by that
    // many pixels.
    frame.page.top = Trunc(client.top + vertical * (frame.page.bottom - client.top) - scroll);
    frame.W = frame.page.width();
    // F is a 35th of the page width. Rows are rowFactor times F, the title uses F at weight 600,
    // and body text uses 0.7 F.
    frame.F = frame.W / 35;
    frame.H = Trunc(rowFactor * frame.F);
    frame.title = CellFont(QStringLiteral("华文楷体"), frame.F, 600);
    frame.body = CellFont(QStringLiteral("宋体"), Trunc(0.7 * frame.F));
    return frame;
}

QString ReimbFormTitle(const ReimbFormInput& input, const QString& kind)
{
    // The first company with the form's orgId names the title; otherwise kind stands alone.
    for (const CompanyInfo& company : input.companies)
        if (company.orgId == input.form.orgId)
            return company.orgName + kind;
    return kind;
}

QString GroupedYuan(double amount)
{
    const QString s = AmountTo2Decimals(amount);
    qsizetype point = s.indexOf(u'.');
    if (point < 0)
        point = s.size();
    QString whole = s.left(point);
    // Inserts a comma every three digits, counting left from the point. Example: 1234567.8 gives
    // 1234567.80, commas go in at 4 and then at 1, and the result is ¥1,234,567.80.
    for (qsizetype at = point - 3; at > 0; at -= 3)
        whole.insert(at, u',');
    return QStringLiteral("¥") + whole + s.mid(point);
}

bool ShowsPayeeDetails(const ReimbBillRecord& form, int orgPayeeSwitch)
{
    // An unsubmitted form follows the organisation's switch; a submitted one keeps its own.
    return form.reimbursementState == ReimbBillNotSubmitted ? orgPayeeSwitch != 0 : form.payeeSwitch;
}

void ApplyPayeeFallback(ReimbBillRecord& form, const UserInfo& user, int orgPayeeSwitch, PayeeTest test)
{
    if (form.reimbursementState != ReimbBillNotSubmitted || !ShowsPayeeDetails(form, orgPayeeSwitch))
        return;
    // Bank and account are replaced together, and only when both are blank.
    if (BankText(form).isEmpty()) {
        form.openingBank = user.openingBank;
        form.accountNo = user.accountNo;
    }
    const QString payee = test == PayeeTest::WithoutBlanks ? WithoutBlanks(form.payee) : form.payee;
    if (payee.isEmpty())
        form.payee = user.payee;
}

void ThickOutline(ReimbDrawList& list, int left, int top, int right, int bottom, int overlap)
{
    // Pen width 2. The top edge starts overlap pixels to the left and the left edge ends overlap
    // pixels higher, so the corner closes.
    list.Line(left - overlap, top, right, top, 2);
    list.Line(right, top, right, bottom, 2);
    list.Line(right, bottom, left, bottom, 2);
    list.Line(left, bottom, left, top - overlap, 2);
}

int LayoutRemarks(ReimbDrawList& list, const ReimbFrame& frame, const ReimbFormInput& input, int y)
{
    const ReimbBillRecord& form = input.form;
    const bool editable = form.reimbursementState == ReimbBillNotSubmitted;
    const bool payee = ShowsPayeeDetails(form, input.orgPayeeSwitch);
    // With payee details the block holds three lines, otherwise one. Lines start 0.9 rows down and
    // are one row tall each, leaving 0.4 rows below the last one.
    const double height = payee ? 4.3 : 2.3;
    ThickOutline(list, frame.page.left, y, frame.page.right, y + Trunc(height * frame.H));
    const double labelBottom = payee ? 1.0 : 0.9;
    list.Text(QStringLiteral("备注:"),
              {frame.page.left, y, frame.page.right, Trunc(y + labelBottom * frame.H)}, ReimbAlign::Left(),
              frame.body);
    QList<RemarkLine> lines;
    if (payee) {
        lines.append({u"1、开户银行及账号:", u"开户银行及账号", BankText(form)});
        lines.append({u"2、收款人姓名/账号名称:", u"收款人姓名/账号名称", form.payee});
        lines.append({u"3、其他信息:", u"其他信息", form.otherInfo});
    } else {
        lines.append({u"其他信息:", u"其他信息", form.otherInfo});
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double a = 0.9 + i;
        const double b = a + 1.0;
        list.Text(QString::fromUtf16(lines[i].label), LineBox(frame, y, a, b), ReimbAlign::Left(),
                  frame.body);
        const int underline = Trunc(y + b * frame.H);
        list.Line(frame.X(0.3), underline, frame.X(0.9), underline);
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const GdiRect value = ValueBox(frame, y, 0.9 + i, 1.9 + i);
        // Cells are registered only while the form is unsubmitted. The value text is added after
        // the cell's fill so it stays visible.
        if (editable)
            list.Cell(QString::fromUtf16(lines[i].cell), value);
        list.Text(lines[i].value, value, ReimbAlign::Left(), frame.body);
    }
    return y + Trunc(height * frame.H);
}
