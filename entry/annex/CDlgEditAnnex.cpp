/*
 * A dialog that lists attachment records with checkboxes, previews the selected one, and links the
 * ticked ones to one invoice on OK. SetBillInfo loads the candidates and the invoice's current
 * ids. FillAnnexList shows only attachment-type records and ticks those ids. m_vecRows[i] is the
 * record of list row i, and m_vecCheckedIds follows the ticks, so a reload after add, scan or
 * delete keeps them. A selection goes to AnnexPreview, whose pages come back to OnShowAnnexFile.
 */
#include "entry/annex/CDlgEditAnnex.h"

#include "capture/ImageLibrary.h"
#include "cloud/UserInfo.h"
#include "core/CodeTables.h"
#include "core/Folders.h"
#include "core/TextUtils.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/FileDialogs.h"
#include "core/widgets/MessageBox.h"
#include "entry/PdfPageImages.h"
#include "entry/RecordFields.h"
#include "entry/annex/AnnexFileImport.h"
#include "entry/annex/AnnexPreview.h"
#include "render/image/CPageBillInputShowImage.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/controls/CHeaderCtrlCl.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"
#include "store/DatabaseManage_sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

namespace {

constexpr int kManualReview = 3; // ExamineState 人工审核
constexpr int kImageInput = 5;   // InputTypeCode 图片录入

const QString kFileFilters = QStringLiteral("所有支持格式(*.*);;JPG格式(*.jpg *.jpeg);;TIF格式(*.tif);;"
                                            "BMP格式(*.bmp);;PNG格式(*.png);;PDF格式(*.pdf)");
const QString kLibraryFolderFailed = QStringLiteral("图片库目录创建失败，请重新在设置中设置图片库目录！");

} // namespace

// The new row belongs to the current user, waits for manual review, and is typed as an attachment.
InvoiceRecord CDlgEditAnnex::NewAnnexRow(const QString& path, const QString& origFileName, int collectionType,
                                         const QString& createTime)
{
    InvoiceRecord row;
    row.examineState = kManualReview;
    row.createTime = createTime;
    row.imgPath = path;
    row.origFileName = origFileName;
    row.uid = g_CurUser.uid;
    row.orgId = g_CurUser.orgId;
    row.depId = g_CurUser.depId;
    row.inputer = g_CurUser.name;
    row.invoiceType = kInvoiceAttachment;
    row.collectionType = collectionType;
    return row;
}

