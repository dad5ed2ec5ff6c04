/*
 * Runs the import dialog. The link label saves the input template through a file picker and a
 * download that runs off the window's thread. The Excel button reads the chosen workbooks one at a
 * time off that thread with ReadExcelRows, which judges each run of rows with RowError and splits
 * them into accepted and rejected. ImportInto then gives the rows either to the document, whose
 * recognition queue gets the accepted rows and whose failed list gets the rejected ones, or to the
 * dialog's own lists, which the caller reads after the dialog closes. The dialog accepts only when
 * its step ran to the end.
 */
#include "entry/purchase/CDlgBillInput_ExcelInput.h"

#include "capture/CViewGetImageScanPro.h"
#include "capture/ExcelImportRows.h"
#include "capture/ExcelTextRules.h"
#include "cloud/requests/DownloadRequests.h"
#include "core/CodeTables.h"
#include "core/Folders.h"
#include "core/widgets/FileDialogs.h"
#include "core/widgets/MessageBox.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/account/ButtonPictures.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/OffUiCall.h"

#include <QEvent>
#include <QFileDialog>
#include <QLabel>

namespace {

const QString kOpenFailed = QStringLiteral("打开excel文件失败！请重试！");
// Delay for the capture view's check timer once a batch is queued.
constexpr int kRecognitionStartMs = 100;

} // namespace

CDlgBillInput_ExcelInput::CDlgBillInput_ExcelInput(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("导入"));
    // Scales below 1 are raised to 1, so the dialog is never smaller than 360 by 170.
    const double s = g_dDpiScale < 1.0 ? 1.0 : g_dDpiScale;
    setFixedSize(static_cast<int>(360 * s), static_cast<int>(170 * s));
    m_btnDownload = MakePictureButton(this, IDC_DOWNLOAD, 504, QStringLiteral("下载模板"));
    m_btnImportExcel = MakePictureButton(this, IDC_IMPORT_EXCEL, 505, QStringLiteral("导入Excel"));
    m_btnImportImage = MakePictureButton(this, IDC_IMPORT_IMAGE, 547, QStringLiteral("导入图片"));
    m_lblLink = new QLabel(QStringLiteral("下载模板"), this);
    m_lblLink->setObjectName(QString::number(IDC_LINK));
    QFont link = m_lblLink->font();
    link.setUnderline(true);
    link.setPixelSize(static_cast<int>(18 * s));
    m_lblLink->setFont(link);
    m_lblLink->setStyleSheet(QStringLiteral("color: rgb(0,0,255); background: transparent;"));
    m_lblLink->setCursor(Qt::PointingHandCursor);
    m_lblLink->installEventFilter(this);
    const int bw = static_cast<int>(130 * s), bh = static_cast<int>(60 * s);
    m_btnImportExcel->setGeometry(static_cast<int>(35 * s), static_cast<int>(30 * s), bw, bh);
    m_btnImportImage->setGeometry(width() - bw - static_cast<int>(35 * s), static_cast<int>(30 * s), bw, bh);
    // The download button shares the Excel button's place but stays hidden; the link label is the
    // visible way to the template.
    m_btnDownload->setGeometry(m_btnImportExcel->geometry());
    m_btnDownload->hide();
    m_btnImportImage->hide(); // it has no action
    m_lblLink->adjustSize();
    m_lblLink->move(static_cast<int>(35 * s), static_cast<int>(115 * s));
    // The Excel button and the link are then centred across the dialog's width, taking the place
    // of the left-hand positions set above.
    m_btnImportExcel->setGeometry((width() - bw) / 2, static_cast<int>(30 * s), bw, bh);
    m_lblLink->move((width() - m_lblLink->width()) / 2, static_cast<int>(115 * s));
    connect(m_btnDownload, &QAbstractButton::clicked, this,
            &CDlgBillInput_ExcelInput::OnBnClickedDownloadTemplate);
    connect(m_btnImportExcel, &QAbstractButton::clicked, this,
            &CDlgBillInput_ExcelInput::OnBnClickedImportExcel);
}

