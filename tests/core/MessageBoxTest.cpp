#include "core/widgets/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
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
