/*
 * Builds the scan settings page. Its visible choices are whether the scan dialog is shown and the
 * image folder picked by browsing. An advanced button opens the scanner's own options, and a grid
 * of scan parameters is created and then hidden. Every control is found again by its numeric
 * object name, so build, reload and save share the same id tables and pointer-to-member fields.
 * ReloadPage copies g_SystemSetting.scanSetting into the controls, and the save handler copies
 * every control back, hidden ones included, before publishing and writing the scan settings file.
 */
#include "admin/pages/CPageSysManageScanSet.h"

#include "core/Folders.h"
#include "core/config/SettingsFile.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/FileDialogs.h"
#include "platform/scanner/SaneSession.h"
#include "platform/scanner/ScannerSource.h"
#include "shell/ConnectedScanner.h"
#include "shell/controls/CDlgScannerOptions.h"
#include "shell/controls/CGdipButton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The option check boxes 1052-1057 and the fields they show.
struct OptionCheck {
    int id;
    const char* text;
    // Pointer to the int member this box shows, so one loop in reload and one in save cover all
    // six boxes; a box is checked only for a stored 1 and saves 1 or 0.
    int ScanSettingInfo::*field;
};
const OptionCheck kOptionChecks[] = {
    {1052, "图像反色", &ScanSettingInfo::ImageInvert},
    {1053, "双面扫描", &ScanSettingInfo::TwoSidedScan},
    {1054, "原稿尺寸", &ScanSettingInfo::ManuscriptSize},
    {1055, "自动旋转", &ScanSettingInfo::AutoRotate},
    {1056, "自动扫描识别", &ScanSettingInfo::AutoScanImageRec},
    {1057, "过滤空白页", &ScanSettingInfo::FilterBlankPage},
};

// The combo boxes 1049-1051: their entries (positions are the stored values) and fields.
struct IndexCombo {
    int id;
    int labelId;
    const char* label;
    // The position of an entry is the value kept in the field, e.g. in the resolution combo index
    // 2 shows "300" and saves 2.
    QStringList entries;
    int ScanSettingInfo::*field;
};
// Built once on first call and shared by build, reload and save, so all three see the same ids,
// entries and fields.
const IndexCombo& ResolutionCombo()
{
    static const IndexCombo c{1049, 1703, "分辨率：", {"150", "200", "300"}, &ScanSettingInfo::Resolution};
    return c;
}
const IndexCombo& FilterCombo()
{
    static const IndexCombo c{
        1050, 1704, "滤  色：", {"红", "绿", "蓝", "不滤色"}, &ScanSettingInfo::FilterColor};
    return c;
}
const IndexCombo& RotateCombo()
{
    static const IndexCombo c{
        1051, 1705, "旋转：", {"正常", "顺时针90", "180", "逆时针90"}, &ScanSettingInfo::Rotate};
    return c;
}

// Controls the page creates but this edition hides.
const int kHiddenIds[] = {1700, 1046, 1047, 1048, 1043, 1056, 1057, 1516, 1045, 1044, 1517, 1518, 1039, 1519,
                          1040, 1701, 1052, 1053, 1054, 1702, 1703, 1704, 1049, 1050, 1705, 1051, 1055};

// Checks the radio button of `value` among three (0, 1, anything else).
void CheckOneOfThree(QWidget* page, const int ids[3], int value)
{
    // Any value other than 0 or 1 selects the third button: a stored 5 checks ids[2], and the next
    // save turns it into 2 through CheckedOfThree.
    const int chosen = value == 0 ? 0 : value == 1 ? 1 : 2;
    for (int i = 0; i < 3; ++i)
        page->findChild<QRadioButton*>(CSettingsPage::Id(ids[i]))->setChecked(i == chosen);
}

// Reads the first two buttons in order; when neither is checked the answer is 2, even if the third
// is not checked either.
int CheckedOfThree(QWidget* page, const int ids[3])
{
    for (int i = 0; i < 2; ++i)
        if (page->findChild<QRadioButton*>(CSettingsPage::Id(ids[i]))->isChecked())
            return i;
    return 2;
}

