#include "cloud/FormInvoiceReader.h"

#include "cloud/InvoiceAnswerReader.h"
#include "cloud/InvoiceFlatten.h"
#include "cloud/ReimbBillReader.h"
#include "core/JsonAccess.h"
#include "core/JsonMember.h"
#include "core/TextUtils.h"

#include <algorithm>
#include <vector>

namespace {

void ReadRailwayTexts(InvoiceRecord& record)
{
    if (record.invoiceType != kRailwayTicketType)
        return;
    record.billingDate.replace(u'年', u'-').replace(u'月', u'-').remove(u'日');
    record.totalAmount.remove(u'元');
}

void ReadStates(const Json::Value& element, FormInvoiceFlavour flavour, InvoiceRecord& record)
{
    const bool fillMissing = flavour == FormInvoiceFlavour::EmployeeList;
    if (fillMissing && !JsonHasMember(element, "examineState")) {
        record.examineState = -1;
        record.examineStateDesc = QStringLiteral("数据异常");
    } else {
        record.examineState = JsonGetInt2(element, "examineState", "val");
        record.examineStateDesc = JsonGetCString2(element, "examineState", "description");
    }
    if (fillMissing && !JsonHasMember(element, "reimbursementState")) {
        record.reimbursementState = 1;
        record.reimbursementStateDesc = QStringLiteral("未提交");
    } else {
        record.reimbursementStateDesc = JsonGetCString2(element, "reimbursementState", "description");
        record.reimbursementState = JsonGetInt2(element, "reimbursementState", "val");
    }
    if (fillMissing || JsonHasMember(element, "angle"))
        record.angle = JsonGetInt(element, "angle");
}

void ReadLegs(const Json::Value& element, InvoiceRecord& record)
{
    if (!JsonHasMember(element, "allopatry"))
        return;
    Json::Value legs;
    if (!JsonParseString(JsonGetStdString(element, "allopatry"), legs) || !legs.isArray())
        return;
    ForEachJsonObject(legs, [&record](const Json::Value& item) {
        AllopatryLeg leg;
        ReadTravelLeg(item, leg, LegMembers::PresentOnly);
        record.allopatry.append(leg);
    });
}

// The integer an id text spells: blanks, an optional sign, the digits up to the first other
// character; no digits give 0.
int AnnexIdValue(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    long long value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9' && value < (1LL << 32); ++i)
        value = value * 10 + text.at(i).digitValue();
    return static_cast<int>(negative ? -value : value);
}

// Each id an annexid text names, read in place: empty pieces inside count, an empty last one
// does not.
template <typename Visit> void ForEachAnnexId(QStringView annexid, Visit visit)
{
    qsizetype start = 0;
    for (qsizetype at = annexid.indexOf(u','); at >= 0; at = annexid.indexOf(u',', start)) {
        visit(AnnexIdValue(annexid.mid(start, at - start)));
        start = at + 1;
    }
    if (start < annexid.size())
        visit(AnnexIdValue(annexid.mid(start)));
}

bool IsBoundAnnex(const InvoiceRecord& record)
{
    return record.invoiceType == kAnnexInvoiceType && !record.annexid.isEmpty();
}

void ReadReimBill(const Json::Value& bill, ReimbBillRecord& form)
{
    form.bid = JsonGetInt(bill, "bid");
    form.vid = JsonGetInt(bill, "vid");
    form.billName = JsonGetCString(bill, "billName");
    form.reimbursementType = JsonGetInt2(bill, "reimbursementType", "value");
    form.reimbursementTypeName = JsonGetCString2(bill, "reimbursementType", "description");
    form.examineCount = JsonGetInt(bill, "examineCount");
    form.subId = JsonGetInt(bill, "usbId");
    form.subName = JsonGetCString(bill, "subName");
    form.uid = JsonGetInt(bill, "uid");
    form.userName = JsonGetCString(bill, "userName");
    form.orgId = JsonGetInt(bill, "orgId");
    form.department = JsonGetCString(bill, "department");
    form.createTime = JsonGetCString(bill, "createTime");
    form.invSum = JsonGetInt(bill, "invSum");
    form.reimbursementState = JsonGetInt2(bill, "reimbursementState", "val");
    form.operatorId = JsonGetInt(bill, "operatorId");
    form.operator_ = JsonGetCString(bill, "operator");
    form.errorInfo = JsonGetCString(bill, "errorInfo");
    form.payeeSwitch = JsonValueToBool(JsonGetValue(bill, "payeeSwitch"));
    const std::pair<const char*, QString*> texts[] = {{"subsidy", &form.subsidy},
                                                      {"openingBank", &form.openingBank},
                                                      {"accountNo", &form.accountNo},
                                                      {"payee", &form.payee},
                                                      {"otherInfo", &form.otherInfo},
                                                      {"totalAcount", &form.totalAcount},
                                                      {"totalAcountCn", &form.totalAcountCn}};
    for (const auto& [key, field] : texts)
        if (JsonHasMember(bill, key))
            *field = JsonGetCString(bill, key);
    if (form.reimbursementType == ReimbTravelForm)
        ReadTravelDetails(JsonGetStdString(bill, "billInfo"), form.billInfo, SubsidyMark::Untouched);
}

void ReadUserFee(const std::string& text, ReimbBillRecord& form)
{
    Json::Value fees;
    if (!JsonParseString(text, fees))
        return;
    for (const QString& name : MemberNamesInGbkOrder(fees))
        form.userfee.append({name, JsonGetCString(fees, name.toUtf8().constData())});
}

} // namespace

