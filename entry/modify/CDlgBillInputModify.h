#pragma once

#include "capture/CaptureDialogs.h"
#include "cloud/InvoiceElementInfo.h"
#include "core/records/InvoiceRecord.h"
#include "entry/ModifyElementText.h"
#include "entry/PdfPageImages.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <optional>
#include <vector>

class CDlgBillInputModifyEdit;
class CGdipButton;
class CImageButton;
class CPageBillInputShowImage;
class CPageBillInputShowVirtualImage;
class CQuorvaneDoc;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabBar;

// "修改发票信息": one invoice with its images on the left (original, virtual, voucher, one tab
// per attachment, and 添加附件 for the attachment editor), the check results and the field
// editor on the right. "保存并审核" verifies the edited invoice again or accepts it; the caller
// reads m_ResultRecord after Accepted. 上一页/下一页 step through the caller's list.
class CDlgBillInputModify : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDC_TAB = 1171,
        IDC_GROUP_RESULTS = 1172,
        IDC_STATIC_REASON = 1509,
        IDC_BUTTON_IGNORE = 1682,
        IDC_BUTTON_SAVE = 1173,
        IDC_BUTTON_CANCEL = 1174,
        IDC_BUTTON_PREVIOUS = 1382,
        IDC_BUTTON_NEXT = 1383,
        IDC_BUTTON_SAVE_AS = 1573,
        IDC_BUTTON_ZOOM_IN = 1339,
        IDC_BUTTON_ZOOM_OUT = 1340,
        IDC_BUTTON_RIGHT = 1342,
        IDC_BUTTON_LEFT = 1344,
        IDC_BUTTON_RESTORE = 1617,
        IDC_BUTTON_HALF_TURN = 1341,
        kFirstTagId = 53200,
    };

    explicit CDlgBillInputModify(CQuorvaneDoc& doc, QWidget* parent = nullptr);
    ~CDlgBillInputModify() override;

    // What the opener sets before the dialog runs.
    InvoiceRecord m_CurRecord;
    QList<InvoiceRecord> m_vecRecords;
    int m_nCurIndex = 0;
    int m_nOpenMode = 1;
    QList<InvoiceRecord> m_vecFormRecords; // open mode 2: the form's invoices
    int m_nFormId = 0;
    int m_nAllowTravelLegs = 2;
    // The capture list's query (sixteen texts in the store query's order) and its page: only
    // records of the local store come with it.
    void SetQueryFilter(const QStringList& filter, int currentPage);

    // What the opener reads after Accepted.
    InvoiceRecord m_ResultRecord;

    // Builds the dialog for m_CurRecord; runs once, on first show at the latest.
    void OnInitDialog();
    int DoModal();
    // The capture list's review: the dialog run modally on the request, and what it ended with.
    static ReviewOutcome RunForReview(CQuorvaneDoc& doc, QWidget* parent, const ReviewRequest& request);

    // State for the capture list and tests.
    bool IsEditable() const { return m_bEditable; }
    bool IsLocalRecord() const { return m_bLocalStore; }
    QStringList TabTexts() const;
    CPageBillInputShowImage* OriginalPage() const { return m_PageImage; }
    CPageBillInputShowImage* TabPage(const QString& text) const;
    // The page files each image page was given last.
    QStringList OriginalPages() const { return m_vecOriginalPages; }
    QStringList TabPageFiles(const QString& text) const;
    CDlgBillInputModifyEdit* Editor() const { return m_Editor; }
    const QList<CImageButton*>& CheckTags() const { return m_vecCheckTags; }
    QLabel* ReasonLabel() const { return m_lblReason; }
    int GetCurrentTabText(QString& text) const;
    void SelectTab(int index);

    // Copies the chosen files of the current record into folder.
    void SaveAsFiles(const QString& folder, bool invoice, bool voucher, const std::vector<bool>& annexes);

    // The editable rule, the same at opening and after paging.
    static bool IsEditableRecord(const InvoiceRecord& record);

