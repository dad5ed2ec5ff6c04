/*
 * Draws the top toolbar and routes its buttons to the host. The constructor creates every control
 * and wires the active buttons. OnInitialUpdate lays them out, starts the network timer and the
 * update check, and selects section 8; resizeEvent restyles and relays everything from the
 * toolbar's size. Server queries for the update version and for waiting forms run off the UI
 * thread, and their answers land in OnVersionAnswer and OnWaitAnswer. m_host is called without a
 * null check, so it must be set before OnInitialUpdate or any click.
 */
#include "shell/CViewToolBar.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/InternetState.h"
#include "cloud/UserInfo.h"
#include "core/ProgramDir.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "shell/ConnectedScanner.h"
#include "shell/ICaptureSection.h"
#include "shell/IToolBarHost.h"
#include "shell/account/ButtonPictures.h"
#include "shell/account/CCDlgUserInfo.h"
#include "shell/account/CDlgToobarChangePWD.h"
#include "shell/account/SessionCheck.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/InFlightFlag.h"
#include "shell/controls/OffUiCall.h"
#include "shell/update/CCUpdateDlg.h"
#include "shell/update/UpdateClient.h"
#include "shell/update/UpdateState.h"

#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <utility>

namespace {

const QString kTitle = QString::fromUtf8(kProductTitle);
// OnTimer compares the title label's text with these two strings, so the title changes only when
// connectivity changes.
const QString kOfflineTitle = kTitle + QStringLiteral("-网络异常");
const QString kReady = QStringLiteral("就绪");
const QString kAll = QStringLiteral("全部");

} // namespace

CViewToolBar::CViewToolBar(IToolBarHost* host, QWidget* parent) : QWidget(parent), m_host(host)
{
    m_imgBackground.load(ProgramDir() + QStringLiteral("Images/TopToolbar/BgTopToolbar.png"));

    // Each button is stored in m_buttons under its id, with the id as its object name. The code
    // below calls Button(id) without checking the result, so every id it uses must be added here.
    AddButton(IDC_LOGO, QString(), 411);
    m_title = new QLabel(this);
    m_title->setObjectName(QString::number(IDC_TITLE));
    AddButton(IDC_PURCHASE, QStringLiteral("采购发票录入"));
    AddButton(IDC_BILLMANAGE, QStringLiteral("发票管理"));
    AddButton(IDC_MYREIMB, QStringLiteral("我的报销单"));
    AddButton(IDC_APPROVAL, QStringLiteral("报销单审核"), 444, 445);
    AddButton(IDC_USERMANAGE, QStringLiteral("用户管理"));
    AddButton(IDC_SCAN, QStringLiteral("扫描"), 541, 542);
    AddButton(IDC_IMPORT, QStringLiteral("导入"), 537, 538);
    AddButton(IDC_EXPORT, QStringLiteral("导出"), 539, 540);
    AddButton(IDC_SETTING, QStringLiteral("系统设置"), 412, 447);
    AddButton(IDC_ABOUT, QStringLiteral("关于"), 471, 472);
    m_userLabel = new QLabel(QStringLiteral("用户名:"), this);
    m_userLabel->setObjectName(QString::number(IDC_USERNAME_LABEL));
    // The placeholder text is replaced by LayoutUserNameLabel with the signed-in user's name.
    m_userName = new QLabel(QStringLiteral("Static"), this);
    m_userName->setObjectName(QString::number(IDC_USERNAME));
    m_userName->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so clicks on the name reach the menu through eventFilter.
    m_userName->installEventFilter(this);
    AddButton(IDC_MINIMIZE, QStringLiteral("最小化"), 410);
    AddButton(IDC_MAXIMIZE, QStringLiteral("最大化"));
    AddButton(IDC_CLOSE, QStringLiteral("关闭"), 407);
    m_temp = new QPushButton(QStringLiteral("临时"), this);
    m_temp->setObjectName(QString::number(IDC_TEMP));

    // Only these act in this edition; the section buttons stay inert.
    connect(Button(IDC_USERMANAGE), &QAbstractButton::clicked, this, &CViewToolBar::OnBnClickedUserManage);
    connect(Button(IDC_BILLMANAGE), &QAbstractButton::clicked, this, &CViewToolBar::OnBnClickedBillManage);
    connect(Button(IDC_SCAN), &QAbstractButton::clicked, this, &CViewToolBar::OnBnClickedScan);
    connect(Button(IDC_IMPORT), &QAbstractButton::clicked, this, &CViewToolBar::OnBnClickedImport);
    connect(Button(IDC_EXPORT), &QAbstractButton::clicked, this, &CViewToolBar::OnBnClickedExport);
    connect(Button(IDC_SETTING), &QAbstractButton::clicked, this, &CViewToolBar::OnBnClickedSystemSetting);
    connect(Button(IDC_ABOUT), &QAbstractButton::clicked, this, &CViewToolBar::OnBnClickedAbout);
    connect(Button(IDC_MINIMIZE), &QAbstractButton::clicked, this, &CViewToolBar::OnBnClickedMinimize);
    connect(Button(IDC_CLOSE), &QAbstractButton::clicked, this, &CViewToolBar::OnBnClickedClose);
    offui::MarkAsCloseControl(Button(IDC_CLOSE)); // kept, not dropped, while a wait runs

    m_menuUser = new QMenu(QStringLiteral("用户"), this);
    m_menuUser->setStyleSheet(
        QStringLiteral("QMenu { background: white; }"
                       "QMenu::item { background: white; color: black; padding: 2px 10px; }"
                       "QMenu::item:selected { background: rgb(100, 149, 237); }"
                       "QMenu::item:disabled { color: black; }"));
    m_menuUser->setMinimumWidth(60);
    m_menuUser->addAction(QStringLiteral("个人信息"), this, &CViewToolBar::OnMenuUserInfo)
        ->setData(ID_MENU_USERINFO);
    m_menuUser->addAction(QStringLiteral("修改密码"), this, &CViewToolBar::OnMenuChangePassword)
        ->setData(ID_MENU_CHANGEPWD);
    m_menuUser->addAction(QStringLiteral("注销"), this, &CViewToolBar::OnMenuLogout)->setData(ID_MENU_LOGOUT);

    // Polls connectivity every kNetworkPeriodMs once OnInitialUpdate starts the timer.
    m_networkTimer = new QTimer(this);
    m_networkTimer->setInterval(kNetworkPeriodMs);
    connect(m_networkTimer, &QTimer::timeout, this, [this] { OnTimer(kNetworkTimer); });
}

