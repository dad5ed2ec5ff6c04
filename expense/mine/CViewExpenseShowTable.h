#pragma once

#include "cloud/records/ReimbBillRecord.h"

#include <QList>
#include <QRect>
#include <QWidget>
#include <functional>

class CDlgExpenseWorkArea;
class CGdipButton;
class CPageBillInputShowImage;
class CPageBillinputReimDetail;
class CPageBillinputReimMain;
class QLabel;
class QTabWidget;
class QTextEdit;
struct ExpenseSectionPanes;

// The selected form as its two drawn tables, the reviewer and the feedback, the invoice image,
// and the submit (or withdraw) and print buttons.
class CViewExpenseShowTable : public QWidget {
    Q_OBJECT
public:
    enum {
        IDC_TAB = 1254,
        IDC_SUBMIT = 1253,
        IDC_PRINT = 1256,
        IDC_REVIEWER_LABEL = 1314,
        IDC_REVIEWER = 1255,
        IDC_FEEDBACK_LABEL = 1313,
        IDC_FEEDBACK = 1310,
    };
    // The print action; the print button stays disabled while none is set.
    using PrintAction = std::function<void(CViewExpenseShowTable& view)>;
    static void SetPrintAction(PrintAction action);
    // What runs after a submission on a signed-in approver (the toolbar's badge refresh).
    using BadgeRefresh = std::function<void()>;
    void SetBadgeRefresh(BadgeRefresh refresh) { m_badgeRefresh = std::move(refresh); }

    CViewExpenseShowTable(ExpenseSectionPanes* panes, QWidget* parent = nullptr);

    void RefreshReimTables(bool force, const ReimbBillRecord& record, const QList<InvoiceRecord>& rows);
    void ShowRejectInfo(const QString& rejectInfo, const QString& reviewer);
    void SetSubmitButtonState(int state);

    const ReimbBillRecord& Record() const { return m_record; }
    const QList<InvoiceRecord>& Rows() const { return m_rows; }
    CPageBillinputReimMain* FormPage() const { return m_pageMain; }
    CPageBillinputReimDetail* DetailPage() const { return m_pageDetail; }
    CPageBillInputShowImage* ImagePage() const { return m_imagePage; }
    CGdipButton* SubmitButton() const { return m_btnSubmit; }
    CGdipButton* PrintButton() const { return m_btnPrint; }
    QTabWidget* Tabs() const { return m_tab; }
    QString FeedbackText() const;
    QString ReviewerText() const;
    bool IsFormShown() const { return m_bFormShown; }

public slots:
    void OnBnClickedSubmit();
    void OnBnClickedPrint();
    // Ctrl+Enter and Ctrl+P of the section.
    void OnSubmitShortcut();
    void OnPrintShortcut();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildControls();
    void LayoutControls();
    void SetControlsVisible(bool visible);
    bool FormChanged(const QList<InvoiceRecord>& rows) const;
    void Submit();
    void SubmitExpenseForm();
    void SubmitTravelForm();
    void Withdraw();
    // The tree reloads the form of bid (the view may show another by then).
    void AfterStateChange(int bid);
    void SetFeedbackText(const QString& text);

    ExpenseSectionPanes* m_panes;
    ReimbBillRecord m_record;
    QList<InvoiceRecord> m_rows;
    QTabWidget* m_tab;
    CPageBillinputReimMain* m_pageMain;
    CPageBillinputReimDetail* m_pageDetail;
    CPageBillInputShowImage* m_imagePage;
    QRect m_imageRect;
    bool m_bFormShown = true;
    CGdipButton* m_btnSubmit;
    CGdipButton* m_btnPrint;
    QLabel* m_lblReviewer;
    QTextEdit* m_editReviewer;
    QLabel* m_lblFeedback;
    QTextEdit* m_editFeedback;
    BadgeRefresh m_badgeRefresh;
};
