#include "core/widgets/MessageBox.h"
#include "core/widgets/FileDialogs.h"
#include "support/ModalWatcher.h"
#include "support/RealBoxAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

struct ShownBox {
    QString title;
    int width = 0;
    int answer = -1;
};

// Shows a real box and answers it with its first button from a call queued before it opens.
ShownBox ShowAndAnswer(const QString& text, QMessageBox::StandardButtons buttons)
{
    ShownBox shown;
    QMetaObject::invokeMethod(
        qApp,
        [&shown] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown.title = box->windowTitle();
            shown.width = box->frameGeometry().width();
            box->buttons().value(0)->click();
        },
        Qt::QueuedConnection);
    shown.answer = ShowMessageBox(nullptr, text, buttons);
    return shown;
}

} // namespace

TEST(MessageBox, AShortBoxIsWideEnoughForItsBoldCaptionBesideTheFrameButtons)
{
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const int caption = QFontMetrics(bold).horizontalAdvance(QString::fromUtf8(kProductTitle));
    // Icon, minimise, maximise and close.
    const int buttons = 4 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    for (const QString& text : {QString(), QStringLiteral("…"), QStringLiteral("未知错误")}) {
        const ShownBox shown = ShowAndAnswer(text, QMessageBox::Ok);
        EXPECT_EQ(shown.title, QString::fromUtf8(kProductTitle));
        EXPECT_EQ(shown.answer, QMessageBox::Ok) << text.toStdString();
        EXPECT_GE(shown.width, caption + buttons) << text.toStdString();
    }
}

// A box that opens while a file dialog is up (an upload ending while the user picks files to
// import) is shown over that dialog, not over the window it belongs to, so the window manager
// keeps the dialog above that window; the dialog stays open for the user once the box is answered.
TEST(MessageBox, ABoxThatOpensOverAFileDialogStandsOnTheDialog)
{
    QWidget main;
    main.setWindowTitle(QStringLiteral("main"));
    main.show();
    const auto alone = qvtest::AnswerNextRealBox(qvtest::BoxAnswer::Click);
    ShowMessageBox(&main, QStringLiteral("上传已完成!"));
    EXPECT_TRUE(alone->shown);
    EXPECT_EQ(alone->standsOn, QStringLiteral("main"));

    QFileDialog dialog(nullptr, QStringLiteral("导入"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    std::shared_ptr<const qvtest::RealBoxOutcome> over;
    bool stillOpen = false;
    qvtest::WhenModalShows<QFileDialog>([&](QFileDialog& shown) {
        over = qvtest::AnswerNextRealBox(qvtest::BoxAnswer::Click);
        EXPECT_EQ(ShowMessageBox(&main, QStringLiteral("上传已完成!")), QMessageBox::Ok);
        stillOpen = shown.isVisible() && QApplication::activeModalWidget() == &shown;
        shown.reject();
    });
    EXPECT_TRUE(ExecFileDialog(dialog).isEmpty());
    ASSERT_TRUE(over);
    EXPECT_TRUE(over->shown);
    EXPECT_FALSE(over->stuck);
    EXPECT_EQ(over->standsOn, QStringLiteral("导入"));
    EXPECT_TRUE(stillOpen);
}
