#pragma once

#include "cloud/UserInfo.h"
#include "cloud/records/ReimbBillRecord.h"

#include <QString>

// The feedback a rejected form shows: the form's reason, then the fee types' reasons in GBK order
// of their names; empty when errorInfo is not JSON.
QString ReimbFeedbackText(const QString& errorInfo);

// Why a form cannot be submitted, or an empty text. form is the view's form with the bank data of
// the form page; orgPayeeSwitch the organisation's setting.
QString SubmitRefusal(const ReimbBillRecord& form, int orgPayeeSwitch, const UserInfo& user);
