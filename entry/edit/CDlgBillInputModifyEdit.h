#pragma once

#include "core/config/InvoiceTypeFields.h"
#include "core/records/InvoiceRecord.h"
#include "entry/KeyedControl.h"
#include "entry/ModifyElementText.h"
#include "entry/edit/EditorTexts.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QScrollArea>

class CGdipButton;
class CXPGroupBox;
class QComboBox;
class QLabel;
class QPushButton;

// The scrollable pane of the modify dialog in which the user corrects the fields of one invoice:
// a label and an input per shown field of the invoice's type in two columns, the invoice-type and
// fee-type combos, the custom fields, the detail rows (goods lines or flights), the travel legs
// and a force-edit switch for a locked invoice. It keeps working copies only; the modify dialog's
// save reads the controls by key. Ctrl+S and Ctrl+Enter go to the owner as WM_FORWARD_SHORTCUT.
class CDlgBillInputModifyEdit : public QScrollArea {
    Q_OBJECT
public:
    // Control ids of the fixed controls (their object names are these numbers).
    enum : int {
        IDC_STATIC_INVOICE_TYPE = 1489,
        IDC_COMBO_INVOICE_TYPE = 1490,
        IDC_STATIC_FEE_TYPE = 1491,
        IDC_COMBO_FEE_TYPE = 1492,
        IDC_BUTTON_ADD_TRIP = 1493,
        IDC_BUTTON_ADD_DETAIL = 1614,
        IDC_GROUP_TRAVEL = 1624,
        IDC_GROUP_DETAIL = 1625,
        IDC_BUTTON_FORCE_EDIT = 1706,
    };
    // Ids of the run-time controls (the property "ctrlId" of each).
    static constexpr int kFirstControlId = 5000;
    static constexpr int kFirstDeleteId = 6500;
    static constexpr int kAmountTaxId = 9000;
    static constexpr int kFirstMarkId = 15000;
    static constexpr int kMaxDetailRows = 13;
    static constexpr int kMaxLegs = 8;

    // `owner` receives the forwarded shortcuts; the pane is its child.
    explicit CDlgBillInputModifyEdit(QWidget* owner);
    ~CDlgBillInputModifyEdit() override;

    // Loads a record and builds its controls (on opening and on every page change).
    void LoadRecord(int allowTravelLegs, bool editable, int openMode, InvoiceRecord record);
    // The text of the selected invoice type, "" when none.
    QString GetSelectedTypeName() const;

    // What the save reads.
    const InvoiceRecord& Record() const { return m_record; }
    const QList<KeyedControl>& FieldEdits() const { return m_vecFieldEdits; }
    const QList<KeyedControl>& CustomEdits() const { return m_vecCustomEdits; }
    const QList<QList<KeyedControl>>& DetailRowEdits() const { return m_vecDetailRowEdits; }
    const QList<KeyedControl>& TrueAmountEdits() const { return m_vecTrueAmountEdit; }
    EditedInvoiceTexts EditedTexts() const;
    // The travel legs with the texts the leg inputs hold now.
    QList<AllopatryLeg> CollectedLegs() const;
    bool IsEditable() const { return m_bEditable; }

    // The controls for the owner and tests.
    QWidget* Content() const { return m_content; }
    const QList<KeyedControl>& FieldLabels() const { return m_vecFieldLabels; }
    const QList<KeyedControl>& CustomLabels() const { return m_vecCustomLabels; }
    const QList<QList<KeyedControl>>& DetailRowCtrls() const { return m_vecDetailRowCtrls; }
    const QList<QList<KeyedControl>>& LegRowCtrls() const { return m_vecLegRowCtrls; }
    const QList<QList<KeyedControl>>& LegRowEdits() const { return m_vecLegRowEdits; }
    QString DetailText() const { return FlattenDetailText(m_detailRows); }

signals:
    // The user unlocked the recognised fields with the force-edit switch.
    void ForceEditConfirmed();

public slots:
    void OnBnClickedAddTrip();
    void OnBnClickedAddDetail();
    void OnBnClickedDeleteRow(int id);
    void OnCbnSelchangeInvoiceType();
    void OnCbnSelchangeFeeType();
    void OnEnChangeAmount();
    void OnBnClickedForceEdit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Layout sizes of one build, in content coordinates.
    struct Metrics {
        int rowH = 20;
        double scale = 1.0;
        int clientW = 0, clientH = 0;
        int L = 0, T = 0, R = 0, W = 0;
        int leftLine = 0, rightLine = 0, C = 0;
    };
    enum class RebuildKind { Top, DetailEnd, ContentEnd };