CDlgEditAnnex::CDlgEditAnnex(CQuorvaneDoc& doc, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_store(doc.m_dbManage)
{
    setWindowTitle(QStringLiteral("关联附件"));
    resize(static_cast<int>(1000 * g_dDpiScale), static_cast<int>(640 * g_dDpiScale));
    m_listAnnex = new CListCtrlCl(this);
    m_listAnnex->setObjectName(QString::number(IDC_LIST_ANNEX));
    const auto button = [this](int id, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        return b;
    };
    m_btnOk = button(IDC_BUTTON_OK, "确 定");
    m_btnExit = button(IDC_BUTTON_EXIT, "退 出");
    m_btnAdd = button(IDC_BUTTON_ADD, "添加附件");
    m_btnDelete = button(IDC_BUTTON_DELETE, "删除附件");
    m_btnScan = button(IDC_BUTTON_SCAN, "扫描仪");
    m_pageImage = new CPageBillInputShowImage(this);
    m_preview = new AnnexPreview(doc.m_pdfEngine, this);
    // The preview is the dialog's child; done waits on it before the dialog closes.
    connect(m_preview, &AnnexPreview::PagesReady, this, &CDlgEditAnnex::OnShowAnnexFile);
    connect(m_btnOk, &QPushButton::clicked, this, &CDlgEditAnnex::OnBnClickedOk);
    connect(m_btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnAdd, &QPushButton::clicked, this, &CDlgEditAnnex::OnBnClickedAddAnnex);
    connect(m_btnDelete, &QPushButton::clicked, this, &CDlgEditAnnex::OnBnClickedDeleteAnnex);
    connect(m_btnScan, &QPushButton::clicked, this, &CDlgEditAnnex::OnBnClickedScan);
    // Ticking a row only refreshes the id list and the header box; selection, not ticking, drives
    // the preview.
    connect(m_listAnnex, &CListCtrlCl::itemCheckChanged, this, [this](int row, bool) { OnRowClicked(row); });
    connect(&m_listAnnex->m_Header, &QHeaderView::sectionClicked, this,
            &CDlgEditAnnex::OnHdnItemclickAnnexList);
    connect(m_listAnnex, &QTableWidget::itemSelectionChanged, this, &CDlgEditAnnex::OnSelectionChanged);
    InitAnnexList();
    LayoutControls();
}

CDlgEditAnnex::~CDlgEditAnnex() = default;

void CDlgEditAnnex::done(int result)
{
    // No render outlives the dialog.
    m_preview->Wait();
    QDialog::done(result);
}

// Mode 1 reloads every record from the store, mode 2 takes the caller's rows, and any other mode
// leaves the list empty. The invoice's annexid, split on commas, gives the ids ticked at first.
void CDlgEditAnnex::SetBillInfo(int mode, QList<InvoiceRecord> rows, InvoiceRecord invoice)
{
    m_nMode = mode;
    m_vecCandidates.clear();
    if (mode == 1)
        m_store.GetAnnexRecords(m_vecCandidates);
    else if (mode == 2)
        m_vecCandidates = std::move(rows);
    m_invoice = std::move(invoice);
    m_vecCheckedIds = SplitString(QStringLiteral(","), m_invoice.annexid);
    FillAnnexList();
    UpdateHeaderCheck();
}

void CDlgEditAnnex::InitAnnexList()
{
    const double s = g_dDpiScale;
    m_listAnnex->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT |
                                  LVS_EX_HEADERDRAGDROP);
    m_listAnnex->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sizes scale by the DPI factor less 0.2; at a factor of 1.25 a row is 24 × 1.05 = 25.2, cast
    // to 25.
    m_listAnnex->m_Header.m_fHeight = static_cast<float>(26 * (s - 0.2));
    m_listAnnex->m_Header.m_nTextHeight = static_cast<int>(14 * (s - 0.2));
    m_listAnnex->m_nRowHeight = static_cast<int>(24 * (s - 0.2));
    m_listAnnex->m_nFontHeight = static_cast<int>(14 * (s - 0.2));
    m_listAnnex->ApplyMetrics();
    m_listAnnex->DeleteAllItems();
    while (m_listAnnex->GetColumnCount() > 0)
        m_listAnnex->DeleteColumn(0);
    m_vecColumns.clear();
    // Columns follow the field definitions of the first configured type whose index is the
    // attachment type; with no such type only the checkbox column exists.
    for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType) {
        if (type.InvoiceTypeIndex != kInvoiceAttachment)
            continue;
        for (const InvoiceFieldItem& definition : type.vecFields) {
            TitleFieldInfo column;
            column.FieldNameEN = definition.CloudName;
            column.FieldNameCN = definition.FieldName;
            column.bShow = 1;
            m_vecColumns.append(column);
        }
        break;
    }
    // Column 0 holds only the checkbox; data column j sits at j + 1, as FillAnnexRow expects.
    m_listAnnex->InsertColumn(0, QString(), LVCFMT_LEFT, static_cast<int>(24 * s));
    for (qsizetype j = 0; j < m_vecColumns.size(); ++j)
        m_listAnnex->InsertColumn(static_cast<int>(j + 1), m_vecColumns[j].FieldNameCN, LVCFMT_LEFT, 100);
    AutoSizeColumns();
}

