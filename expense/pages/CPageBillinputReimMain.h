#pragma once

#include "cloud/ReimbBillWriter.h"
#include "cloud/records/ReimbBillRecord.h"
#include "core/records/CompanyInfo.h"
#include "expense/pages/ReimbScrollPage.h"

#include <QList>
#include <QSet>
#include <functional>

class QLineEdit;

// The reimbursement form page: the form drawn as its paper facsimile (the expense or the travel
// form) with the figures computed from its invoices. On a form not yet submitted the trip
// purpose, bank account, payee, other information and subsidy days and amount are edited in
// place; each edit is saved when the cell is left, and the host then reloads the form.
class CPageBillinputReimMain : public ReimbScrollPage {
    Q_OBJECT
public:
    explicit CPageBillinputReimMain(QWidget* parent = nullptr);

    // Stores a form, computes its figures, totals and bank fallback, and lays it out.
    void SetData(ReimbBillRecord record);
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
    void ComputeFigures();
    void OpenCell(const QString& name, const GdiRect& box);
    void CloseEditor();
    void SaveOpenCell();
    QString CellText(const QString& name) const;

    QList<FeeSummaryLine> m_feeLines;
    QString m_currentCell;
    double m_perDay = 50.0;
    QList<CompanyInfo> m_companies;
    ReimbBillRecord m_record;
    QSet<int> m_fixedSubsidyBids; // forms whose subsidy the employee set by hand
    QLineEdit* m_edit = nullptr;
    bool m_closing = false;
    bool m_readOnly = false;
    std::function<void()> m_refreshForm;
};
