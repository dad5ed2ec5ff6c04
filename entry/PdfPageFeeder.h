#pragma once

#include "entry/PdfPageImages.h"

#include <QObject>
#include <QSet>
#include <QStringList>

class CPageBillInputShowImage;

// Writes the further page files of a PDF an image page shows, each when the page first shows it,
// off the user-interface thread; the page then shows the file. One feeder per page at a time: it
// lives as the page's child and replaces the one before.
class PdfPageFeeder : public QObject {
    Q_OBJECT
public:
    // files are WriteFirstPdfPage's, already given to page.
    static void Attach(CPageBillInputShowImage* page, PdfEngine& engine, const QString& pdfPath,
                       PdfPageStyle style, const QStringList& files);
    // Drops the page's feeder (the page shows something else now).
    static void Detach(CPageBillInputShowImage* page);

private:
    PdfPageFeeder(CPageBillInputShowImage* page, PdfEngine& engine, const QString& pdfPath,
                  PdfPageStyle style, int pageCount);
    void OnPageShown(int index);

    CPageBillInputShowImage* m_page;
    PdfEngine& m_engine;
    QString m_pdfPath;
    PdfPageStyle m_style;
    int m_pageCount;
    QSet<int> m_asked; // page 0 and every page written or being written
};
