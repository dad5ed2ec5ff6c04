/*
 * Builds the data push page: a push switch, a base address edit, an image switch, a sample
 * download button and a save button. ReloadPage fills them from g_SystemSetting.upLoadSetting and
 * locks them for users without the right to change organisation settings. Saving with push on
 * first sends a test push off the UI thread and stores the values only if it succeeds. The sample
 * download runs on a detached thread while a waiting dialog is modal, and reports back through the
 * application's event loop.
 */
#include "admin/pages/CPageSysManageUpLoadSet.h"

#include "cloud/CHttpsCommon.h"
#include "core/config/SettingsFile.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/FileDialogs.h"
#include "core/widgets/MessageBox.h"
#include "shell/account/AccountRules.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/OffUiCall.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <thread>

// Raised before a download thread starts and lowered by that thread after it has posted its
// result.
std::atomic<int> CPageSysManageUpLoadSet::s_nRunningDownloads{0};

namespace {

void ShowStop(QWidget* parent, const QString& text)
{
    ShowMessageBox(parent, text, QMessageBox::Ok, QMessageBox::Critical);
}

} // namespace

CPageSysManageUpLoadSet::CPageSysManageUpLoadSet(QWidget* parent) : CSettingsPage(parent), m_dlgWaiting(this)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 10);
    auto* frame = new QGroupBox(this);
    frame->setObjectName(Id(1692));
    auto* rows = new QVBoxLayout(frame);
    m_checkPush = new QCheckBox(QStringLiteral("上传"), frame);
    m_checkPush->setObjectName(Id(1688));
    connect(m_checkPush, &QCheckBox::clicked, this, &CPageSysManageUpLoadSet::OnBnClickedUpload);
    rows->addWidget(m_checkPush);
    auto* urlRow = new QHBoxLayout;
    m_labelUrl = new QLabel(QStringLiteral("服务器地址："), frame);
    m_labelUrl->setObjectName(Id(1691));
    m_editUrl = new QLineEdit(frame);
    m_editUrl->setObjectName(Id(1689));
    m_editUrl->setMinimumWidth(360);
    urlRow->addWidget(m_labelUrl);
    urlRow->addWidget(m_editUrl, 1);
    rows->addLayout(urlRow);
    auto* imageRow = new QHBoxLayout;
    m_checkImage = new QCheckBox(QStringLiteral("携带图片"), frame);
    m_checkImage->setObjectName(Id(1699));
    m_btnSample = new QPushButton(QStringLiteral("示例下载"), frame);
    m_btnSample->setObjectName(Id(1706));
    m_btnSample->setAutoDefault(false);
    connect(m_btnSample, &QPushButton::clicked, this, &CPageSysManageUpLoadSet::OnBnClickedSampleDownload);
    imageRow->addWidget(m_checkImage);
    imageRow->addStretch();
    imageRow->addWidget(m_btnSample);
    rows->addLayout(imageRow);
    layout->addWidget(frame);
    layout->addStretch();
    m_btnSave = MakeSaveButton(1686);
    connect(m_btnSave, &CGdipButton::clicked, this, &CPageSysManageUpLoadSet::OnBnClickedSave);
    layout->addLayout(BottomRightRow({m_btnSave}));
    ReloadPage();
}

void CPageSysManageUpLoadSet::EnablePushControls(bool on)
{
    m_editUrl->setEnabled(on);
    m_labelUrl->setEnabled(on);
    m_checkImage->setEnabled(on);
    m_btnSample->setVisible(on);
}

void CPageSysManageUpLoadSet::ReloadPage()
{
    UpLoadSettingInfo& upLoad = g_SystemSetting.upLoadSetting;
    // Push on with no address is switched off in the shared settings as soon as the page is shown,
    // before the controls read them.
    if (upLoad.Url.isEmpty() && upLoad.SelectState != 0) {
        upLoad.SelectState = 0;
        PublishSystemSetting();
    }
    // Only a stored 1 counts as on; any other value shows the switch off and the address controls
    // disabled.
    const bool on = upLoad.SelectState == 1;
    m_checkPush->setChecked(on);
    m_checkImage->setChecked(upLoad.HasImg == QLatin1String("1"));
    EnablePushControls(on);
    m_editUrl->setText(upLoad.Url);
    // Without the right the page only shows the stored values.
    const bool mayChange = MayChangeOrgSettings();
    m_checkPush->setEnabled(mayChange);
    // The sample button's visibility still follows the stored switch here, whatever the right.
    if (!mayChange) {
        m_editUrl->setEnabled(false);
        m_checkImage->setEnabled(false);
    }
    EnablePictureButton(m_btnSave, mayChange);
}

