#pragma once

#include "core/records/InvoiceRecord.h"
#include "shell/print/CloudPicture.h"

#include <QList>
#include <QRect>
#include <QWidget>

class CGdipButton;
class CPageBillInputShowImage;
class CViewExpenseManageList;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The popup in which the approver reviews one invoice of a form: its image with its attachments
// as further pages, a summary, the previous and the current reason, and pass or reject. A
// decision is kept in the list's form record until the whole form is passed or rejected. It is a
// tool window of the main window: shown without taking the focus, dragged from anywhere.
class CDlgExpenseManageInvoiceReject : public QWidget {
    Q_OBJECT
public:
    enum {
        IDC_COUNTER = 1309,
        IDC_ROTATE_LEFT = 1507,
        IDC_ROTATE_RIGHT = 1508,
        IDC_ZOOM_IN = 1621,
        IDC_ZOOM_OUT = 1622,
        IDC_ZOOM_RESET = 1623,
        IDC_INFO = 1308,
        IDC_MORE_INFO = 1384,
        IDC_PREV_PAGE = 1556,
        IDC_NEXT_PAGE = 1555,
        IDC_OLD_REASON_LABEL = 1292,
        IDC_OLD_REASON = 1296,
        IDC_REASON_LABEL = 1293,
        IDC_REASON = 1300,
        IDC_REJECT = 1294,
        IDC_PASS = 1295,
        IDC_EXIT = 1297,
    };

    explicit CDlgExpenseManageInvoiceReject(CViewExpenseManageList* list);

    // Shows invoice `number` of `count`; its attachments are looked up among formRecords. Returns
    // once its picture is shown (the window keeps running meanwhile); false when that wait ended
    // early, and the caller then touches nothing.
    bool SetInvoice(int number, int count, InvoiceRecord invoice, QList<InvoiceRecord> formRecords);
    // Whether the picture of the invoice under review has arrived (pass and reject wait for it).
    bool IsPictureShown() const;
    // Places the popup at a screen position remembered while it is hidden.
    void ShowAt(int x, int y);

    // The pages of an invoice: itself, then the records its annexid names, in that order (ids
    // that no record has are skipped).
    static QList<InvoiceRecord> ReviewPages(const InvoiceRecord& invoice,
                                            const QList<InvoiceRecord>& records);

    const InvoiceRecord& Invoice() const { return m_invoice; }
    int PageIndex() const { return m_nPage; }
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    bool IsExpanded() const { return m_bExpanded; }
    CPageBillInputShowImage* ImagePage() const { return m_imagePage; }
    QLineEdit* ReasonEdit() const { return m_editReason; }
    QLineEdit* OldReasonEdit() const { return m_editOldReason; }
    QLabel* Counter() const { return m_counter; }
    QPlainTextEdit* InfoBox() const { return m_info; }
    QPushButton* PrevButton() const { return m_btnPrev; }
    QPushButton* NextButton() const { return m_btnNext; }
    CGdipButton* RejectButton() const { return m_btnReject; }
    CGdipButton* PassButton() const { return m_btnPass; }
    CGdipButton* RotateRightButton() const { return m_btnRotateRight; }

public slots:
    void OnBnClickedPass();
    void OnBnClickedReject();
    void OnBnClickedExit();
    void OnBnClickedMoreInfo();
    void OnBnClickedRotateLeft();
    void OnBnClickedRotateRight();
    void OnBnClickedPrevPage();
    void OnBnClickedNextPage();
    void OnBnClickedZoomIn();
    void OnBnClickedZoomOut();
    void OnBnClickedZoomReset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void LayoutControls();
    void FillInfoBox();
    void UpdateRejectButton();
    void UpdatePageButtons();
    // Shows a page's picture; a failed download shows the placeholder when asked to. False when
    // the wait for it ended early.
    bool ShowPage(const InvoiceRecord& page, bool placeholderOnFailure);
    void Page(int step);
    void Rotate(bool left);
    // The keys of the review; false when the key is not one of them.
    bool HandleKey(QObject* watched, int key, Qt::KeyboardModifiers modifiers);

    CViewExpenseManageList* m_list;
    CPageBillInputShowImage* m_imagePage;
    InvoiceRecord m_invoice;
    QList<InvoiceRecord> m_pages;
    int m_nPage = 0;
    int m_nNumber = 0;
    QPoint m_remembered;
    bool m_bExpanded = false;
    QRect m_imageRect;
    QRect m_infoRect;
    int m_nButtonHeight = 25;
    QPoint m_dragOffset;
    quint64 m_pageSequence = 0;
    int m_nPictureOf = -1; // the invoice whose picture arrived last
    ScratchFileGuard m_shownFile;

    QLabel* m_counter;
    CGdipButton* m_btnRotateLeft;
    CGdipButton* m_btnRotateRight;
    CGdipButton* m_btnZoomIn;
    CGdipButton* m_btnZoomOut;
    CGdipButton* m_btnZoomReset;
    QPlainTextEdit* m_info;
    QPushButton* m_btnMoreInfo;
    QPushButton* m_btnPrev;
    QPushButton* m_btnNext;
    QLabel* m_labelOldReason;
    QLineEdit* m_editOldReason;
    QLabel* m_labelReason;
    QLineEdit* m_editReason;
    CGdipButton* m_btnReject;
    CGdipButton* m_btnPass;
    CGdipButton* m_btnExit;
};
