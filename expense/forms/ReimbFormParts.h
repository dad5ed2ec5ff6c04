#pragma once

#include "cloud/UserInfo.h"
#include "expense/forms/ReimbDrawList.h"
#include "expense/forms/ReimbFormInput.h"
#include "expense/forms/ReimbMetrics.h"

// The parts that the expense and the travel form draw alike.

// The page area of a form: margins of 0.05 of the width at the sides and `vertical` of the height
// at top and bottom, shifted up by the scroll position; the title font height F = W / 35 and the
// row height H = trunc(rowFactor x F).
struct ReimbFrame {
    GdiRect page;
    int W = 0;
    int F = 0;
    int H = 0;
    FormFont title;
    FormFont body;

    int X(double fraction) const;
};

ReimbFrame MakeReimbFrame(const GdiRect& client, int scroll, double vertical, double rowFactor);

// The company of the form's organisation followed by the kind (" 费用报销单", " 差旅费报销单").
QString ReimbFormTitle(const ReimbFormInput& input, const QString& kind);

// "¥" and the amount with two decimals, its whole yuan grouped by thousands with ",".
QString GroupedYuan(double amount);

// Whether the remarks block shows the bank and payee lines: a form not submitted follows the
// organisation's switch, any other its own.
bool ShowsPayeeDetails(const ReimbBillRecord& form, int orgPayeeSwitch);

// A form not yet submitted that shows the payee lines and has no bank or payee of its own takes
// the signed-in user's. The expense form tests the payee without its blanks, the travel form as
// it stands.
enum class PayeeTest { WithoutBlanks, AsItStands };
void ApplyPayeeFallback(ReimbBillRecord& form, const UserInfo& user, int orgPayeeSwitch, PayeeTest test);

// The thick outline of a table, clockwise from (left - overlap, top) back to (left, top - overlap).
void ThickOutline(ReimbDrawList& list, int left, int top, int right, int bottom, int overlap = 0);

// The remarks block from y: "备注:" with the bank, payee and other-information lines (or only
// the last), their cells on a form not yet submitted. Returns the y below it.
int LayoutRemarks(ReimbDrawList& list, const ReimbFrame& frame, const ReimbFormInput& input, int y);
