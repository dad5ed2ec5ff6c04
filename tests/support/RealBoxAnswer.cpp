/*
 * Answers real QMessageBoxes through ModalWatcher polling. Each answer records the box's text and
 * the title of its transient parent, then sends the chosen input. A box still visible after the
 * input is closed with Cancel and marked stuck.
 */
#include "support/RealBoxAnswer.h"

#include "support/ModalWatcher.h"
#include "support/WindowSystemClose.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QWindow>

namespace qvtest {

namespace {

void GiveAnswer(QMessageBox& box, BoxAnswer how)
{
    switch (how) {
    case BoxAnswer::Click:
        // Clicks the first button in the box's button list.
        QTest::mouseClick(box.buttons().constFirst(), Qt::LeftButton);
        break;
    case BoxAnswer::Enter:
        QTest::keyClick(&box, Qt::Key_Return);
        break;
    case BoxAnswer::Escape:
        QTest::keyClick(&box, Qt::Key_Escape);
        break;
    case BoxAnswer::CloseBox:
        RequestWindowSystemClose(&box);
        break;
    }
}

RealBoxOutcome Answer(QMessageBox& box, BoxAnswer how)
{
    RealBoxOutcome outcome;
    outcome.shown = true;
    outcome.text = box.text();
    if (const QWindow* window = box.windowHandle(); window && window->transientParent())
        outcome.standsOn = window->transientParent()->title();
    // The guard turns null if answering deletes the box.
    QPointer<QMessageBox> guard(&box);
    GiveAnswer(box, how);
    if (guard && guard->isVisible()) {
        outcome.stuck = true;
        // done ends the box's own event loop, so the call that showed it returns.
        guard->done(QMessageBox::Cancel);
    }
    return outcome;
}

} // namespace

std::shared_ptr<const RealBoxOutcome> AnswerNextRealBox(BoxAnswer how)
{
    auto outcome = std::make_shared<RealBoxOutcome>();
    // The caller and the lambda share one outcome; it reads shown == false until a box has
    // appeared.
    WhenModalShows<QMessageBox>([outcome, how](QMessageBox& box) { *outcome = Answer(box, how); });
    return outcome;
}

std::shared_ptr<const QList<RealBoxOutcome>> AnswerEveryRealBox(BoxAnswer how)
{
    auto outcomes = std::make_shared<QList<RealBoxOutcome>>();
    WhenModalShowsImpl([outcomes, how](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            outcomes->append(Answer(*box, how));
        // Returning false keeps the watcher running until CancelModalWatchers stops it.
        return false; // the next box too
    });
    return outcomes;
}

const char* BoxAnswerName(BoxAnswer how)
{
    switch (how) {
    case BoxAnswer::Click:
        return "click";
    case BoxAnswer::Enter:
        return "Enter";
    case BoxAnswer::Escape:
        return "Esc";
    case BoxAnswer::CloseBox:
        return "close box";
    }
    return "";
}

} // namespace qvtest
