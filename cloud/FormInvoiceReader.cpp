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
// the records: the steps after it look at these small arrays, not at the large records. Rows are
// counted in ints, which keeps the arrays of a long list half as large.
struct AnnexLinks {
    std::vector<int> rowIds;
    std::vector<int> named;      // the named ids of every row, one after another
    std::vector<int> namedStart; // where each row's named ids start; one more at the end

    explicit AnnexLinks(const QList<InvoiceRecord>& records)
    {
        const qsizetype count = records.size();
        rowIds.reserve(size_t(count));
        namedStart.reserve(size_t(count) + 1);
        // The records are large and each is read once: asking for them a few rows ahead, past
        // the caches' keeping, keeps a long walk from waiting on memory at every row while the
        // small arrays built here stay cached.
        constexpr qsizetype kAhead = 16;
        for (qsizetype i = 0; i < count; ++i) {
            if (i + kAhead < count)
                __builtin_prefetch(&records[i + kAhead].id, 0, 0);
            const InvoiceRecord& record = records[i];
            rowIds.push_back(record.id);
            namedStart.push_back(int(named.size()));
            if (record.invoiceType != kAnnexInvoiceType)
                ForEachAnnexId(record.annexid, [this](int id) { named.push_back(id); });
        }
        namedStart.push_back(int(named.size()));
    }
};

// Where the rows of each named id are kept: ids mostly lie close together, so a table indexed by
// the id itself answers in one step and the grouping stays linear in the list; ids spread far
// apart fall back to a sorted list searched by halves.
class NamedIdSlots {
public:
    explicit NamedIdSlots(const std::vector<int>& named, size_t rows)
    {
        if (named.empty())
            return;
        const auto [low, high] = std::minmax_element(named.begin(), named.end());
        const long long span = static_cast<long long>(*high) - *low + 1;
        if (span <= 2 * static_cast<long long>(named.size() + rows) + 1024) {
            m_low = *low;
            m_table.assign(size_t(span), -1);
            for (const int id : named)
                if (int& slot = m_table[size_t(id - m_low)]; slot < 0)
                    slot = m_count++;
        } else {
            m_sorted = named;
            std::sort(m_sorted.begin(), m_sorted.end());
            m_sorted.erase(std::unique(m_sorted.begin(), m_sorted.end()), m_sorted.end());
            m_count = int(m_sorted.size());
        }
    }
    // The id's slot, or -1 for an id no row names.
    int Slot(int id) const
    {
        if (!m_table.empty()) {
            const long long at = static_cast<long long>(id) - m_low;
            return at >= 0 && at < static_cast<long long>(m_table.size()) ? m_table[size_t(at)] : -1;
        }
        const auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), id);
        return it != m_sorted.end() && *it == id ? int(it - m_sorted.begin()) : -1;
    }
    size_t Count() const { return size_t(m_count); }

private:
    int m_low = 0;
    std::vector<int> m_table; // slot of each id from m_low on
    std::vector<int> m_sorted;
    int m_count = 0;
};

// The source row of each place of the grouped list: every invoice, then the attachment rows its
// annexid names, in list order; rows nobody claims stay visible at the end.
std::vector<int> GroupedOrder(const QList<InvoiceRecord>& records)
{
    const AnnexLinks links(records);
    const NamedIdSlots idSlots(links.named, links.rowIds.size());
    const int count = int(links.rowIds.size());
    // The rows of each named id in list order: the first in firstRow, each next one in nextRow;
    // a row no annexid names is its own next (kFree).
    constexpr int kEnd = -1;
    constexpr int kFree = -2;
    std::vector<int> firstRow(idSlots.Count(), kEnd);
    std::vector<int> nextRow(size_t(count), kFree);
    for (int i = count; i-- > 0;) {
        const int slot = idSlots.Slot(links.rowIds[size_t(i)]);
        if (slot >= 0) {
            nextRow[size_t(i)] = firstRow[size_t(slot)];
            firstRow[size_t(slot)] = i;
        }
    }

    std::vector<int> order;
    order.reserve(size_t(count));
    std::vector<bool> claimed(idSlots.Count(), false);
    std::vector<bool> placed(size_t(count), false);
    for (int i = 0; i < count; ++i) {
        if (nextRow[size_t(i)] != kFree)
            continue;
        order.push_back(i);
        for (int k = links.namedStart[size_t(i)]; k < links.namedStart[size_t(i) + 1]; ++k) {
            const int slot = idSlots.Slot(links.named[size_t(k)]);
            if (slot < 0 || claimed[size_t(slot)])
                continue;
            claimed[size_t(slot)] = true;
            for (int row = firstRow[size_t(slot)]; row != kEnd; row = nextRow[size_t(row)]) {
                order.push_back(row);
                placed[size_t(row)] = true;
            }
        }
    }
    for (int i = 0; i < count; ++i)
        if (nextRow[size_t(i)] != kFree && !placed[size_t(i)])
            order.push_back(i); // rows nobody claims stay visible at the end
    return order;
}

} // namespace

QList<InvoiceRecord> GroupAnnexRecords(QList<InvoiceRecord> records)
{
    // The rows are put in order where they lie: a row already in its place is never touched, and
    // each other row moves once, following the cycles of the order.
    const std::vector<int> order = GroupedOrder(records);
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
