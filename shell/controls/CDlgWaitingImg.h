#pragma once

#include "shell/controls/WorkerFlag.h"

#include <QDialog>
#include <atomic>

class CPictureEx;

// A borderless animation shown while a worker runs a job without progress. The worker clears
// m_bBusy at its end, which closes the dialog with Accepted at once; Esc abandons the wait
// (Rejected, m_bGoOn 0), and the worker reads m_bGoOn between its steps.
class CDlgWaitingImg : public QDialog {
    Q_OBJECT
public:
    explicit CDlgWaitingImg(QWidget* parent = nullptr);
    ~CDlgWaitingImg() override;

    static constexpr int kIdAnimation = 1630;
    // Beside the program.
    static constexpr const char* kAnimationFile = "Images/MainFrame/WaitingImage.gif";

    int DoModal() { return exec(); }

    WorkerFlag m_bBusy;
    std::atomic<int> m_bGoOn{0};

    CPictureEx* Animation() const { return m_pAnimation; }

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Closes a shown wait whose worker has ended; the worker's end is queued here from its thread.
    void CloseIfEnded();

    CPictureEx* m_pAnimation;
    bool m_bWaiting = false;
    bool m_bTranslucent = false;
};
