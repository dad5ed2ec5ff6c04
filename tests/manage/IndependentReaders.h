#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Written files read back by programs that share no code with ours: poppler-utils' pdfinfo, qpdf
// and python3-openpyxl. A test that needs one that is not installed skips, naming its package.
namespace qvtest {

bool HasPdfinfo();
bool HasQpdf();
bool HasOpenpyxl();

// The page count pdfinfo reads; -1 when it cannot read the file.
int PdfinfoPages(const QString& path);
// True when qpdf --check finds the file a sound PDF.
bool QpdfAccepts(const QString& path);
// The first sheet's rows as openpyxl reads them (every value as text, an empty cell as ""); none
// when it cannot read the book.
std::optional<QList<QStringList>> OpenpyxlRows(const QString& path);

} // namespace qvtest

#define QV_NEED_READER(present, package)                                                                     \
    if (!(present))                                                                                          \
    GTEST_SKIP() << "needs " package " to read the written file back"
