#pragma once

#include <QString>

// Where an invoice's verification voucher is kept here and how a copy of it is made. The
// recognition and verification requests, the modify dialog, the capture print and the exports all
// go through these, so that a voucher is named and fetched the same way everywhere.

// True when voucherPath is the cloud service's name for the voucher rather than a file here: a
// download that was given up leaves that name in the row.
bool IsServiceVoucherName(const QString& voucherPath);

// The voucher written to target: a service name is downloaded (descrambled), a local file copied.
// A failure keeps a good target.
bool FetchVoucher(const QString& voucherPath, const QString& target);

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
