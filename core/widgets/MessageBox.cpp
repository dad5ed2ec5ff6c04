#include "core/widgets/MessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QStyle>
#include <QWindow>
#include <mutex>

namespace {
std::mutex g_hookMutex;
MessageBoxHook g_hook;

// The frame's icon and its minimise, maximise and close buttons, and the gaps between them.
constexpr int kFrameButtons = 5;

// The window manager draws the caption in the frame's title bar, usually bold, beside the frame's
// icon and buttons; a box sized to a short text alone shows its caption cut.
int CaptionWidth(const QWidget& box)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int button = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    return QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kFrameButtons * button;
}

// The box sizes itself to its layout whenever it shows, so the width goes into the layout.
void KeepCaptionWhole(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QMargins margins = grid->contentsMargins();
    const int width = CaptionWidth(box) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// A box that opens while a modal dialog of another window is up (a file dialog, say) stands on that
// dialog: standing on the window below it, the window manager would raise that window over the
// dialog until the box is answered. The box stays owned by its parent.
void StandOnOpenDialog(QMessageBox& box, QWidget* parent)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || (parent && parent->window() == modal) || !modal->windowHandle())
        return;
    box.winId();
    box.windowHandle()->setTransientParent(modal->windowHandle());
}
} // namespace

int ShowMessageBox(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                   QMessageBox::Icon icon)
{
    MessageBoxHook hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_hook;
    }
    if (hook)
        return hook(text, buttons, icon);
    QMessageBox box(icon, QString::fromUtf8(kProductTitle), text, buttons, parent);
    KeepCaptionWhole(box);
    StandOnOpenDialog(box, parent);
    return box.exec();
}

void SetMessageBoxHook(MessageBoxHook hook)
{
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
}

void ShowErrorBox(QWidget* parent, const QString& text)
{
    ShowMessageBox(parent, text, QMessageBox::Ok, QMessageBox::Critical);
}
