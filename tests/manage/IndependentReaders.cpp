/*
 * Runs outside programs on a written file and turns what they print into values a test can
 * compare. Every reader goes through RunProgram, which waits up to a minute. When the program
 * cannot start, takes longer than that or crashes, RunProgram gives exit code -1 and no output, so
 * each reader reports failure. The Python that can import openpyxl is looked up once and kept for
 * the whole run. When none is found, OpenpyxlRows runs an empty program name, gets -1, and returns
 * none.
 */
#include "IndependentReaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

struct Ran {
    int exitCode = -1;
    QByteArray output;
};

// Standard error is kept on its own channel, so warnings a reader prints there never mix into the
// output that is parsed. The empty return leaves exitCode at -1, which no caller takes as success.
Ran RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput()};
}

bool OnPath(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// The Python that imports openpyxl: Debian's own, which python3-openpyxl installs into, before
// another python3 on the path; empty when none does.
QString OpenpyxlPython()
{
    // The static lambda runs once per process. The first candidate whose "import openpyxl" exits
    // with 0 is kept. When /usr/bin/python3 is also the python3 found on the path, it is simply
    // tried twice.
    static const QString python = [] {
        for (const QString& candidate :
             {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable(QStringLiteral("python3"))})
            if (!candidate.isEmpty() &&
                RunProgram(candidate, {QStringLiteral("-c"), QStringLiteral("import openpyxl")}).exitCode ==
                    0)
                return candidate;
        return QString();
    }();
    return python;
}

// Loads the book in read-only mode and prints the first worksheet as a JSON array of rows, each
// row an array of strings, with None written as "".
const char* const kReadRows = R"(
import json, sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]
rows = [["" if v is None else str(v) for v in row] for row in sheet.iter_rows(values_only=True)]
print(json.dumps(rows))
)";

} // namespace

namespace qvtest {

bool HasPdfinfo()
{
    return OnPath(QStringLiteral("pdfinfo"));
}

bool HasQpdf()
{
    return OnPath(QStringLiteral("qpdf"));
}

bool HasOpenpyxl()
{
    return !OpenpyxlPython().isEmpty();
}

int PdfinfoPages(const QString& path)
{
    const Ran ran = RunProgram(QStringLiteral("pdfinfo"), {path});
    // MultilineOption lets ^ match at the start of any line, so the "Pages:" line is found
    // wherever it sits in pdfinfo's report. For example, "Pages:          3" gives 3.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(QString::fromUtf8(ran.output));
    // Both a clean exit and a match are needed. A failed run has no output, so it never matches
    // either.
    return ran.exitCode == 0 && match.hasMatch() ? match.captured(1).toInt() : -1;
}

bool QpdfAccepts(const QString& path)
{
    return RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).exitCode == 0;
}

std::optional<QList<QStringList>> OpenpyxlRows(const QString& path)
{
    const Ran ran = RunProgram(OpenpyxlPython(), {QStringLiteral("-c"), QString::fromUtf8(kReadRows), path});
    if (ran.exitCode != 0)
        return std::nullopt;
    QList<QStringList> rows;
    // Output that is not a JSON array reads as an empty array, which gives an empty list rather
    // than none. A cell that is not a string reads as "" through toString.
    for (const QJsonValue& row : QJsonDocument::fromJson(ran.output).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

} // namespace qvtest
