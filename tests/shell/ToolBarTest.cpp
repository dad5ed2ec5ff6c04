/*
 * Tests the toolbar view against fakes and checks the calls the toolbar makes into them. FakeHost
 * is the toolbar's host: it records section switches, status text, scanner and input kind, and
 * runs of the settings dialog. FakeCapture counts the toolbar's calls into the capture section,
 * which the host hands out only after a switch to section 8. The ToolBar fixture signs in an
 * admin, derives the update URL, builds the toolbar in a MainWindow that counts restart events,
 * and waits for the start-up version check. Tests call handlers and timers directly, then read the
 * fakes, recorded message boxes, request counts and grabbed pixels.
 */
#include "AccountTestSupport.h"

#include "cloud/CloudEndpoints.h"
#include "cloud/InternetState.h"
#include "core/config/SystemSettingInfo.h"
#include "platform/scanner/SaneSession.h"
#include "shell/CViewToolBar.h"
#include "shell/ICaptureSection.h"
#include "shell/IToolBarHost.h"
#include "shell/WindowMessages.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/OffUiCall.h"
#include "shell/update/UpdateState.h"
#include "standin/paths/UpdatePaths.h"
#include "support/HeldAnswer.h"
#include "support/HeldScannerLibrary.h"
#include "support/MessageBoxRecorder.h"
#include "support/SaneTestConfig.h"
#include "support/UiThreadTransfers.h"

#include <QMenu>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each override stores its argument or bumps a counter, so a test can tell how often and with what
// the toolbar drove the capture section; the session calls report a closed session and store
// nothing.
class FakeCapture : public ICaptureSection {
public:
    void SetInputMode(int m) override { mode = m; }
    bool IsScanning() const override { return scanning; }
    bool IsScannerSessionOpen() const override { return false; }
    void SetScannerSessionOpen(bool) override {}
    void SelectMonthTreeTop() override { ++monthTop; }
    void SetUploadStateFilter(const QString& text) override { uploadFilter = text; }
    void AddInvoiceInfo() override { ++added; }
    void BuildListColumns() override { ++columns; }
    void UpdatePageLabel() override { ++pageLabels; }
    void ShowUploadControls(int on) override { uploadShown = on; }
    void OnBnClickedQuery() override { ++queries; }
    void ExportSelected() override { ++exports; }

    // uploadShown starts at -1, so a test can tell that ShowUploadControls was never called apart
    // from a call with 0.
    int mode = 0, monthTop = 0, added = 0, columns = 0, pageLabels = 0, uploadShown = -1, queries = 0,
        exports = 0;
    // Tests set this to make IsScanning report a scan in progress, which should refuse a new scan.
    bool scanning = false;
    QString uploadFilter;
};

class FakeHost : public IToolBarHost {
public:
    void SwitchView(int section) override
    {
        sections << section;
        // Only a switch to section 8 creates the capture section; until then CaptureSection
        // returns null.
        if (section == 8)
            captureMade = true;
    }
    ICaptureSection* CaptureSection() override { return captureMade ? &capture : nullptr; }
    void SetStatusText(const QString& text, const QColor&) override { status = text; }
    bool HasQueuedExcelRows() const override { return excelRows; }
    bool HasQueuedImages() const override { return images; }
    void SetCaptureScanner(const QString& model) override { scanner = model; }
    void SetInputKind(int kind) override { inputKind = kind; }
    void RunSystemSetting() override
    {
        ++settingsRuns;
        // settingsEffect lets a test change the global settings while the dialog runs, so the
        // toolbar sees different values before and after the call.
        if (settingsEffect)
            settingsEffect();
    }
    void ShowAbout() override { ++abouts; }

    FakeCapture capture;
    bool captureMade = false;
    QList<int> sections;
    QString status, scanner;
    bool excelRows = false, images = false;
    int inputKind = 0, settingsRuns = 0, abouts = 0;
    std::function<void()> settingsEffect;
};

// The main window: counts restart requests.
class MainWindow : public QWidget {
public:
    int restarts = 0;

protected:
    bool event(QEvent* e) override
    {
        // Counts restart requests but still passes every event on to QWidget.
        if (e->type() == WM_RESTART_APP)
            ++restarts;
        return QWidget::event(e);
    }
};

