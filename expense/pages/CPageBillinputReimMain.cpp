/*
 * Shows a form's main page, drawn as an expense or a travel form, where some cells are edited in a
 * line edit laid over the viewport and each edit is saved through the service. SetData stores the
 * form, computes its figures, sizes the scroll range, relays out and starts fetching the companies
 * and the claimant's per-day subsidy off the UI thread; TakeContext applies a fetched context and
 * repeats those three steps. Fetches are numbered so only the newest answer sticks, and
 * AwaitFigures waits for an outstanding one when an edit needs the claimant's rate.
 */
#include "expense/pages/CPageBillinputReimMain.h"

#include "cloud/CHttpsCommon.h"
#include "core/AmountText.h"
#include "core/CodeTables.h"
#include "core/TextUtils.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "expense/figures/FeeSummary.h"
#include "expense/figures/TravelFigures.h"
#include "expense/forms/ExpenseFormLayout.h"
#include "expense/forms/ReimbFormParts.h"
#include "expense/forms/ReimbMetrics.h"
#include "expense/forms/TravelFormLayout.h"
#include "shell/controls/OffUiCall.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

bool IsTravelForm(const ReimbBillRecord& form)
{
    return form.reimbursementType == ReimbTravelForm;
}

} // namespace

CPageBillinputReimMain::CPageBillinputReimMain(QWidget* parent) : ReimbScrollPage(parent)
{
    setObjectName(QStringLiteral("CPageBillinputReimMain"));
    m_edit = new QLineEdit(viewport());
    m_edit->setObjectName(QStringLiteral("m_editCell"));
    m_edit->hide();
    m_edit->installEventFilter(this);
}

void CPageBillinputReimMain::SetData(ReimbBillRecord record)
{
    m_record = std::move(record);
    m_record.invoices.removeIf([](const InvoiceRecord& r) { return r.invoiceType == kInvoiceAttachment; });
    ComputeFigures();
    UpdateScrollRange();
    Relayout();
    FetchContext();
}

void CPageBillinputReimMain::FetchContext()
{
    // A fetch depends only on the claimant and on whether the form is other than an expense form;
    // an outstanding fetch for the same pair is reused rather than started again.
    const std::pair<int, bool> key{m_record.uid, m_record.reimbursementType != ReimbExpenseForm};
    if (m_contextFetch.valid() && key == m_contextKey)
        return; // the answer on its way serves this form too
    // The task lives in a shared_ptr and its future is shared, so the worker runs it while both
    // the completion callback and AwaitFigures can read the same answer.
    auto fetch = std::make_shared<std::packaged_task<FormContext()>>([orgId = g_CurUser.orgId, key] {
        FormContext context;
        context.uid = key.first;
        if (CHttpsCommon::GetOrganizations(context.companies, orgId) != 0)
            context.companies.clear();
        UserInfo claimant;
        // perDay stays unset for expense forms and when the user lookup fails, so TakeContext
        // leaves the stored rates alone.
        if (key.second && CHttpsCommon::GetUserInfo(key.first, claimant) == 0)
            context.perDay = ::PerDaySubsidy(claimant);
        return context;
    });
    m_contextFetch = fetch->get_future().share();
    m_contextKey = key;
    // Each fetch gets a rising number that the completion callback carries, so TakeContext can
    // tell stale answers apart.
    const quint64 number = ++m_contextFetches;
    RunOffUi(
        this, [fetch] { (*fetch)(); },
        [this, number, answer = m_contextFetch] { TakeContext(number, answer.get()); });
}

void CPageBillinputReimMain::TakeContext(quint64 fetch, const FormContext& context)
{
    // If fetch 2 was already applied, a late fetch 1 changes nothing; this also keeps the
    // completion callback from applying again an answer that AwaitFigures already took.
    if (fetch <= m_contextTaken)
        return; // a later answer is in already
    m_contextTaken = fetch;
    // The newest answer clears the pending fetch and its key, so the next SetData fetches again
    // even for the same claimant.
    if (fetch == m_contextFetches) {
        m_contextFetch = {};
        m_contextKey = {-1, false};
    }
    m_companies = context.companies;
    if (context.perDay)
        m_perDayByUid[context.uid] = *context.perDay;
    ComputeFigures();
    UpdateScrollRange();
    Relayout();
}

bool CPageBillinputReimMain::AwaitFigures()
{
    // Nothing pending means the figures already rest on the latest context.
    if (!m_contextFetch.valid())
        return true;
    // Read before waiting so the answer is applied under this fetch's number; false means the wait
    // gave no answer and the caller must stop.
    const quint64 number = m_contextFetches;
    const std::optional<FormContext> context =
        WaitOffUi(this, [answer = m_contextFetch] { return answer.get(); });
    if (!context)
        return false;
    TakeContext(number, *context);
    return true;
}

