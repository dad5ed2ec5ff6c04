// Filters, the page query and paging of the capture list.
#include "capture/CViewGetImageScanPro.h"

#include "capture/ListConnection.h"
#include "core/Folders.h"
#include "core/TextUtils.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/controls/CCheckCombox.h"
#include "shell/controls/CDateTimeCtrlEX.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QSignalBlocker>

using namespace CaptureIds;

namespace {

// Removes only the space character, so "12 34 56" becomes "123456" while tabs stay; the filter
// applies it to code, buyer and goods, not to number or seller.
QString WithoutBlanks(QString text)
{
    return text.remove(u' ');
}

// Stops the list from drawing while a page is loaded.
class RedrawOff {
public:
    // Updates come back on in the destructor, so any return from the enclosing scope turns drawing
    // back on.
    explicit RedrawOff(QWidget* widget) : m_widget(widget) { m_widget->setUpdatesEnabled(false); }
    ~RedrawOff() { m_widget->setUpdatesEnabled(true); }

private:
    QWidget* m_widget;
};

} // namespace

QString CViewGetImageScanPro::FullTypeList() const
{
    return AllTypeCodes(g_SystemSetting.vecInvoiceType);
}

// The query runs off the user-interface thread through WaitOffUi. The output lists and counts are
// written only when the load arrived, is still the newest and succeeded; otherwise the caller's
// values stay untouched. The connection is made on the first call and reused after that.
int CViewGetImageScanPro::GetPutInInvoices(int mode, const CaptureFilter& filter,
                                           QList<InvoiceRecord>& records, int& totalRows, int& pageCount,
                                           int page)
{
    Log(QStringLiteral("Enter GetPutInInvoices"));
    if (!m_doc)
        return 0;
    if (!m_listStore)
        m_listStore = std::make_shared<ListConnection>();
    // A load started meanwhile (a worker's call, a timer) shows the list: this one then lands nothing.
    const int ticket = ++m_nPageLoadTicket;
    const std::optional<CapturePage> loaded = WaitOffUi(
        this, [store = m_listStore, mode, filter, page] { return store->Load(mode, filter, page); });
    if (!loaded)
        return kPageLoadGone;
    if (ticket != m_nPageLoadTicket)
        return kPageLoadSuperseded;
    Log(QStringLiteral("Leave GetPutInInvoices"));
    // A failed read is reported here once, and its code is passed up to the caller.
    if (loaded->result != 0) {
        ReportFailedRead();
        return loaded->result;
    }
    records = loaded->records;
    totalRows = loaded->totalRows;
    pageCount = loaded->pageCount;
    return 0;
}

int CViewGetImageScanPro::LoadCurrentPage()
{
    return LoadListPage(m_nCurPage);
}

// The row and page counts are the members themselves. The current page moves only on success, so a
// failed load keeps both the shown rows and the page number.
int CViewGetImageScanPro::LoadListPage(int page, int mode)
{
    QList<InvoiceRecord> records;
    const int rc = GetPutInInvoices(mode, m_filter, records, m_nTotalRows, m_nPageCount, page);
    if (rc == 0) {
        LockedAssignRecords(records);
        m_nCurPage = page;
    }
    return rc;
}

void CViewGetImageScanPro::LoadPage(int page, bool refreshChecks)
{
    if (LoadListPage(page) != 0)
        return;
    // This is built after the load, so only the label update and the check refresh run with
    // drawing off.
    RedrawOff redraw(m_listInvoice);
    UpdatePageLabel();
    if (refreshChecks)
        RefreshCheckStates();
}

// Returns true, after the message, while the recognition queue has work. The query passes true
// here so that the examine-state combo goes back to its first item.
bool CViewGetImageScanPro::RefuseWhileRecognising(bool resetStateCombo)
{
    if (!m_doc || !m_doc->m_queRecognition.HasWork())
        return false;
    ShowMessageBox(this, QStringLiteral("正在识别,请稍等!"), QMessageBox::Ok, QMessageBox::Critical);
    if (resetStateCombo)
        m_comboExamineState->setCurrentIndex(0);
    return true;
}

