#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <deque>

namespace qvtest {

// Records every message box shown while it lives and answers them from a queue
// of buttons (QMessageBox::Ok / the first offered button when the queue is empty).
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void QueueAnswer(QMessageBox::StandardButton button) { m_answers.push_back(button); }
    const QStringList& Texts() const { return m_texts; }
    QString Last() const { return m_texts.isEmpty() ? QString() : m_texts.last(); }

private:
    QStringList m_texts;
    std::deque<QMessageBox::StandardButton> m_answers;
};

} // namespace qvtest