void CPageBillinputReimMain::ComputeFigures()
{
    const OrgInvoiceSetups& setups = g_SystemSetting.invoiceSetups;
    m_feeLines.clear();
    if (m_record.reimbursementType == ReimbExpenseForm) {
        m_feeLines = ComputeFeeSummary(m_record.invoices, g_SystemSetting);
        ApplyPayeeFallback(m_record, g_CurUser, setups.payeeSwitch, PayeeTest::WithoutBlanks);
        return;
    }
    // A claimant's own rate once it came; until then the default, never another claimant's.
    m_perDay = m_perDayByUid.value(m_record.uid, ::PerDaySubsidy(UserInfo()));
    // Only an unsubmitted form has its travel info recomputed, told whether the user fixed the
    // subsidy for this bid; a submitted form keeps its stored info and its bid leaves the fixed
    // set.
    if (m_record.reimbursementState == ReimbBillNotSubmitted) {
        const bool fixed = m_fixedSubsidyBids.contains(m_record.bid);
        m_record.billInfo = ComputeTravelInfo(m_record, m_perDay, fixed, setups.subsidyTicket);
    } else {
        m_fixedSubsidyBids.remove(m_record.bid);
    }
    if (IsTravelForm(m_record)) {
        ApplyPayeeFallback(m_record, g_CurUser, setups.payeeSwitch, PayeeTest::AsItStands);
        ApplyTravelTotals(m_record);
    } else {
        ApplyPayeeFallback(m_record, g_CurUser, setups.payeeSwitch, PayeeTest::WithoutBlanks);
    }
}

QString CPageBillinputReimMain::GetFeeSummaryText() const
{
    return WriteFeeSummary(m_feeLines);
}

void CPageBillinputReimMain::GetFeeTotal(double& total, QString& capital) const
{
    total = FeeSummaryTotal(m_feeLines);
    capital = AmountToChineseCapital(total);
}

void CPageBillinputReimMain::UpdateScrollRange()
{
    // A width of 700 gives unit 20: an expense form with 4 fee lines uses n = 6, so 21 * 20 * 1.3
    // = 546 px; other forms use 30 px rows, so six lines give (6 + 13) * 30 = 570.
    const int unit = viewport()->width() / 35;
    int height = 0;
    if (m_record.reimbursementType == ReimbExpenseForm) {
        const int n = std::max<int>(6, m_feeLines.size());
        height = static_cast<int>((n + 15) * unit * 1.3);
    } else {
        const int row = static_cast<int>(unit * 1.5);
        const int n = std::max<int>({6, static_cast<int>(m_record.billInfo.allopatry.size()),
                                     static_cast<int>(m_record.billInfo.fee.size())});
        height = (n + 13) * row;
    }
    SetContentHeight(height);
}

ReimbDrawList CPageBillinputReimMain::Layout()
{
    ReimbFormInput input;
    input.form = m_record;
    input.feeLines = m_feeLines;
    input.companies = m_companies;
    input.orgPayeeSwitch = g_SystemSetting.invoiceSetups.payeeSwitch;
    input.client = GdiRect::fromQRect(viewport()->rect());
    input.scroll = ScrollPosition();
    const DeviceMetrics metrics(viewport());
    ReimbDrawList drawing =
        IsTravelForm(m_record) ? LayoutTravelForm(input, metrics) : LayoutExpenseForm(input, metrics);
    // A read-only page drops the drawing's cell boxes.
    if (m_readOnly)
        drawing.cells.clear();
    return drawing;
}

void CPageBillinputReimMain::LaidOut()
{
    if (m_currentCell.isEmpty())
        return;
    // After a relayout or scroll the editor follows its cell's new box; when the cell is gone the
    // editor stays where it was.
    const auto cell = EditableCells().find(m_currentCell);
    if (cell != EditableCells().end())
        m_edit->setGeometry(cell->second.toQRect());
}

void CPageBillinputReimMain::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // A click inside the open cell belongs to the line edit, so the page neither saves nor passes
    // the event on.
    if (!m_currentCell.isEmpty()) {
        const auto current = EditableCells().find(m_currentCell);
        if (current != EditableCells().end() && current->second.containsStrictly(p.x(), p.y()))
            return;
    }
    // A save that got no answer from its wait swallows the click; otherwise the first cell box
    // holding the point opens, and the base handler still sees the press.
    if (!SaveOpenCell())
        return;
    CloseEditor();
    for (const auto& [name, box] : EditableCells()) {
        if (box.containsStrictly(p.x(), p.y())) {
            OpenCell(name, box);
            break;
        }
    }
    ReimbScrollPage::mousePressEvent(event);
}

bool CPageBillinputReimMain::eventFilter(QObject* watched, QEvent* event)
{
    // m_closing marks the focus loss caused by CloseEditor hiding the editor, which must not
    // trigger a second save.
    if (watched == m_edit && event->type() == QEvent::FocusOut && !m_closing) {
        OnEnKillfocusCellEdit();
        return false;
    }
    if (watched == m_edit && event->type() == QEvent::KeyPress)
        return RouteKey(static_cast<QKeyEvent*>(event));
    return ReimbScrollPage::eventFilter(watched, event);
}