const int kFileTypeIds[3] = {1043, 1044, 1045};
const int kFormatIds[3] = {1046, 1047, 1048};

// The hidden radio groups of the image format and of the scanned image type.
struct RadioTriple {
    int groupId;
    const char* groupText;
    // Points at kFormatIds or kFileTypeIds, the same arrays reload and save use, so button i here
    // stands for value i in the stored field.
    const int* ids;
    const char* texts[3];
};
const RadioTriple kRadioTriples[] = {
    {1700, "图像格式", kFormatIds, {"JPG", "TIF", "BMP"}},
    {1516, "扫描图像类型", kFileTypeIds, {"黑白二值", "256灰色", "24位彩色"}},
};

} // namespace

CPageSysManageScanSet::CPageSysManageScanSet(QWidget* parent) : CSettingsPage(parent)
{
    // Reload must come after the build, because it dereferences each control it looks up without a
    // null check.
    BuildControls();
    HideHiddenControls();
    ReloadPage();
}

QWidget* CPageSysManageScanSet::Control(int id) const
{
    return findChild<QWidget*>(Id(id));
}

QRadioButton* CPageSysManageScanSet::MakeRadio(int id, const QString& text, QButtonGroup* group)
{
    auto* radio = new QRadioButton(text, this);
    // The object name makes the button reachable through findChild(Id(id)) from reload, save and
    // HideHiddenControls.
    radio->setObjectName(Id(id));
    group->addButton(radio);
    return radio;
}

QComboBox* CPageSysManageScanSet::MakeCombo(int id, const QStringList& entries)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(Id(id));
    combo->addItems(entries);
    return combo;
}

QLineEdit* CPageSysManageScanSet::MakeNumberEdit(int id)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(Id(id));
    return edit;
}

