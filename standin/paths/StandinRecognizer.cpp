/*
 * Turns uploads and verification requests into invoice answer objects and keeps each new invoice
 * in the state's StandinInvoiceStore. A catalogue is loaded once per state from the recognition
 * catalogue and the invoice field list. It maps sample files, by SHA-256 and by file name, to
 * their invoice descriptions; a file it does not know gets one generic invoice built from its
 * hash. AnswerObject is the path every answer takes: it adds the repeat and cross-year checks,
 * writes a scrambled voucher PDF, and stores the answer unless it re-verifies a held invoice. A
 * verification uses the request's fields, or the held invoice's values when the organisation
 * already has that code and number.
 */
#include "standin/paths/StandinRecognizer.h"

#include "core/AmountText.h"
#include "core/CrossYearDate.h"
#include "core/JsonAccess.h"
#include "standin/StandinPdf.h"
#include "standin/StandinState.h"
#include "standin/StandinWire.h"
#include "standin/paths/PathSupport.h"
#include "standin/paths/StandinInvoiceStore.h"
#include "standin/paths/StandinOrgSettings.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace {

// AnyCheckFailed counts only kCheckFailed, so a check code of 0 (not checked) never fails an
// invoice.
constexpr int kCheckPassed = 1;
constexpr int kCheckFailed = 2;

// Each state has one Catalogue, filled once by LoadedCatalogue and afterwards only looked up.
struct Catalogue {
    std::once_flag loaded;
    std::map<std::string, Json::Value> invoicesByHash; // SHA-256 -> array of invoice descriptions
    std::map<std::string, Json::Value> invoicesByName; // the sample's file name -> the same
    std::map<int, std::string> typeNames;
    std::set<int> typesInWords; // types whose fields hold the amount in words
};

