#include "platform/pdf/PdfEngine.h"

#include "core/image/CDib.h"
#include "core/image/DibQImage.h"
#include "core/image/ImageFiles.h"
#include "platform/pdf/PageJpegEncoder.h"
#include "platform/pdf/PdfPageRasterizer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <cmath>
#include <malloc.h>
#include <map>
#include <memory>
#include <optional>
#include <poppler-qt6.h>
#include <sys/stat.h>

namespace {
constexpr double kRenderDpi = 300.0;
constexpr double kPointsPerInch = 72.0;
constexpr int kJpegQuality = 60;
constexpr int kTextPagesToTest = 3;

// Poppler's process-wide set-up is made and torn down with the first and last open document:
// opening and closing documents one at a time keeps that safe while pages render in parallel.
std::mutex g_documentLifetimeLock;

struct DocumentCloser {
    void operator()(Poppler::Document* document) const
    {
        std::lock_guard lock(g_documentLifetimeLock);
        delete document;
    }
};
using DocumentPtr = std::unique_ptr<Poppler::Document, DocumentCloser>;

// Opens a PDF that needs no password, set up to render like the program expects.
DocumentPtr OpenDocument(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    std::lock_guard lock(g_documentLifetimeLock);
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked())
        return nullptr;
    document->setPaperColor(Qt::white);
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    document->setRenderHint(Poppler::Document::HideAnnotations, true);
    return DocumentPtr(document.release());
}

// What tells one state of a file from another: a file rewritten or replaced gets another stamp.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

std::optional<FileStamp> StampOf(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// A page bitmap at 300 dpi is tens of megabytes. By default each one is a fresh mapping whose pages
// fault in one by one, which costs more than drawing the page; kept in the heap, it is reused.
void KeepPageBuffersInHeap()
{
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 128 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
    });
}

// Holds a reference on the engine for one operation.
class EngineUse {
public:
    explicit EngineUse(PdfEngine& engine) : m_engine(engine), m_ready(engine.AcquirePdfEngine() == 1)
    {
        KeepPageBuffersInHeap();
    }
    ~EngineUse()
    {
        if (m_ready)
            m_engine.ReleasePdfEngine();
    }
    EngineUse(const EngineUse&) = delete;
    EngineUse& operator=(const EngineUse&) = delete;
    bool Ready() const { return m_ready; }

private:
    PdfEngine& m_engine;
    bool m_ready;
};

int ToPixels(double points, double dpi)
{
    return static_cast<int>(points * dpi / kPointsPerInch);
}