// The red dot in a button's top right corner.
bool CornerDotShown(QWidget* button)
{
    const QImage picture = button->grab().toImage();
    const double d = picture.height() * 0.25; // the dot's size and margin as the pictures draw it
    // For a 96 by 32 button, d is 8 and margin is max(2, 2.67) = 2.67, so the sample lands at x =
    // 96 - 2.67 - 4 = 89 and y = 6, the dot's centre.
    const double margin = std::max(2.0, d / 3);
    const QColor centre = picture.pixelColor(static_cast<int>(picture.width() - margin - d / 2),
                                             static_cast<int>(margin + d / 2));
    // A strong red with little green counts as the dot; white or blue backgrounds fail this test.
    return centre.red() > 200 && centre.green() < 100;
}

class ToolBar : public shelltest::AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        SetInternetConnectedOverride(true);
        CloudEndpoints endpoints = GetCloudEndpoints();
        // Update queries are given a base derived from the cloud base URL, which is set before the
        // toolbar starts its version check.
        endpoints.updateBaseUrl = endpoints.cloudBaseUrl + QStringLiteral("update/");
        SetCloudEndpoints(endpoints);
        // The signed-in user is set before the toolbar is built and started.
        g_CurUser = SignedIn(kAdmin);
        toolbar = MakeToolBar(window);
        toolbar->OnInitialUpdate();
        WaitForOffUiCalls(); // the version check at the start
    }
    CViewToolBar* MakeToolBar(MainWindow& owner, int width = 1200)
    {
        // Width and height are set on both owner and toolbar, and the owner is shown, so grab()
        // paints real pixels; the caller still has to run OnInitialUpdate.
        auto* made = new CViewToolBar(&host, &owner);
        owner.resize(width, 120);
        made->resize(width, 120);
        owner.show();
        return made;
    }
    // Controls are found by an object name equal to their numeric id.
    QWidget* Control(int id) { return toolbar->findChild<QWidget*>(QString::number(id)); }

    FakeHost host;
    // Declared after host, so window is destroyed before the host the toolbar points to.
    MainWindow window;
    CViewToolBar* toolbar = nullptr;
};

} // namespace

TEST_F(ToolBar, StartsOnTheCaptureSectionWithThisEditionsButtons)
{
    // Start-up switches to section 8 exactly once.
    EXPECT_EQ(host.sections, QList<int>{8});
    EXPECT_EQ(toolbar->m_nCurSection, 8);
    for (int id : {1007, 1002, 1003, 1004, 1335})
        EXPECT_FALSE(Control(id)->isVisible()) << id;
    for (int id : {1214, 1331, 1642, 1643, 1644, 1005, 1008, 1330, 1332})
        EXPECT_TRUE(Control(id)->isVisible()) << id;
    EXPECT_EQ(toolbar->TitleText(), "Wendaro");

    // The visible section buttons of other editions do nothing.
    const auto before = host.sections;
    // Clicking these visible buttons changes neither the section list nor the restart count.
    for (int id : {1214, 1331})
        qobject_cast<QAbstractButton*>(Control(id))->click();
    EXPECT_EQ(host.sections, before);
    EXPECT_EQ(window.restarts, 0);
}

TEST_F(ToolBar, TheVersionCheckAtTheStartMarksTheAboutButtonWithoutHoldingTheWindow)
{
    {
        // The lock is held while announcedVersion is written, since the version check reads it off
        // the UI thread.
        std::lock_guard guard(StandinUpdateState().lock);
        StandinUpdateState().announcedVersion = "2.1.0";
    }
    MainWindow owner;
    CViewToolBar* started = MakeToolBar(owner);
    host.sections.clear();
    // The first callback runs while the answer to kUpdateQueryPath is held back; the second checks
    // that the notice is still off while it waits.
    EXPECT_TRUE(qvtest::RunWhileHeld(
        Standin(), kUpdateQueryPath,
        [&] {
            started->OnInitialUpdate();
            EXPECT_EQ(host.sections, QList<int>{8}); // the start went on at once
            WaitForOffUiCalls();
        },
        [&] { EXPECT_FALSE(started->m_bUpdateNotice); }));
    EXPECT_TRUE(started->m_bUpdateNotice);
    EXPECT_TRUE(CornerDotShown(started->findChild<QWidget*>(QString::number(CViewToolBar::IDC_ABOUT))));
    // The fixture's toolbar checked before the announced version was set, so its About button
    // shows no dot.
    EXPECT_FALSE(CornerDotShown(Control(CViewToolBar::IDC_ABOUT))); // the program's own version
    EXPECT_TRUE(IsUpdateAvailable());

    // No answer leaves what start-up found: the About button still offers the update.
    StandinFault broken;
    // A status fault makes the query fail, and the earlier finding stays in force.
    broken.kind = StandinFault::Kind::Status;
    Faults().Set(kUpdateQueryPath, broken);
    MainWindow later;
    MakeToolBar(later)->OnInitialUpdate();
    WaitForOffUiCalls();
    EXPECT_TRUE(IsUpdateAvailable());
    Faults().Clear();
    ApplyUpdateAnswer(QString());
}