void CViewGetImageScanPro::ReadFilterTexts()
{
    const auto text = [this](int id) { return static_cast<QLineEdit*>(Control(id))->text(); };
    m_filter.dateFrom = m_dateFrom->GetDateText();
    m_filter.dateTo = m_dateTo->GetDateText();
    m_filter.number = text(EditNumber);
    m_filter.code = WithoutBlanks(text(EditCode));
    m_filter.buyer = WithoutBlanks(text(EditBuyer));
    m_filter.seller = text(EditSeller);
    m_filter.amountMin = text(EditAmountMin);
    m_filter.amountMax = text(EditAmountMax);
    m_filter.goods = WithoutBlanks(text(EditGoods));
}

void CViewGetImageScanPro::OnBnClickedQuery()
{
    if (IsWorkerBusy() || !m_doc || RefuseWhileRecognising(true))
        return;
    ReadFilterTexts();
    m_filter.inputter = static_cast<QLineEdit*>(Control(EditInputter))->text();
    // When SelectState is 0, the upload filter is always "全部", whatever the combo shows.
    m_filter.upload = g_SystemSetting.upLoadSetting.SelectState == 0 ? QStringLiteral("全部")
                                                                     : m_comboUploadState->currentText();
    m_filter.states =
        ExamineStatesOfItem(m_comboExamineState->currentIndex(), m_comboExamineState->currentText());
    m_filter.types =
        TypeCodesOfComboText(m_comboInvoiceType->GetWindowText(), g_SystemSetting.vecInvoiceType);
    if (LoadListPage(1) != 0)
        return;
    // Ticks are cleared only after a successful load, so a failed query keeps the user's
    // selection.
    m_mapCheckedRecords.clear();
    m_vecCheckedRecords.clear();
    UpdatePageLabel();
}

void CViewGetImageScanPro::OnCbnSelchangeInvoiceType()
{
    // Item 0 is the "all" entry. Toggling it copies its check to every other item. Toggling any
    // other item checks item 0 only when items 1 to count-1 are all checked. For example, with
    // four items and only item 3 unchecked, item 0 becomes unchecked. A negative value changes no
    // check.
    const int toggled = g_nCheckComboLastClick;
    const int count = m_comboInvoiceType->GetCount();
    if (toggled == 0) {
        const bool all = m_comboInvoiceType->GetCheck(0) != 0;
        for (int i = 1; i < count; ++i)
            m_comboInvoiceType->SetCheck(i, all);
    } else if (toggled > 0) {
        bool every = true;
        for (int i = 1; i < count; ++i)
            every = every && m_comboInvoiceType->GetCheck(i) != 0;
        m_comboInvoiceType->SetCheck(0, every);
    }
    m_comboInvoiceType->RecalcText();
    OnBnClickedQuery();
}

void CViewGetImageScanPro::OnCbnSelchangeExamineState()
{
    OnBnClickedQuery();
}

void CViewGetImageScanPro::OnCbnSelchangeUploadState()
{
    const int item = m_comboUploadState->currentIndex();
    if (item < 0)
        return;
    // The popup is widened to fit the chosen text plus 30 pixels, capped at 400: a width of 120
    // gives 150, and one of 500 gives 400.
    const int width =
        QFontMetrics(m_comboUploadState->font()).horizontalAdvance(m_comboUploadState->itemText(item));
    m_comboUploadState->view()->setMinimumWidth(std::min(width + 30, 400));
    OnBnClickedQuery();
}

void CViewGetImageScanPro::ApplyAmountFilterText(QLineEdit* edit)
{
    // The text is replaced only when the filtered text differs. The blocker keeps setText from
    // firing this edit's change handler again.
    const QString kept = KeepDigitsAndDot(edit->text());
    if (kept == edit->text())
        return;
    const QSignalBlocker block(edit);
    edit->setText(kept);
}

