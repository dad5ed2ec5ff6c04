/*
 * Window-free decisions of the invoice list: checking and capping a typed amount, reading an
 * invoice QR text, halving an upload, and pairing ride-hailing invoices with attachment rows
 * through a bind callback.
 */
#include "expense/mine/ReimbListRules.h"

#include "core/TextUtils.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

constexpr int kAttachmentType = 101;
constexpr int kAirItinerary = 27;
constexpr int kInReview = 4;

// The value of the first item with the key, or of the last when last is set; empty when none
// matches.
QString FieldValue(const InvoiceRecord& row, const QString& key, bool last)
{
    QString value;
    for (const InvoiceFieldItem& item : row.fields)
        if (item.CloudName == key) {
            value = item.value;
            if (!last)
                break;
        }
    return value;
}

} // namespace

bool ParseReimbAmount(const QString& text, double& value)
{
    // After trimming, "12", "12." and "12.34" pass, while "-1", ".5" and "1.234" fail.
    static const QRegularExpression pattern(QStringLiteral("^\\d+(\\.\\d{0,2})?$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return false;
    value = trimmed.toDouble();
    return true;
}

QString CapReimbAmount(const InvoiceRecord& row, double typed, bool& capped)
{
    // amountTax "100" plus an insurance item "20" on an itinerary gives a cap of 120, so typing
    // 130 stores "120.00" with capped set; the 1e-9 slack keeps a value equal to the cap from
    // counting as capped.
    double cap = row.amountTax.toDouble();
    if (row.invoiceType == kAirItinerary)
        cap += FieldValue(row, QStringLiteral("insurance"), true).toDouble();
    capped = typed > cap + 1e-9;
    return QString::asprintf("%.2f", capped ? cap : typed);
}

bool ParseInvoiceQr(const QString& text, InvoiceElementInfo& element)
{
    const QStringList parts = text.split(u',');
    if (parts.size() < 7)
        return false;
    static const QRegularExpression eightDigits(QStringLiteral("^\\d{8}$"));
    const QString date = parts[5];
    if (!eightDigits.match(date).hasMatch())
        return false;
    // Reset only once both checks passed, so a rejected text leaves element as it was.
    element = InvoiceElementInfo();
    element.invoiceCode = parts[2];
    element.invoiceNumber = parts[3];
    element.amount = parts[4];
    element.billingDate = date.left(4) + u'-' + date.mid(4, 2) + u'-' + date.right(2);
    element.checkCode = parts[6].right(6);
    element.invoiceType = 10;
    return true;
}

QList<QStringList> SplitIntoHalves(const QStringList& files)
{
    if (files.isEmpty())
        return {};
    // Five files give batches of 3 and 2; a single file gives one batch.
    const qsizetype half = (files.size() + 1) / 2;
    QList<QStringList> batches{files.mid(0, half)};
    if (files.size() > half)
        batches.append(files.mid(half));
    return batches;
}

bool AutoBindRideHailing(const QList<InvoiceRecord>& rows, const std::function<int(int, int)>& bind)
{
    // Attachment IDs already named in any invoice's annexid are out of play.
    QSet<int> bound;
    for (const InvoiceRecord& row : rows)
        if (row.invoiceType != kAttachmentType)
            for (const QString& id : SplitString(QStringLiteral(","), row.annexid))
                bound.insert(id.toInt());
    QList<const InvoiceRecord*> unbound;
    for (const InvoiceRecord& row : rows)
        if (row.invoiceType == kAttachmentType && !bound.contains(row.id))
            unbound.append(&row);
    bool matched = false;
    for (const InvoiceRecord& invoice : rows) {
        const QString seller = FieldValue(invoice, QStringLiteral("salesName"), false);
        if (invoice.invoiceType != 10 || !invoice.annexid.isEmpty() ||
            !(seller.isEmpty() ? invoice.salesName : seller).contains(QStringLiteral("滴滴")))
            continue;
        for (auto it = unbound.begin(); it != unbound.end(); ++it) {
            // Amounts are compared as text, so "10.0" and "10.00" do not pair. matched turns true
            // on equal amounts even when bind fails; a success removes the attachment so no later
            // invoice takes it, and ends this invoice's search.
            if ((*it)->amountTax != invoice.amountTax)
                continue;
            matched = true;
            if (bind(invoice.id, (*it)->id) == 0) {
                unbound.erase(it);
                break;
            }
        }
    }
    return matched;
}

bool AnyInReview(const QList<InvoiceRecord>& rows)
{
    return std::any_of(rows.cbegin(), rows.cend(),
                       [](const InvoiceRecord& r) { return r.examineState == kInReview; });
}
