/*
 * Shows a non-native save dialog with a panel of export options under Qt's own controls. The
 * selected name filter drives it: its position is the file type, OnTypeChange switches the Excel
 * and image parts on or off and proposes a file name, and OnFileNameOK checks and records the
 * choices on accept. The template combo is filled from g_SystemSetting.vecExportTemplate in order,
 * so its indexes are that list's indexes. The panel is built before OnInitDone and before any name
 * is proposed, as both use its widgets.
 */
#include "manage/export/CCDlgBillManageExportDoc.h"

#include "cloud/ExportTemplateForms.h"
#include "cloud/ExportTemplates.h"
#include "core/ServerClock.h"
#include "core/TextUtils.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "manage/export/ExportFileNaming.h"
#include "shell/controls/OffUiCall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace {

// This order is the FileType order: GetFilterIndex adds 1 to a filter's position, so Excel at 0
// gives kTypeExcel and PDF at 2 gives kTypePdf.
const QStringList& FileTypeFilters()
{
    static const QStringList filters{QStringLiteral("EXCEL File(*.xlsx)"), QStringLiteral("JPG File(*.jpg)"),
                                     QStringLiteral("PDF File(*.pdf)")};
    return filters;
}

// Every other type, including the 0 that an unknown filter yields, falls to ".pdf".
QString ExtensionOf(int fileType)
{
    switch (fileType) {
    case CCDlgBillManageExportDoc::kTypeExcel:
        return QStringLiteral(".xlsx");
    case CCDlgBillManageExportDoc::kTypeJpg:
        return QStringLiteral(".jpg");
    default:
        return QStringLiteral(".pdf");
    }
}

// Gives a widget its numeric id as object name and returns the same pointer, so a child is
// created, named and stored in one expression.
template <class W> W* Named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace

// GetServerTimeSeconds's result is discarded; the bool is the one WaitOffUi returns.
bool CCDlgBillManageExportDoc::PrepareServerDate(QObject* owner)
{
    return WaitOffUi(owner, [] { GetServerTimeSeconds(); });
}

CCDlgBillManageExportDoc::CCDlgBillManageExportDoc(QWidget* parent) : QFileDialog(parent)
{
    // Qt's widget-based dialog is needed: the constructor adds the panel to its grid layout and
    // finds its name box by object name, and a native dialog has neither.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontConfirmOverwrite); // the dialog asks itself, with the extension
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters(FileTypeFilters());
    setWindowTitle(QStringLiteral("另存为"));
    // With no templates the name stays empty, and OnFileNameOK then refuses an Excel export.
    if (!g_SystemSetting.vecExportTemplate.isEmpty())
        m_ExportTemplate = g_SystemSetting.vecExportTemplate.first();

    // May stay null; SetProposedName and IsProposedNameUntouched check it.
    m_pFileNameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(BuildPanel(), grid->rowCount(), 0, 1, grid->columnCount());
    OnInitDone();
    // Excel, the first filter, is selected at start, so the first proposal is the first template's
    // name with ".xlsx" fitted.
    SetProposedName(m_ExportTemplate.name.isEmpty()
                        ? NoTemplateFileName()
                        : FitFileName(TemplateFileName(m_ExportTemplate.name), ExtensionOf(kTypeExcel)));
    // After the file dialog's own reaction to the change, which may rewrite the name's extension.
    connect(this, &QFileDialog::filterSelected, this, &CCDlgBillManageExportDoc::OnTypeChange);
}

QWidget* CCDlgBillManageExportDoc::BuildPanel()
{
    auto* panel = new QWidget(this);
    m_pExcelGroup = Named(new QGroupBox(QStringLiteral("EXCEL文件"), panel), kIdExcelGroup);
    m_pComboTemplate = Named(new QComboBox(m_pExcelGroup), kIdTemplate);
    m_pComboTemplate->setMinimumWidth(150);
    auto* excel = new QHBoxLayout(m_pExcelGroup);
    excel->addWidget(new QLabel(QStringLiteral("模板名称:"), m_pExcelGroup));
    excel->addWidget(m_pComboTemplate, 1);

    m_pImageGroup = Named(new QGroupBox(QStringLiteral("图像文件"), panel), kIdImageGroup);
    m_pBtnMultiPage = Named(new QRadioButton(QStringLiteral("多页文件"), m_pImageGroup), kIdMultiPage);
    m_pBtnSinglePage = Named(new QRadioButton(QStringLiteral("单页文件"), m_pImageGroup), kIdSinglePage);
    m_pBtnInvoice = Named(new QCheckBox(QStringLiteral("发票"), m_pImageGroup), kIdInvoice);
    m_pBtnAnnex = Named(new QCheckBox(QStringLiteral("附件"), m_pImageGroup), kIdAnnex);
    m_pBtnVoucher = Named(new QCheckBox(QStringLiteral("凭证"), m_pImageGroup), kIdVoucher);
    auto* image = new QGridLayout(m_pImageGroup);
    image->addWidget(m_pBtnMultiPage, 0, 0);
    image->addWidget(m_pBtnSinglePage, 0, 1);
    image->addWidget(m_pBtnInvoice, 1, 0);
    image->addWidget(m_pBtnAnnex, 1, 1);
    image->addWidget(m_pBtnVoucher, 1, 2);

    m_pBtnOpenFile = Named(new QCheckBox(QStringLiteral("打开导出文件"), panel), kIdOpenFile);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_pExcelGroup, 1);
    row->addWidget(m_pImageGroup, 1);
    row->addWidget(m_pBtnOpenFile, 0, Qt::AlignBottom);

    // The kind boxes and the open-file box have no handler; they are read on accept.
    connect(m_pBtnMultiPage, &QRadioButton::clicked, this, &CCDlgBillManageExportDoc::OnBnClickedMultiPage);
    connect(m_pBtnSinglePage, &QRadioButton::clicked, this, &CCDlgBillManageExportDoc::OnBnClickedSinglePage);
    return panel;
}