    void OnInitDialog();
    void CreateFixedControls();
    void FetchFeeTypes();
    Metrics ComputeMetrics() const;
    int TextWidth(const QString& text) const;

    // Building (CDlgBillInputModifyEditLayout.cpp).
    void LayoutHeader(const Metrics& m, int y);
    void CreateFieldControls();
    int LayoutTypeFields(const Metrics& m, const InvoiceTypeFields& type, int y);
    QWidget* CreateFieldInput(const InvoiceFieldItem& definition);
    int PlaceSlot(const Metrics& m, int& slot, int y, const QString& labelText, QWidget* input,
                  QLabel** labelOut);
    void AddRequiredMark(const Metrics& m, const QRect& input);
    int LayoutCustomFields(const Metrics& m, int& slot, int y);
    void FinishScrolling(int contentEnd);
    void SetControlsVisibility();
    void SelectRecordFeeType();
    void DestroyFieldControls();
    QString SnapshotValue(const QString& key) const;
    bool InputEnabled(const QString& key) const;

    // Rows (CDlgBillInputModifyEditRows.cpp).
    int CreateDetailRows(int y, const QList<DetailRow>& rows, const InvoiceFieldItem& definition);
    int CreateTripSection(int y);
    int CreateTripRow(int y, const AllopatryLeg& leg);
    void CollectDetailText();
    void CollectLegTexts();
    void SnapshotFieldValues();
    void SaveState();
    void Rebuild(RebuildKind kind);
    DetailRow NewDetailRow() const;
    bool RemoveRowOf(int id);

    // Control helpers.
    template <typename T> T* NewControl(int id, const QString& name);
    QLabel* NewLabel(int id, const QString& name, const QString& text, Qt::Alignment alignment);
    void ForwardShortcut(int modifier, int key);
    bool HandleKey(QWidget* target, QKeyEvent* event);
    void OnPageScroll(int action);

    QPointer<QObject> m_owner;
    QWidget* m_content = nullptr;
    QLabel* m_lblInvoiceType = nullptr;
    QComboBox* m_cmbInvoiceType = nullptr;
    QLabel* m_lblFeeType = nullptr;
    QComboBox* m_cmbFeeType = nullptr;
    QPushButton* m_btnAddTrip = nullptr;
    QPushButton* m_btnAddDetail = nullptr;
    CXPGroupBox* m_grpTravel = nullptr;
    CXPGroupBox* m_grpDetail = nullptr;
    CGdipButton* m_btnForceEdit = nullptr;

    int m_nOpenMode = 1;
    bool m_bEditable = false;
    int m_nAllowTravelLegs = 0;
    InvoiceRecord m_record;

    QList<KeyedControl> m_vecFieldLabels; // labels by key, required marks under ""
    QList<KeyedControl> m_vecFieldEdits;
    QList<KeyedControl> m_vecTrueAmountEdit;
    QList<KeyedControl> m_vecTrueAmountLabel;
    QList<KeyedControl> m_vecCustomEdits;
    QList<KeyedControl> m_vecCustomLabels;
    QList<QList<KeyedControl>> m_vecDetailRowCtrls;
    QList<QList<KeyedControl>> m_vecDetailRowEdits;
    QList<QList<KeyedControl>> m_vecLegRowCtrls;
    QList<QList<KeyedControl>> m_vecLegRowEdits;

    QList<DetailRow> m_detailRows; // the detail rows as typed
    QList<InvoiceFieldItem> m_vecFieldSnapshot;
    QMap<QString, QString> m_mapCustomSnapshot; // custom field key to text
    QList<AllopatryLeg> m_vecLegs;
    InvoiceFieldItem m_detailDefinition;
    bool m_bHasDetailDefinition = false;

    RebuildKind m_nRebuildKind = RebuildKind::Top;
    int m_nDetailEndY = 0;
    int m_nNextCtrlId = kFirstControlId;
    int m_nNextDelBtnId = kFirstDeleteId;
    int m_nNextMarkId = kFirstMarkId;
    int m_nWheelRest = 0; // wheel delta not yet turned into a step
};
