/*
 * Reads reimbursement forms from cloud JSON: the form's own members, its payment texts, and, for
 * travel forms, the "billInfo" text with its totals, legs, subsidy and fee lines. Amounts become
 * "%f" texts or floats; booleans count as 1 or 0, and non-numeric values as 0. ReadBillGroups
 * sorts the members of a grouped answer by GBK key and reads each form with the reader the caller
 * passes in.
 */
#include "cloud/ReimbBillReader.h"

#include "core/Conversions.h"
#include "core/JsonAccess.h"
#include "core/JsonMember.h"

#include <algorithm>

namespace {

// A string or null gives 0.0, so an amount sent in quotes reads as zero.
double JsonNumber(const Json::Value& value)
{
    if (value.isBool())
        return value.asBool() ? 1.0 : 0.0;
    return value.isNumeric() ? value.asDouble() : 0.0;
}

// Counts 0 and the amounts as the one-character "0": the totals of details without totals.
void ZeroTotals(ReimbBillInfo& info)
{
    info.allopatryCount = info.subsidyCount = info.feeCount = 0;
    info.allopatryAmount = info.subsidyAmount = info.feeAmount = QStringLiteral("0");
}

void ReadTotals(const Json::Value& details, ReimbBillInfo& info)
{
    info.allopatryCount = JsonGetInt(details, "allopatryCount");
    info.allopatryAmount = JsonAmountText(JsonGetValue(details, "allopatryAmount"));
    info.subsidyCount = JsonGetInt(details, "subsidyCount");
    info.subsidyAmount = JsonAmountText(JsonGetValue(details, "subsidyAmount"));
    info.feeCount = JsonGetInt(details, "feeCount");
    info.feeAmount = JsonAmountText(JsonGetValue(details, "feeAmount"));
}

ReimbFeeLine ReadFeeLine(const Json::Value& element)
{
    ReimbFeeLine line;
    line.invIds = JsonGetCString(element, "invIds");
    line.feeType = JsonGetCString(element, "feeType");
    line.invCount = JsonGetInt(element, "invCount");
    line.amount = JsonAmountText(JsonGetValue(element, "amount"));
    return line;
}

// The seven payment texts of the employee's lists: all of them when "subsidy" is a member.
void ReadPaymentTexts(const Json::Value& form, ReimbBillRecord& record)
{
    if (!JsonHasMember(form, "subsidy"))
        return;
    record.subsidy = JsonGetCString(form, "subsidy");
    record.openingBank = JsonGetCString(form, "openingBank");
    record.accountNo = JsonGetCString(form, "accountNo");
    record.payee = JsonGetCString(form, "payee");
    record.otherInfo = JsonGetCString(form, "otherInfo");
    record.totalAcount = JsonGetCString(form, "totalAcount");
    record.totalAcountCn = JsonGetCString(form, "totalAcountCn");
}

} // namespace

QString JsonAmountText(const Json::Value& value)
{
    // Example: 12.5 gives "12.500000", and a null or string value gives "0.000000".
    return QString::asprintf("%f", JsonNumber(value));
}

float JsonDecimal(const Json::Value& value)
{
    return static_cast<float>(JsonNumber(value));
}

void ReadTravelLeg(const Json::Value& element, AllopatryLeg& leg, LegMembers members)
{
    // With Every, each member is read, so missing ones overwrite the leg with the getters'
    // results. Otherwise only members present in the element change the leg.
    const auto wanted = [&](const char* key) {
        return members == LegMembers::Every || JsonHasMember(element, key);
    };
    if (wanted("invId"))
        leg.invId = JsonGetInt(element, "invId");
    const std::pair<const char*, QString*> texts[] = {{"leaveDate", &leg.leaveDate},
                                                      {"from", &leg.from},
                                                      {"arriveDate", &leg.arriveDate},
                                                      {"to", &leg.to},
                                                      {"vehicle", &leg.vehicle}};
    for (const auto& [key, field] : texts)
        if (wanted(key))
            *field = JsonGetCString(element, key);
    if (wanted("invCount"))
        leg.invCount = JsonGetInt(element, "invCount");
    if (wanted("amount"))
        leg.amount = JsonAmountText(JsonGetValue(element, "amount"));
}