CGdipButton* CViewToolBar::AddButton(int id, const QString& caption, int png, int altPng)
{
    // A png of 0 gives a plain CGdipButton with no picture, and an alternate image is loaded only
    // for a nonzero altPng.
    CGdipButton* button = png ? MakePictureButton(this, id, png, caption) : new CGdipButton(this);
    button->setObjectName(QString::number(id));
    button->setText(caption);
    if (altPng)
        button->LoadAltImage(altPng);
    m_buttons.insert(id, button);
    return button;
}

QString CViewToolBar::TitleText() const
{
    return m_title->text();
}

void CViewToolBar::OnInitialUpdate()
{
    // The fixed controls are laid out before the title is set and before the checks start. The
    // section buttons are hidden first and come back only when IsShowSections is 1. Caption sizing
    // runs after every button's visibility is settled, because it measures the shown set.
    m_temp->hide();
    LayoutControls();
    m_title->setText(kTitle);
    m_networkTimer->start();
    CheckNewVersion();
    LayoutActionRow();
    for (int id : {IDC_PURCHASE, IDC_BILLMANAGE, IDC_APPROVAL, IDC_USERMANAGE})
        Button(id)->hide();
    if (g_SystemSetting.IsShowSections == 1) {
        ShowPicture(Button(IDC_BILLMANAGE), 0, QStringLiteral("发票管理"));
        Button(IDC_BILLMANAGE)->show();
        ShowHiddenSections();
    }
    for (int id : {IDC_SCAN, IDC_IMPORT, IDC_SETTING, IDC_ABOUT})
        Button(id)->show();
    ShareCaptionSize();
    SelectNavButton(8);
    m_host->SwitchView(8);
    m_nCurSection = 8;
    LayoutUserNameLabel();
}

static QRect ShrunkClient(const QWidget* w);

