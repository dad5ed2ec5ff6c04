#pragma once

#include <QComboBox>

// The index of the item last toggled by a mouse click in any check combo's list; owners read it
// when the selection changes to tell whether item 0 ("全部") changed.
extern int g_nCheckComboLastClick;

// A drop-down list whose items carry check boxes. The list stays open while the user toggles
// items (a click or the space bar), and the field shows the checked items joined by ", ", or
// "全部" when that item is among them. An item's check state is its item data (0 unchecked).
class CCheckCombox : public QComboBox {
    Q_OBJECT
public:
    explicit CCheckCombox(QWidget* parent = nullptr);

    static constexpr int CB_ERR = -1;
    static constexpr const char* kSeparator = ", ";

    // Returns CB_ERR for an index outside the list, else 0.
    int SetCheck(int index, bool checked);
    int GetCheck(int index) const { return static_cast<int>(GetItemData(index)); }
    void SelectAll();
    qint64 GetItemData(int index) const;
    int SetItemData(int index, qint64 data);
    int GetCount() const { return count(); }

    // The summary shown in the field.
    QString GetWindowText();
    void RecalcText();

    void showPopup() override;

signals:
    // After every toggle in the list.
    void selChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Toggle(int index);

    QString m_strText;
    bool m_bTextUpdated = false;
};
