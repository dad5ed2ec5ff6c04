#pragma once

#include <QString>

// The voucher of a capture row whose download was given up, so that the row kept the service's
// name for it. The row is read again by its ID; the voucher is fetched under the name it would have
// had and the row's voucher_path then names that file. Blocks on the network and the store: run it
// off the window's thread. Returns the voucher to show: the local file, or the empty text when the
// row has none here and the fetch failed again (the row keeps the service's name).
QString FetchGivenUpVoucher(int id);