bool CDlgBillInput_ExcelInput::eventFilter(QObject* watched, QEvent* event)
{
    // A mouse release on the link acts as a click; returning true stops the label from handling it
    // further.
    if (watched == m_lblLink && event->type() == QEvent::MouseButtonRelease) {
        OnBnClickedDownloadTemplate();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgBillInput_ExcelInput::OnBnClickedDownloadTemplate()
{
    const QString path = PickXlsxFile(QStringLiteral("发票录入模板"), QStringLiteral("xlsx"));
    // An empty path means the picker was cancelled; the dialog stays open.
    if (path.isEmpty())
        return;
    // When WaitOffUi reports false the dialog stays open instead of accepting.
    if (!WaitOffUi(this, [path] { CDownloadRequests::DownloadInvoiceTemplate(path); }))
        return;
    accept();
}

QString CDlgBillInput_ExcelInput::RowError(const InvoiceElementInfo& row)
{
    // The year comes from CurrentTwoDigitYear; the two-argument form lets a caller fix the year.
    return RowError(row, CurrentTwoDigitYear());
}

QString CDlgBillInput_ExcelInput::RowError(const InvoiceElementInfo& row, int currentTwoDigitYear)
{
    // The checks run in order and the first failure is returned, so a row missing a required field
    // is reported for that alone.
    if (row.invoiceCode.isEmpty() || row.invoiceNumber.isEmpty() || row.billingDate.isEmpty())
        return QStringLiteral("发票代码、发票号码、开票日期 为必填项");
    // The code must be 10 or 12 digits and the number exactly 8: code "1234567890" passes, while
    // an 11-digit code fails.
    if (!IsDigitsOfLength(row.invoiceCode, 10) && !IsDigitsOfLength(row.invoiceCode, 12))
        return QStringLiteral("[发票代码] 格式不正确！");
    if (!IsDigitsOfLength(row.invoiceNumber, 8))
        return QStringLiteral("[发票号码] 格式不正确！");
    if (!IsDateShape(row.billingDate))
        return QStringLiteral("[开票日期] 格式不正确！");
    // The check code is required only for the types 4, 10 and 14 that InvoiceTypeFromCode derives
    // from the code and the year; for any other type it is not checked.
    const int type = InvoiceTypeFromCode(row.invoiceCode, currentTwoDigitYear);
    if ((type == 4 || type == 10 || type == 14) && !IsDigitsOfLength(row.checkCode, 6))
        return QStringLiteral("[校验码] 应由6位数字组成！");
    return {};
}

int CDlgBillInput_ExcelInput::ReadExcelRows(const QString& path, QList<InvoiceElementInfo>& accepted,
                                            ExcelRowList& rejected)
{
    ExcelRowList rows;
    // A workbook that cannot be read gives -1 and leaves accepted and rejected untouched.
    if (ReadExcelCellRows(path, rows) != 0)
        return -1;
    // The year is read once, so every run in a workbook is judged against the same year.
    const int year = CurrentTwoDigitYear();
    // A run of equal rows is checked once and refused as one run.
    rows.ForEachRun([&](const InvoiceElementInfo& read, qsizetype count) {
        // The copy carries the error text, so a rejected row says why; a passing row gets the
        // empty text.
        InvoiceElementInfo row = read;
        row.errorText = RowError(row, year);
        if (!row.errorText.isEmpty()) {
            // A rejected run goes to rejected.Append with its count, while an accepted run is
            // appended count times, one entry per row.
            rejected.Append(row, count);
            return;
        }
        for (qsizetype i = 0; i < count; ++i)
            accepted.append(row);
    });
    return 0;
}

void CDlgBillInput_ExcelInput::OnBnClickedImportExcel()
{
    if (!m_pDoc && !m_bCollectRows)
        return; // no sink: nothing to import into
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters({QStringLiteral("Excel Files (*.xlsx)"), QStringLiteral("Excel Files (*.xls)")});
    // Several workbooks can be picked at once; picking none returns before any list is cleared.
    const QStringList paths = ExecFileDialog(dialog);
    if (paths.isEmpty())
        return;
    if (ImportInto(paths))
        accept();
}

bool CDlgBillInput_ExcelInput::ImportInto(const QStringList& paths)
{
    // Every import starts empty: rows of an earlier, failed try are never sent again.
    if (m_pDoc) {
        // Only the document's failed rows are cleared; rows already in its recognition queue stay.
        m_pDoc->m_vecFailedRows.clear();
    } else {
        m_vecAcceptedRows.clear();
        m_vecRejectedRows.clear();
    }
    for (const QString& path : paths) {
        // Each workbook is read in its own off-UI run, in the order picked; an empty optional
        // stops the import there.
        const std::optional<SheetRows> read = WaitOffUi(this, [path] {
            SheetRows rows;
            rows.code = ReadExcelRows(path, rows.accepted, rows.rejected);
            return rows;
        });
        if (!read)
            return false;
        const auto& [code, accepted, rejected] = *read;
        // A workbook that fails to open ends the import; rows of workbooks read before it are
        // already in the sink.
        if (code != 0) {
            ShowMessageBox(this, kOpenFailed, QMessageBox::Ok, QMessageBox::Critical);
            return false;
        }
        if (!m_pDoc) {
            // Rows of all workbooks gather in the dialog's lists in the order read.
            m_vecAcceptedRows << accepted;
            m_vecRejectedRows << rejected;
            continue;
        }
        m_pDoc->m_vecFailedRows << rejected;
        m_pDoc->m_queRecognition.AppendExcelBatch(accepted);
        // The timer is armed again after each workbook's batch, and only when the capture view is
        // a CViewGetImageScanPro.
        if (auto* capture = qobject_cast<CViewGetImageScanPro*>(m_pDoc->m_ctxCapture.m_pView))
            capture->ArmCheckTimerAt(kRecognitionStartMs);
    }
    return true;
}