void CViewToolBar::ShowHiddenSections()
{
    // Each of these buttons switches the host to its section and records it as current. The
    // connection is made on every call, and OnInitialUpdate is the only caller shown.
    const std::pair<int, int> sections[] = {{IDC_PURCHASE, 1}, {IDC_MYREIMB, 3}, {IDC_APPROVAL, 4}};
    for (const auto& [id, section] : sections) {
        CGdipButton* button = Button(id);
        if (id != IDC_APPROVAL) // these have no picture of their own: their caption is drawn
            ShowPicture(button, 0, button->text());
        button->show();
        connect(button, &QAbstractButton::clicked, this, [this, section] {
            m_host->SwitchView(section);
            m_nCurSection = section;
        });
    }
    ShowPicture(Button(IDC_USERMANAGE), 0, Button(IDC_USERMANAGE)->text());
    Button(IDC_USERMANAGE)->show();
    LayoutSectionRow();
    // Asks once, off the UI thread, whether forms wait for approval, so the approval button can
    // show its badge.
    RefreshWaitBadge();
}

void CViewToolBar::ShareCaptionSize()
{
    // Every drawn caption takes the size at which the longest shown caption fits, so the row
    // reads in one font size.
    QList<int> ids{IDC_SCAN, IDC_IMPORT, IDC_EXPORT, IDC_SETTING, IDC_ABOUT};
    if (g_SystemSetting.IsShowSections == 1)
        ids << IDC_BILLMANAGE << IDC_PURCHASE << IDC_MYREIMB << IDC_APPROVAL << IDC_USERMANAGE;
    // Widths are measured in the default-size font. A six-character caption outweighs a
    // two-character one, so every listed button sizes its caption from the six-character text.
    const QFontMetrics metrics(QFont(QStringLiteral("宋体")));
    QString widest;
    for (int id : ids)
        if (metrics.horizontalAdvance(Button(id)->text()) > metrics.horizontalAdvance(widest))
            widest = Button(id)->text();
    for (int id : ids)
        SetCaptionSizingText(Button(id), widest);
}

void CViewToolBar::LayoutSectionRow()
{
    if (g_SystemSetting.IsShowSections != 1)
        return;
    // Uses the same cell size as the action row. For a 96-pixel toolbar, h = 94, H = 62, W = 86
    // and y = 25, and x starts at 5 + 6×86 = 521. Hidden buttons are skipped, so the shown ones
    // close up.
    const QRect r = ShrunkClient(this);
    const int h = r.height();
    const int H = static_cast<int>(h / 4.5 * 3);
    const int W = static_cast<int>(H * 1.4);
    const int y = static_cast<int>(5 + h / 4.5);
    int x = 5 + 6 * W; // after the action row and the management button
    for (int id : {IDC_PURCHASE, IDC_MYREIMB, IDC_APPROVAL, IDC_USERMANAGE}) {
        CGdipButton* button = Button(id);
        if (button->isHidden())
            continue;
        button->setGeometry(x, y, W, H);
        x += W;
    }
}

// The client rectangle shrunk by one pixel on each side.
static QRect ShrunkClient(const QWidget* w)
{
    return w->rect().adjusted(1, 1, -1, -1);
}

void CViewToolBar::LayoutControls()
{
    const QRect r = ShrunkClient(this);
    // B is the height minus one. For a 96-pixel toolbar, B = 95 and ti = 21, so the logo is 21×21
    // at (5, 5) and the title starts at x = 31, y = 9. The window buttons are w = 3990/4.5/28 ≈ 31
    // pixels wide, with close flush right and minimize just left of it.
    const int B = r.bottom() + 1;
    const double t = B / 4.5;
    const int ti = static_cast<int>(t);
    Button(IDC_LOGO)->setGeometry(5, 5, ti, ti);
    m_title->setGeometry(static_cast<int>(t + 10), static_cast<int>(t / 5 + 5), 400, ti);
    const int w = static_cast<int>(B * 42 / 4.5 / 28);
    const int right = r.right() + 1;
    Button(IDC_CLOSE)->setGeometry(right - w, r.top(), w, ti);
    Button(IDC_MINIMIZE)->setGeometry(right - 2 * w, r.top(), w, ti);
}

