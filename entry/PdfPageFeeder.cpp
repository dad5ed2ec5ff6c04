/*
 * Renders the later pages of a multi-page PDF only when an image page first shows them. Attach
 * puts one feeder on the page as its child. The feeder listens to pageShown and renders each new
 * index off the user-interface thread. It then reloads the page if that index is still shown.
 */
#include "entry/PdfPageFeeder.h"

#include "render/image/CPageBillInputShowImage.h"
#include "shell/controls/OffUiCall.h"

void PdfPageFeeder::Attach(CPageBillInputShowImage* page, PdfEngine& engine, const QString& pdfPath,
                           PdfPageStyle style, const QStringList& files)
{
    Detach(page);
    // A single page file needs no feeder, because WriteFirstPdfPage has already written it.
    if (files.size() > 1)
        new PdfPageFeeder(page, engine, pdfPath, style, static_cast<int>(files.size()));
}

void PdfPageFeeder::Detach(CPageBillInputShowImage* page)
{
    // Deleted at once: an answer still on its way goes nowhere.
    qDeleteAll(page->findChildren<PdfPageFeeder*>(QString(), Qt::FindDirectChildrenOnly));
}

PdfPageFeeder::PdfPageFeeder(CPageBillInputShowImage* page, PdfEngine& engine, const QString& pdfPath,
                             PdfPageStyle style, int pageCount)
    : QObject(page), m_page(page), m_engine(engine), m_pdfPath(pdfPath), m_style(style),
      m_pageCount(pageCount), m_asked{0}
{
    connect(page, &CPageBillInputShowImage::pageShown, this, &PdfPageFeeder::OnPageShown);
}

void PdfPageFeeder::OnPageShown(int index)
{
    // m_asked starts with page 0 and takes each index before its render, so a page shown twice is
    // rendered once.
    if (index < 0 || index >= m_pageCount || m_asked.contains(index))
        return;
    m_asked.insert(index);
    PdfEngine* engine = &m_engine;
    RunOffUi(
        this,
        [engine, path = m_pdfPath, style = m_style, index] { WritePdfPage(*engine, path, style, index); },
        [this, index] {
            if (m_page->CurrentPage() == index)
                m_page->ReloadCurrentPage();
        });
}
