/*
 * Sets up a non-native open dialog for several existing files, with one filter per kFilters entry
 * and the template button added under the dialog's grid. Filters are registered under
 * index-numbered texts so Qt reads each entry's patterns, and the type combo's items are then
 * relabeled with the kFilters texts. A change of filter, by the user or through SelectFilterIndex,
 * reaches OnTypeChange, which enables the button only for filters 0 and 6.
 */
#include "capture/CCDlgBillManageImportDoc.h"

#include "cloud/requests/DownloadRequests.h"
#include "core/widgets/FileDialogs.h"
#include "shell/controls/OffUiCall.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

const CCDlgBillManageImportDoc::Filter CCDlgBillManageImportDoc::kFilters[9] = {
    {u"图片录入格式(*.jpg,*.jpeg,*.tif,*.bmp,*.png,*.pdf,*.ofd,*.xml)",
     "*.jpg *.jpeg *.tif *.bmp *.png *.pdf *.ofd *.xml"},
    {u"EXCEL格式 (*.xlsx;*xls)", "*.xlsx *.xls"},
    {u"JPG格式(*.jpg,*.jpeg)\t\t\t\t\t\t   ", "*.jpg *.jpeg"},
    {u"TIF格式(*.tif)", "*.tif"},
    {u"BMP格式(*.bmp)", "*.bmp"},
    {u"PNG格式(*.png)", "*.png"},
    {u"PDF格式(*.pdf)", "*.pdf"},
    {u"OFD格式(*.ofd)", "*.ofd"},
    {u"XML格式(*.xml)", "*.xml"},
};

namespace {

// Qt's non-native dialog names its type list fileTypeCombo; the result is null when no such child
// exists, so each caller checks it.
QComboBox* TypeCombo(const QFileDialog* dialog)
{
    return dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}

} // namespace

CCDlgBillManageImportDoc::CCDlgBillManageImportDoc(QWidget* parent)
    : QFileDialog(parent), m_pTemplateButton(new QPushButton(QStringLiteral("下载EXCEL模板")))
{
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    // Qt reads a filter's patterns out of its text, so it gets them apart; the list shows the texts.
    QStringList filters;
    // size() is read before each append, so entries register as "0 (*.jpg ...)", "1 (*.xlsx
    // *.xls)" and so on up to 8, and no two texts match.
    for (const Filter& filter : kFilters)
        filters << QStringLiteral("%1 (%2)").arg(QString::number(filters.size()),
                                                 QString::fromLatin1(filter.patterns));
    setNameFilters(filters);
    // setNameFilters has already filled the combo; the loop stops at its count, so a shorter list
    // is not overrun.
    if (QComboBox* combo = TypeCombo(this))
        for (int i = 0; i < combo->count() && i < 9; ++i)
            combo->setItemText(i, QString::fromUtf16(kFilters[i].text));
    m_pTemplateButton->setObjectName(QStringLiteral("IDC_1696"));
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_pTemplateButton, grid->rowCount(), 0, 1, 2, Qt::AlignLeft);
    connect(this, &QFileDialog::filterSelected, this, &CCDlgBillManageImportDoc::OnTypeChange);
    connect(m_pTemplateButton, &QPushButton::clicked, this,
            &CCDlgBillManageImportDoc::OnBnClickedDownloadTemplate);
}

int CCDlgBillManageImportDoc::FilterIndex() const
{
    const QComboBox* combo = TypeCombo(this);
    return combo ? combo->currentIndex() : 0;
}

void CCDlgBillManageImportDoc::SelectFilterIndex(int index)
{
    if (QComboBox* combo = TypeCombo(this)) {
        // setCurrentIndex does not emit activated, which Qt emits only for a user's pick, so it is
        // emitted here to make the dialog react as it would to one.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    OnTypeChange();
}

void CCDlgBillManageImportDoc::OnTypeChange()
{
    const int index = FilterIndex();
    // A missing combo reads as index 0, which leaves the button enabled.
    m_pTemplateButton->setEnabled(index == 0 || index == 6);
}

void CCDlgBillManageImportDoc::OnBnClickedDownloadTemplate()
{
    const QString path = PickXlsxFile(QStringLiteral("发票录入模板"), QStringLiteral("xlsx"));
    // An empty path downloads nothing; the path is captured by value for the call that WaitOffUi
    // runs.
    if (!path.isEmpty())
        WaitOffUi(this, [path] { CDownloadRequests::DownloadInvoiceTemplate(path); });
}
