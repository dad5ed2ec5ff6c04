#pragma once

#include "admin/blacklist/CDlgBlacklistEntry.h"
#include "admin/pages/CSettingsPage.h"

#include <QStringList>
#include <array>

class CGdipButton;
class CListCtrlCl;
class QCheckBox;
class QComboBox;
class QPushButton;
struct OrgInvoiceSetups;

// The tab "发票审核": the organisation's automatic audit checks with the cross-year deadline and
// the enterprise and goods blacklists. Saves go to the cloud and are mirrored into the settings
// object; the hidden input switches travel with every save.
class CPageSysManageBillCheckSet : public CSettingsPage {
    Q_OBJECT
public:
    explicit CPageSysManageBillCheckSet(QWidget* parent = nullptr);

    void ReloadPage() override;

    // The number of days of a month box entry ("02月") in the server clock's year; 0 for none.
    static int DaysOfMonth(const QString& monthText, int year);

public slots:
    void OnBnClickedSave();
    void OnBnClickedDisHead();
    void OnBnClickedCrossYear();
    void OnCbnSelchangeMonth();
    void OnBnClickedEntAdd() { AddName(kEnterprise); }
    void OnBnClickedEntModify() { ModifyName(kEnterprise); }
    void OnBnClickedEntDelete() { DeleteName(kEnterprise); }
    void OnBnClickedGoodsAdd() { AddName(kGoods); }
    void OnBnClickedGoodsModify() { ModifyName(kGoods); }
    void OnBnClickedGoodsDelete() { DeleteName(kGoods); }

private:
    enum Side { kEnterprise, kGoods };
    struct Blacklist {
        CListCtrlCl* list = nullptr;
        std::array<QPushButton*, 3> buttons{}; // 新增, 修改, 删除
        QCheckBox* onSwitch = nullptr;
    };

    void BuildControls();
    QWidget* MakeBlacklistRow(Side side, int frameId, int switchId, int listId, const QString& column,
                              int firstButtonId);
    void SetSwitches();
    void SetDeadline(bool reload);
    void AdjustDayBox();
    void EnableBlacklists();
    void FillList(Side side);
    void ApplyRights();

    static QStringList& StoredNames(Side side);
    static CDlgBlacklistEntry::ListSaver SaverOf(Side side);
    CDlgBlacklistEntry* MakeEntryDialog(Side side);
    void AddName(Side side);
    void ModifyName(Side side);
    void DeleteName(Side side);
    bool ProbeOrRestart();
    void SelectUnsetDeadlineEntries();
    QString Deadline() const;

    std::array<Blacklist, 2> m_blacklists;
    QComboBox* m_comboMonth = nullptr; // 1658
    QComboBox* m_comboDay = nullptr;   // 1659
    QCheckBox* m_checkCrossYear = nullptr;
    CGdipButton* m_btnSave = nullptr;  // 1137
    CGdipButton* m_btnReset = nullptr; // 1138
};