TEST_F(ToolBar, TitleShowsTheNetworkState)
{
    SetInternetConnectedOverride(false);
    // Each tick rereads the connection state: offline adds the suffix and turns the title red,
    // online restores white.
    toolbar->OnTimer(CViewToolBar::kNetworkTimer);
    EXPECT_EQ(toolbar->TitleText(), "Wendaro-网络异常");
    EXPECT_EQ(toolbar->m_clrTitle, QColor(255, 0, 0));
    SetInternetConnectedOverride(true);
    toolbar->OnTimer(CViewToolBar::kNetworkTimer);
    EXPECT_EQ(toolbar->TitleText(), "Wendaro");
    EXPECT_EQ(toolbar->m_clrTitle, QColor(255, 255, 255));
}

// The lookup waits for the library off the window's thread, after the section switch; the
// library's session has ended by the time the message shows.
TEST_F(ToolBar, ScanWithoutASupportedScannerSaysSo)
{
    qvtest::UseSaneTestBackend(0);
    qvtest::MessageBoxRecorder boxes;
    EXPECT_TRUE(qvtest::RunWhileScannerHeld([&] { toolbar->OnBnClickedScan(); },
                                            [&] {
                                                // The section switch and ready status come first,
                                                // and no box shows while the library is still held.
                                                EXPECT_EQ(host.sections.last(), 8);
                                                EXPECT_EQ(host.status, "就绪");
                                                EXPECT_TRUE(boxes.Texts().isEmpty());
                                            }));
    EXPECT_EQ(boxes.Texts(), QStringList{"扫描仪不在线，请正确连接扫描仪！"});
    // The scanner session is closed again after the failed lookup.
    EXPECT_FALSE(SaneSession::Instance().IsStarted());
    EXPECT_EQ(host.capture.added, 0);
}

TEST_F(ToolBar, ScanWithTheTestScannerStartsTheCaptureSectionOnce)
{
    // Backend setting 2 yields the "frontend-tester" device checked below.
    qvtest::UseSaneTestBackend(2);
    qvtest::MessageBoxRecorder boxes;
    toolbar->OnBnClickedScan();
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Last().toStdString();
    // One successful scan adds the invoice info once, sets scanner mode and input kind 1, and
    // selects the month tree top.
    EXPECT_EQ(host.capture.added, 1);
    EXPECT_EQ(host.capture.mode, ICaptureSection::kInputScanner);
    EXPECT_EQ(host.inputKind, 1);
    EXPECT_EQ(host.scanner, "frontend-tester");
    EXPECT_EQ(host.capture.monthTop, 1);
    EXPECT_EQ(host.status, "就绪");
}

TEST_F(ToolBar, RefusedScanLeavesTheButtonUsable)
{
    qvtest::UseSaneTestBackend(2);
    // Queued Excel rows refuse the first scan and a running scan refuses the second; clearing both
    // lets the third scan add exactly once.
    host.excelRows = true;
    toolbar->OnBnClickedScan();
    host.capture.scanning = true;
    toolbar->OnBnClickedScan();
    EXPECT_EQ(host.capture.added, 0);
    host.excelRows = false;
    host.capture.scanning = false;
    toolbar->OnBnClickedScan();
    EXPECT_EQ(host.capture.added, 1);
}

