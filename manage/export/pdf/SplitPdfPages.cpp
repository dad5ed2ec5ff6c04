/*
 * Merges a stored invoice page with a newly captured one into one PDF and tracks whether all of
 * the invoice's pages are in. A PDF partner is rendered into JPEG pages in a temporary folder, and
 * the new page is inserted at its number. A picture partner is simply followed by the new page.
 * DistinctMergedPages counts the record's page markers, so a repeated page does not complete the
 * invoice early.
 */
#include "manage/export/pdf/SplitPdfPages.h"

#include "core/Folders.h"
#include "core/TextUtils.h"
#include "platform/pdf/PdfEngine.h"
#include "platform/pdf/PdfWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The path with its last extension, in any case, replaced by ".pdf".
QString MergedPath(const QString& page)
{
    const qsizetype dot = page.lastIndexOf(u'.');
    const qsizetype slash = page.lastIndexOf(u'/');
    // For example, "a/b/page.JPG" gives "a/b/page.pdf". A dot in a folder name, or a leading dot
    // in the file name, is kept, so "/x.y/.hidden" gives "/x.y/.hidden.pdf".
    return (dot > slash + 1 ? page.left(dot) : page) + QStringLiteral(".pdf");
}

// The PDF's pages as JPEG files in folder, in order; none when it cannot be rendered.
QStringList RenderPages(PdfEngine& engine, const QString& pdf, const QString& folder)
{
    QStringList pages;
    // Pages are tried from 0 up to the first one the engine does not report as 1 or whose file is
    // missing.
    for (int k = 0;; ++k) {
        const QString page = folder + QStringLiteral("/%1.jpg").arg(k);
        if (engine.SavePdfPageAsJpeg(pdf, page, k) != 1 || !QFile::exists(page))
            return pages;
        pages.append(page);
    }
}

void InsertAtPage(QStringList& pages, const QString& page, int number)
{
    // Numbers are 1-based: 0 or less puts the page first, and a number beyond the count appends
    // it. For example, number 2 on three pages inserts at index 1.
    if (number < 1)
        pages.prepend(page);
    else if (number <= pages.size())
        pages.insert(number - 1, page);
    else
        pages.append(page);
}

} // namespace

int DistinctMergedPages(const QString& mergePage)
{
    QStringList numbers;
    int unknown = 0;
    for (const QString& marker : mergePage.split(u'&', Qt::SkipEmptyParts)) {
        // Only the text before the first '/' is the number, so "2/3" gives 2. Values are compared
        // after toInt, so "02" and "2" are the same page.
        const QString number = marker.section(u'/', 0, 0).trimmed();
        bool isNumber = false;
        const int value = number.toInt(&isNumber);
        // Every marker that is not a number counts as a page of its own, repeats included; for
        // example, "1/3&1/3&?" gives 1 + 1 = 2.
        if (!isNumber)
            ++unknown;
        else if (!numbers.contains(QString::number(value)))
            numbers.append(QString::number(value));
    }
    return static_cast<int>(numbers.size()) + unknown;
}

QString SplitPdfPages(InvoiceRecord& record, PdfEngine& engine, QStringList mergeList, QStringList* consumed)
{
    if (mergeList.size() < 2)
        return {};
    const QString partner = mergeList[0];
    const QString page = mergeList[1];
    // The kind is judged by ".pdf" anywhere in the name, case-sensitively.
    const bool partnerIsPdf = partner.contains(QStringLiteral(".pdf"));
    // The render folder goes away with scratch when this function returns, so rendered pages live
    // only until the merged PDF is saved.
    QTemporaryDir scratch(GetTempWorkDir() + QStringLiteral("merge-XXXXXX"));
    if (!scratch.isValid())
        return {};
    QStringList pages;
    if (partnerIsPdf) {
        pages = RenderPages(engine, partner, scratch.path());
        // A partner whose pages cannot be read would be lost with the merge.
        if (pages.isEmpty())
            return {};
        const int number = _wtoi(mergeList.value(2));
        // A number of -1 leaves the new page out of the page list; any other number places it
        // through InsertAtPage.
        if (number != -1)
            InsertAtPage(pages, page, number);
    } else {
        pages = {partner, page};
    }
    PdfWriter document;
    if (!document.IsValid())
        return {};
    for (const QString& p : pages)
        if (!document.AddImagePage(p))
            return {};
    const QString merged = MergedPath(page);
    if (!document.SaveToFile(merged))
        return {};
    // The merged PDF may carry an input's own name, for example a new page already named "x.pdf";
    // that file is neither deleted nor listed.
    for (const QString& input : {partner, page}) {
        if (QFileInfo(input) == QFileInfo(merged))
            continue;
        if (consumed)
            consumed->append(input);
        else
            QFile::remove(input);
    }
    // A page captured twice must not make the invoice look whole before its last page came.
    const int placed =
        record.mergePage.isEmpty() ? static_cast<int>(pages.size()) : DistinctMergedPages(record.mergePage);
    // Without markers, the size of the page list counts instead. For example, count 3 with markers
    // "1/3&2/3&2/3" gives 2 distinct pages, so the flag stays unset.
    const int count = _wtoi(mergeList.value(3));
    // A negative count never sets the flag, and this code only ever sets it, never clears it.
    if (count == 0 || (count > 0 && placed >= count))
        record.pdfHasText = true;
    return merged;
}