void CPageBillinputReimMain::OnEnKillfocusCellEdit()
{
    if (m_currentCell.isEmpty() || !SaveOpenCell())
        return;
    CloseEditor();
    // SetData takes its argument by value, so the record is copied before being moved back in, and
    // the figures are recomputed with the saved value.
    SetData(m_record);
}

QString CPageBillinputReimMain::CellText(const QString& name) const
{
    const ReimbSubsidy& subsidy = m_record.billInfo.subsidy;
    if (name == QStringLiteral("出差事由"))
        return m_record.subsidy;
    if (name == QStringLiteral("开户银行及账号"))
        return m_record.openingBank + u',' + m_record.accountNo;
    if (name == QStringLiteral("收款人姓名/账号名称"))
        return m_record.payee;
    if (name == QStringLiteral("其他信息"))
        return m_record.otherInfo;
    if (name == QLatin1String("days"))
        return QString::asprintf("%.1f", subsidy.days);
    if (name == QLatin1String("subsidyAmount"))
        return QString::asprintf("%.1f", subsidy.amount);
    return {};
}

void CPageBillinputReimMain::OpenCell(const QString& name, const GdiRect& box)
{
    m_currentCell = name;
    m_edit->setText(CellText(name));
    m_edit->setGeometry(box.toQRect());
    m_edit->setCursorPosition(m_edit->text().size());
    m_edit->show();
    m_edit->setFocus();
}

void CPageBillinputReimMain::CloseEditor()
{
    m_currentCell.clear();
    m_closing = true;
    m_edit->hide();
    m_closing = false;
    viewport()->update();
}

bool CPageBillinputReimMain::SaveOpenCell()
{
    using Update = CHttpsCommon::SubsidyUpdate;
    struct TextCell {
        const char16_t* name;
        QString Update::*sent;
        QString ReimbBillRecord::*field;
    };
    // Cells that map one text onto one member of the update and one of the record; at most one
    // name matches.
    static const TextCell kTextCells[] = {{u"出差事由", &Update::subsidy, &ReimbBillRecord::subsidy},
                                          {u"收款人姓名/账号名称", &Update::payee, &ReimbBillRecord::payee},
                                          {u"其他信息", &Update::otherInfo, &ReimbBillRecord::otherInfo}};
    const QString text = m_edit->text();
    const QString cell = m_currentCell;
    const bool subsidyCell = cell == QLatin1String("days") || cell == QLatin1String("subsidyAmount");
    // A day count is priced at the claimant's own rate: it may still be on its way.
    if (cell == QLatin1String("days") && !AwaitFigures())
        return false;
    // subsidy refers into m_record, so a subsidy edit changes the record at once, and keep writes
    // it again after the wait.
    ReimbSubsidy& subsidy = m_record.billInfo.subsidy;
    Update change;
    std::function<void()> keep; // what the record takes over once the service has stored it
    for (const TextCell& c : kTextCells)
        if (cell == QString::fromUtf16(c.name)) {
            change.*c.sent = text;
            keep = [this, c, text] { m_record.*c.field = text; };
        }
    if (cell == QStringLiteral("开户银行及账号")) {
        const QStringList pieces = SplitString(QStringLiteral(","), text);
        change.openingBank = pieces.value(0);
        change.accountNo = pieces.value(1);
        keep = [this, change] {
            m_record.openingBank = change.openingBank;
            m_record.accountNo = change.accountNo;
        };
    } else if (subsidyCell) {
        if (cell == QLatin1String("days")) {
            subsidy.days = static_cast<float>(_wtof(text));
            // The amount follows the day count at the claimant's rate: 2.5 days at 100 give 250.
            subsidy.amount = static_cast<float>(subsidy.days * m_perDay);
        } else {
            subsidy.amount = static_cast<float>(_wtof(text));
        }
        change.billInfo =
            WriteSubsidyChange(subsidy.days, subsidy.amount, subsidy.invCount, subsidy.invAmount);
        // Taken again after the wait: a reload meanwhile may have computed the figures anew.
        keep = [this, days = subsidy.days, amount = subsidy.amount] {
            m_record.billInfo.subsidy.days = days;
            m_record.billInfo.subsidy.amount = amount;
            m_fixedSubsidyBids.insert(m_record.bid);
        };
    }
    // A cell not handled here sends nothing and counts as saved.
    if (!keep)
        return true;
    // Closed before anything can take the focus: the message box's focus change must not save
    // the cell a second time.
    CloseEditor();
    // Taken before the wait so the reply is matched to the form it was sent for.
    const int bid = m_record.bid;
    const std::optional<int> code =
        WaitOffUi(this, [bid, change] { return CHttpsCommon::UpdateSubsidy(bid, change); });
    // No answer from the wait: the editor is already closed, and nothing is kept or refreshed.
    if (!code)
        return false;
    if (*code != 0) // the service kept its values: say why, then show them again
        ShowMessageBox(this, GetServerErrorText(*code), QMessageBox::Ok, QMessageBox::Warning);
    else if (m_record.bid == bid) // another form may have come meanwhile
        keep();
    if (m_refreshForm)
        m_refreshForm();
    return true;
}