void CCDlgBillManageExportDoc::OnInitDone()
{
    m_pBtnInvoice->setChecked(true);
    m_pBtnMultiPage->setEnabled(false);
    m_pBtnSinglePage->setEnabled(false);
    EnableImageKinds(false);
    m_pImageGroup->setEnabled(false);
    // Filled in settings order, which lets OnCbnSelchangeTemplate index the settings list with the
    // combo index.
    m_pComboTemplate->clear();
    for (const ExportTemplateInfo& t : g_SystemSetting.vecExportTemplate)
        m_pComboTemplate->addItem(t.name);
    if (!g_SystemSetting.vecExportTemplate.isEmpty()) {
        m_ExportTemplate = g_SystemSetting.vecExportTemplate.first();
        m_pComboTemplate->setCurrentIndex(0);
    }
    // activated fires only on a user's choice, so setCurrentIndex above does not call the slot.
    connect(m_pComboTemplate, &QComboBox::activated, this, &CCDlgBillManageExportDoc::OnCbnSelchangeTemplate);
}

int CCDlgBillManageExportDoc::GetFilterIndex() const
{
    // A filter not in the list gives indexOf -1, so 0, which OnTypeChange ignores and ExtensionOf
    // treats as PDF.
    return static_cast<int>(FileTypeFilters().indexOf(selectedNameFilter())) + 1;
}

QString CCDlgBillManageExportDoc::GetPathName() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : QFileInfo(files.first()).absoluteFilePath();
}

bool CCDlgBillManageExportDoc::IsProposedNameUntouched() const
{
    return m_pFileNameEdit && m_pFileNameEdit->text() == m_strProposedName;
}

QString CCDlgBillManageExportDoc::BuildImageFileName() const
{
    // Any mode but 1, the initial -1 included, gives the multi-page name, with no extension
    // fitted.
    return m_nPageMode == 1 ? BuildSingleFileNames(m_vecRecords) : MultiPageFileName();
}

void CCDlgBillManageExportDoc::SetProposedName(const QString& name)
{
    // Remembered for IsProposedNameUntouched.
    m_strProposedName = name;
    if (m_pFileNameEdit) {
        m_pFileNameEdit->setEnabled(true);
        m_pFileNameEdit->setText(name);
    }
}

void CCDlgBillManageExportDoc::EnableImageKinds(bool enable)
{
    for (QCheckBox* box : {m_pBtnInvoice, m_pBtnAnnex, m_pBtnVoucher})
        box->setEnabled(enable);
}

// Excel enables only the template part; JPG enables the image part with single-page only, since
// multi-page is on just for PDF; PDF enables both page modes.
void CCDlgBillManageExportDoc::OnTypeChange()
{
    const int type = GetFilterIndex();
    if (type < kTypeExcel || type > kTypePdf)
        return;
    const bool excel = type == kTypeExcel;
    m_pComboTemplate->setEnabled(excel);
    m_pExcelGroup->setEnabled(excel);
    m_pImageGroup->setEnabled(!excel);
    EnableImageKinds(!excel);
    m_pBtnMultiPage->setEnabled(type == kTypePdf);
    m_pBtnSinglePage->setEnabled(!excel);
    if (excel) {
        const QString chosen = m_pComboTemplate->currentText();
        // An empty combo, when there are no templates, gives the no-template name without fitting.
        SetProposedName(chosen.isEmpty() ? NoTemplateFileName()
                                         : FitFileName(TemplateFileName(chosen), ExtensionOf(type)));
        return;
    }
    // Invoice is re-ticked on leaving Excel; Annex and Voucher keep their state.
    m_pBtnInvoice->setChecked(true);
    // JPG forces mode 1 with names built from the records; PDF starts in mode 2 with one
    // multi-page name.
    if (type == kTypeJpg) {
        m_pBtnSinglePage->setChecked(true);
        m_nPageMode = 1;
        SetProposedName(FitFileName(BuildSingleFileNames(m_vecRecords), ExtensionOf(type)));
    } else {
        m_pBtnMultiPage->setChecked(true);
        m_nPageMode = 2;
        SetProposedName(FitFileName(MultiPageFileName(), ExtensionOf(type)));
    }
}

