#pragma once

#include "admin/pages/CSettingsPage.h"
#include "shell/controls/CDlgWaitingImg.h"

#include <atomic>

class CGdipButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The tab "数据推送": the switch and base address of the push to the organisation's own system
// (tested with a push before it is stored) and the download of the push sample.
class CPageSysManageUpLoadSet : public CSettingsPage {
    Q_OBJECT
public:
    explicit CPageSysManageUpLoadSet(QWidget* parent = nullptr);

    void ReloadPage() override;

    // Sample downloads still running, also those of pages closed meanwhile (tests wait for them).
    static int RunningDownloads() { return s_nRunningDownloads.load(); }

public slots:
    void OnBnClickedSave();
    void OnBnClickedUpload();
    void OnBnClickedSampleDownload();

private:
    void EnablePushControls(bool on);
    void OnDownloadEnded(int result);

    QString m_strSamplePath;
    QCheckBox* m_checkPush = nullptr;   // 1688
    QLabel* m_labelUrl = nullptr;       // 1691
    QLineEdit* m_editUrl = nullptr;     // 1689
    QCheckBox* m_checkImage = nullptr;  // 1699
    QPushButton* m_btnSample = nullptr; // 1706
    CGdipButton* m_btnSave = nullptr;   // 1686
    CDlgWaitingImg m_dlgWaiting;

    static std::atomic<int> s_nRunningDownloads;
};