void ReadTravelDetails(const std::string& text, ReimbBillInfo& info, SubsidyMark mark)
{
    Json::Value details;
    // Legs, subsidy and fee lines are appended to info without clearing it first. A text that is
    // not a JSON object only zeroes the totals.
    if (!JsonParseString(text, details) || !details.isObject()) {
        ZeroTotals(info);
        return;
    }
    // The totals are read only when "allopatryCount" is present; the other totals then come from
    // their own keys, whether present or not.
    if (JsonHasMember(details, "allopatryCount"))
        ReadTotals(details, info);
    else
        ZeroTotals(info);

    const Json::Value& legs = JsonMember(details, "allopatry");
    if (legs.isArray())
        for (const Json::Value& element : legs) {
            AllopatryLeg leg;
            ReadTravelLeg(element, leg, LegMembers::Every);
            info.allopatry.append(leg);
        }
    const Json::Value& subsidy = JsonMember(details, "subsidy");
    // The subsidy is read only when it is an object. isSet is only ever raised here, never
    // lowered.
    if (subsidy.isObject()) {
        info.subsidy.days = JsonDecimal(JsonGetValue(subsidy, "days"));
        info.subsidy.amount = JsonDecimal(JsonGetValue(subsidy, "amount"));
        info.subsidy.invCount = JsonGetInt(subsidy, "invCount");
        info.subsidy.invAmount = JsonDecimal(JsonGetValue(subsidy, "invAmount"));
        if (mark == SubsidyMark::Set)
            info.subsidy.isSet = true;
    }
    const Json::Value& fee = JsonMember(details, "fee");
    if (fee.isArray())
        for (const Json::Value& element : fee)
            info.fee.append(ReadFeeLine(element));
}

ReimbBillRecord ReadReimbBill(const Json::Value& form, BillTimeMember billTime)
{
    ReimbBillRecord record;
    record.bid = JsonGetInt(form, "bid");
    record.vid = JsonGetInt(form, "vid");
    record.billName = JsonGetCString(form, "billName");
    record.reimbursementType = JsonGetInt2(form, "reimbursementType", "value");
    record.reimbursementTypeName = JsonGetCString2(form, "reimbursementType", "description");
    record.subId = JsonGetInt(form, "subId");
    record.subName = JsonGetCString(form, "subName");
    record.uid = JsonGetInt(form, "uid");
    record.userName = JsonGetCString(form, "userName");
    record.orgId = JsonGetInt(form, "orgId");
    record.department = JsonGetCString(form, "department");
    record.createTime = JsonGetCString(form, "createTime");
    // Without Read, billTime keeps the value the record starts with.
    if (billTime == BillTimeMember::Read)
        record.billTime = JsonGetCString(form, "billTime");
    record.invSum = JsonGetInt(form, "invSum");
    record.reimbursementState = JsonGetInt2(form, "reimbursementState", "val");
    record.operatorId = JsonGetInt(form, "operatorId");
    record.operator_ = JsonGetCString(form, "operator");
    record.errorInfo = JsonGetCString(form, "errorInfo");
    record.payeeSwitch = JsonValueToBool(JsonGetValue(form, "payeeSwitch"));
    ReadPaymentTexts(form, record);
    // Only travel forms parse "billInfo", which is a JSON text nested inside the form, and mark
    // its subsidy as set.
    if (record.reimbursementType == ReimbTravelForm)
        ReadTravelDetails(JsonGetStdString(form, "billInfo"), record.billInfo, SubsidyMark::Set);
    return record;
}

ReimbBillRecord ReadBillSummary(const Json::Value& form)
{
    ReimbBillRecord record;
    record.bid = JsonGetInt(form, "bid");
    // The summary's name comes from "timeLinked", not from "billName".
    record.billName = JsonGetCString(form, "timeLinked");
    record.reimbursementType = JsonGetInt2(form, "reimbursementType", "value");
    record.reimbursementTypeName = JsonGetCString2(form, "reimbursementType", "description");
    record.orgId = JsonGetInt(form, "orgId");
    record.reimbursementState = JsonGetInt2(form, "reimbursementState", "val");
    return record;
}

// The stable sort keeps the getMemberNames order for names whose GBK keys are equal. A non-object
// gives an empty list.
QStringList MemberNamesInGbkOrder(const Json::Value& object)
{
    QStringList names;
    if (!object.isObject())
        return names;
    for (const std::string& name : object.getMemberNames())
        names.append(QString::fromStdString(name));
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return GbkSortKey(a) < GbkSortKey(b); });
    return names;
}

// Each member becomes one group, even when its value is not an array; that group then has no
// bills. The elements of an array are passed to readForm through ForEachJsonObject.
QList<ReimbBillGroup> ReadBillGroups(const Json::Value& data,
                                     const std::function<ReimbBillRecord(const Json::Value&)>& readForm)
{
    QList<ReimbBillGroup> groups;
    for (const QString& name : MemberNamesInGbkOrder(data)) {
        ReimbBillGroup group;
        group.name = name;
        const Json::Value& bills = JsonMember(data, name.toStdString());
        if (bills.isArray())
            ForEachJsonObject(bills,
                              [&](const Json::Value& element) { group.bills.append(readForm(element)); });
        groups.append(group);
    }
    return groups;
}
