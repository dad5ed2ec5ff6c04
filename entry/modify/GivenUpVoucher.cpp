#include "entry/modify/GivenUpVoucher.h"

#include "cloud/VoucherFiles.h"
#include "store/DatabaseManage_sqlite.h"

#include <QFile>
#include <QFileInfo>

QString FetchGivenUpVoucher(int id)
{
    DatabaseManage_sqlite store; // this thread's own connection
    InvoiceRecord row;
    if (store.GetInvoiceById(id, row) != 0)
        return {};
    const VoucherKind kind = KindOfVoucher(row);
    if (kind == VoucherKind::Written && QFileInfo(row.voucherPath).isFile())
        return row.voucherPath; // fetched since the row was listed
    if (kind != VoucherKind::Service)
        return {};
    const QString local = StoreServiceVoucher(
        row.voucherPath, LocalVoucherName(row.collectionType, row.imgPath), VoucherRoute::Stored);
    if (local.isEmpty())
        return {};
    // A re-check may have stored another voucher meanwhile: that one stands.
    if (store.UpdateVoucherPath(id, row.voucherPath, local) != 0) {
        QFile::remove(local);
        return {};
    }
    return local;
}
