#pragma once

#include "core/records/InvoiceRecord.h"
#include "manage/viewer/ItemChoice.h"
#include "manage/viewer/ViewerRecordFiles.h"

#include <QDialog>
#include <QList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CGdipButton;
class CImageButton;
class CPageBillInputShowImage;
class CPageBillManageShowImage;
class CPageBillManageShowVirtualImage;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QTabBar;

// "发票详情": one invoice of a cloud list in tabs (original picture, virtual invoice, voucher,
// attachments) beside its check tags, its fields and the reimbursement form holding it. The
// user turns and zooms the pictures, pages through the caller's list, prints and saves.
// The caller fills m_record, m_vecRecords, m_vecAnnexRecords and m_nSource before DoModal.
class CCDlgBillManageModify : public QDialog {
    Q_OBJECT
public:
    static constexpr int kIdTab = 1246, kIdCheckGroup = 1247, kIdRecheck = 1349, kIdBillName = 1506,
                         kIdDetails = 1251, kIdReimbInfo = 1606, kIdRotateRight = 1410, kIdRotateLeft = 1411,
                         kIdZoomIn = 1618, kIdZoomOut = 1619, kIdRestore = 1620, kIdSaveAs = 1574,
                         kIdPrevious = 1515, kIdNext = 1516, kIdPrint = 1249, kIdClose = 1248,
                         kFirstTagId = 53200;

    explicit CCDlgBillManageModify(QWidget* parent = nullptr);
    ~CCDlgBillManageModify() override;

    int DoModal() { return exec(); }

    InvoiceRecord m_record;
    int m_nSource = 3; // 1 drawing holder, 2 reimbursement list, 3 management list
    QList<InvoiceRecord> m_vecAnnexRecords;
    QList<InvoiceRecord> m_vecRecords;

    // Text of the selected tab (at most 32 characters); false when none is selected.
    bool GetCurrentTabText(QString& text) const;
    QTabBar* Tabs() const { return m_tab; }
    CPageBillManageShowImage* ImagePage() const { return m_pageImage; }
    CPageBillManageShowVirtualImage* VirtualPage() const { return m_pageVirtual; }
    CPageBillInputShowImage* MappedPage(const QString& tab) const;
    const std::vector<CImageButton*>& CheckButtons() const { return m_vecCheckButtons; }

public slots:
    void OnTcnSelchangeTab();
    void OnBnClickedRotateRight();
    void OnBnClickedRotateLeft();
    void OnBnClickedZoomIn();
    void OnBnClickedZoomOut();
    void OnBnClickedRestore();
    void OnBnClickedPrevious();
    void OnBnClickedNext();
    void OnBnClickedPrint();
    void OnBnClickedSaveAs();

    void ShowCheckResults(QList<InvoiceCheckResult> results);
    void SetDetailText(InvoiceRecord record);

protected:
    // The item choice and the folder choice; tests answer them.
    virtual bool ChooseItems(ItemChoice& choice);
    virtual QString ChooseFolder();

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnInitDialog();
    // The pictures and the form of the record shown, once the window is up.
    void LoadShownRecord();
    // The files of record, fetched while the window keeps painting; nothing when the wait did not
    // end (the dialog went or a close is pending).
    std::optional<ViewerRecordFiles> FetchFiles(const InvoiceRecord& record, bool panelFirst);
    void CreateControls();
    void LayoutControls();
    void RefitPictures();
    void ShowOriginalImage(const QString& picture);
    void BuildImageTabs(bool cleanUp, const ViewerRecordFiles& files);
    void ChooseFirstPage();
    void FillPanel(const ReimbursementPanel& panel);
    void SetPreviousNext();
    void MoveTo(int step);
    void EnableImageTools(bool enable);
    // Zooms the picture of the selected tab (a mapped page only when it holds a picture).
    void ZoomShownPicture(void (CPageBillManageShowImage::*onOriginal)(),
                          void (CPageBillInputShowImage::*onMapped)());
    // Sends the angle and, once the service has it, stores it in m_record; false when the wait
    // did not end.
    bool SendAngle(int angle);
    int CurrentIndex() const;
    bool IsFirstShown() const;
    bool IsLastShown() const;
    void SaveItems(const QString& folder, const ItemChoice& choice);

    QTabBar* m_tab;
    QWidget* m_pageArea; // the page rectangle under the tabs
    CPageBillManageShowVirtualImage* m_pageVirtual;
    CPageBillManageShowImage* m_pageImage;
    QGroupBox* m_grpCheck;
    QScrollArea* m_tagArea; // tags beyond the box scroll
    QWidget* m_tagCanvas;
    QLabel* m_lblRecheck;
    QLabel* m_lblBillName;
    QPlainTextEdit* m_editDetails;
    QPlainTextEdit* m_editReimbInfo;
    CGdipButton *m_btnRotateRight, *m_btnRotateLeft, *m_btnZoomIn, *m_btnZoomOut, *m_btnRestore;
    CGdipButton *m_btnSaveAs, *m_btnPrevious, *m_btnNext, *m_btnPrint, *m_btnClose;
    std::vector<CImageButton*> m_vecCheckButtons;
    std::map<QString, CPageBillInputShowImage*> m_mapTabPages;
    std::vector<std::shared_ptr<ScratchFileGuard>> m_vecShownFiles; // kept until moving on or closing
    bool m_bInitDone = false;
};
