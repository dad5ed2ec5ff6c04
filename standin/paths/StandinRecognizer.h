#pragma once

#include "standin/StandinRequest.h"

#include <json/json.h>
#include <string>

class StandinState;

// What the stand-in knows of one upload.
struct StandinUpload {
    std::string bytes;     // the file as uploaded (unscrambled)
    std::string localPath; // the client's path of the file ("file" text part)
    std::string origFileName;
    int collectionType = 0;
};

// Recognises an upload: the invoices of its catalogue entry (keyed by the file's SHA-256), or one
// generic invoice whose code and number derive from that hash. Each becomes an answer object of
// the recognition request, with its checks (a second upload of the same invoice fails the
// duplicate check; the organisation's cross-year setting judges its date), a voucher served scrambled, and
// for ".ofd" files a rendered image. Every invoice is kept in the stand-in's invoice store.
Json::Value RecognizeUpload(StandinState& state, const StandinUser& user, const StandinUpload& upload);

// How a verification treats an invoice the organisation holds already: as a further entry of it
// (a repeat, kept again) or as that invoice checked again (the capture view's verifications, which
// find repeats themselves).
enum class Verification { Entry, Again };

// One verified invoice from its elements (a catalogue-like description: "invoiceType",
// "invoiceCode", "invoiceNumber", "billingDate", "totalAmount", "amountTax", "checkCode", "val").
// An invoice of a code and number the organisation holds answers with the held invoice's values.
Json::Value VerifyElements(StandinState& state, const StandinUser& user, Json::Value elements,
                           int collectionType, Verification kind = Verification::Entry);

// The catalogue's description of the sample invoice of that code and number, or null.
Json::Value CatalogueInvoice(StandinState& state, const std::string& code, const std::string& number);

// The elements of a verification request (code, number, date, check code, amount) and of a
// hand-typed invoice (type, date, amount; number given), as VerifyElements takes them. The
// invoice's detail ("val") holds the verified elements, or the typed fields that were sent.
Json::Value VerifyRequestElements(const StandinRequest& request);
Json::Value ManualRequestElements(const StandinRequest& request, const std::string& invoiceNumber);