Catalogue& LoadedCatalogue(StandinState& state)
{
    Catalogue& catalogue = state.Extension<Catalogue>();
    // call_once lets the first caller load both seed files while concurrent callers wait, so no
    // lookup sees half-filled maps.
    std::call_once(catalogue.loaded, [&] {
        const Json::Value root = LoadSeedJson(state, "recognition-catalogue.json");
        for (const Json::Value& sample : root["samples"]) {
            const std::string file = sample["file"].asString();
            const std::string bytes = ReadSeedFile(state, file);
            // A sample whose file cannot be read gets no hash entry, but it is still known by its
            // file name below.
            if (!bytes.empty())
                catalogue.invoicesByHash[Sha256Hex(bytes)] = sample["invoices"];
            // When the path has no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole
            // name becomes the key.
            catalogue.invoicesByName[file.substr(file.rfind('/') + 1)] = sample["invoices"];
        }
        const Json::Value fields = LoadSeedJson(state, "invoice-fields.json");
        for (const Json::Value& type : fields["invoices"]) {
            const int code = type["invoiceType"].asInt();
            catalogue.typeNames[code] = type["invoiceTypeCn"].asString();
            // A type's "fields" is either its own list of pairs or the name of a shared list in
            // the same file. A type goes into typesInWords when any pair's first text is
            // "amountTaxCN".
            const Json::Value& list =
                type["fields"].isString() ? fields[type["fields"].asString()] : type["fields"];
            for (const Json::Value& pair : list)
                if (pair[0].asString() == "amountTaxCN")
                    catalogue.typesInWords.insert(code);
        }
    });
    return catalogue;
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    if (text.size() < suffix.size())
        return false;
    return std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// Digits taken from the hash, so one file always gives the same invoice.
std::string HashDigits(const std::string& hash, size_t from, size_t count)
{
    std::string digits;
    // Each hex digit becomes its value mod 10 (for example 'f', which is 15, gives 5). The index
    // wraps round the hash, so any start and count yield exactly count digits.
    for (size_t i = from; digits.size() < count; ++i)
        digits += static_cast<char>('0' + std::stoi(hash.substr(i % hash.size(), 1), nullptr, 16) % 10);
    return digits;
}

Json::Value GenericInvoice(const std::string& hash, bool electronic)
{
    Json::Value elements(Json::objectValue);
    // An upload ending in .ofd or .pdf gets invoice type 10, and anything else type 4.
    elements["invoiceType"] = electronic ? 10 : 4;
    elements["invoiceCode"] = "0" + HashDigits(hash, 0, 11);
    elements["invoiceNumber"] = HashDigits(hash, 11, 8);
    // Month and day come from the character codes of hash[20] and hash[21]. For example, 'a' (97)
    // gives 97 % 9 = 7, so month 08, and '3' (51) gives 51 % 10 = 1, so day 11, making
    // "2019-08-11".
    elements["billingDate"] =
        "2019-0" + std::to_string(1 + hash[20] % 9) + "-1" + std::to_string(hash[21] % 10);
    // Four hex digits set the whole part, which is at least 1: "00ff" is 255, 255 * 10 + 100 =
    // 2650, and 2650 / 100 = 26. The two decimals come from other hash digits, not from this
    // value.
    const int cents = std::stoi(hash.substr(24, 4), nullptr, 16) * 10 + 100;
    const std::string amount = std::to_string(cents / 100) + "." + HashDigits(hash, 30, 2);
    elements["totalAmount"] = amount;
    elements["amountTax"] = amount;
    elements["checkCode"] = HashDigits(hash, 40, 20);
    elements["salesName"] = "苏州样例商贸有限公司";
    elements["purchaserName"] = "苏州示范贸易有限公司";
    elements["commodityName"] = "办公用品";
    // val repeats the main fields as the recognition detail, marked with state "1".
    Json::Value val(Json::objectValue);
    for (const char* key : {"invoiceCode", "invoiceNumber", "billingDate", "totalAmount", "amountTax",
                            "checkCode", "salesName", "purchaserName"})
        val[key] = elements[key];
    val["state"] = "1";
    val["administrativeDivisionName"] = "江苏";
    val["invoiceType"] = elements["invoiceType"];
    elements["val"] = val;
    return elements;
}

Json::Value CodeAndName(int value, const std::string& description, const char* valueKey = "value")
{
    Json::Value object(Json::objectValue);
    object[valueKey] = value;
    object["description"] = description;
    return object;
}

std::string CollectionName(int code)
{
    static const char* const names[] = {"未知",     "扫描仪录入", "扫码枪录入", "Excel录入",
                                        "手动录入", "图片录入",   "移动端录入"};
    // Codes 0 to 6 are named; any other code gives an empty text.
    return code >= 0 && code <= 6 ? names[code] : "";
}

// Copies the description's "checks" (key to [code, msg]) into the linkInfo object. repeatEntry is
// set last, so it replaces any repeat check the description carried.
Json::Value CheckResults(const Json::Value& elements, bool duplicate)
{
    Json::Value links(Json::objectValue);
    for (const std::string& key : elements["checks"].getMemberNames()) {
        const Json::Value& check = elements["checks"][key];
        links[key]["code"] = check[0].asInt();
        links[key]["msg"] = check[1].asString();
    }
    links["repeatEntry"]["code"] = duplicate ? kCheckFailed : kCheckPassed;
    links["repeatEntry"]["msg"] = duplicate ? "重复录入" : "非重复录入";
    return links;
}

// The organisation's cross-year check of an invoice, judged on the stand-in's clock as local
// time; whatever a sample or a held invoice said before does not count.
Json::Value CrossYearCheck(StandinState& state, const StandinUser& user, const std::string& billingDate)
{
    std::string monthDay;
    {
        // The settings lock is held only while the setting is copied, and is released before the
        // date test.
        StandinOrgSettings& settings = OrgSettings(state, user.organisation);
        std::lock_guard lock(settings.mutex);
        monthDay = settings.invoiceSetups["checkCrossYear"].asString();
    }
    Json::Value check(Json::objectValue);
    if (monthDay.empty()) { // the organisation has the check off
        check["code"] = 0;
        check["msg"] = "不检测";
        return check;
    }
    const bool crossYear =
        IsCrossYearInvoice(QString::fromStdString(billingDate), QString::fromStdString(monthDay),
                           QDateTime::fromMSecsSinceEpoch(state.NowMs()));
    check["code"] = crossYear ? kCheckFailed : kCheckPassed;
    check["msg"] = crossYear ? "跨年发票" : "非跨年发票";
    return check;
}

bool AnyCheckFailed(const Json::Value& links)
{
    for (const std::string& key : links.getMemberNames())
        if (links[key]["code"].asInt() == kCheckFailed)
            return true;
    return false;
}

// A one-page voucher (A4): a framed form with ruled lines and the invoice number, in PDF
// operators, so that the server needs no fonts of its own.
std::string VoucherPdf(const std::string& number)
{
    // Only letters and digits reach the PDF text operand, so a parenthesis or backslash in the
    // number cannot end or escape the string.
    std::string shown;
    for (const char c : number)
        if (std::isalnum(static_cast<unsigned char>(c)))
            shown += c;
    return MinimalPdf({"2 w 40 40 515 760 re S 1 w 80 700 m 515 700 l S 80 650 m 515 650 l S "
                       "80 600 m 515 600 l S 0.2 0.4 0.8 rg 80 720 200 40 re f 0 g BT /F1 14 Tf 300 "
                       "735 Td (" +
                       shown + ") Tj ET"},
                      true);
}

std::string RenderedOfdImage(const std::string& number)
{
    // Draws a fixed 600x400 white image with a frame and "OFD" plus the number, and returns it as
    // raw PNG bytes. RecognizeUpload stores these bytes without Scramble, unlike the voucher.
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawRect(10, 10, 580, 380);
    painter.drawText(40, 60, QString::fromStdString("OFD " + number));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toStdString();
}

// A held invoice (its answer object) described as the catalogue describes one: its values and
// its checks, but for the duplicate test, which every answer makes anew.
Json::Value HeldElements(const Json::Value& held)
{
    Json::Value elements(Json::objectValue);
    elements["invoiceType"] = held["invoiceType"]["value"];
    for (const char* key : {"invoiceCode", "invoiceNumber", "billingDate", "totalAmount", "amountTax",
                            "checkCode", "salesName", "purchaserName", "commodityName", "val"})
        elements[key] = held[key];
    Json::Value links;
    elements["checks"] = Json::Value(Json::objectValue);
    // If linkInfo is not parseable JSON or not an object, "checks" stays empty, so only the checks
    // the caller adds will apply.
    if (!JsonParseString(held["linkInfo"].asString(), links) || !links.isObject())
        return elements;
    for (const std::string& key : links.getMemberNames()) {
        // The repeat result is dropped here because AnswerObject works it out anew for each
        // answer.
        if (key == "repeatEntry")
            continue;
        Json::Value check(Json::arrayValue);
        check.append(links[key]["code"]);
        check.append(links[key]["msg"]);
        elements["checks"][key] = check;
    }
    return elements;
}

// The answer object of one invoice; the invoice is kept in the store. A re-verified invoice
// (heldPurId not 0) answers under its own id and is neither a repeat of itself nor kept again.
Json::Value AnswerObject(StandinState& state, const StandinUser& user, const Json::Value& elements,
                         int collectionType, const std::string& origFileName, int heldPurId = 0)
{
    Catalogue& catalogue = LoadedCatalogue(state);
    StandinInvoiceStore& store = state.Extension<StandinInvoiceStore>();
    const int type = elements["invoiceType"].asInt();
    const std::string code = elements["invoiceCode"].asString();
    const std::string number = elements["invoiceNumber"].asString();
    // The page from "val" is passed so that the pages of one multi-page invoice do not count as
    // repeats of each other. A re-verification skips the repeat test entirely.
    const bool duplicate =
        heldPurId == 0 && store.Contains(user.organisation, code, number, elements["val"]["page"].asString());
    Json::Value links = CheckResults(elements, duplicate);
    // Setting this after CheckResults means the organisation's current cross-year result replaces
    // any checkCrossYear the description carried.
    links["checkCrossYear"] = CrossYearCheck(state, user, elements["billingDate"].asString());
    const int purId = heldPurId != 0 ? heldPurId : store.NextId();

    Json::Value a(Json::objectValue);
    a["annexid"] = "";
    a["orgId"] = user.organisation; // invoices belong to the organisation
    a["origFileName"] = origFileName;
    a["vid"] = purId;
    a["uid"] = user.uid;
    a["annexType"] = CodeAndName(0, "");
    a["invoiceNumber"] = number;
    a["invoiceType"] = CodeAndName(type, catalogue.typeNames.count(type) ? catalogue.typeNames[type] : "");
    a["inputType"] = CodeAndName(collectionType, CollectionName(collectionType));
    // examineState is 1 when any check, the repeat and cross-year checks included, gave
    // kCheckFailed, and 2 otherwise. For example, a second upload of the same file answers 1.
    a["examineState"] =
        AnyCheckFailed(links) ? CodeAndName(1, "审核失败", "val") : CodeAndName(2, "审核成功", "val");
    a["purId"] = purId;
    a["invoiceCode"] = code;
    a["purchaserName"] = elements["purchaserName"];
    a["checkCode"] = elements["checkCode"];
    a["collectionType"] = CodeAndName(collectionType, CollectionName(collectionType));
    // An amount the invoice's description does not give is left out, not answered empty.
    for (const char* key : {"totalAmount", "amountTax"})
        if (!elements[key].isNull())
            a[key] = elements[key];
    a["billingDate"] = elements["billingDate"];
    a["inputer"] = user.name;
    a["salesName"] = elements["salesName"];
    a["depId"] = user.depId;
    a["commodityName"] = elements["commodityName"];
    a["angle"] = 0;
    a["linkInfo"] = CompactJson(links);
    Json::Value val = elements["val"];
    // For types whose fields show the amount in words, the capital form is derived from val's
    // amountTax when the detail lacks it. It then appears in both invoiceInfo and the stored
    // "val".
    if (catalogue.typesInWords.count(type) && !val.isMember("amountTaxCN") && val.isMember("amountTax"))
        val["amountTaxCN"] =
            AmountToChineseCapital(QString::fromStdString(val["amountTax"].asString()).toDouble())
                .toStdString();
    a["invoiceInfo"] = CompactJson(val);
    if (elements.isMember("region"))
        a["region"] = elements["region"];

    // A fresh voucher file, named from the purId, is written for every answer, re-verifications
    // included.
    const std::string voucher =
        StandinState::NewFileName("invoiceimg-voucher-" + std::to_string(purId), ".pdf");
    state.PutFile(voucher, Scramble(state, VoucherPdf(number)));
    a["voucherPath"] = voucher;

    if (heldPurId != 0)
        return a;
    // The stored copy also keeps the detail as an object under "val", while the answer gives it
    // only as text in invoiceInfo.
    Json::Value stored = a;
    stored["val"] = val;
    store.Add(stored);
    return a;
}

} // namespace