void CPageSysManageScanSet::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 10);
    layout->setSpacing(16);

    auto* uiGroup = new QGroupBox(QStringLiteral("扫描界面"), this);
    auto* uiRow = new QHBoxLayout(uiGroup);
    auto* uiButtons = new QButtonGroup(this);
    uiRow->addWidget(MakeRadio(1035, QStringLiteral("直接扫描"), uiButtons));
    uiRow->addWidget(MakeRadio(1036, QStringLiteral("TWAIN扫描"), uiButtons));
    uiRow->addStretch();
    layout->addWidget(uiGroup);

    auto* pathGroup = new QGroupBox(QStringLiteral("图片生成路径"), this);
    auto* pathRow = new QHBoxLayout(pathGroup);
    pathRow->addWidget(new QLabel(QStringLiteral("目录:"), pathGroup));
    m_editPath = new QLineEdit(pathGroup);
    m_editPath->setObjectName(Id(1091));
    // The folder changes only through "浏览" or "重置", never by typing into this edit.
    m_editPath->setReadOnly(true);
    m_editPath->setEnabled(false);
    pathRow->addWidget(m_editPath, 1);
    auto* browse = new QPushButton(QStringLiteral("浏览"), pathGroup);
    browse->setObjectName(Id(1092));
    connect(browse, &QPushButton::clicked, this, &CPageSysManageScanSet::OnBnClickedBrowse);
    pathRow->addWidget(browse);
    layout->addWidget(pathGroup);

    auto* advanced = new QPushButton(QStringLiteral("高级设置"), this);
    advanced->setObjectName(Id(1693));
    connect(advanced, &QPushButton::clicked, this, &CPageSysManageScanSet::OnBnClickedAdvanced);
    auto* advancedRow = new QHBoxLayout;
    advancedRow->addWidget(advanced);
    advancedRow->addStretch();
    layout->addLayout(advancedRow);

    // The parameters this edition keeps hidden, still stored with every save.
    auto* hidden = new QGridLayout;
    // Rows 0 and 1 hold the two radio triples, row 2 brightness and contrast, row 3 the three
    // label/combo pairs in columns 1-6, and row 4 the six option boxes; each group box in column 0
    // has no children and only carries its title.
    int row = 0;
    for (const RadioTriple& triple : kRadioTriples) {
        auto* group = new QGroupBox(QString::fromUtf8(triple.groupText), this);
        group->setObjectName(Id(triple.groupId));
        hidden->addWidget(group, row, 0);
        // A button group per triple keeps each set of three exclusive on its own, apart from the
        // other set.
        auto* buttons = new QButtonGroup(this);
        for (int i = 0; i < 3; ++i)
            hidden->addWidget(MakeRadio(triple.ids[i], QString::fromUtf8(triple.texts[i]), buttons), row,
                              i + 1);
        ++row;
    }
    auto* brightGroup = new QGroupBox(QStringLiteral("亮度"), this);
    brightGroup->setObjectName(Id(1517));
    hidden->addWidget(brightGroup, 2, 0);
    auto* brightLabel = new QLabel(QStringLiteral("亮度："), this);
    brightLabel->setObjectName(Id(1518));
    hidden->addWidget(brightLabel, 2, 1);
    hidden->addWidget(MakeNumberEdit(1039), 2, 2);
    auto* contrastLabel = new QLabel(QStringLiteral("对比度："), this);
    contrastLabel->setObjectName(Id(1519));
    hidden->addWidget(contrastLabel, 2, 3);
    hidden->addWidget(MakeNumberEdit(1040), 2, 4);
    auto* otherGroup = new QGroupBox(QStringLiteral("其他"), this);
    otherGroup->setObjectName(Id(1702));
    hidden->addWidget(otherGroup, 3, 0);
    int column = 1;
    for (const IndexCombo* combo : {&ResolutionCombo(), &FilterCombo(), &RotateCombo()}) {
        auto* label = new QLabel(QString::fromUtf8(combo->label), this);
        label->setObjectName(Id(combo->labelId));
        hidden->addWidget(label, 3, column++);
        hidden->addWidget(MakeCombo(combo->id, combo->entries), 3, column++);
    }
    auto* optionGroup = new QGroupBox(QStringLiteral("选项"), this);
    optionGroup->setObjectName(Id(1701));
    hidden->addWidget(optionGroup, 4, 0);
    column = 1;
    for (const OptionCheck& c : kOptionChecks)
        hidden->addWidget(MakeCheck(c.id, QString::fromUtf8(c.text)), 4, column++);
    layout->addLayout(hidden);
    layout->addStretch();

    CGdipButton* save = MakeSaveButton(1131);
    CGdipButton* reset = MakeResetButton(1132);
    connect(save, &CGdipButton::clicked, this, &CPageSysManageScanSet::OnBnClickedSave);
    connect(reset, &CGdipButton::clicked, this, &CPageSysManageScanSet::OnBnClickedReset);
    layout->addLayout(BottomRightRow({save, reset}));
}

void CPageSysManageScanSet::HideHiddenControls()
{
    // Control gives null for an id with no child, and that id is then skipped.
    for (int id : kHiddenIds)
        if (QWidget* control = Control(id))
            control->hide();
}

