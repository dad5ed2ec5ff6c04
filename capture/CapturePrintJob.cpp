/*
 * Turns chosen invoice records into an ordered list of print sheets and draws them one at a time.
 * PlanSheets walks the records and, for each, appends the invoice sheet, then one sheet per
 * attachment, then one per voucher page. PDFs are rendered to JPEGs through the shared PdfEngine
 * along the way. Attachment and voucher pictures are scratch copies flagged so that RemoveScratch
 * deletes them after the print; invoice sheets are not flagged. The caller decodes each sheet with
 * LoadPicture and hands the image to PrintSheet, which starts a page and draws into the whole
 * printable area or a paper-sized box.
 */
#include "capture/CapturePrintJob.h"

#include "cloud/ScratchFile.h"
#include "cloud/VoucherFiles.h"
#include "core/FormPaper.h"
#include "core/config/SystemSettingInfo.h"
#include "core/image/PictureDecode.h"
#include "platform/pdf/PdfEngine.h"
#include "shell/print/CloudPicture.h"
#include "shell/print/PrintPlacement.h"
#include "store/DatabaseManage_sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>

namespace {

// Stem passed to every scratch copy and scratch file this job makes.
const QString kWorkStem = QStringLiteral("TempPrint");

// The picture of a record's invoice: its image, or for a PDF the JPEG of its first page beside it.
QString InvoicePicture(PdfEngine& engine, const InvoiceRecord& record)
{
    // No cloud picture gives an empty path, which PlanSheets still appends as a blank sheet.
    if (!HasCloudPicture(record))
        return {};
    if (!IsPdfName(record.imgPath))
        return record.imgPath;
    // The JPEG takes the PDF's path with its suffix swapped, e.g. a/b.pdf renders to a/b.jpg
    // beside it.
    const QString jpg = PathWithoutExtension(record.imgPath) + QStringLiteral(".jpg");
    RenderFirstPage(engine, record.imgPath, jpg);
    return jpg;
}

// The JPEG to print of an attachment: a private copy, or the first page of a PDF.
QString AttachmentPicture(PdfEngine& engine, const QString& path)
{
    // A non-PDF attachment is copied under a .jpg suffix, whatever its own suffix was.
    if (!IsPdfName(path))
        return CopyToScratch(path, kWorkStem, QStringLiteral(".jpg"));
    const ScratchFileGuard pdf(CopyToScratch(path, kWorkStem, QStringLiteral(".pdf")));
    ScratchFileGuard jpg(CreateScratchFile(kWorkStem, QStringLiteral(".jpg")));
    // On an empty path or a failed render, both guards leave scope unreleased and an empty path is
    // returned. Release hands only the JPEG's path out to the sheet, while the PDF copy goes with
    // its guard.
    if (pdf.Path().isEmpty() || jpg.Path().isEmpty() || !RenderFirstPage(engine, pdf.Path(), jpg.Path()))
        return {};
    return jpg.Release();
}

void AddAttachmentSheets(QList<CapturePrintSheet>& sheets, PdfEngine& engine, DatabaseManage_sqlite& store,
                         const InvoiceRecord& record)
{
    QStringList names, paths;
    // The names list is filled but not used; only the paths make sheets.
    store.GetImagePathsByIDs(record.annexid, names, paths);
    // A failed copy still appends a sheet with an empty path, which prints blank.
    for (const QString& path : paths)
        sheets.append({AttachmentPicture(engine, path), FormPaperInches(0), false, true});
}

// A private copy of the voucher: a file the program wrote copied, one whose download was given up
// (the row kept the service's name) fetched from the service.
QString VoucherCopy(const InvoiceRecord& record, const QString& suffix)
{
    const QString copy = CreateScratchFile(kWorkStem, suffix);
    // An empty scratch path is returned as is. A failed fetch removes the file it created and
    // returns empty, so the sheet prints blank and RemoveScratch skips it.
    if (copy.isEmpty() || FetchVoucher(record, copy))
        return copy;
    QFile::remove(copy);
    return {};
}

void AddVoucherSheets(QList<CapturePrintSheet>& sheets, PdfEngine& engine, const InvoiceRecord& record)
{
    const VoucherKind kind = KindOfVoucher(record);
    // Nothing for a record without a voucher, or for a written voucher whose file is no longer
    // there.
    if (kind == VoucherKind::None ||
        (kind == VoucherKind::Written && !QFileInfo(record.voucherPath).isFile()))
        return;
    if (!IsPdfName(record.voucherPath)) {
        sheets.append({VoucherCopy(record, QStringLiteral(".jpg")), {}, true, true});
        return;
    }
    const ScratchFileGuard pdf(VoucherCopy(record, QStringLiteral(".pdf")));
    // Stays 0 when the PDF copy failed, so no page sheets follow.
    int count = 0;
    // Page 0 only counts the pages; it writes nothing.
    if (!pdf.Path().isEmpty())
        engine.RenderPdfPageToJpeg(pdf.Path(), PathWithoutExtension(pdf.Path()) + QStringLiteral("_凭证.jpg"),
                                   0, &count);
    // Pages count from 1. A sheet is appended even when its scratch JPEG could not be made (an
    // empty path, so a blank sheet).
    for (int page = 1; page <= count; ++page) {
        const QString jpg = CreateScratchFile(kWorkStem, QStringLiteral(".jpg"));
        if (!jpg.isEmpty())
            engine.RenderPdfPageToJpeg(pdf.Path(), jpg, page, &count);
        sheets.append({jpg, {}, true, true});
    }
}

} // namespace

