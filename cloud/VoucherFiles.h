#pragma once

#include <QString>

struct InvoiceRecord;

// Where an invoice's verification voucher is kept here and how a copy of it is made. The
// recognition and verification requests, the modify dialog, the capture print and the exports all
// go through these, so that a voucher is named and fetched the same way everywhere.

// True when voucherPath has the form of the cloud service's name for a voucher: a download that
// was given up leaves that name in the row.
bool IsServiceVoucherName(const QString& voucherPath);

// What a row's voucher names. Every road that shows, prints, exports or copies a voucher asks this
// first, so that a text from the service never opens a file here.
enum class VoucherKind {
    None,    // no voucher to use: empty, or a path that the program did not write
    Written, // a file the program wrote: inside the image library or beside the row's picture
    Service, // the service's name for it, fetched from the service
};

// picturePath is the row's own picture here; empty for a record of the cloud, whose image path is
// the service's name. Paths are compared canonical, so ".." and links cannot lead out.
VoucherKind KindOfVoucher(const QString& voucherPath, const QString& picturePath);
// The same for a row of the local store, whose picture is its image path.
VoucherKind KindOfVoucher(const InvoiceRecord& row);

// The voucher name of a service's answer as a row may keep it: the name in the service's form,
// else the empty text. picturePath as above.
QString KeptServiceVoucher(const QString& answerName, const QString& picturePath);

// The voucher of a row of the local store written to target: a service name is downloaded
// (descrambled), a file the program wrote copied; false for anything else. A failure keeps a good
// target.
bool FetchVoucher(const InvoiceRecord& row, const QString& target);

// Where the voucher of an invoice image is kept: beside it, named "<image stem>_凭证.pdf".
QString VoucherPathBeside(const QString& imagePath);

// The name an invoice's voucher is stored under: beside its image; an Excel row, or an invoice
// without an image here, gets a name no other voucher of today's library folder has ("Excel_" or
// "Voucher_", the server time to the millisecond, "_凭证.pdf").
QString LocalVoucherName(int collectionType, const QString& imgPath);

// Which request brings a service voucher down: the voucher download that follows a recognition
// or verification answer, or the download of a name that a row kept, as the exports fetch it.
enum class VoucherRoute { Answer, Stored };

// The voucher the service names, stored in a new file at wanted, or beside it with "_1", "_2"...
// when another file holds that name (which is never overwritten). Returns the file, or the empty
// text when it could not be fetched; nothing is then left behind.
QString StoreServiceVoucher(const QString& serviceName, const QString& wanted, VoucherRoute route);
