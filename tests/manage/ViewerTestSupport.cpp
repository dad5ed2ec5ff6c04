/*
 * Helpers for the viewer tests. Some build picture and PDF bytes, store them on the StandinState
 * scrambled as downloads serve them, add archive rows, and make matching records. Others read
 * results back: RenderPdf renders pages with Poppler, PdfPageSizes scans MediaBox text,
 * PdfPageText extracts page text, and InkBox finds the box of a page's dark pixels.
 */
#include "manage/ViewerTestSupport.h"

#include "standin/StandinState.h"
#include "standin/paths/PathSupport.h"
#include "standin/paths/StandinReimbStore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <poppler-qt6.h>

namespace qvtest {

QByteArray PictureBytes(const QSize& size, int dpi, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own scope so painting ends before the image is saved.
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 8));
        // An 8-pixel pen on a rectangle inset by 4 covers pixels 0 to 8 from each edge, so the ink
        // box is the whole picture.
        painter.drawRect(image.rect().adjusted(4, 4, -4, -4));
    }
    // Dots per metre from dpi, e.g. 300 gives 11811.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

QByteArray PdfBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dpi A4 is 595x842 points, so this fill blackens the whole page.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    painter.fillRect(QRect(0, 0, 595, 842), Qt::black);
    painter.end();
    return bytes;
}

void PutCloudFile(StandinState& state, const QString& name, const QByteArray& bytes)
{
    // Scramble is applied here so the download path yields the original bytes.
    state.PutFile(name.toStdString(), Scramble(state, bytes.toStdString()));
}

void AddArchiveRow(StandinState& state, int id, const QString& imgPath, const QString& origFileName,
                   int inputType)
{
    Json::Value row;
    row["invId"] = id;
    // vid is id plus 10000, the same rule CloudRecord uses, so rows and records match.
    row["vid"] = id + 10000;
    row["orgId"] = 1001;
    row["yeared"] = 2024;
    row["monthed"] = 6;
    row["dayed"] = 1;
    row["imgPath"] = imgPath.toStdString();
    row["origFileName"] = origFileName.toStdString();
    row["angle"] = 0;
    row["invoiceType"]["value"] = 101;
    row["inputType"]["value"] = inputType;
    StandinReimbStore& store = ReimbStore(state);
    // The store is shared through its mutex, so the row is added under its lock.
    std::lock_guard lock(store.mutex);
    store.archive.push_back(row);
}

InvoiceRecord CloudRecord(int id, int invoiceType, int collectionType, const QString& imgPath)
{
    InvoiceRecord record;
    record.id = id;
    record.vid = id + 10000;
    record.orgId = 1001;
    record.invoiceType = invoiceType;
    record.collectionType = collectionType;
    record.inputType = 1;
    record.imgPath = imgPath;
    // The id padded to eight digits, e.g. 5 gives "00000005".
    record.invoiceNumber = QStringLiteral("%1").arg(id, 8, 10, QChar(u'0'));
    return record;
}

QList<QImage> RenderPdf(const QString& path, int dpi)
{
    QList<QImage> pages;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    // An unloadable file yields no pages, so callers' page-count checks fail rather than crash.
    if (!document)
        return pages;
    for (int i = 0; i < document->numPages(); ++i)
        pages << document->page(i)->renderToImage(dpi, dpi);
    return pages;
}

QList<QSizeF> PdfPageSizes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QList<QSizeF> sizes;
    // Captures width and height of boxes starting at 0 0; a file that fails to open reads empty
    // and gives an empty list.
    auto it = QRegularExpression(QStringLiteral(R"(/MediaBox \[ ?0 0 ([\d.]+) ([\d.]+) ?\])"))
                  .globalMatch(QString::fromLatin1(file.readAll()));
    while (it.hasNext()) {
        const auto m = it.next();
        sizes.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    return sizes;
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); // a left-over temporary too
}

QString PdfPageText(const QString& path, int page)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    // A missing document or a page number past the end gives empty text.
    if (!document || page >= document->numPages())
        return {};
    return document->page(page)->text(QRectF());
}

QRect InkBox(const QImage& page)
{
    // Bounds start inverted so the first dark pixel sets them; if none is found right stays -1 and
    // a null rect is returned.
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x)
            if (qGray(line[x]) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    // The rectangle is built from two corners and includes both, so dark columns 10 to 19 give
    // width 10.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace qvtest
