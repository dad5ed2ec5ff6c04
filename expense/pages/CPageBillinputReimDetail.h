#pragma once

#include "cloud/records/ReimbBillRecord.h"
#include "expense/pages/ReimbScrollPage.h"

// The detail table page: the form's invoices as the table "报销明细表", with totals and the
// signature line, scrolled in pixels.
class CPageBillinputReimDetail : public ReimbScrollPage {
    Q_OBJECT
public:
    explicit CPageBillinputReimDetail(QWidget* parent = nullptr);

    // Stores a form (without its attachment rows, its date without the time) and lays it out.
    void SetData(ReimbBillRecord record);
    const ReimbBillRecord& Record() const { return m_record; }

protected:
    ReimbDrawList Layout() override;

private:
    ReimbBillRecord m_record;
};