void CCDlgBillManageExportDoc::OnBnClickedMultiPage()
{
    m_nPageMode = 2;
    SetProposedName(MultiPageFileName());
}

void CCDlgBillManageExportDoc::OnBnClickedSinglePage()
{
    m_nPageMode = 1;
    // The extension follows the current filter: ".jpg" under JPG, ".pdf" under PDF.
    SetProposedName(FitFileName(BuildSingleFileNames(m_vecRecords), ExtensionOf(GetFilterIndex())));
}

void CCDlgBillManageExportDoc::OnCbnSelchangeTemplate()
{
    SetProposedName(FitFileName(TemplateFileName(m_pComboTemplate->currentText()), ExtensionOf(kTypeExcel)));
    // An index outside the settings list keeps the previous template.
    const int index = m_pComboTemplate->currentIndex();
    if (index >= 0 && index < g_SystemSetting.vecExportTemplate.size())
        m_ExportTemplate = g_SystemSetting.vecExportTemplate[index];
}

void CCDlgBillManageExportDoc::accept()
{
    // Skipping QFileDialog::accept keeps the dialog open with the name still editable.
    if (OnFileNameOK() == 0)
        QFileDialog::accept();
}

bool CCDlgBillManageExportDoc::ReadImageKinds()
{
    m_bExportInvoice = m_pBtnInvoice->isChecked();
    m_bExportAnnex = m_pBtnAnnex->isChecked();
    m_bExportVoucher = m_pBtnVoucher->isChecked();
    return m_bExportInvoice || m_bExportAnnex || m_bExportVoucher;
}

bool CCDlgBillManageExportDoc::ConfirmReplace(const QString& path)
{
    const QFileInfo target(path);
    if (!target.exists() || target.isDir())
        return true;
    // Nothing is deleted here: the writers replace the file only once the new one is written whole,
    // so a failed export keeps the old file.
    return ShowMessageBox(this, QStringLiteral("该文件已存在,是否替换?"), QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::NoIcon) == QMessageBox::Yes;
}

int CCDlgBillManageExportDoc::OnFileNameOK()
{
    // m_strFileExt and m_bOpenFile change only when every check passes; the kind flags are stored
    // first, whatever the type.
    const int type = GetFilterIndex();
    if (type == kTypeExcel) {
        ReadImageKinds();
        if (m_ExportTemplate.name.isEmpty()) {
            ShowMessageBox(this, QStringLiteral("未选择导出模板!"), QMessageBox::Ok, QMessageBox::Critical);
            return 1;
        }
        m_nSheetKind = 1; // the panel always exports by goods lines
        // Runs before the replace question, so the columns are rebuilt even if the user then keeps
        // the old file.
        BuildExportColumns();
    } else if (!ReadImageKinds()) {
        // An image export with no kind ticked would write nothing.
        ShowMessageBox(this, QStringLiteral("请至少选择一项进行导出!"), QMessageBox::Ok,
                       QMessageBox::Critical);
        return 1;
    } else if (type == kTypePdf) {
        // With neither radio checked the previous mode stays; JPG keeps the 1 that OnTypeChange
        // set.
        m_nPageMode = m_pBtnMultiPage->isChecked() ? 2 : m_pBtnSinglePage->isChecked() ? 1 : m_nPageMode;
    }
    m_strFileExt = ExtensionOf(type);
    // Only single-file outputs get the replace question: Excel, or PDF in mode 2; PDF in mode 1
    // and JPG skip it.
    const bool oneFile = type == kTypeExcel || (type == kTypePdf && m_nPageMode == 2);
    if (oneFile && !ConfirmReplace(GetPathName() + m_strFileExt))
        return 1;
    m_bOpenFile = m_pBtnOpenFile->isChecked() ? 1 : 0;
    return 0;
}

// Matches the template by the combo's text, not m_ExportTemplate, and clears vecExportField first,
// so an unmatched name publishes empty columns; the columns come from the goods-line details,
// matching m_nSheetKind 1.
void CCDlgBillManageExportDoc::BuildExportColumns()
{
    const QString name = m_pComboTemplate->currentText();
    g_SystemSetting.vecExportField.clear();
    const auto& templates = g_SystemSetting.vecExportTemplate;
    const auto chosen = std::find_if(templates.begin(), templates.end(),
                                     [&name](const ExportTemplateInfo& t) { return t.name == name; });
    if (chosen != templates.end())
        g_SystemSetting.vecExportField =
            ExportFieldsOf(*chosen, GoodsLineDetails(g_SystemSetting.vecInvoiceType));
    PublishSystemSetting();
}