TEST_F(ToolBar, ImportNeverSwitchesTheSection)
{
    const auto before = host.sections;
    // Import stays in the current section and sets file-import mode with input kind 5.
    toolbar->OnBnClickedImport();
    EXPECT_EQ(host.sections, before);
    EXPECT_EQ(host.capture.added, 1);
    EXPECT_EQ(host.capture.mode, ICaptureSection::kInputFileImport);
    EXPECT_EQ(host.inputKind, 5);
}

TEST_F(ToolBar, ImportsSessionCheckKeepsTheWindowRunningBeforeTheFileDialog)
{
    qvtest::FailUiThreadTransfers uiThreadCheck;
    EXPECT_TRUE(qvtest::RunWhileHeld(
        Standin(), "/major/checkLogin", [&] { toolbar->OnBnClickedImport(); },
        [&] { EXPECT_EQ(host.capture.added, 0); })); // the file dialog waits for the answer
    EXPECT_EQ(host.capture.added, 1);
    EXPECT_EQ(host.capture.mode, ICaptureSection::kInputFileImport);
}

TEST_F(ToolBar, ForcedLogoutAtTheSessionProbeShowsTheNoticeAndRestarts)
{
    qvtest::UseSaneTestBackend(2);
    // Code -90016 at the session probe gives exactly one non-empty message box, one restart
    // request and no capture.
    State().SetForcedCode(-90016);
    qvtest::MessageBoxRecorder boxes;
    toolbar->OnBnClickedScan();
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_FALSE(boxes.Last().isEmpty());
    EXPECT_EQ(window.restarts, 1);
    EXPECT_EQ(host.capture.added, 0);
}

TEST_F(ToolBar, UserMenuLogoutRestarts)
{
    toolbar->OnBnClickedUserName();
    QAction* logout = nullptr;
    for (QAction* action : toolbar->UserMenu()->actions())
        if (action->text() == "注销")
            logout = action;
    ASSERT_TRUE(logout);
    EXPECT_EQ(logout->data().toInt(), CViewToolBar::ID_MENU_LOGOUT);
    logout->trigger();
    EXPECT_EQ(window.restarts, 1);
    // The menu is hidden again so that it does not stay open after the test.
    toolbar->UserMenu()->hide();
}

TEST_F(ToolBar, TurningDataPushOffResetsTheUploadFilter)
{
    // Push goes from on to off during the dialog: columns are rebuilt, upload controls hidden, the
    // filter reset to "全部" and one query run.
    g_SystemSetting.upLoadSetting.SelectState = 1;
    host.settingsEffect = [] { g_SystemSetting.upLoadSetting.SelectState = 0; };
    toolbar->OnBnClickedSystemSetting();
    EXPECT_EQ(host.capture.columns, 1);
    EXPECT_EQ(host.capture.uploadShown, 0);
    EXPECT_EQ(host.capture.uploadFilter, "全部");
    EXPECT_EQ(host.capture.queries, 1);

    // Off before and after: the filter is reset all the same, but nothing is rebuilt.
    host.capture.uploadFilter.clear();
    // With images queued and push off on both sides, the filter is reset again, but the column and
    // query counts stay at 1.
    host.images = true;
    toolbar->OnBnClickedSystemSetting();
    EXPECT_EQ(host.capture.columns, 1);
    EXPECT_EQ(host.capture.uploadFilter, "全部");
    EXPECT_EQ(host.capture.queries, 1);
    EXPECT_EQ(host.settingsRuns, 2);
}

