/*
 * Downloads, off the UI thread, every picture the viewer shows for a record and asks for the form
 * holding it, returning them all in one ViewerRecordFiles. Each downloaded path is wrapped in a
 * shared scratch-file guard held by the result.
 */
#include "manage/viewer/ViewerRecordFiles.h"

#include "cloud/requests/CInvoiceManageRequests.h"
#include "core/TextUtils.h"
#include "platform/pdf/PdfEngine.h"
#include "shell/print/CloudPicture.h"

namespace {

class Fetcher {
public:
    explicit Fetcher(ViewerRecordFiles& files) : m_files(files) {}

    QString Fetch(const QString& cloudName)
    {
        // One PdfEngine serves every fetch of the record. Only a non-empty path gets a guard.
        QString path = FetchCloudPicture(m_engine, cloudName);
        if (!path.isEmpty())
            m_files.files.push_back(std::make_shared<ScratchFileGuard>(path));
        return path;
    }

private:
    ViewerRecordFiles& m_files;
    PdfEngine m_engine;
};

QString AnnexCloudName(const InvoiceRecord& record, const QString& id, const ViewerRecordSource& from)
{
    // Source 3 asks the cloud for each id and takes its first path. Source 2 looks the id up in
    // the copied annex records. Any other source yields an empty name.
    if (from.source == 3) {
        QStringList paths, names;
        QString msg;
        if (record.inputType == 1)
            CInvoiceManageRequests::SelAnnexPur(id, paths, names, msg);
        else if (record.inputType == 2)
            CInvoiceManageRequests::SelAnnexReimb(id, paths, names, msg);
        return paths.value(0); // a failed request shows no message
    }
    if (from.source == 2)
        for (const InvoiceRecord& annex : from.annexRecords)
            if (annex.id == id.toInt())
                return annex.imgPath;
    return {};
}

} // namespace

ViewerRecordFiles FetchViewerRecordFiles(const InvoiceRecord& record, const ViewerRecordSource& from)
{
    ViewerRecordFiles files;
    Fetcher fetcher(files);
    if (!record.imgPath.isEmpty())
        files.picture = fetcher.Fetch(record.imgPath);
    // The form is asked for either right after the picture or at the very end, depending on
    // panelFirst.
    if (from.panelFirst)
        files.panel = ReimbursementPanelOf(record);
    files.voucherTab = !record.voucherPath.isEmpty() && from.returnVoucher;
    if (files.voucherTab)
        files.voucher = fetcher.Fetch(record.voucherPath);
    if (!record.annexid.isEmpty())
        for (const QString& id : SplitString(QStringLiteral(","), record.annexid))
            files.attachments << fetcher.Fetch(AnnexCloudName(record, id, from)); // even an empty name
    if (!from.panelFirst)
        files.panel = ReimbursementPanelOf(record);
    return files;
}