Json::Value RecognizeUpload(StandinState& state, const StandinUser& user, const StandinUpload& upload)
{
    const Catalogue& catalogue = LoadedCatalogue(state);
    const std::string hash = Sha256Hex(upload.bytes);
    // Both the client's path and the original name are tested, ignoring case, so either one ending
    // in .ofd or .pdf counts.
    const bool ofd = EndsWithNoCase(upload.localPath, ".ofd") || EndsWithNoCase(upload.origFileName, ".ofd");
    const bool pdf = EndsWithNoCase(upload.localPath, ".pdf") || EndsWithNoCase(upload.origFileName, ".pdf");
    // The program re-encodes an imported image: a sample imported by its own name is known too.
    const std::string name = upload.origFileName.substr(upload.origFileName.find_last_of("/\\") + 1);
    Json::Value described(Json::arrayValue);
    // Lookup goes by exact bytes first, then by the sample's file name, then falls back to one
    // generic invoice. A catalogue entry may describe several invoices, and each one gets its own
    // answer, id and store entry.
    if (const auto it = catalogue.invoicesByHash.find(hash); it != catalogue.invoicesByHash.end())
        described = it->second;
    else if (const auto named = catalogue.invoicesByName.find(name); named != catalogue.invoicesByName.end())
        described = named->second;
    else
        described.append(GenericInvoice(hash, ofd || pdf));

    Json::Value data(Json::arrayValue);
    for (const Json::Value& elements : described) {
        Json::Value answer = AnswerObject(state, user, elements, upload.collectionType, upload.origFileName);
        // Each invoice of an .ofd upload gets its own rendered image, named by that invoice's
        // purId.
        if (ofd) {
            const std::string image =
                StandinState::NewFileName("ofd-" + std::to_string(answer["purId"].asInt()), ".png");
            state.PutFile(image, RenderedOfdImage(answer["invoiceNumber"].asString()));
            answer["ofdImgPath"] = image;
        }
        data.append(answer);
    }
    return data;
}