// Writes the rendered page through Qt's writers, stating 300 dpi. Taken by value and moved in, so
// that stating the resolution does not copy the pixels.
bool WriteRendered(QImage rendered, const QString& path, const char* format, int quality,
                   double dpi = kRenderDpi)
{
    if (rendered.isNull())
        return false;
    rendered.setDotsPerMeterX(DotsPerMeterFromDpi(static_cast<int>(dpi)));
    rendered.setDotsPerMeterY(DotsPerMeterFromDpi(static_cast<int>(dpi)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(rendered) && WriteWholeFile(path, bytes);
}

// A page render goes to the codec directly: its channels are read in the codec's own converter.
bool SaveAsJpeg(QImage rendered, const QString& jpgPath, double dpi = kRenderDpi)
{
    const QByteArray bytes = PageJpegEncoder::Encode(rendered, kJpegQuality, static_cast<int>(dpi));
    if (bytes.isEmpty())
        return WriteRendered(std::move(rendered), jpgPath, "jpeg", kJpegQuality, dpi);
    return WriteWholeFile(jpgPath, bytes);
}

bool SaveAsPng(const QImage& rendered, const QString& pngPath)
{
    return WriteRendered(rendered.convertToFormat(QImage::Format_RGB888), pngPath, "png", -1);
}

struct RasterizerCloser {
    void operator()(PdfPageRasterizer* rasterizer) const
    {
        std::lock_guard lock(g_documentLifetimeLock);
        delete rasterizer;
    }
};

// The engines keep the last document each opened, so that the pages of one PDF rendered one after
// another parse it once; it is opened again when the file has changed since. A kept document is
// taken out while an operation uses it, so no two threads ever share one.
struct KeptDocument {
    QString path;
    FileStamp stamp;
    DocumentPtr document;
    // Made on the first page drawn; declared last so it ends before the document it relies on.
    std::unique_ptr<PdfPageRasterizer, RasterizerCloser> rasterizer;
};
std::mutex g_keptLock;
std::map<const PdfEngine*, std::unique_ptr<KeptDocument>> g_kept;

std::unique_ptr<KeptDocument> TakeKept(const PdfEngine* engine, const QString& path, const FileStamp& stamp)
{
    std::lock_guard lock(g_keptLock);
    const auto kept = g_kept.find(engine);
    if (kept == g_kept.end() || !kept->second || kept->second->path != path ||
        !(kept->second->stamp == stamp))
        return nullptr;
    return std::move(kept->second);
}

void Keep(const PdfEngine* engine, std::unique_ptr<KeptDocument> document)
{
    {
        std::lock_guard lock(g_keptLock);
        std::swap(g_kept[engine], document);
    }
    // The one kept before, if any, closes here, outside the lock.
}

void ForgetKept(const PdfEngine* engine)
{
    std::unique_ptr<KeptDocument> kept;
    std::lock_guard lock(g_keptLock);
    const auto found = g_kept.find(engine);
    if (found == g_kept.end())
        return;
    kept = std::move(found->second);
    g_kept.erase(found);
}

// The document of one operation: the engine's kept one when it is of the file as it is now, else
// opened afresh; handed back to the engine to keep when the operation ends.
class PdfDocumentUse {
public:
    PdfDocumentUse(const PdfEngine& engine, const QString& path) : m_engine(&engine)
    {
        const std::optional<FileStamp> stamp = StampOf(path);
        if (!stamp)
            return;
        m_document = TakeKept(m_engine, path, *stamp);
        if (!m_document)
            if (DocumentPtr opened = OpenDocument(path))
                m_document.reset(new KeptDocument{path, *stamp, std::move(opened), nullptr});
    }
    ~PdfDocumentUse()
    {
        if (m_document)
            Keep(m_engine, std::move(m_document));
    }
    PdfDocumentUse(const PdfDocumentUse&) = delete;
    PdfDocumentUse& operator=(const PdfDocumentUse&) = delete;

    explicit operator bool() const { return m_document != nullptr; }
    // The document's page rasteriser, made on first use; null when it cannot be made.
    PdfPageRasterizer* Rasterizer() const
    {
        if (!m_document->rasterizer) {
            std::lock_guard lock(g_documentLifetimeLock);
            m_document->rasterizer.reset(PdfPageRasterizer::Open(m_document->path).release());
        }
        return m_document->rasterizer.get();
    }
    Poppler::Document* operator->() const { return m_document->document.get(); }
    const Poppler::Document& operator*() const { return *m_document->document; }

private:
    const PdfEngine* m_engine;
    std::unique_ptr<KeptDocument> m_document;
};

// The page as the program sees it (its own rotation applied), white behind, 24 bits at 300 dpi.
// wholePoints truncates the page size to whole points before scaling. The image shows the
// document's rasteriser bitmap: it holds while the document is in use and no other page is drawn.
QImage RenderPage(const PdfDocumentUse& document, int index, bool wholePoints, double dpi = kRenderDpi)
{
    PdfPageRasterizer* rasterizer = document.Rasterizer();
    if (!rasterizer)
        return QImage();
    QSizeF size = rasterizer->PageSize(index);
    if (size.isEmpty())
        return QImage();
    if (wholePoints)
        size = QSizeF(std::trunc(size.width()), std::trunc(size.height()));
    const int width = ToPixels(size.width(), dpi), height = ToPixels(size.height(), dpi);
    // Poppler ends the process when it cannot allocate a page: refuse absurd page sizes first.
    if (!CDib::IsAcceptableSize(width, height))
        return QImage();
    return rasterizer->Render(index, dpi, width, height);
}
} // namespace

PdfEngine::~PdfEngine()
{
    ForgetKept(this);
}

int PdfEngine::AcquirePdfEngine()
{
    std::lock_guard lock(m_lock);
    if (m_nRefCount == 0) {
        m_bLoaded = true;
        ++m_nLoads;
    }
    ++m_nRefCount;
    return 1;
}

void PdfEngine::ReleasePdfEngine()
{
    std::lock_guard lock(m_lock);
    if (m_nRefCount > 0)
        --m_nRefCount;
    if (m_nRefCount == 0)
        m_bLoaded = false;
}

int PdfEngine::GetLoadCount() const
{
    std::lock_guard lock(m_lock);
    return m_nLoads;
}

int PdfEngine::GetRefCount() const
{
    std::lock_guard lock(m_lock);
    return m_nRefCount;
}

bool PdfEngine::IsLoaded() const
{
    std::lock_guard lock(m_lock);
    return m_bLoaded;
}

int PdfEngine::RenderPdfPageToJpeg(const QString& pdfPath, const QString& jpgPath, int pageNumber,
                                   int* pageCount)
{
    return RenderPdfPageToJpegAt(pdfPath, jpgPath, pageNumber, kRenderDpi, pageCount);
}

int PdfEngine::RenderPdfPageToJpegAt(const QString& pdfPath, const QString& jpgPath, int pageNumber,
                                     double dpi, int* pageCount)
{
    if (dpi < 1.0 || dpi > 2400.0)
        return 0;
    EngineUse use(*this);
    if (!use.Ready() || jpgPath.isEmpty() || !pageCount)
        return 0;
    const PdfDocumentUse document(*this, pdfPath);
    if (!document)
        return 0;
    *pageCount = document->numPages();
    if (pageNumber < 1 || pageNumber > *pageCount)
        return 1;
    return SaveAsJpeg(RenderPage(document, pageNumber - 1, false, dpi), jpgPath, dpi) ? 1 : 0;
}

int PdfEngine::SavePdfPageAsJpeg(const QString& pdfPath, const QString& jpgPath, int pageIndex)
{
    EngineUse use(*this);
    if (!use.Ready() || jpgPath.isEmpty())
        return 0;
    const PdfDocumentUse document(*this, pdfPath);
    if (!document || pageIndex < 0 || pageIndex >= document->numPages())
        return 0;
    return SaveAsJpeg(RenderPage(document, pageIndex, true), jpgPath) ? 1 : 0;
}

int PdfEngine::CanOpenPdf(const QString& pdfPath)
{
    EngineUse use(*this);
    return use.Ready() && OpenDocument(pdfPath) ? 1 : 0;
}

int PdfEngine::PdfHasText(const QString& pdfPath)
{
    EngineUse use(*this);
    if (!use.Ready())
        return 0;
    const PdfDocumentUse document(*this, pdfPath);
    if (!document)
        return 0;
    const int pages = std::min(document->numPages(), kTextPagesToTest);
    for (int i = 0; i < pages; ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        if (page && !page->text(QRectF()).isEmpty())
            return 1;
    }
    return 0;
}

int ConvertPdfToPng(PdfEngine& engine, const QString& pdfPath, const QString& pngPath, int pageIndex,
                    int* pageCount)
{
    EngineUse use(engine);
    if (!use.Ready() || pngPath.isEmpty())
        return 0;
    const PdfDocumentUse document(engine, pdfPath);
    if (!document)
        return 0;
    if (pageCount)
        *pageCount = document->numPages();
    if (pageIndex < 0 || pageIndex >= document->numPages())
        return 1;
    return SaveAsPng(RenderPage(document, pageIndex, false), pngPath) ? 1 : 0;
}

int IsExistingFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir() ? 1 : 0;
}