void CDlgEditAnnex::AutoSizeColumns()
{
    // Column 0 keeps its fixed width; each data column takes the wider of its content width and
    // its header width.
    for (int c = 1; c < m_listAnnex->GetColumnCount(); ++c) {
        m_listAnnex->SetColumnWidth(c, LVSCW_AUTOSIZE);
        const int content = m_listAnnex->GetColumnWidth(c);
        m_listAnnex->SetColumnWidth(c, LVSCW_AUTOSIZE_USEHEADER);
        m_listAnnex->SetColumnWidth(c, std::max(content, m_listAnnex->GetColumnWidth(c)));
    }
}

void CDlgEditAnnex::LayoutControls()
{
    // The list takes the left 30% and the top 90% of the client area, and the viewer takes the
    // rest of that band. The buttons are centred in the bottom 10%: with H = 600 each is 90 × 30
    // at y = t + 555.
    const QRect client = rect().adjusted(10, 10, -10, 0);
    const int W = client.width(), H = client.height(), l = client.left(), t = client.top();
    const int r = client.left() + W;
    m_listAnnex->setGeometry(l, t, static_cast<int>(0.3 * W), static_cast<int>(0.9 * H));
    m_rcViewer = QRect(QPoint(static_cast<int>(l + 0.3 * W), t), QPoint(r, static_cast<int>(t + 0.9 * H)));
    m_pageImage->setGeometry(m_rcViewer.adjusted(5, 0, 0, 0));
    const int bw = static_cast<int>(0.15 * H), bh = static_cast<int>(0.05 * H);
    const int y = static_cast<int>(t + 0.9 * H + (0.1 * H - bh) / 2);
    m_btnExit->setGeometry(r - bw, y, bw, bh);
    m_btnOk->setGeometry(r - 2 * bw - 20, y, bw, bh);
    m_btnAdd->setGeometry(l, y, bw, bh);
    m_btnDelete->setGeometry(l + bw + 5, y, bw, bh);
    m_btnScan->setGeometry(l + 2 * bw + 10, y, bw, bh);
}

void CDlgEditAnnex::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

void CDlgEditAnnex::ReloadCandidates()
{
    // A user who ticked all rows keeps them all ticked, the new ones included.
    const bool allTicked = m_listAnnex->m_Header.m_bChecked;
    m_vecCandidates.clear();
    m_store.GetAnnexRecords(m_vecCandidates);
    FillAnnexList();
    // FillAnnexList has already ticked the remembered ids, and this loop ticks the new rows too;
    // signals are blocked so OnRowClicked does not run for each row.
    if (allTicked && !m_vecRows.isEmpty()) {
        const QSignalBlocker block(m_listAnnex);
        for (int row = 0; row < m_listAnnex->GetItemCount(); ++row)
            m_listAnnex->SetCheck(row, true);
        RebuildCheckedIds();
    }
    UpdateHeaderCheck();
}

void CDlgEditAnnex::FillAnnexList()
{
    m_vecRows.clear();
    m_listAnnex->setUpdatesEnabled(false);
    // Signals stay blocked to the end of this method. Only attachment-type candidates reach
    // m_vecRows, which keeps list row i in step with m_vecRows[i].
    const QSignalBlocker block(m_listAnnex);
    m_listAnnex->DeleteAllItems();
    for (const InvoiceRecord& candidate : m_vecCandidates) {
        if (candidate.invoiceType != kInvoiceAttachment)
            continue;
        const int row = m_listAnnex->InsertItem(m_listAnnex->GetItemCount(), QString());
        FillAnnexRow(candidate, row);
        m_vecRows.append(candidate);
    }
    for (int row = 0; row < m_vecRows.size(); ++row)
        m_listAnnex->SetCheck(row, m_vecCheckedIds.contains(QString::number(m_vecRows[row].id)));
    m_listAnnex->setUpdatesEnabled(true);
    // Selecting row 0 happens while signals are blocked, so OnSelectionChanged is called by hand
    // below; with no rows the viewer is cleared.
    if (!m_vecRows.isEmpty())
        m_listAnnex->SelectItem(0);
    else
        OnShowAnnexFile({});
    OnSelectionChanged();
}