Json::Value CatalogueInvoice(StandinState& state, const std::string& code, const std::string& number)
{
    const Catalogue& catalogue = LoadedCatalogue(state);
    // This searches the name map because every sample has a name entry, even when its file could
    // not be read for hashing. The first match in file-name order wins.
    for (const auto& [file, invoices] : catalogue.invoicesByName)
        for (const Json::Value& invoice : invoices)
            if (invoice["invoiceCode"].asString() == code && invoice["invoiceNumber"].asString() == number)
                return invoice;
    return Json::Value();
}

Json::Value VerifyElements(StandinState& state, const StandinUser& user, Json::Value elements,
                           int collectionType, Verification kind)
{
    const Json::Value held = state.Extension<StandinInvoiceStore>().Find(
        user.organisation, elements["invoiceCode"].asString(), elements["invoiceNumber"].asString());
    // A held invoice's elements replace the request's entirely, so once the code and number match,
    // the request's other fields no longer count.
    if (!held.isNull())
        elements = HeldElements(held);
    // These two checks are set afterwards and overwrite any the held invoice carried: OCR not
    // checked (0) and automatic verification passed.
    elements["checks"]["ocrRecog"] = Json::Value(Json::arrayValue);
    elements["checks"]["ocrRecog"].append(0);
    elements["checks"]["ocrRecog"].append("不检测");
    elements["checks"]["autoVer"] = Json::Value(Json::arrayValue);
    elements["checks"]["autoVer"].append(kCheckPassed);
    elements["checks"]["autoVer"].append("查验成功");
    // With Entry, or when nothing is held, purId 0 makes AnswerObject run the repeat test and keep
    // a new copy. In that case a held invoice answers as a failed repeat.
    const bool again = kind == Verification::Again && !held.isNull();
    return AnswerObject(state, user, elements, collectionType, "", again ? held["purId"].asInt() : 0);
}

