/*
 * Opens a PDF through Poppler and draws its pages with one drawing device, made on the first
 * Render and kept for all later ones. PageSize reports the crop box in points, and Render draws a
 * top-left slice of a page and wraps the device's bitmap in a QImage.
 */
#include "platform/pdf/PdfPageRasterizer.h"

#include "platform/pdf/PageRenderDevice.h"

#include <Annot.h>
#include <PDFDoc.h>
#include <QFile>
#include <SplashOutputDev.h>
#include <goo/GooString.h>
#include <splash/SplashBitmap.h>

namespace {

// Form fields are part of what the page shows; other annotations are notes laid over it.
bool DrawFormFieldsOnly(Annot* annotation, void*)
{
    // displayPageSlice asks this for each annotation: widgets (form fields) are drawn and every
    // other type is skipped.
    return annotation->getType() == Annot::typeWidget;
}

// startDoc binds the device to this document before it draws any page; hinting is off for both
// settings.
std::unique_ptr<SplashOutputDev> MakeDevice(PDFDoc& document)
{
    auto device = std::make_unique<PageRenderDevice>();
    device->setFontAntialias(true);
    device->setVectorAntialias(true);
    device->setFreeTypeHinting(false, false);
    device->startDoc(&document);
    return device;
}

} // namespace

std::unique_ptr<PdfPageRasterizer> PdfPageRasterizer::Open(const QString& path)
{
    auto document =
        std::make_unique<PDFDoc>(std::make_unique<GooString>(QFile::encodeName(path).toStdString()));
    if (!document->isOk())
        return nullptr;
    return std::unique_ptr<PdfPageRasterizer>(new PdfPageRasterizer(std::move(document)));
}

PdfPageRasterizer::PdfPageRasterizer(std::unique_ptr<PDFDoc> document) : m_document(std::move(document)) {}

PdfPageRasterizer::~PdfPageRasterizer() = default;

int PdfPageRasterizer::PageCount() const
{
    return m_document->getNumPages();
}

QSizeF PdfPageRasterizer::PageSize(int index) const
{
    if (index < 0 || index >= PageCount())
        return {};
    // Poppler numbers pages from 1.
    const int page = index + 1;
    const QSizeF size(m_document->getPageCropWidth(page), m_document->getPageCropHeight(page));
    // A page rotated 90 or 270 degrees swaps its sides: a 612 x 792 crop box with rotation 90
    // answers 792 x 612.
    return m_document->getPageRotate(page) % 180 == 0 ? size : size.transposed();
}

QImage PdfPageRasterizer::Render(int index, double dpi, int width, int height)
{
    if (index < 0 || index >= PageCount() || width <= 0 || height <= 0)
        return {};
    if (!m_device)
        m_device = MakeDevice(*m_document);
    // The arguments are no extra rotation, the crop box rather than the media box, cropping on, no
    // printing, and a slice from (0,0) of width x height.
    m_document->displayPageSlice(m_device.get(), index + 1, dpi, dpi, 0, false, true, false, 0, 0, width,
                                 height, nullptr, nullptr, DrawFormFieldsOnly, nullptr);
    SplashBitmap* bitmap = m_device->getBitmap();
    // The result is always exactly width x height; a bitmap of another size yields an empty image.
    if (!bitmap || bitmap->getWidth() != width || bitmap->getHeight() != height || !bitmap->getDataPtr())
        return {};
    // The bitmap's own row size is the stride, because its rows can be longer than width x 4
    // bytes.
    return QImage(bitmap->getDataPtr(), width, height, bitmap->getRowSize(), QImage::Format_RGB32);
}
