#pragma once

#include "admin/pages/CSettingsPage.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// The tab "扫描": this computer's scan settings (the scan dialog switch, the image library folder
// and the hidden scan parameters, which are kept as stored) and the scanner's own settings.
class CPageSysManageScanSet : public CSettingsPage {
    Q_OBJECT
public:
    explicit CPageSysManageScanSet(QWidget* parent = nullptr);

    void ReloadPage() override;

    // The folder chosen with "浏览" or set by "重置"; stored by the next save.
    QString ChosenFolder() const { return m_strImagePath; }

public slots:
    void OnBnClickedBrowse();
    void OnBnClickedSave();
    void OnBnClickedReset();
    void OnBnClickedAdvanced();

private:
    void BuildControls();
    QRadioButton* MakeRadio(int id, const QString& text, QButtonGroup* group);
    QComboBox* MakeCombo(int id, const QStringList& entries);
    QLineEdit* MakeNumberEdit(int id);
    void HideHiddenControls();
    QWidget* Control(int id) const;

    QString m_strImagePath;
    QLineEdit* m_editPath = nullptr;
};
