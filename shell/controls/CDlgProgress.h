#pragma once

#include "shell/controls/LockedText.h"

#include <QBasicTimer>
#include <QDialog>
#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// A progress bar with two text lines and an optional cancel button, driven by a worker thread
// through the members below; the dialog's own timer copies them to the screen every 50 ms and
// closes the dialog half a second after the position reached the upper bound.
class CDlgProgress : public QDialog {
    Q_OBJECT
public:
    explicit CDlgProgress(QWidget* parent = nullptr);

    static constexpr int kIdText = 1548;
    static constexpr int kIdText2 = 1549;
    static constexpr int kIdBar = 1547;
    static constexpr int kIdCancel = 1561;
    static constexpr int kTickMs = 50;
    static constexpr int kFinishMs = 500;

    int DoModal() { return exec(); }

    // Safe from any thread.
    void SetText(const QString& text) { m_strText = text; }
    void ApplyRange();
    void UpdateCancelButton();
    void CloseDialog();

    std::atomic<int> m_nLower{0};
    std::atomic<int> m_nUpper{100};
    std::atomic<int> m_nPos{0};
    LockedText m_strText;
    LockedText m_strText2;
    std::atomic<bool> m_bCanCancel{false};
    std::atomic<bool> m_bRunning{true};

public slots:
    void OnBnClickedCancel();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void RunOnUiThread(std::function<void()> work);
    void ResetMembers();
    void KeepPlacement();
    void ClearTexts();

    QLabel* m_pText;
    QLabel* m_pText2;
    QProgressBar* m_pBar;
    QPushButton* m_pCancel;
    QBasicTimer m_tick;
    QBasicTimer m_finish;
    QPoint m_placement; // where the dialog was centred when it showed
    std::atomic<bool> m_bShown{false};
    std::atomic<bool> m_bClosePending{false};
};
