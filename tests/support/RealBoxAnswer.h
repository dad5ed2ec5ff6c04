#pragma once

#include <QList>
#include <QString>
#include <memory>

namespace qvtest {

// How a user answers a box: its button, Enter, Esc, or the title bar's close box.
enum class BoxAnswer { Click, Enter, Escape, CloseBox };

struct RealBoxOutcome {
    QString text;       // the box's text
    QString standsOn;   // the title of the window the box was shown over (its transient parent)
    bool shown = false; // a box showed
    bool stuck = false; // it was still open after the input: the program then closed it, so a
                        // test fails instead of hanging
};

// Answers the next real message box that shows (no hook: its own loop runs), with input sent
// through the application as the window system sends it, so event filters see it.
std::shared_ptr<const RealBoxOutcome> AnswerNextRealBox(BoxAnswer how);
// Answers every real message box that shows until the test ends, each as AnswerNextRealBox does;
// the outcomes in the order the boxes showed.
std::shared_ptr<const QList<RealBoxOutcome>> AnswerEveryRealBox(BoxAnswer how);

const char* BoxAnswerName(BoxAnswer how);

} // namespace qvtest
