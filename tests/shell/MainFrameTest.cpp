/*
 * Checks how CMainFrame maps view numbers to sections and how it reacts to close and restart
 * messages. FactoryFixture registers counting callbacks for the capture and bill-management
 * sections and a settings-dialog runner in the SectionFactory singleton, then clears it in its
 * destructor so later tests start empty. Visible lists the section area's direct children that are
 * shown, which the tests compare against SectionWindow.
 */
#include "shell/CMainFrame.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/CQuorvaneView.h"
#include "shell/SectionFactory.h"
#include "shell/WindowMessages.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

class CaptureStub : public QLabel {
public:
    using QLabel::QLabel;
};

// Registers counting stand-ins for the capture and management sections and forgets them after.
struct FactoryFixture : ::testing::Test {
    int captureCreated = 0, manageRefreshed = 0, settingsRun = 0;
    QStringList hidden;

    FactoryFixture()
    {
        SectionFactory& factory = SectionFactory::Instance();
        // The capture entry counts creations and records each hide; it has no refresh callback.
        factory.Register(SectionKind::Capture, {[this](CQuorvaneDoc*, QWidget* parent) {
                                                    ++captureCreated;
                                                    return new CaptureStub(QStringLiteral("capture"), parent);
                                                },
                                                {},
                                                [this](QWidget*) { hidden << QStringLiteral("capture"); }});
        // The management entry counts refreshes but records no hides.
        factory.Register(SectionKind::BillManage, {[](CQuorvaneDoc*, QWidget* parent) {
                                                       return new QLabel(QStringLiteral("manage"), parent);
                                                   },
                                                   [this](QWidget*) { ++manageRefreshed; },
                                                   {}});
        factory.SetSettingsDialogRunner([this](QWidget*) { ++settingsRun; });
    }
    ~FactoryFixture() override { SectionFactory::Instance().Clear(); }

    static QList<QWidget*> Visible(CMainFrame& frame)
    {
        QList<QWidget*> visible;
        for (QWidget* child : frame.View()->SectionArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                visible << child;
        return visible;
    }
};

} // namespace

TEST_F(FactoryFixture, SectionsAreMadeOnceAndShownOneAtATime)
{
    CQuorvaneDoc doc;
    CMainFrame frame(&doc);
    frame.show();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Wendaro"));

    // Switching to the same number twice must reuse the section, not create a second one.
    frame.SwitchView(8);
    frame.SwitchView(8);
    EXPECT_EQ(captureCreated, 1);
    QWidget* capture = frame.SectionWindow(SectionKind::Capture);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(Visible(frame), QList<QWidget*>{capture});
    EXPECT_EQ(FindViewByClass<CaptureStub>(&doc), capture);

    frame.SwitchView(2);
    EXPECT_EQ(Visible(frame), QList<QWidget*>{frame.SectionWindow(SectionKind::BillManage)});
    // Trace: the second SwitchView(8) hides the existing capture section, and SwitchView(2) hides
    // it again, giving 2.
    EXPECT_EQ(hidden.size(), 2); // every switch hides every existing section first
    frame.SwitchView(9);         // the capture section under its second number
    EXPECT_EQ(captureCreated, 1);
    frame.SwitchView(2);
    EXPECT_EQ(manageRefreshed, 1); // refreshed when shown again, not when made

    // Each of these numbers shows no section, and over the whole loop exactly one of them runs the
    // settings dialog.
    for (const int none : {5, 7, 6, 42}) {
        frame.SwitchView(8);
        frame.SwitchView(none);
        EXPECT_TRUE(Visible(frame).isEmpty()) << none;
    }
    EXPECT_EQ(settingsRun, 1);
}

TEST_F(FactoryFixture, UnbuiltSectionsShowAnEmptyPage)
{
    CQuorvaneDoc doc;
    CMainFrame frame(&doc);
    frame.show();
    // Number 1 maps to PurchaseInput, which has no factory entry, so the frame builds an empty
    // page named after the number.
    frame.SwitchView(1);
    QWidget* page = frame.SectionWindow(SectionKind::PurchaseInput);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), QStringLiteral("emptySection1"));
    EXPECT_TRUE(page->isVisible());
}

TEST(MainFrame, RestartAndCloseMessagesCloseTheFrame)
{
    CQuorvaneDoc doc;
    {
        CMainFrame frame(&doc);
        frame.show();
        AppMessageEvent close(WM_CLOSE_APP);
        QApplication::sendEvent(&frame, &close);
        EXPECT_FALSE(frame.isVisible());
        // A plain close hides the frame without asking for a restart.
        EXPECT_FALSE(frame.RestartRequested());
    }
    CMainFrame frame(&doc);
    frame.show();
    AppMessageEvent restart(WM_RESTART_APP);
    QApplication::sendEvent(&frame, &restart);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_TRUE(frame.RestartRequested());
}