void CDlgEditAnnex::FillAnnexRow(const InvoiceRecord& record, int row)
{
    for (qsizetype j = 0; j < m_vecColumns.size(); ++j) {
        const int column = static_cast<int>(j + 1);
        const QString& key = m_vecColumns[j].FieldNameEN;
        QString text;
        // The index column shows the 1-based row, and keys not named here are looked up in
        // record.fields. examineState 1 colours its cell red, and reimbursementState 3 colours the
        // whole row.
        if (key == QLatin1String("index"))
            text = QString::number(row + 1);
        else if (key == QLatin1String("rejectInfo"))
            text = record.rejectInfo;
        else if (key == QLatin1String("examineState")) {
            text = record.examineStateDesc;
            if (record.examineState == 1)
                m_listAnnex->SetItemTextColor(row, column, QColor(255, 0, 0));
        } else if (key == QLatin1String("costType"))
            text = record.costType;
        else if (key == QLatin1String("totalAmount"))
            text = record.totalAmount;
        else if (key == QLatin1String("trueAmount"))
            text = record.trueAmount;
        else if (key == QLatin1String("cause"))
            text = record.cause;
        else if (key == QLatin1String("reimbursementState")) {
            text = record.reimbursementStateDesc;
            if (record.reimbursementState == 3)
                m_listAnnex->SetRowTextColor(row, QColor(255, 0, 0));
        } else if (key == QLatin1String("invoiceType"))
            text = GetInvoiceTypeName(record.invoiceType);
        else if (key == QLatin1String("annexType"))
            text = GetInvoiceTypeName(record.annexType);
        else
            text = FirstFieldValue(record.fields, key);
        m_listAnnex->SetItemText(row, column, text);
    }
}

QList<int> CDlgEditAnnex::TickedRows() const
{
    QList<int> rows;
    // Bounded by m_vecRows as well, so no row without a record is returned.
    for (int row = 0; row < m_listAnnex->GetItemCount() && row < m_vecRows.size(); ++row)
        if (m_listAnnex->GetCheck(row) == 1)
            rows.append(row);
    return rows;
}

// Rebuilt from the ticks, so the list always equals the ticked rows' ids in row order.
void CDlgEditAnnex::RebuildCheckedIds()
{
    m_vecCheckedIds.clear();
    for (int row : TickedRows())
        m_vecCheckedIds.append(QString::number(m_vecRows[row].id));
}

void CDlgEditAnnex::OnRowClicked(int)
{
    RebuildCheckedIds();
    UpdateHeaderCheck();
}

// The check-all box of the header ticks or clears every row; the list of ticked ids follows, so
// that a refill after an add or a scan keeps the choice.
void CDlgEditAnnex::OnHdnItemclickAnnexList(int column)
{
    // Only a click on the checkbox column of a list with checkboxes acts.
    if (column != 0 || !(m_listAnnex->GetExtendedStyle() & LVS_EX_CHECKBOXES))
        return;
    const bool checked = !m_listAnnex->m_Header.m_bChecked;
    m_listAnnex->SetHeaderCheckState(checked);
    // Signals are blocked so SetCheck does not run OnRowClicked for each row; the ids are rebuilt
    // once afterwards.
    const QSignalBlocker block(m_listAnnex);
    for (int row = 0; row < m_listAnnex->GetItemCount(); ++row)
        m_listAnnex->SetCheck(row, checked);
    RebuildCheckedIds();
}

void CDlgEditAnnex::UpdateHeaderCheck()
{
    const int rows = m_listAnnex->GetItemCount();
    // An empty list shows the header box cleared.
    m_listAnnex->SetHeaderCheckState(rows > 0 && TickedRows().size() == rows);
}

