/*
 * Puts invoices into the purchase input and into reimbursement forms through image uploads,
 * hand-typed entries and verification by invoice elements. Image uploads go through
 * UploadScrambled, which scrambles a scratch copy of the image and uploads it with wire-encoded
 * text fields. It then deletes the copy and parses the decoded response. The other requests post a
 * CloudForm body through PostWithMsgOnFailure, and MsgRule decides when an upload hands "msg"
 * back.
 */
#include "cloud/requests/CInputRequests.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/CloudUrl.h"
#include "cloud/ForcedLogout.h"
#include "cloud/FormRequest.h"
#include "cloud/ScratchFile.h"
#include "core/Conversions.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kManualEntry = 4; // InputTypeCode of hand-typed invoices
// Sent as invId when a hand-typed invoice is new.
constexpr int kNewInvoice = 0;

// OnNonZeroCode sets message only for a non-zero code; UnlessSuccess sets it whenever the answer
// is not a success.
enum class MsgRule { OnNonZeroCode, UnlessSuccess };

// Uploads a scrambled private copy of the image with the text parts and reads the answer. The
// copy lives in the scratch folder, never beside the user's image, and is gone afterwards.
int UploadScrambled(const char* path, const QString& imagePath, const UploadFields& fields, MsgRule rule,
                    QString& message)
{
    const QFileInfo image(imagePath);
    QString copy;
    // A missing image, a failed scratch file or a failed scramble leaves copy empty, and the call
    // returns -1 without any transfer.
    if (image.exists()) {
        // The scratch name is built from the image's base name with "_Mi" added, plus its
        // extension; "ticket.jpg" gives "ticket_Mi" and the extension.
        copy = CreateScratchFile(PathWithoutExtension(image.fileName()) + QStringLiteral("_Mi"),
                                 FileExtension(image.fileName()));
        if (!copy.isEmpty() && CHttpsCommonBase::ScrambleFile(imagePath, copy) != 0) {
            // A partly written copy is removed before giving up.
            QFile::remove(copy);
            copy.clear();
        }
    }
    if (copy.isEmpty())
        return -1;
    CHttpsCommon client;
    CHttpsCommonBase::Http_file_upload(CloudUrl(QString::fromLatin1(path)).toStdString(), client, copy,
                                       CHttpsCommonBase::UploadTokenHeader(), fields);
    // The copy is removed whatever the upload's outcome.
    QFile::remove(copy);

    ApiAnswer answer;
    // The response is wire-decoded before parsing, matching the encoding of the upload fields.
    const std::string text = DecodeWireValue(client.Response()).toStdString();
    if (!ParseApiAnswer(text, answer))
        return -1;
    if (rule == MsgRule::OnNonZeroCode ? answer.code != 0 : !answer.IsSuccess())
        message = answer.Msg();
    // Runs only on a parsed answer, after message has been set.
    CheckForcedLogout(text);
    return answer.code;
}

// Each value is wire-encoded, matching the decoding applied to the response.
UploadFields InputFields(int collectionType, int uid, const QString& origFileName)
{
    return {{"collectionType", EncodeWireValue(collectionType).toStdString()},
            {"uid", EncodeWireValue(uid).toStdString()},
            {"origFileName", EncodeWireValue(origFileName).toStdString()}};
}

} // namespace

int CInputRequests::InputInvoicePur(int uid, int collectionType, const QString& imagePath,
                                    const QString& origFileName, QString& message)
{
    // Purchase uploads hand back message only for a non-zero code.
    return UploadScrambled("/invoicepur/inputInvoicePur", imagePath,
                           InputFields(collectionType, uid, origFileName), MsgRule::OnNonZeroCode, message);
}

int CInputRequests::InputInvoiceReimb(int uid, int collectionType, const QString& imagePath,
                                      const QString& origFileName, int bid, QString& message)
{
    UploadFields fields = InputFields(collectionType, uid, origFileName);
    // bid is added after the three common fields, for the reimbursement upload only.
    fields.emplace_back("bid", EncodeWireValue(bid).toStdString());
    return UploadScrambled("/invoicereim/inputInvoiceReimb", imagePath, fields, MsgRule::UnlessSuccess,
                           message);
}

int CInputRequests::OtherInvoicePur(int uid, int invoiceType, const QString& billingDate,
                                    const QString& amountTax, const QString& val, QString& message)
{
    // invId kNewInvoice and collectionType kManualEntry mark the invoice as new and hand-typed.
    const QString body = CloudForm()
                             .Add("invId", kNewInvoice)
                             .Add("uid", uid)
                             .Add("invoiceType", invoiceType)
                             .Add("collectionType", kManualEntry)
                             .Add("billingDate", billingDate)
                             .Add("amountTax", amountTax)
                             .Add("val", val)
                             .Body();
    return PostWithMsgOnFailure("/invoicepur/otherInvoicePur", body, message);
}

int CInputRequests::OtherInvoiceReimb(int bid, int uid, int invoiceType, const QString& billingDate,
                                      const QString& amountTax, const QString& val, const QString& trueAmount,
                                      const QString& cause, QString& message)
{
    const QString body = CloudForm()
                             .Add("bid", bid)
                             .Add("invId", kNewInvoice)
                             .Add("uid", uid)
                             .Add("invoiceType", invoiceType)
                             .Add("collectionType", kManualEntry)
                             .Add("billingDate", billingDate)
                             .Add("amountTax", amountTax)
                             .Add("val", val)
                             .Add("trueAmount", trueAmount)
                             .Add("cause", cause)
                             .Body();
    return PostWithMsgOnFailure("/invoicereim/otherInvoiceReimb", body, message);
}

int CInputRequests::VerInvoicePur(int collectionType, int uid, int invId, int invoiceType,
                                  InvoiceElementInfo elements, QString& message)
{
    // elements.amount is sent under the name "totalAmount".
    const QString body = CloudForm()
                             .Add("invId", invId)
                             .Add("invoiceCode", elements.invoiceCode)
                             .Add("invoiceNumber", elements.invoiceNumber)
                             .Add("billingDate", elements.billingDate)
                             .Add("totalAmount", elements.amount)
                             .Add("checkCode", elements.checkCode)
                             .Add("uid", uid)
                             .Add("invoiceType", invoiceType)
                             .Add("collectionType", collectionType)
                             .Body();
    return PostWithMsgOnFailure("/invoicepur/verInvoicePur", body, message);
}

int CInputRequests::VerInvoiceReimb(int collectionType, int invoiceType, int uid, int invId,
                                    const QString& invoiceCode, const QString& invoiceNumber,
                                    const QString& billingDate, const QString& totalAmount,
                                    const QString& checkCode, const QString& trueAmount, const QString& cause,
                                    int bid, QString& message)
{
    // Sends the same fields as VerInvoicePur plus trueAmount, cause and bid, with the element
    // values passed as separate texts.
    const QString body = CloudForm()
                             .Add("invId", invId)
                             .Add("invoiceCode", invoiceCode)
                             .Add("invoiceNumber", invoiceNumber)
                             .Add("billingDate", billingDate)
                             .Add("totalAmount", totalAmount)
                             .Add("checkCode", checkCode)
                             .Add("uid", uid)
                             .Add("invoiceType", invoiceType)
                             .Add("collectionType", collectionType)
                             .Add("trueAmount", trueAmount)
                             .Add("cause", cause)
                             .Add("bid", bid)
                             .Body();
    return PostWithMsgOnFailure("/invoicereim/verInvoiceReimb", body, message);
}
