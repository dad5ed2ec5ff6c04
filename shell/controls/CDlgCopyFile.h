#pragma once

#include <QDialog>

class CImageButtonOneEx;
class QCheckBox;
class QLabel;
class QPushButton;

// The file-conflict dialog of the exports: replace the existing file, skip it, or copy under a
// free name, optionally for all later conflicts. Accepted means a choice was made (m_nChoice,
// m_bApplyToAll); Rejected abandons the whole operation.
class CDlgCopyFile : public QDialog {
    Q_OBJECT
public:
    explicit CDlgCopyFile(QWidget* parent = nullptr);

    enum Choice { kReplace = 0, kSkip = 1, kKeepBoth = 2 };
    static constexpr int kIdTitle = 1529, kIdHint = 1530, kIdReplace = 1531, kIdSkipChoice = 1532,
                         kIdKeepBoth = 1533, kIdApplyToAll = 1534, kIdSkip = 1535, kIdCancel = 1536;

    int DoModal() { return exec(); }

    // The free path for keeping both files: "stem(副).ext", then "stem(副2).ext", "stem(副3).ext"...
    static QString ProposeFreePath(const QString& path);

    int m_nChoice = kSkip;
    QString m_strFileName; // name of the existing target
    QString m_strFolder;   // its folder, with a trailing "/"
    QString m_strNewPath;  // the free path of the keep-both choice
    bool m_bApplyToAll = false;

public slots:
    void OnChoice(int choice);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutControls(QSize client);
    void FillChoiceButtons(QSize client);
    void ApplyFonts(QSize client);

    QLabel* m_pTitle;
    QLabel* m_pHint;
    CImageButtonOneEx* m_pChoices[3];
    QCheckBox* m_pApplyToAll;
    QPushButton* m_pSkip;
    QPushButton* m_pCancel;
};