void ReadAnnexType(const Json::Value& element, InvoiceRecord& record)
{
    if (JsonHasMember(element, "annexType")) {
        record.annexType = JsonGetInt2(element, "annexType", "value");
        record.annexTypeDesc = JsonGetCString2(element, "annexType", "description");
    } else {
        record.annexType = -1;
        record.annexTypeDesc.clear();
    }
}

void ReadRecognisedFields(const Json::Value& element, InvoiceRecord& record)
{
    const Json::Value& val = JsonMember(element, "val");
    if (!val.isNull() && !((val.isArray() || val.isObject()) && val.empty()))
        record.fields = FlattenInvoiceInfo(element);
}

InvoiceRecord ReadFormInvoice(const Json::Value& element, FormInvoiceFlavour flavour)
{
    InvoiceRecord record;
    record.id = JsonGetInt(element, "reimbId");
    record.vid = JsonGetInt(element, "vid");
    record.depId = JsonGetInt(element, "depId");
    record.collectionType = JsonGetInt2(element, "collectionType", "value");
    record.collectionTypeDesc = JsonGetCString2(element, "collectionType", "description");
    record.imgPath = JsonGetCString(element, "imgPath");
    record.voucherPath = JsonGetCString(element, "voucherPath");
    record.invoiceType = JsonGetInt2(element, "invoiceType", "value");
    record.invoiceTypeDesc = JsonGetCString2(element, "invoiceType", "description");
    record.invoiceNumber = JsonGetCString(element, "invoiceNumber");
    record.invoiceCode = JsonGetCString(element, "invoiceCode");
    record.billingDate = JsonGetCString(element, "billingDate");
    record.totalAmount = JsonGetCString(element, "totalAmount");
    ReadRailwayTexts(record);
    record.checkCode = JsonGetCString(element, "checkCode");
    record.salesName = JsonGetCString(element, "salesName");
    record.amountTax = JsonGetCString(element, "amountTax");
    record.costType = JsonGetCString(element, "costType");
    record.cause = JsonGetCString(element, "cause");
    record.trueAmount = JsonGetCString(element, "trueAmount");
    record.rejectInfo = JsonGetCString(element, "rejectInfo");
    record.rejectInfoOld = JsonGetCString(element, "rejectInfoOld");
    ReadStates(element, flavour, record);
    record.origFileName = JsonGetCString(element, "origFileName");
    record.annexid = JsonGetCString(element, "annexid");
    ReadAnnexType(element, record);
    AppendCheckResults(JsonGetCString(element, "linkInfo"), CheckSet::ListEight, record.linkInfo);
    record.inputer = JsonGetCString(element, "inputer");
    ReadRecognisedFields(element, record);
    ReadLegs(element, record);
    return record;
}

namespace {

// Each row's id and the ids its annexid names (none for attachment rows), read in one walk over
// the records: the steps after it look at these small arrays, not at the large records.
struct AnnexLinks {
    std::vector<int> rowIds;
    std::vector<int> named;         // the named ids of every row, one after another
    std::vector<size_t> namedStart; // where each row's named ids start; one more at the end

