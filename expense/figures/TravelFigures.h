#pragma once

#include "cloud/UserInfo.h"
#include "cloud/records/ReimbBillRecord.h"

// The figures of a travel form that is not yet submitted, computed from its invoices: the legs of
// its "异地交通费" invoices, the trip days from the earliest departure to the latest arrival and
// the subsidy they earn, the "差旅补贴" tickets, and the other fees grouped by fee type. Running
// sums keep two decimals after every step. A subsidy that counts as fixed keeps the form's days
// and amount. With the organisation's subsidyTicket switch at 1 the subsidy is capped at the
// tickets' sum. A leg date that is no calendar date is skipped.
ReimbBillInfo ComputeTravelInfo(const ReimbBillRecord& form, double perDaySubsidy, bool subsidyFixed,
                                int subsidyTicket);

// The claimant's subsidy per day: the value of the last "差旅补贴/天" quota item, else 50.
double PerDaySubsidy(const UserInfo& claimant);