void CViewGetImageScanPro::OnEnChangeAmountMin()
{
    ApplyAmountFilterText(static_cast<QLineEdit*>(Control(EditAmountMin)));
}

void CViewGetImageScanPro::OnEnChangeAmountMax()
{
    ApplyAmountFilterText(static_cast<QLineEdit*>(Control(EditAmountMax)));
}

void CViewGetImageScanPro::OnBnClickedReset()
{
    if (IsWorkerBusy() || !m_doc || RefuseWhileRecognising(false))
        return;
    for (const int id :
         {EditCode, EditNumber, EditBuyer, EditSeller, EditAmountMin, EditAmountMax, EditGoods, EditInputter})
        static_cast<QLineEdit*>(Control(id))->clear();
    // Year, month and day survive the reset; every other filter field starts again from its
    // default.
    const QString year = m_filter.year, month = m_filter.month, day = m_filter.day;
    m_filter = CaptureFilter{};
    m_filter.year = year;
    m_filter.month = month;
    m_filter.day = day;
    m_comboInvoiceType->SelectAll();
    m_comboInvoiceType->setCurrentIndex(0);
    m_comboExamineState->setCurrentIndex(0);
    m_comboUploadState->setCurrentIndex(0);
    m_dateFrom->SetNoDate();
    m_dateTo->SetNoDate();
    m_filter.types = FullTypeList();
    m_filter.states = QString::fromLatin1(kAllExamineStates);
    if (LoadListPage(1) != 0)
        return;
    m_mapCheckedRecords.clear();
    m_vecCheckedRecords.clear();
    UpdatePageLabel();
}

// Only the controls, the type, state and upload filters, and the date filters are reset. Nothing
// is loaded and the ticks stay, unlike OnBnClickedReset.
void CViewGetImageScanPro::ResetFilters()
{
    m_comboInvoiceType->SelectAll();
    m_comboInvoiceType->RecalcText();
    m_comboInvoiceType->setCurrentIndex(0);
    m_comboExamineState->setCurrentIndex(0);
    m_comboUploadState->setCurrentIndex(0);
    m_filter.states = QString::fromLatin1(kAllExamineStates);
    m_filter.upload = QStringLiteral("全部");
    for (const int id :
         {EditCode, EditNumber, EditSeller, EditBuyer, EditAmountMin, EditAmountMax, EditGoods})
        static_cast<QLineEdit*>(Control(id))->clear();
    m_dateFrom->SetNoDate();
    m_dateTo->SetNoDate();
    m_filter.dateFrom.clear();
    m_filter.dateTo.clear();
}

void CViewGetImageScanPro::OnBnClickedFirstPage()
{
    if (m_doc && m_nCurPage > 1)
        LoadPage(1, true);
}

void CViewGetImageScanPro::OnBnClickedPrevPage()
{
    if (m_doc && m_nCurPage > 1)
        LoadPage(m_nCurPage - 1, true);
}

void CViewGetImageScanPro::OnBnClickedNextPage()
{
    // The current page is reloaded first, so that a page count which changed meanwhile bounds the
    // move; if the reload fails, nothing moves.
    if (LoadCurrentPage() != 0)
        return;
    if (m_nCurPage < m_nPageCount)
        LoadPage(m_nCurPage + 1, true);
}

void CViewGetImageScanPro::OnBnClickedLastPage()
{
    if (LoadCurrentPage() != 0)
        return;
    if (m_nCurPage < m_nPageCount)
        LoadPage(m_nPageCount, true);
}

void CViewGetImageScanPro::OnJumpToPage()
{
    // toInt gives 0 for text that is not a number, and the clamp turns that into 1. With 7 pages,
    // "99" becomes 7, and with 0 pages every entry becomes 1. Checks are not refreshed on a jump.
    int page = m_editPage->text().trimmed().toInt();
    page = std::max(1, std::min(page, m_nPageCount));
    if (page != m_nCurPage)
        LoadPage(page, false);
}
