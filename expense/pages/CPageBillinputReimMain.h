#pragma once

#include "cloud/ReimbBillWriter.h"
#include "cloud/records/ReimbBillRecord.h"
#include "core/records/CompanyInfo.h"
#include "expense/pages/ReimbScrollPage.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <functional>
#include <future>
#include <optional>

class QLineEdit;

// The reimbursement form page: the form drawn as its paper facsimile (the expense or the travel
// form) with the figures computed from its invoices. On a form not yet submitted the trip
// purpose, bank account, payee, other information and subsidy days and amount are edited in
// place; each edit is saved when the cell is left, and the host then reloads the form.
class CPageBillinputReimMain : public ReimbScrollPage {
    Q_OBJECT
public:
    explicit CPageBillinputReimMain(QWidget* parent = nullptr);

    // Stores a form, computes its figures, totals and bank fallback, and lays it out. The
    // organisation's companies and the claimant's subsidy per day are fetched off the UI thread;
    // the figures are computed again when they arrive.
    void SetData(ReimbBillRecord record);
    // Waits (off the UI thread) for the companies and subsidy rate still being fetched, so that
    // the figures are final; false when the wait ended early (the program ends).
    bool AwaitFigures();
    // The form as the page holds it, with its figures, totals and cell edits.
    ReimbBillRecord GetBillRecord() const { return m_record; }
    // The fee summary of an expense form as its submission sends it, and its total.
    QString GetFeeSummaryText() const;
    void GetFeeTotal(double& total, QString& capital) const;
    void UpdateScrollRange();
    // A page that only shows forms (the approver's) offers no cell to edit, whatever the state.
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // How the page reaches the my-forms tree after a save (RefreshSelectedForm of the host).
    void SetRefreshForm(std::function<void()> refresh) { m_refreshForm = std::move(refresh); }

    const std::map<QString, GdiRect>& EditableCells() const { return Drawing().cells; }
    QString CurrentCell() const { return m_currentCell; }
    QLineEdit* CellEditor() const { return m_edit; }
    const QList<FeeSummaryLine>& FeeLines() const { return m_feeLines; }
    double PerDaySubsidy() const { return m_perDay; }

public slots:
    void OnEnKillfocusCellEdit();

protected:
    ReimbDrawList Layout() override;
    void LaidOut() override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the page learns of a form from the service.
    struct FormContext {
        int uid = 0;
        QList<CompanyInfo> companies; // empty when the request failed
        std::optional<double> perDay; // a travel form's claimant's rate, when it came
    };
    void FetchContext();
    void TakeContext(quint64 fetch, const FormContext& context);
    void ComputeFigures();
    void OpenCell(const QString& name, const GdiRect& box);
    void CloseEditor();
    // Saves the open cell to the service; false when the wait ended early (the program ends).
    bool SaveOpenCell();
    QString CellText(const QString& name) const;

    QList<FeeSummaryLine> m_feeLines;
    QString m_currentCell;
    double m_perDay = 50.0;
    QList<CompanyInfo> m_companies;
    ReimbBillRecord m_record;
    QSet<int> m_fixedSubsidyBids; // forms whose subsidy the employee set by hand
    QMap<int, double> m_perDayByUid;
    std::shared_future<FormContext> m_contextFetch; // the latest fetch while it runs
    std::pair<int, bool> m_contextKey{-1, false};   // its claimant and whether it asks for the rate
    quint64 m_contextFetches = 0;
    quint64 m_contextTaken = 0;
    QLineEdit* m_edit = nullptr;
    bool m_closing = false;
    bool m_readOnly = false;
    std::function<void()> m_refreshForm;
};