    explicit AnnexLinks(const QList<InvoiceRecord>& records)
    {
        rowIds.reserve(size_t(records.size()));
        namedStart.reserve(size_t(records.size()) + 1);
        for (const InvoiceRecord& record : records) {
            rowIds.push_back(record.id);
            namedStart.push_back(named.size());
            if (record.invoiceType != kAnnexInvoiceType)
                ForEachAnnexId(record.annexid, [this](int id) { named.push_back(id); });
        }
        namedStart.push_back(named.size());
    }
};

// The source row of each place of the grouped list: every invoice, then the attachment rows its
// annexid names, in list order; rows nobody claims stay visible at the end.
std::vector<qsizetype> GroupedOrder(const QList<InvoiceRecord>& records)
{
    // Sorted arrays searched by halves, not searches along the lists: a form can hold many
    // thousand rows, and ids mostly come in order, so the searches stay close together.
    const AnnexLinks links(records);
    std::vector<int> named = links.named;
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());

    const size_t count = links.rowIds.size();
    std::vector<bool> taken(count, false);
    std::vector<std::pair<int, size_t>> takenRows; // id and row, an id's rows in list order
    for (size_t i = 0; i < count; ++i)
        if (std::binary_search(named.begin(), named.end(), links.rowIds[i])) {
            taken[i] = true;
            takenRows.emplace_back(links.rowIds[i], i);
        }
    std::sort(takenRows.begin(), takenRows.end());
    std::vector<bool> claimed(takenRows.size(), false); // at the first row of each id

    std::vector<qsizetype> order;
    order.reserve(count);
    std::vector<bool> placed(count, false);
    for (size_t i = 0; i < count; ++i) {
        if (taken[i])
            continue;
        order.push_back(qsizetype(i));
        for (size_t k = links.namedStart[i]; k < links.namedStart[i + 1]; ++k) {
            const int id = links.named[k];
            auto row = std::lower_bound(takenRows.begin(), takenRows.end(), std::pair<int, size_t>(id, 0));
            const size_t first = size_t(row - takenRows.begin());
            if (row == takenRows.end() || row->first != id || claimed[first])
                continue;
            claimed[first] = true;
            for (; row != takenRows.end() && row->first == id; ++row) {
                order.push_back(qsizetype(row->second));
                placed[row->second] = true;
            }
        }
    }
    for (size_t i = 0; i < count; ++i)
        if (taken[i] && !placed[i])
            order.push_back(qsizetype(i)); // rows nobody claims stay visible at the end
    return order;
}

} // namespace

QList<InvoiceRecord> GroupAnnexRecords(QList<InvoiceRecord> records)
{
    // The rows are put in order where they lie: a row already in its place is never touched, and
    // each other row moves once, following the cycles of the order.
    const std::vector<qsizetype> order = GroupedOrder(records);
    std::vector<bool> done(order.size(), false);
    for (size_t start = 0; start < order.size(); ++start) {
        if (done[start] || size_t(order[start]) == start)
            continue;
        InvoiceRecord first = std::move(records[qsizetype(start)]);
        size_t place = start;
        for (;;) {
            done[place] = true;
            const size_t from = size_t(order[place]);
            if (from == start) {
                records[qsizetype(place)] = std::move(first);
                break;
            }
            records[qsizetype(place)] = std::move(records[qsizetype(from)]);
            place = from;
        }
    }
    return records;
}

QList<InvoiceRecord> WithoutBoundAnnexRows(const QList<InvoiceRecord>& records)
{
    QList<InvoiceRecord> kept;
    for (const InvoiceRecord& record : records)
        if (!IsBoundAnnex(record))
            kept.append(record);
    return kept;
}

void ReadApprovalForm(const Json::Value& data, ReimbBillRecord& form, QList<InvoiceRecord>& invoices)
{
    ReadUserFee(JsonGetStdString(data, "userfee"), form);
    // Head fields the answer does not carry keep the caller's values, so an answer without a
    // form object never leaves a record with a zero bid behind.
    const Json::Value& bill = JsonMember(data, "reimBill");
    if (bill.isObject())
        ReadReimBill(bill, form);
    const Json::Value& rows = JsonMember(data, "invoices");
    if (rows.isArray())
        ForEachJsonObject(rows, [&invoices](const Json::Value& element) {
            invoices.append(ReadFormInvoice(element, FormInvoiceFlavour::Approval));
        });
}
