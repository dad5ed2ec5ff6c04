#pragma once

#include "shell/update/UpdateClient.h"

#include <QDialog>
#include <atomic>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// The update box: shows the release notes, downloads the installer with a progress bar and starts
// it. It ends with Accepted only once the installer was started; the caller then leaves the
// program through its normal shut-down. A forced update starts downloading at once and hides the
// buttons; closing the box any other way cancels the download.
class CCUpdateDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCUpdateDlg(bool forced, QWidget* parent = nullptr);
    ~CCUpdateDlg() override;

    // The installer's full path in the download folder.
    static QString InstallerPath();

    void done(int result) override;

public slots:
    void OnBnClickedOK();

private slots:
    void OnTimer();

private:
    void FetchReleaseText();
    void StartDownload();
    void StopDownload();
    void OnDownloadFinished(DownloadResult result);
    void SetProgress(int percent);

    bool m_forced;
    QPlainTextEdit* m_editRelease;
    QProgressBar* m_progress;
    QLabel* m_labelProgress;
    QPushButton* m_btnDownload;
    QPushButton* m_btnClose;
    QTimer* m_timer;
    // The running download's file and size, kept from its start: a later update answer moves
    // neither.
    QString m_installerPath;
    qint64 m_announcedMb = 0;
    std::shared_ptr<std::atomic<bool>> m_cancel;     // of the running download
    std::shared_ptr<std::atomic<qint64>> m_received; // its bytes so far, for the progress
    bool m_running = false;
};
