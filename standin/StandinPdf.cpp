/*
 * Builds PDF documents as byte strings. MinimalPdf writes the file structure by hand around given
 * content streams, while PaintedPdf renders pages through Qt's PDF writer into memory.
 */
#include "standin/StandinPdf.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>
#include <cstdio>

std::string MinimalPdf(const std::vector<std::string>& pageStreams, bool helvetica)
{
    const int pages = static_cast<int>(pageStreams.size());
    std::vector<std::string> objects;
    std::string kids;
    // Objects are numbered this way: catalog 1, page tree 2, then page i at 3 + 2i and its content
    // at 4 + 2i. With two pages, Kids is "3 0 R 5 0 R ".
    for (int i = 0; i < pages; ++i)
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    objects.push_back("<</Type/Catalog/Pages 2 0 R>>");
    objects.push_back("<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(pages) + ">>");
    const std::string resources =
        helvetica ? "<</Font<</F1<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>>>>>" : "<<>>";
    for (int i = 0; i < pages; ++i) {
        objects.push_back("<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]/Contents " +
                          std::to_string(4 + 2 * i) + " 0 R/Resources" + resources + ">>");
        const std::string& stream = pageStreams[static_cast<size_t>(i)];
        // Length counts only the stream bytes, not the newlines around them.
        objects.push_back("<</Length " + std::to_string(stream.size()) + ">>\nstream\n" + stream +
                          "\nendstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Each object's byte offset is taken before it is appended, for the cross-reference table.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets) {
        // Each xref entry is 20 bytes (ten digits, space, five digits, space, n, space, newline),
        // and 24 leaves room for the terminator.
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<</Size " + std::to_string(objects.size() + 1) + "/Root 1 0 R>>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

std::string PaintedPdf(int pages, const std::function<void(QPainter&, int, int, int)>& paint)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(150);
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                writer.newPage();
            paint(painter, i, writer.width(), writer.height());
        }
    }
    return bytes.toStdString();
}