void CViewToolBar::LayoutActionRow()
{
    const QRect r = ShrunkClient(this);
    const int h = r.height();
    const int y = static_cast<int>(5 + h / 4.5);
    const int H = static_cast<int>(h / 4.5 * 3);
    const int W = static_cast<int>(H * 1.4);
    // The five action buttons run from x = 5 at W pixels each. Bill management takes the sixth
    // cell at 5 + 5W, which is why the section row starts at 5 + 6W.
    int x = 5;
    for (int id : {IDC_SCAN, IDC_IMPORT, IDC_EXPORT, IDC_SETTING, IDC_ABOUT}) {
        Button(id)->setGeometry(x, y, W, H);
        x += W;
    }
    Button(IDC_BILLMANAGE)->setGeometry(x, y, W, H); // shown only with the hidden-sections switch
}

void CViewToolBar::LayoutUserNameLabel()
{
    const QRect r = ShrunkClient(this);
    const int h = r.height();
    QFont font(QStringLiteral("宋体"));
    // The font is a seventh of the client height, but at least 1 pixel. The name is vertically
    // centred 20 pixels from the right edge, and the label sits directly to its left.
    font.setPixelSize(qMax(1, h / 7));
    font.setWeight(QFont::Bold);
    const QFontMetrics metrics(font);
    const QSize name = metrics.size(Qt::TextSingleLine, g_CurUser.name);
    const int right = r.right() + 1;
    m_userName->setText(g_CurUser.name);
    m_userName->setGeometry(right - name.width() - 20, (h - name.height()) / 2, name.width(), name.height());
    const QSize label = metrics.size(Qt::TextSingleLine, QStringLiteral("用户名："));
    m_userLabel->setGeometry(right - label.width() - (name.width() + 20), (h - label.height()) / 2,
                             label.width(), label.height());
}

void CViewToolBar::StyleLabel(QLabel* label, const QColor& colour, int weight, bool underline)
{
    QFont font(QStringLiteral("宋体"));
    // Sized from the widget's full height, not from the shrunk client rectangle used by the layout
    // functions.
    font.setPixelSize(qMax(1, height() / 7));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setUnderline(underline);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void CViewToolBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    StyleLabel(m_userName, QColor(0, 0, 255), QFont::Thin, true);
    StyleLabel(m_userLabel, QColor(255, 255, 255), QFont::ExtraLight, false);
    // The title takes m_clrTitle, so the red offline colour set by OnTimer survives a resize.
    StyleLabel(m_title, m_clrTitle, QFont::Bold, false);
    LayoutControls();
    LayoutActionRow();
    LayoutSectionRow();
    LayoutUserNameLabel();
}