void CPageSysManageScanSet::ReloadPage()
{
    const ScanSettingInfo& scan = g_SystemSetting.scanSetting;
    // Any non-zero ShowScanUI checks the TWAIN button; save writes it back as 1, so a stored 2
    // becomes 1.
    findChild<QRadioButton*>(Id(1035))->setChecked(scan.ShowScanUI == 0);
    findChild<QRadioButton*>(Id(1036))->setChecked(scan.ShowScanUI != 0);
    CheckOneOfThree(this, kFileTypeIds, scan.ScannerFileType);
    CheckOneOfThree(this, kFormatIds, scan.ImageFormat);
    for (const OptionCheck& c : kOptionChecks)
        findChild<QCheckBox*>(Id(c.id))->setChecked(scan.*c.field == 1);
    for (const IndexCombo* combo : {&ResolutionCombo(), &FilterCombo(), &RotateCombo()}) {
        const int index = scan.*combo->field;
        // An index outside the entries, e.g. a stored Resolution of 3 with three entries, leaves
        // the combo without a selection; the next save then stores its currentIndex of -1.
        findChild<QComboBox*>(Id(combo->id))
            ->setCurrentIndex(index >= 0 && index < combo->entries.size() ? index : -1);
    }
    findChild<QLineEdit*>(Id(1039))->setText(QString::number(scan.Bright));
    findChild<QLineEdit*>(Id(1040))->setText(QString::number(scan.Contrast));
    // Shows the stored path, not m_strImagePath, so a folder browsed but not yet saved still waits
    // in that member and is stored by the next save.
    m_editPath->setText(scan.ImagePath);
}

void CPageSysManageScanSet::OnBnClickedBrowse()
{
    const QString folder = BrowseForFolder(); // ends with "/"
    // An empty result keeps the current choice.
    if (folder.isEmpty())
        return;
    // Held in the member until the next save; ReloadPage does not touch it.
    m_strImagePath = folder;
    m_editPath->setText(folder);
}

void CPageSysManageScanSet::OnBnClickedSave()
{
    ScanSettingInfo& scan = g_SystemSetting.scanSetting;
    // An empty member, with nothing browsed or reset since the page was built, keeps the stored
    // path.
    if (!m_strImagePath.isEmpty())
        scan.ImagePath = m_strImagePath;
    scan.ShowScanUI = findChild<QRadioButton*>(Id(1036))->isChecked() ? 1 : 0;
    scan.ScannerFileType = CheckedOfThree(this, kFileTypeIds);
    scan.ImageFormat = CheckedOfThree(this, kFormatIds);
    for (const IndexCombo* combo : {&ResolutionCombo(), &FilterCombo(), &RotateCombo()})
        scan.*combo->field = findChild<QComboBox*>(Id(combo->id))->currentIndex();
    for (const OptionCheck& c : kOptionChecks)
        scan.*c.field = findChild<QCheckBox*>(Id(c.id))->isChecked() ? 1 : 0;
    scan.Bright = findChild<QLineEdit*>(Id(1039))->text().toInt(); // no number gives 0
    scan.Contrast = findChild<QLineEdit*>(Id(1040))->text().toInt();
    // g_SystemSetting is changed in place before SaveScanSetting runs, so a failed write still
    // leaves the new values in memory.
    PublishSystemSetting();
    ReportFileSave(SaveScanSetting(g_SystemSetting));
}

void CPageSysManageScanSet::OnBnClickedReset()
{
    // Only the folder is reset, to GetImageDataDir(), and put into the shared settings at once;
    // ReloadPage then returns every other control to its stored value, dropping unsaved edits.
    m_strImagePath = GetImageDataDir();
    g_SystemSetting.scanSetting.ImagePath = m_strImagePath;
    PublishSystemSetting();
    ReloadPage();
}

void CPageSysManageScanSet::OnBnClickedAdvanced()
{
    // No result ends the handler without a message; a result holding a null or closed source gets
    // the offline message instead.
    const std::optional<std::shared_ptr<ScannerSource>> opened = WaitForOpenedScanner(this);
    if (!opened)
        return;
    // Held, so a scan that ends from here on closes the device under the dialog but cannot free it;
    // one that ended after the lookup has closed it already.
    const std::shared_ptr<ScannerSource> source = *opened;
    if (!source || !source->IsOpen()) {
        ShowScannerOffline(this);
        return;
    }
    {
        // The dialog lives in its own scope so it is destroyed before the device is closed below.
        CDlgScannerOptions options(source, this);
        options.exec();
    }
    // An open device stays busy for every other program; one opened meanwhile is not ours to close.
    SaneSession::Instance().CloseSource(source.get());
}
