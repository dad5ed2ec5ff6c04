#pragma once

#include "core/records/InvoiceRecord.h"

#include <QString>
#include <QStringList>
#include <vector>

// What 另存为 of the modify dialog copies for one record into a folder the user chose. Copies
// never overwrite: each takes the "(副)" rule, and names from the record stay inside the folder.
struct ModifySaveAs {
    InvoiceRecord record;
    QString folder; // ends with a separator
    bool invoice = true;
    bool voucher = false; // the voucher was chosen and the voucher switch is on
    QString picture;      // the record's own picture here; empty for a record of the cloud
    std::vector<bool> annexes;
    // The attachments' original names and image paths, in id order.
    QStringList annexNames, annexPaths;

    // Copies the chosen files; the file names of those that failed. Reads the server's clock, so
    // it runs off the window's thread.
    QStringList Copy() const;
};
