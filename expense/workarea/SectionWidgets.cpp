/*
 * Holds the helpers both reimbursement sections share: making splitters and setting their first
 * sizes, a white background, and the section shortcuts. The shortcuts use
 * WidgetWithChildrenShortcut, so they fire while focus is anywhere inside the section. A null
 * action is still bound but does nothing, which is how Ctrl+N is swallowed.
 */
#include "expense/workarea/SectionWidgets.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QSplitter>

void MakeWhite(QWidget* pane)
{
    pane->setAutoFillBackground(true);
    QPalette white = pane->palette();
    white.setColor(QPalette::Window, Qt::white);
    pane->setPalette(white);
}

QSplitter* MakeOuterSplitter(QWidget* area)
{
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    QSplitter* outer = MakeSplitter(Qt::Horizontal, area);
    layout->addWidget(outer);
    return outer;
}

QSplitter* MakeSplitter(int orientation, QWidget* parent)
{
    auto* splitter = new QSplitter(static_cast<Qt::Orientation>(orientation), parent);
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(4);
    return splitter;
}

void SetFirstPane(QSplitter* splitter, int first, int total)
{
    // The second pane gets what remains after the first pane and this splitter's handle, clamped
    // at 0. For example, total 1000, first 150 and handle 4 give {150, 846}.
    splitter->setSizes({first, qMax(0, total - first - splitter->handleWidth())});
}

namespace {

void Bind(QWidget* section, const QKeySequence& keys, std::function<void()> action)
{
    auto* shortcut = new QShortcut(keys, section);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, section, [action] {
        if (action)
            action();
    });
}

} // namespace

void AddSectionShortcuts(QWidget* section, std::function<void()> submit, std::function<void()> print)
{
    Bind(section, QKeySequence(Qt::CTRL | Qt::Key_Return), submit);
    // Both Return and the keypad Enter run submit.
    Bind(section, QKeySequence(Qt::CTRL | Qt::Key_Enter), submit);
    Bind(section, QKeySequence(Qt::CTRL | Qt::Key_P), print);
    Bind(section, QKeySequence(Qt::CTRL | Qt::Key_N), {});
}