void CDlgEditAnnex::OnSelectionChanged()
{
    const int row = m_listAnnex->GetSelectedItem();
    // No selection (-1), or a row past m_vecRows, leaves the preview as it is.
    if (row < 0 || row >= m_vecRows.size())
        return;
    m_curRecord = m_vecRows[row];
    // The record is copied, so it outlives a refill of m_vecRows.
    m_preview->Request(m_curRecord.imgPath);
}

void CDlgEditAnnex::OnShowAnnexFile(const QStringList& pages)
{
    m_vecShownPages = pages;
    m_pageImage->LoadImagePages(pages, 0, 1.0);
}

bool CDlgEditAnnex::IsPreviewIdle() const
{
    return m_preview->IsIdle();
}

void CDlgEditAnnex::OnBnClickedOk()
{
    QStringList ids;
    for (int row : TickedRows())
        ids.append(QString::number(m_vecRows[row].id));
    // More ticks than kMaxBound are refused, and the dialog stays open.
    if (ids.size() > kMaxBound) {
        ShowMessageBox(this, QStringLiteral("最多可绑定50张附件，已超出限制！"), QMessageBox::Ok,
                       QMessageBox::Critical);
        return;
    }
    // A link writer set from outside replaces the store update, and a false return keeps the
    // dialog open.
    if (m_linkWriter) {
        if (!m_linkWriter(this, m_invoice, ids))
            return;
    } else {
        // Both sides at once: the attachment rows list the invoice, the invoice lists the rows.
        m_store.UpdateAnnexLinksOfAnnexes(m_invoice.id, ids.join(u','));
    }
    accept();
}

// Each chosen file becomes an attachment row with its copy in today's library folder; the copies
// are made off the window's thread.
void CDlgEditAnnex::OnBnClickedAddAnnex()
{
    QFileDialog chooser(this);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFiles);
    chooser.setOption(QFileDialog::ReadOnly);
    chooser.setNameFilter(kFileFilters);
    const QStringList files = ExecFileDialog(chooser);
    PdfEngine* engine = &m_doc.m_pdfEngine;
    const auto imported = WaitOffUi(this, [files, engine] {
        AnnexFileImport import(files);
        import.Run(*engine);
        return import;
    });
    // When WaitOffUi gives no value, nothing is recorded or reloaded.
    if (!imported)
        return;
    // Each copy becomes one database row whose original name is the library copy's file name,
    // collected as image input. The capture context's input way is set to match.
    for (const AnnexFileImport::Copied& file : imported->copied) {
        m_store.InsertAnnexRecords(
            NewAnnexRow(file.path, QFileInfo(file.path).fileName(), kImageInput, file.createTime));
        m_doc.m_ctxCapture.m_nInputWay = kImageInput;
    }
    // The run stopped at a file with no day folder; the copies made before it are stored first.
    if (imported->noFolder)
        ShowMessageBox(this, kLibraryFolderFailed);
    // Rows added before a failure are listed too.
    ReloadCandidates();
}

void CDlgEditAnnex::OnBnClickedDeleteAnnex()
{
    const QList<int> ticked = TickedRows();
    if (ticked.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("请勾选需要删除的数据"), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    // Each ticked record is deleted through both DeleteInvoiceBaseInfo and DeleteInvoiceInfo. A
    // non-empty annexid is passed with the record's id to UpdateAnnexLinksOfRows.
    for (int row : ticked) {
        const InvoiceRecord& record = m_vecRows[row];
        m_store.DeleteInvoiceBaseInfo({record});
        m_store.DeleteInvoiceInfo({record});
        if (!record.annexid.isEmpty())
            m_store.UpdateAnnexLinksOfRows(record.id, record.annexid);
    }
    // The ids are rebuilt from the old list, so the deleted ids stay in m_vecCheckedIds but match
    // no row after the reload.
    RebuildCheckedIds();
    ReloadCandidates();
}
