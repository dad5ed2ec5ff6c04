/*
 * Installs a message box hook that records each text and answers from the queue. Without queued
 * answers it picks Ok when offered, or else the lowest offered button.
 */
#include "support/MessageBoxRecorder.h"

#include "core/widgets/MessageBox.h"

namespace qvtest {

MessageBoxRecorder::MessageBoxRecorder()
{
    SetMessageBoxHook([this](const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::Icon) {
        m_texts << text;
        if (!m_answers.empty()) {
            const auto answer = m_answers.front();
            m_answers.pop_front();
            return int(answer);
        }
        if (buttons & QMessageBox::Ok)
            return int(QMessageBox::Ok);
        // Walks the single-bit button flags upward, so Yes|No returns Yes.
        for (int b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1)
            if (buttons & b)
                return b;
        return int(QMessageBox::Ok);
    });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    SetMessageBoxHook({});
}

} // namespace qvtest