void CPageSysManageUpLoadSet::OnBnClickedUpload()
{
    EnablePushControls(m_checkPush->isChecked());
    // Turning the switch off and on again drops an unsaved change of the image box and restores
    // the stored one.
    m_checkImage->setChecked(g_SystemSetting.upLoadSetting.HasImg == QLatin1String("1"));
}

void CPageSysManageUpLoadSet::OnBnClickedSave()
{
    // Checked again here, since the save button is only greyed for users without the right.
    if (!MayChangeOrgSettings())
        return;
    const bool push = m_checkPush->isChecked();
    const bool image = m_checkImage->isChecked();
    const QString address = RemoveBlanks(m_editUrl->text());
    UpLoadSettingInfo& upLoad = g_SystemSetting.upLoadSetting;
    // An empty address with push on is refused, and the push and image flags are cleared in the
    // shared settings; the stored address stays.
    if (push && address.isEmpty()) {
        ShowStop(this, QStringLiteral("服务器地址不能为空！"));
        m_checkPush->setChecked(false);
        m_checkImage->setChecked(false);
        upLoad.SelectState = 0;
        upLoad.HasImg = QStringLiteral("0");
        PublishSystemSetting();
        return;
    }
    if (push) {
        // The lambda owns its copy of the address; PushData returning 0 means the test push
        // reached the server.
        const auto reached = WaitOffUi(this, [address] {
            QString message;
            return CHttpsCommon::PushData(address, QString(), QStringLiteral("0"), QStringLiteral("0"),
                                          message) == 0;
        });
        // No result leaves everything unsaved and shows nothing.
        if (!reached)
            return;
        if (!*reached) {
            ShowStop(this, QStringLiteral("服务器链接失败,请确认"));
            return;
        }
    }
    // Reached only when push is off or the test push worked; with push off the address is stored
    // without a test.
    upLoad.SelectState = push ? 1 : 0;
    upLoad.HasImg = image ? QStringLiteral("1") : QStringLiteral("0");
    upLoad.Url = address;
    PublishSystemSetting();
    ReportFileSave(SaveUpLoadSetting(g_SystemSetting));
}

void CPageSysManageUpLoadSet::OnBnClickedSampleDownload()
{
    const QString path = PickSaveFile(QStringLiteral("示例下载") + QStringLiteral(".zip"),
                                      QStringLiteral("zip Files (*.zip)"));
    if (path.isEmpty())
        return;
    m_strSamplePath = path;
    // Set before the worker exists; OnDownloadEnded clears it on the UI thread when the result
    // arrives.
    m_dlgWaiting.m_bBusy = 1;
    ++s_nRunningDownloads;
    // The worker holds only its own copy of the path; its end reaches the page only while the
    // page still exists, so closing the dialog mid-download is safe.
    QPointer<CPageSysManageUpLoadSet> page(this);
    std::thread([path, page] {
        const int result = CHttpsCommon::PushDemoDownload(path);
        // Posting to qApp runs the lambda on the UI thread, where the QPointer is checked before
        // the page is touched.
        QMetaObject::invokeMethod(qApp, [page, result] {
            if (page)
                page->OnDownloadEnded(result);
        });
        // Lowered only after the result is posted, so a count of zero means each result is queued
        // or already handled.
        --s_nRunningDownloads;
    }).detach();
    m_dlgWaiting.m_bBusy.Arm();
    m_dlgWaiting.DoModal();
    m_dlgWaiting.m_bBusy.Disarm();
}

void CPageSysManageUpLoadSet::OnDownloadEnded(int result)
{
    m_dlgWaiting.m_bBusy = 0;
    // Any non-zero result from PushDemoDownload is reported as a failed download.
    if (result != 0)
        ShowStop(this, QStringLiteral("示例下载失败！"));
}