TEST_F(ToolBar, TheApprovalBadgeFollowsTheWaitingForms)
{
    // The size is fixed at 96 by 32 so CornerDotShown samples a known point.
    auto* approval = qobject_cast<CGdipButton*>(Control(1003));
    approval->resize(96, 32);
    auto badgeShown = [approval] { return CornerDotShown(approval); };
    EXPECT_FALSE(badgeShown());

    // The seeded travel form waits for approval. The request waits off the UI thread; calls
    // meanwhile start no second one, but one more follows the answer.
    const char* path = "/reimbillManage/hasWait";
    // Requests are counted from this baseline, since start-up may already have asked.
    const size_t asked = Recorder().Count(path);
    EXPECT_TRUE(qvtest::RunWhileHeld(
        Standin(), path,
        [&] {
            toolbar->RefreshWaitBadge();
            WaitForOffUiCalls();
        },
        [&] {
            EXPECT_FALSE(toolbar->m_bWaitNotice);
            toolbar->RefreshWaitBadge();
            toolbar->RefreshWaitBadge();
            // The two calls made while the answer is held start no new request.
            EXPECT_EQ(Recorder().Count(path), asked + 1);
        }));
    // One more request follows the answer, making two in all.
    EXPECT_EQ(Recorder().Count(path), asked + 2);
    EXPECT_TRUE(toolbar->m_bWaitNotice);
    EXPECT_TRUE(badgeShown());
    const QImage withBadge = approval->grab().toImage();
    for (int x = withBadge.width() / 2; x < withBadge.width(); ++x) // the dot stays clear of the top
        EXPECT_LT(withBadge.pixelColor(x, 0).red() - withBadge.pixelColor(x, 0).green(), 100) << x;
    EXPECT_FALSE(toolbar->m_bUpdateNotice);

    // Replacing the route with an answer of 0 clears both the flag and the dot on the next
    // refresh.
    Standin().Router().Add("/reimbillManage/hasWait", StandinAccess::Session,
                           [](const StandinRequest&, StandinState&) { return StandinReply::Success(0); });
    toolbar->RefreshWaitBadge();
    WaitForOffUiCalls();
    EXPECT_FALSE(toolbar->m_bWaitNotice);
    EXPECT_FALSE(badgeShown());
}

namespace {

// The rows of a button's picture that hold a caption's white ink; the side margins are left out,
// where the rounded corners show the window behind them.
int InkHeight(QWidget* button)
{
    const QImage picture = button->grab().toImage();
    int top = -1, bottom = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = picture.width() / 8; x < picture.width() * 7 / 8; ++x)
            if (qGray(picture.pixel(x, y)) > 200) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
    // A button with no white ink gives 0.
    return top < 0 ? 0 : bottom - top + 1;
}

} // namespace

TEST_F(ToolBar, TheLogoIsTheProgramsPictureAndTheActionRowSharesOneCaptionSize)
{
    const QImage logo = Control(CViewToolBar::IDC_LOGO)->grab().toImage();
    int white = 0, red = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x) {
            const QColor c = logo.pixelColor(x, y);
            // Near-white and strong-red pixels are counted separately; the logo needs some of
            // each.
            white += c.red() > 230 && c.green() > 230 && c.blue() > 230;
            red += c.red() > 180 && c.green() < 90;
        }
    EXPECT_GT(white, logo.width() * logo.height() / 10); // not a plain blue square
    EXPECT_GT(red, 0);

    // The settings caption is the reference, and the other action captions must stay within 2
    // pixels of it.
    const int setting = InkHeight(Control(CViewToolBar::IDC_SETTING));
    EXPECT_GT(setting, 0);
    for (int id : {CViewToolBar::IDC_SCAN, CViewToolBar::IDC_EXPORT, CViewToolBar::IDC_ABOUT})
        EXPECT_NEAR(InkHeight(Control(id)), setting, 2) << id;
}

TEST_F(ToolBar, WithTheHiddenSectionsShownEveryCaptionSharesOneSize)
{
    // Turning IsShowSections on shows the hidden section buttons, and the wider 1600 toolbar
    // leaves room for them.
    g_SystemSetting.IsShowSections = 1;
    MainWindow sectionsWindow;
    auto* sections = MakeToolBar(sectionsWindow, 1600);
    sections->OnInitialUpdate();
    WaitForOffUiCalls();

    auto ink = [sections](int id) { return InkHeight(sections->findChild<QWidget*>(QString::number(id))); };
    // The longest caption is the reference: every other caption must match its ink height within 2
    // pixels.
    const int longest = ink(CViewToolBar::IDC_PURCHASE); // "采购发票录入"
    EXPECT_GT(longest, 0);
    for (int id : {CViewToolBar::IDC_SCAN, CViewToolBar::IDC_SETTING, CViewToolBar::IDC_BILLMANAGE,
                   CViewToolBar::IDC_MYREIMB, CViewToolBar::IDC_APPROVAL, CViewToolBar::IDC_USERMANAGE})
        EXPECT_NEAR(ink(id), longest, 2) << id;
}
