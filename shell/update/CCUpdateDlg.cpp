/*
 * Runs the update box. The release notes and the download both run off the user-interface thread,
 * while a 500 ms timer polls the byte counter the download shares and moves the progress bar.
 * StartDownload arms a shared cancel flag and counter, and OnDownloadFinished settles the outcome
 * back on the UI thread. done stops a running download for every ending but Accepted. Accepted
 * follows only a launched installer; a forced box rejects itself on any failure.
 */
#include "shell/update/CCUpdateDlg.h"

#include "core/Folders.h"
#include "core/widgets/MessageBox.h"
#include "shell/controls/OffUiCall.h"
#include "shell/update/UpdateAnswer.h"
#include "shell/update/UpdateState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kProgressIntervalMs = 500;

QString ProgressText(int percent)
{
    return QStringLiteral("已下载 %1%").arg(percent);
}
} // namespace

CCUpdateDlg::CCUpdateDlg(bool forced, QWidget* parent)
    : QDialog(parent), m_forced(forced), m_editRelease(new QPlainTextEdit(this)),
      m_progress(new QProgressBar(this)), m_labelProgress(new QLabel(QStringLiteral("更新进度"), this)),
      m_btnDownload(new QPushButton(QStringLiteral("下载"), this)),
      m_btnClose(new QPushButton(QStringLiteral("关闭"), this)), m_timer(new QTimer(this))
{
    setWindowTitle(QStringLiteral("更新"));
    setObjectName(QStringLiteral("CCUpdateDlg"));
    m_editRelease->setObjectName(QStringLiteral("editRelease"));
    m_editRelease->setReadOnly(true);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_labelProgress->setObjectName(QStringLiteral("labelProgress"));
    m_btnDownload->setObjectName(QStringLiteral("btnDownload"));
    m_btnDownload->setDefault(true);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnDownload);
    buttons->addWidget(m_btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_editRelease);
    layout->addWidget(m_progress);
    layout->addWidget(m_labelProgress);
    layout->addLayout(buttons);
    resize(480, 240);

    connect(m_btnDownload, &QPushButton::clicked, this, &CCUpdateDlg::OnBnClickedOK);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    m_timer->setInterval(kProgressIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &CCUpdateDlg::OnTimer);

    FetchReleaseText();
    // Set before a forced download starts, because StartDownload and InstallerPath read the folder
    // from it.
    g_strUpdateFolder = GetTempWorkDir();
    if (m_forced) {
        m_btnDownload->hide();
        m_btnClose->hide();
        StartDownload();
    }
}

CCUpdateDlg::~CCUpdateDlg()
{
    StopDownload();
}

void CCUpdateDlg::FetchReleaseText()
{
    m_editRelease->setPlaceholderText(QStringLiteral("正在获取更新说明..."));
    RunOffUi(
        this, [] { return GetUpdateReleaseText(); },
        [this](const QString& text) {
            m_editRelease->setPlaceholderText(QString());
            m_editRelease->setPlainText(text);
        });
}

QString CCUpdateDlg::InstallerPath()
{
    return g_strUpdateFolder + InstallerFileName(g_strUpdateFileName);
}

void CCUpdateDlg::done(int result)
{
    // Reject, Escape and the window's close button all pass through here, so each of them cancels
    // a running download.
    if (result != QDialog::Accepted)
        StopDownload();
    QDialog::done(result);
}

void CCUpdateDlg::OnBnClickedOK()
{
    // One download per box: a second click while one runs only shows a message.
    if (m_running) {
        ShowMessageBox(this, QStringLiteral("下载中,请稍后。"));
        return;
    }
    StartDownload();
}

void CCUpdateDlg::StartDownload()
{
    m_running = true;
    // A fresh flag and counter for each start, so a cancelled download still ending keeps its own
    // pair. The worker's copies of the shared pointers keep both alive even after the box is gone.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_received = std::make_shared<std::atomic<qint64>>(0);
    m_installerPath = InstallerPath();
    // Read once here. toLongLong gives 0 for text that is not a number, and DownloadPercent then
    // keeps the progress at 0.
    m_announcedMb = g_strUpdateFileSize.toLongLong();
    SetProgress(0);
    m_timer->start();
    RunOffUi(
        this,
        [folder = g_strUpdateFolder, fileName = InstallerFileName(g_strUpdateFileName), size = m_announcedMb,
         cancel = m_cancel, received = m_received] {
            return DownloadUpdateInstaller(folder, fileName, size, cancel.get(), received.get());
        },
        [this](DownloadResult result) { OnDownloadFinished(result); });
}

void CCUpdateDlg::StopDownload()
{
    // The download ends on its own thread soon after; nothing here waits for it.
    if (!m_running)
        return;
    m_running = false;
    m_cancel->store(true);
    m_timer->stop();
}

void CCUpdateDlg::OnDownloadFinished(DownloadResult result)
{
    m_running = false;
    m_timer->stop();
    // The cancel flag is set only by StopDownload, that is while the box is closing, so nothing is
    // shown.
    if (result == DownloadResult::Cancelled)
        return;
    if (result != DownloadResult::Ok) {
        SetProgress(0);
        ShowMessageBox(this, DownloadFailureText(result), QMessageBox::Ok, QMessageBox::Warning);
        // The forced box has no buttons, so it closes itself instead of waiting.
        if (m_forced)
            reject();
        return;
    }
    SetProgress(100);
    WriteLog(GetLogFilePath(), QStringLiteral(" SetShowTxt"));
    // Accepted only when the installer process started; a failed launch leaves an unforced box
    // open for another try.
    if (LaunchInstaller(m_installerPath)) {
        accept();
        return;
    }
    ShowMessageBox(this, QStringLiteral("安装程序启动失败!"), QMessageBox::Ok, QMessageBox::Warning);
    if (m_forced)
        reject();
}

void CCUpdateDlg::OnTimer()
{
    // For example, 6,291,456 bytes received of an announced 12 MB is 6144 KB, which is 6.0 MB and
    // gives 50%.
    SetProgress(DownloadPercent(m_received->load(), m_announcedMb));
}

void CCUpdateDlg::SetProgress(int percent)
{
    m_progress->setValue(percent);
    m_labelProgress->setText(ProgressText(percent));
}