void CViewToolBar::paintEvent(QPaintEvent*)
{
    if (m_imgBackground.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(rect(), m_imgBackground);
}

bool CViewToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // The release on the name is consumed, so the label itself never sees it.
    if (watched == m_userName && event->type() == QEvent::MouseButtonRelease) {
        OnBnClickedUserName();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CViewToolBar::CheckNewVersion()
{
    // The version is captured by value on the UI thread, and only the answer comes back to this
    // toolbar.
    RunOffUi(
        this, [version = GetAppVersion()] { return QueryUpdateVersion(version); },
        [this](const QString& answer) { OnVersionAnswer(answer); });
}

void CViewToolBar::OnVersionAnswer(const QString& answer)
{
    // No answer leaves the About button and what start-up found as they are.
    if (answer.trimmed().isEmpty())
        return;
    // Failed leaves the About look as it is. Newer and Forced both mark it, and only UpToDate
    // clears the mark.
    switch (ApplyUpdateAnswer(answer)) {
    case UpdateCheck::Failed:
        return;
    case UpdateCheck::Newer:
    case UpdateCheck::Forced:
        SetAboutLook(true);
        break;
    case UpdateCheck::UpToDate:
        SetAboutLook(false);
        break;
    }
}

void CViewToolBar::SetAboutLook(bool newer)
{
    CGdipButton* about = Button(IDC_ABOUT);
    // A newer version is marked like waiting forms: a dot in the corner.
    ShowPicture(about, newer ? 512 : 471, about->text(), PictureStyle::Button, newer);
    about->LoadAltImage(newer ? 513 : 472);
    m_bUpdateNotice = newer;
    // Clears the alternate state so the newly chosen normal picture shows. The button and the
    // whole toolbar are both repainted.
    about->m_bAltState = false;
    about->update();
    update();
}

void CViewToolBar::RefreshWaitBadge()
{
    // One request at a time; a call meanwhile asks once more after it, so a change made while
    // the first was under way still shows.
    if (m_badgeRefresh != BadgeRefresh::Idle) {
        // Idle, then InFlight, then possibly Again. Any number of calls during one request
        // collapse into a single extra request.
        m_badgeRefresh = BadgeRefresh::Again;
        return;
    }
    m_badgeRefresh = BadgeRefresh::InFlight;
    RunOffUi(
        this,
        [orgId = g_CurUser.orgId] {
            bool waiting = false;
            const int code = CHttpsCommon::HasWait(orgId, waiting);
            return std::pair{code, waiting};
        },
        [this](std::pair<int, bool> answer) { OnWaitAnswer(answer.first, answer.second); });
}

void CViewToolBar::OnWaitAnswer(int code, bool waiting)
{
    // The state is set back to Idle before the repeat, so RefreshWaitBadge starts a fresh request
    // instead of only marking Again. The badge is redrawn only on code 0 with a changed answer, so
    // a failed request keeps the old badge.
    const bool again = m_badgeRefresh == BadgeRefresh::Again;
    m_badgeRefresh = BadgeRefresh::Idle;
    if (code == 0 && waiting != m_bWaitNotice)
        ShowWaitBadge(waiting);
    if (again)
        RefreshWaitBadge();
}

void CViewToolBar::ShowWaitBadge(bool waiting)
{
    CGdipButton* approval = Button(IDC_APPROVAL);
    ShowPicture(approval, waiting ? 452 : 444, approval->text(), PictureStyle::Button, waiting);
    approval->LoadAltImage(waiting ? 453 : 445);
    // The approval button keeps its selected look when section 4 is the current one.
    approval->m_bAltState = m_nCurSection == 4;
    m_bWaitNotice = waiting;
    approval->update();
    update();
}

void CViewToolBar::OnTimer(int id)
{
    if (id != kNetworkTimer)
        return;
    // Only an actual change of text touches the label, so polling does not repaint an unchanged
    // title.
    const bool online = IsInternetConnected();
    const QString wanted = online ? kTitle : kOfflineTitle;
    if (m_title->text() == wanted)
        return;
    m_title->setText(wanted);
    m_clrTitle = online ? QColor(255, 255, 255) : QColor(255, 0, 0);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, m_clrTitle);
    m_title->setPalette(palette);
    m_title->update();
}

bool CViewToolBar::CheckSignIn()
{
    return ProbeSessionOrRestart(this);
}

void CViewToolBar::SelectNavButton(int section)
{
    // Only sections 8 and 9 clear the alternate state of the four action buttons; About keeps its
    // own.
    if (section != 8 && section != 9)
        return;
    for (int id : {IDC_SCAN, IDC_IMPORT, IDC_EXPORT, IDC_SETTING}) {
        Button(id)->m_bAltState = false;
        Button(id)->update();
    }
}

void CViewToolBar::ShowReady()
{
    m_host->SetStatusText(kReady, QColor(0, 0, 0));
}

void CViewToolBar::OnBnClickedScan()
{
    if (m_bScanBusy)
        return;
    // Repeated clicks while one scan handler runs are ignored until it returns.
    const InFlightFlag busy(this, m_bScanBusy); // the re-entry guard, cleared on every way out
    if (!CheckSignIn())
        return;
    ICaptureSection* capture = m_host->CaptureSection();
    // Refuses while Excel rows are queued or the capture section is still scanning.
    if (m_host->HasQueuedExcelRows() || (capture && capture->IsScanning()))
        return;
    SelectNavButton(8);
    m_host->SwitchView(8);
    m_nCurSection = 8;
    ShowReady();
    const std::optional<QString> model = WaitForConnectedScanner(this);
    // No value means the wait ended without an answer, so the handler returns silently. An empty
    // model means no scanner is connected, and the user is told so.
    if (!model)
        return;
    if (model->isEmpty()) {
        ShowScannerOffline(this);
        return;
    }
    // Fetched again after the wait, since the earlier pointer was taken before the wait let events
    // run.
    capture = m_host->CaptureSection();
    if (!capture)
        return;
    capture->SelectMonthTreeTop();
    // The scanner model is recorded even when the program then stops for lack of a connection.
    m_host->SetCaptureScanner(*model);
    if (!IsInternetConnected())
        return;
    // The section's input mode and the document's input kind are both set before AddInvoiceInfo
    // starts the capture.
    capture->SetInputMode(ICaptureSection::kInputScanner);
    m_host->SetInputKind(ICaptureSection::kInputScanner);
    capture->AddInvoiceInfo();
    ShowReady();
}

void CViewToolBar::OnBnClickedImport()
{
    if (!CheckSignIn())
        return;
    ICaptureSection* capture = m_host->CaptureSection();
    if (!capture)
        return;
    capture->SelectMonthTreeTop();
    if (!IsInternetConnected())
        return;
    // Uses the same order as the scan handler, but with no re-entry guard and no scanner wait.
    capture->SetInputMode(ICaptureSection::kInputFileImport);
    m_host->SetInputKind(ICaptureSection::kInputFileImport);
    capture->AddInvoiceInfo();
    ShowReady();
}

void CViewToolBar::OnBnClickedExport()
{
    if (ICaptureSection* capture = m_host->CaptureSection())
        capture->ExportSelected();
}

void CViewToolBar::OnBnClickedSystemSetting()
{
    if (!IsInternetConnected() || !CheckSignIn())
        return;
    // SelectState is compared across the settings dialog. Only a change rebuilds the columns and
    // the upload controls. A state of 0 resets the filter every time, and re-queries only while no
    // images are queued.
    const int before = g_SystemSetting.upLoadSetting.SelectState;
    m_host->RunSystemSetting();
    const int now = g_SystemSetting.upLoadSetting.SelectState;
    ICaptureSection* capture = m_host->CaptureSection();
    if (!capture)
        return;
    if (now != before) {
        capture->BuildListColumns();
        capture->UpdatePageLabel();
        capture->ShowUploadControls(now);
    }
    if (now == 0) {
        capture->SetUploadStateFilter(kAll);
        if (!m_host->HasQueuedImages())
            capture->OnBnClickedQuery();
    }
}

void CViewToolBar::OnBnClickedUserManage()
{
    // Clicking the current section, or clicking while offline, does nothing.
    if (!IsInternetConnected() || m_nCurSection == 5)
        return;
    m_host->SwitchView(5);
    m_nCurSection = 5;
}

void CViewToolBar::OnBnClickedBillManage()
{
    if (m_nCurSection == 2)
        return;
    m_host->SwitchView(2);
    m_nCurSection = 2;
}

void CViewToolBar::OnBnClickedUserName()
{
    // Every action is re-enabled before each popup, and the menu opens 10 pixels below the cursor.
    for (QAction* action : m_menuUser->actions())
        action->setEnabled(true);
    const QPoint cursor = QCursor::pos();
    m_menuUser->popup(QPoint(cursor.x(), cursor.y() + 10));
}

void CViewToolBar::OnMenuChangePassword()
{
    CDlgToobarChangePWD dialog(this);
    dialog.m_strAccount = g_CurUser.mobile;
    // An accepted password change restarts the program, which forces a new sign-in.
    if (dialog.exec() == QDialog::Accepted)
        SendRestartApp(this);
}

void CViewToolBar::OnMenuLogout()
{
    SendRestartApp(this);
}

void CViewToolBar::OnMenuUserInfo()
{
    CCDlgUserInfo dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        emit UserInfoChanged();
}

void CViewToolBar::OnBnClickedMinimize()
{
    window()->showMinimized();
}

void CViewToolBar::OnBnClickedClose()
{
    window()->close();
}

void CViewToolBar::OnBnClickedAbout()
{
    // With no update available, this shows the plain About box. Otherwise it offers the update,
    // and an accepted dialog closes the main window so the installer can run.
    if (!IsUpdateAvailable()) {
        m_host->ShowAbout();
        return;
    }
    CCUpdateDlg dialog(false, this);
    if (dialog.exec() != QDialog::Accepted)
        return; // the dialog cancelled its download as it closed
    // The installer runs; leave through the normal shut-down.
    window()->close();
}