Json::Value VerifyRequestElements(const StandinRequest& request)
{
    Json::Value elements(Json::objectValue);
    elements["invoiceType"] = request.IntField("invoiceType");
    Json::Value val(Json::objectValue);
    for (const char* key : {"invoiceCode", "invoiceNumber", "billingDate", "checkCode", "totalAmount"})
        elements[key] = val[key] = request.Field(key);
    // The request sends one amount, which is answered as both totalAmount and amountTax; val keeps
    // it only as totalAmount.
    elements["amountTax"] = request.Field("totalAmount");
    elements["val"] = val;
    return elements;
}

Json::Value ManualRequestElements(const StandinRequest& request, const std::string& invoiceNumber)
{
    Json::Value elements(Json::objectValue);
    elements["invoiceType"] = request.IntField("invoiceType");
    elements["billingDate"] = request.Field("billingDate");
    elements["amountTax"] = request.Field("amountTax");
    elements["totalAmount"] = request.Field("amountTax");
    // A hand-typed invoice has an empty code, and its number is whatever the caller passes.
    elements["invoiceCode"] = "";
    elements["invoiceNumber"] = invoiceNumber;
    Json::Value val;
    // val is the sent JSON object; a missing, unparseable or non-object text gives an empty
    // object.
    if (!JsonParseString(request.Field("val"), val) || !val.isObject())
        val = Json::Value(Json::objectValue);
    elements["val"] = val;
    return elements;
}