CapturePrintJob::CapturePrintJob(QPrinter& printer, QWidget* messageParent)
    : PrintSheetJob(printer, messageParent)
{
}

QList<CapturePrintSheet> CapturePrintJob::PlanSheets(const QList<InvoiceRecord>& records,
                                                     const PrintChoices& choices, PdfEngine& engine,
                                                     DatabaseManage_sqlite& store)
{
    // Vouchers print only when the user asked for them and the system setting returnVoucher is 1.
    const bool vouchers = choices.voucher && SystemSettingSnapshot()->invoiceSetups.returnVoucher == 1;
    QList<CapturePrintSheet> sheets;
    for (const InvoiceRecord& record : records) {
        // Input ways without an image of their own print a blank sheet.
        if (choices.invoice)
            sheets.append(
                {InvoicePicture(engine, record), FormPaperInches(record.invoiceType), false, false});
        if (choices.annex && !record.annexid.isEmpty())
            AddAttachmentSheets(sheets, engine, store, record);
        if (vouchers && !record.voucherPath.isEmpty())
            AddVoucherSheets(sheets, engine, record);
    }
    return sheets;
}

QImage CapturePrintJob::LoadPicture(const CapturePrintSheet& sheet)
{
    // A blank sheet has no file, so no decoding is tried.
    if (sheet.picture.isEmpty())
        return {};
    return DecodePicture(sheet.picture);
}

void CapturePrintJob::RemoveScratch(const QList<CapturePrintSheet>& sheets)
{
    // Only scratch sheets are removed, so invoice images stay on disk. Empty paths left by failed
    // copies are skipped.
    for (const CapturePrintSheet& sheet : sheets)
        if (sheet.scratch && !sheet.picture.isEmpty())
            QFile::remove(sheet.picture);
}

bool CapturePrintJob::PrintSheet(const CapturePrintSheet& sheet, const QImage& picture)
{
    // When the page cannot be started, nothing is drawn and the caller learns the job failed.
    if (!StartSheet())
        return false;
    const QSize printable = PrintablePixels(m_printer);
    // The whole printable area starts at the origin. Otherwise the paper size is converted at the
    // printer's resolution on both axes, and PrintItemRect places that box in the printable area
    // according to the paper's orientation.
    const QRect area = sheet.wholeArea
                           ? QRect(QPoint(0, 0), printable)
                           : PrintItemRect(printable,
                                           InchesToPrinterPixels(sheet.paperInches, m_printer.resolution(),
                                                                 m_printer.resolution()),
                                           IsLandscapePaper(m_printer));
    DrawPrintImage(m_painter, picture, area);
    return true;
}
