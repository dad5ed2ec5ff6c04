/*
 * Shows the product title and version, with an Exit button that accepts the dialog and an Update
 * button. Update first checks that the update host is reachable, then waits for the version query
 * run off the UI thread, then applies the answer. When the update dialog is accepted, the program
 * shuts down through the main frame.
 */
#include "shell/CAboutDlg.h"

#include "cloud/CloudEndpoints.h"
#include "cloud/InternetState.h"
#include "core/widgets/MessageBox.h"
#include "shell/CMainFrame.h"
#include "shell/CQuorvaneApp.h"
#include "shell/controls/OffUiCall.h"
#include "shell/update/CCUpdateDlg.h"
#include "shell/update/UpdateClient.h"
#include "shell/update/UpdateState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent), m_labelTitle(new QLabel(QString::fromUtf8(kProductTitle), this)),
      m_labelVersion(new QLabel(QStringLiteral("版本号: %1").arg(GetAppVersion()), this)),
      m_btnUpdate(new QPushButton(QStringLiteral("更新"), this)),
      m_btnExit(new QPushButton(QStringLiteral("退出"), this))
{
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowTitle(QStringLiteral("关于%1").arg(QString::fromUtf8(kProductTitle)));
    m_labelTitle->setObjectName(QStringLiteral("labelTitle"));
    m_labelVersion->setObjectName(QStringLiteral("labelVersion"));
    m_btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    m_btnExit->setObjectName(QStringLiteral("btnExit"));
    // Visibility is decided once, at construction, and is not refreshed while the dialog stays
    // open.
    m_btnUpdate->setVisible(IsUpdateAvailable());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnUpdate);
    buttons->addWidget(m_btnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_labelTitle);
    layout->addWidget(m_labelVersion);
    layout->addLayout(buttons);

    connect(m_btnUpdate, &QPushButton::clicked, this, &CAboutDlg::OnBnClickedCheckUpdate);
    connect(m_btnExit, &QPushButton::clicked, this, &QDialog::accept);
    offui::MarkAsCloseControl(m_btnExit); // pressed during the update query: closes once it gave up
}

void CAboutDlg::OnBnClickedCheckUpdate()
{
    // When the update host is offline, this returns silently without showing any message.
    if (!IsOnlineForHost(QUrl(GetCloudEndpoints().updateBaseUrl).host()))
        return;
    const std::optional<QString> answer =
        WaitOffUi(this, [version = GetAppVersion()] { return QueryUpdateVersion(version); });
    // No answer means the wait was given up, for example through Exit, and nothing is shown.
    if (!answer)
        return;
    // ApplyUpdateAnswer gives one of three outcomes. Failed and UpToDate each show a message and
    // stop, and anything else goes on to the update dialog.
    const UpdateCheck check = ApplyUpdateAnswer(*answer);
    if (check == UpdateCheck::Failed) {
        ShowMessageBox(this, QStringLiteral("检测版本更新失败"));
        return;
    }
    if (check == UpdateCheck::UpToDate) {
        ShowMessageBox(this, QStringLiteral("当前为最新版本!"));
        return;
    }
    CCUpdateDlg dlg(false, this);
    if (dlg.exec() != QDialog::Accepted)
        return; // cancelled or failed: the program keeps running
    // The installer runs: leave through the normal shut-down.
    if (CQuorvaneApp* app = CQuorvaneApp::Instance(); app && app->MainFrame())
        app->MainFrame()->OnCloseApp();
}
