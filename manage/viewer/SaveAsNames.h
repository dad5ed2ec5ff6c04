#pragma once

#include <QString>

// File names of a save-as into a folder the user chose. Names and extensions that come from the
// server are reduced to a base name without separators, reserved characters or "..", an
// extension of 1 to 10 letters or digits (else "bin") and at most 255 bytes, so that every file
// lands inside the folder.

// The extension (without the dot) after the last "." of a server name, or "bin".
QString SafeExtension(const QString& serverName);

// A server file name reduced to a safe base name; empty when nothing usable is left.
QString SafeBaseName(const QString& serverName);

// path, or "<stem>(副)<ext>", "<stem>(副2)<ext>", ... whichever does not exist yet.
QString FreeFileName(const QString& path);

// The invoice's file in folder: its original name, else the server time (style 12) with the
// picture's extension; renamed by FreeFileName.
QString InvoiceSavePath(const QString& folder, const QString& origFileName, const QString& imgPath);

// The voucher beside the invoice file: "<stem>_凭证.<voucher's extension>".
QString VoucherSavePath(const QString& invoicePath, const QString& voucherPath);

// Attachment index (from 0) beside the invoice file: "<stem>_附件_<original name>", or
// "<stem>_附件_<nnnn>.<extension>" without one; renamed by FreeFileName.
QString AnnexSavePath(const QString& invoicePath, int index, const QString& origFileName,
                      const QString& imgPath);

// True when path names a file directly inside folder.
bool LiesInFolder(const QString& path, const QString& folder);