public slots:
    void OnBnClickedSaveAndAudit();
    void OnBnClickedIgnoreWarning();
    void OnBnClickedPrevious();
    void OnBnClickedNext();
    void OnBnClickedSaveAs();
    void OnBnClickedRotateLeft();
    void OnBnClickedRotateRight();
    void OnBnClickedZoomIn();
    void OnBnClickedZoomOut();
    void OnBnClickedRestore();
    void OnTcnSelchangeTab(int index);
    void OnReloadRecord();
    void ShowCheckResults(QList<InvoiceCheckResult> results);
    bool BuildImageTabs();
    void UpdateImageToolButtons();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct ImageTab {
        QString text;
        CPageBillInputShowImage* page = nullptr;
        QStringList files;
    };

    CGdipButton* MakeButton(int id, const char* text, int image, const char* tip = nullptr);
    void LayoutControls();
    void SetButtonEnabled(CGdipButton* button, bool enabled);
    void UpdateSaveButton();
    void UpdatePagingButtons();
    bool IsFirst() const;
    bool IsLast() const;
    bool HandleKey(QObject* watched, QKeyEvent* event);
    void Page(int step);

    // Images (CDlgBillInputModifyImages.cpp).
    // Each false when the dialog went while a first page was drawn (nothing more may run then).
    bool LoadOriginalImage(bool afterPaging);
    void ApplyAngle(CPageBillInputShowImage* page, int angle);
    bool AddVoucherTab(bool firstPageOnly);
    bool GetGivenUpVoucher();
    // The current record's own picture here, beside which its voucher may lie: none for a record
    // of the cloud, whose image path is the service's name.
    QString LocalPicture() const;
    bool AddAttachmentTabs();
    // The page files of path: a PDF's first page drawn off the user-interface thread while it
    // waits, the others when their page first shows; none when the dialog went meanwhile.
    std::optional<QStringList> PageFiles(const QString& path, PdfPageStyle style);
    void ShowPageFiles(CPageBillInputShowImage* page, const QString& path, PdfPageStyle style,
                       const QStringList& files);
    const InvoiceRecord* ListedRecord(const QString& id) const;
    // The image paths and original names of the current record's attachments, in id order.
    void AttachmentFiles(QStringList& names, QStringList& paths) const;
    CPageBillInputShowImage* AddTabPage(const QString& text, int index, const QString& path,
                                        PdfPageStyle style, const QStringList& files);
    void ClearTabPages();
    void ShowStartTab();
    void ShowOnly(QWidget* page);
    CPageBillInputShowImage* SelectedImagePage(bool& original) const;
    void Requery();
    bool LinkCloudAttachments(QWidget* parent, const QStringList& ids);
    // The invoice's attachment ids, in the current record (when it is that invoice) and the lists.
    void KeepAttachmentLinks(int invoice, const QStringList& links);

    // Save (CDlgBillInputModifySave.cpp).
    // What the editor showed when 保存并审核 was pressed, with the record it was pressed on.
    struct TypedInvoice {
        InvoiceRecord record;
        QString typeName;
        QString costType;
        QMap<QString, QString> custom;
        EditedInvoiceTexts edited;
    };
    // The service's verification of an invoice, checked for duplicates in the store.
    struct Verified {
        int code = 0;
        QString message;
        InvoiceRecord result;
    };
    // Runs save unless one runs already: a save waits for the service or the store, and nothing
    // that comes meanwhile starts a second one.
    void RunSave(const std::function<void()>& save);
    TypedInvoice TakeTyped() const;
    void SaveAndAudit(TypedInvoice typed);
    bool ReadTyped(TypedInvoice& typed, QString& orderNo, QString& elementText);
    void Verify(const InvoiceRecord& record, const QString& orderNo, const QString& elementText,
                const QMap<QString, QString>& custom);
    static InvoiceElementInfo ElementsOf(const InvoiceRecord& record, bool local, const QString& orderNo,
                                         const QString& elementText);
    static Verified SendVerification(const InvoiceRecord& record, const InvoiceElementInfo& elements,
                                     int uid);
    void Rebuild(InvoiceRecord record, const QString& elementText, const QMap<QString, QString>& custom);
    // Ends with OK once the opener that stores the result holds it; true then. False when the
    // store did not take it (the dialog stays open) or the dialog went meanwhile.
    bool AcceptResult();
    void LayoutReason(bool ignoreShown, const QRect& area, int h);
    QRect CheckArea(int& h) const;

    CQuorvaneDoc& m_doc;
    bool m_bInitDone = false;
    bool m_bLocalStore = false;
    QStringList m_strFilter;
    int m_nCapturePage = 1;
    double m_dScale = 1.0;
    bool m_bEditable = false;
    bool m_bForceEdit = false;
    bool m_bSaving = false;     // a save waits for the service or the store
    ReviewSave m_fnStoreResult; // the capture list's review: the result stored before OK

    QWidget* m_TabCtrl = nullptr;
    QTabBar* m_TabBar = nullptr;
    QRect m_rcPage;
    CPageBillInputShowImage* m_PageImage = nullptr;
    CPageBillInputShowVirtualImage* m_PageVirtual = nullptr;
    QList<ImageTab> m_mapTabPages;
    QStringList m_vecOriginalPages;
    CDlgBillInputModifyEdit* m_Editor = nullptr;
    QGroupBox* m_grpResults = nullptr;
    QLabel* m_lblReason = nullptr;
    QList<CImageButton*> m_vecCheckTags;
    CGdipButton* m_btnIgnore = nullptr;
    CGdipButton* m_btnSave = nullptr;
    CGdipButton* m_btnCancel = nullptr;
    CGdipButton* m_btnPrevious = nullptr;
    CGdipButton* m_btnNext = nullptr;
    CGdipButton* m_btnSaveAs = nullptr;
    CGdipButton* m_btnZoomIn = nullptr;
    CGdipButton* m_btnZoomOut = nullptr;
    CGdipButton* m_btnRight = nullptr;
    CGdipButton* m_btnLeft = nullptr;
    CGdipButton* m_btnRestore = nullptr;
    QPushButton* m_btnHalfTurn = nullptr;
};
