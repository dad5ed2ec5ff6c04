#pragma once

#include "cloud/records/ReimbBillGroup.h"
#include "cloud/records/ReimbBillRecord.h"

#include <QString>
#include <functional>
#include <json/json.h>
#include <string>

// Readers of reimbursement forms in cloud answers.

// A JSON number written with six decimals ("12.500000"); null, absent or not a number as 0.
QString JsonAmountText(const Json::Value& value);
// A JSON number as a single-precision decimal; 0 when it is not a number.
float JsonDecimal(const Json::Value& value);

// Whether a form object of the employee's lists carries "billTime".
enum class BillTimeMember { Read, Skip };

// One form object of the employee's form lists as a new record.
ReimbBillRecord ReadReimbBill(const Json::Value& form, BillTimeMember billTime);

// The approver's summary of a form: bid, the label "timeLinked" as billName, kind, orgId, state.
ReimbBillRecord ReadBillSummary(const Json::Value& form);

// Whether reading a subsidy object marks the subsidy as set.
enum class SubsidyMark { Set, Untouched };

// Fills info from the travel-details JSON text: the totals (counts 0 and amounts "0" when the
// text is not an object holding "allopatryCount"), then appends the legs and fee lines and reads
// the subsidy when their members have the right kind. Legs and lines are appended as they stand.
void ReadTravelDetails(const std::string& text, ReimbBillInfo& info, SubsidyMark mark);

// One travel leg: with Every an absent member reads as empty or 0, with PresentOnly it leaves
// the leg's value.
enum class LegMembers { Every, PresentOnly };
void ReadTravelLeg(const Json::Value& element, AllopatryLeg& leg, LegMembers members);

// The member names of an object ordered by their GBK bytes.
QStringList MemberNamesInGbkOrder(const Json::Value& object);

// One group per member of data in GBK order of the names; array members give one form per
// element read with readForm, other members an empty group.
QList<ReimbBillGroup> ReadBillGroups(const Json::Value& data,
                                     const std::function<ReimbBillRecord(const Json::Value&)>& readForm);
