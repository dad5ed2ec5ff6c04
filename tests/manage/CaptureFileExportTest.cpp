/*
 * Drives CaptureFileExports' three writers and CaptureFileNamer directly through a FileExportJob.
 * ExportImages writes one file per invoice with attachments and voucher beside it, ExportPdfFiles
 * one PDF per source file, and ExportPdfList every page into one PDF at the chosen path. The
 * fixture wires the job to a real CDlgProgress, an attachment lookup served from a hash, and a
 * conflict callback that records each proposed name and returns the preset answer and apply-to-all
 * flag; opening files is hooked to record paths. Sources sit in a temporary library folder,
 * outputs in another, and tests compare listings, bytes, page sizes, log lines and sync counts.
 */
#include "ExcelTestSupport.h"
#include "IndependentReaders.h"
#include "ManageTestSupport.h"
#include "ViewerTestSupport.h"

#include "cloud/StandinTest.h"
#include "core/Folders.h"
#include "core/image/CRawImage.h"
#include "core/image/DibQImage.h"
#include "core/image/TiffCodec.h"
#include "manage/export/ExportFileNaming.h"
#include "manage/export/files/CaptureFileExports.h"
#include "manage/export/files/CaptureFileNamer.h"
#include "platform/pdf/PdfWriter.h"
#include "shell/FileOpener.h"
#include "shell/controls/CDlgCopyFile.h"
#include "shell/controls/CDlgProgress.h"
#include "support/DiskSyncFault.h"
#include "support/Sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace qvtest;

// Writes bytes to folder/name, failing the current test if it cannot, and returns the path for use
// as a source.
QString Put(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder + u'/' + name;
    EXPECT_TRUE(WriteFile(path, bytes));
    return path;
}

QByteArray Jpeg(int width = 600, int height = 400)
{
    // Pictures are made at 300 per inch, so the default 600x400 is two inches wide.
    return PictureBytes({width, height}, 300);
}

// A picture that Qt cannot read here: TIFF.
QByteArray TiffBytes()
{
    // A white 64x48 picture converted to the program's DIB form and LZW-encoded; a failed
    // conversion fails the test.
    CRawImage picture;
    QImage white(QSize(64, 48), QImage::Format_RGB888);
    white.fill(Qt::white);
    EXPECT_TRUE(DibFromQImage(white, picture));
    return EncodeTiff(picture, TiffCompression::Lzw);
}

QString Seller(int length)
{
    // Each 商 is three bytes in UTF-8, so length 35 is 105 bytes; tests use this to reach the
    // 255-byte name limit.
    return QString(length, QChar(u'商'));
}

// A PDF of pages whose widths in inches tell them apart.
QByteArray PdfOfWidths(const QString& folder, const QList<int>& widths)
{
    PdfWriter writer;
    // Each page comes from a 300w by 300 picture at 300 per inch, so page w is w inches, 72w
    // points, wide; tests read back 72, 144 and 216.
    for (int w : widths)
        EXPECT_TRUE(writer.AddImagePage(
            Put(folder, QStringLiteral("w%1.jpg").arg(w), PictureBytes({300 * w, 300}, 300))));
    const QString path = folder + QStringLiteral("/pages.pdf");
    EXPECT_TRUE(writer.SaveToFile(path));
    const QByteArray bytes = ReadFile(path);
    // The scratch pictures and PDF are removed, so the library listing holds only what a test put
    // there.
    for (int w : widths)
        QFile::remove(folder + QStringLiteral("/w%1.jpg").arg(w));
    QFile::remove(path);
    return bytes;
}

class CaptureFileExportTest : public StandinTest {
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        g_CurUser = SignInAs(kFinance);
        FixServerDate();
        // Opening after export is recorded instead of done, so tests read opened once the event
        // loop has run.
        SetFileOpenerHook([this](const QString& path) { opened.append(path); });
        job.progress = &progress;
        // Records only the proposed alternative's file name, reports applyToAll through all and
        // returns the preset answer; each test sets answer and applyToAll before a run.
        job.askConflict = [this](const QString& target, const QString& alternative, bool& all) {
            asked.append(QFileInfo(alternative).fileName());
            Q_UNUSED(target);
            all = applyToAll;
            return answer;
        };
        // An id list with no entry yields an empty list.
        job.attachmentPaths = [this](const QString& ids) { return attachments.value(ids); };
    }
    void TearDown() override
    {
        // Cleared before the fixture goes, since the hook captures this.
        SetFileOpenerHook({});
        ResetExportSettings();
        StandinTest::TearDown();
    }

    // A record whose picture is written into the library under name; collectionType defaults to 1.
    InvoiceRecord Local(const QString& name, const QByteArray& bytes, int type = 1, int collectionType = 1)
    {
        InvoiceRecord record = Invoice(type, {});
        record.collectionType = collectionType;
        record.imgPath = Put(library, name, bytes);
        return record;
    }
    QString Out(const QString& name) const { return out + u'/' + name; }
    // The result of a run that missed the named files in out, in that order; none: a finished one.
    FileExportResult Missed(const QStringList& names) const
    {
        // The count equals the number of names, so Missed({}) is a finished result with a count of
        // 0; each name is made absolute in out to match the result's paths.
        FileExportResult result(names.isEmpty() ? FileExportOutcome::Finished : FileExportOutcome::Failed,
                                int(names.size()));
        for (const QString& name : names)
            result.unwrittenFiles.append(Out(name));
        return result;
    }

    QString library = MakeTempFolder(QStringLiteral("lib"));
    QString out = MakeTempFolder(QStringLiteral("out"));
    CDlgProgress progress;
    FileExportJob job;
    QHash<QString, QStringList> attachments;
    QStringList asked;
    QStringList opened;
    // Keep-both by default, so a conflict writes a second name unless a test chooses otherwise.
    int answer = CDlgCopyFile::kKeepBoth;
    bool applyToAll = false;
};

TEST_F(CaptureFileExportTest, NamesFollowTheTypedNameOrTheNamingFields)
{
    const InvoiceRecord plain = Invoice(4, {});
    InvoiceRecord named =
        Invoice(1, {Field("invoiceNumber", "", "0012"), Field("salesName", "", Seller(35))});
    const InvoiceRecord unnamed = Invoice(1, {});
    const auto names = [&](CaptureFileNamer::Flavour flavour, const QString& typed, bool custom) {
        // The folder x.d has a dot of its own; the cases below show it never reaches the file
        // names.
        job.chosenPath = out + QStringLiteral("/x.d/") + typed;
        job.extension = flavour == CaptureFileNamer::Flavour::Images ? ".jpg" : ".pdf";
        // Reset so a template from an earlier call cannot carry into a call without custom naming.
        job.naming.reset();
        if (custom)
            job.naming = NamingTemplate({{1, {Field("invoiceNumber", ""), Field("salesName", "")}}});
        CaptureFileNamer namer(job, flavour);
        QStringList result;
        for (const InvoiceRecord& r : {plain, named, unnamed})
            result.append(namer.TargetFor(r, int(result.size())).section(u'/', -1));
        return result;
    };
    using F = CaptureFileNamer::Flavour;
    // Without naming fields the typed name gets a four-digit counter from 1.
    EXPECT_EQ(names(F::Images, "A", false), QStringList({"A0001.jpg", "A0002.jpg", "A0003.jpg"}));
    // With naming fields the type-4 invoice falls back to the typed name, which for images loses
    // its ".x"; the named one joins number and seller with "_", the seller cut to 25 characters;
    // the type-1 invoice with no values gets the 未识别发票影像 name.
    EXPECT_EQ(names(F::Images, "A.x", true),
              QStringList({"A0001.jpg", "0012_" + Seller(25) + ".jpg", "未识别发票影像_3_0001.jpg"}));
    // For PDF files the typed ".x" stays part of the name.
    EXPECT_EQ(names(F::PdfFiles, "A.x", false), QStringList({"A.x0001.pdf", "A.x0002.pdf", "A.x0003.pdf"}));
    // Here the seller is cut to 30 characters, and the unnamed invoice takes the typed name's next
    // counter, A0002, after the type-4 one.
    EXPECT_EQ(names(F::PdfFiles, "A", true),
              QStringList({"A0001.pdf", "0012_" + Seller(30) + ".pdf", "A0002.pdf"}));
    // The untouched proposal names the files as the dialog showed them.
    job.proposedName = true;
    // The proposed name overrides the typed one, with MultiPageFileName() as the stem.
    EXPECT_EQ(names(F::Images, "ignored", false).first(), MultiPageFileName() + "0001.jpg");
    // A long name stays within 255 bytes and inside the folder.
    job.proposedName = false;
    // Three copies of a "../"-led 200-character seller would run far past 255 bytes and point up
    // out of the folder.
    named.fields = {Field("salesName", "", "../" + Seller(200))};
    job.naming =
        NamingTemplate({{1, {Field("salesName", ""), Field("salesName", ""), Field("salesName", "")}}});
    CaptureFileNamer namer(job, F::Images);
    const QString target = namer.TargetFor(named, 0);
    EXPECT_TRUE(target.startsWith(out + "/x.d/")) << target.toStdString();
    EXPECT_LE(target.section(u'/', -1).toUtf8().size(), 255);
    // Values never make a hidden file or a way out of the folder.
    job.naming = NamingTemplate({{1, {Field("salesName", "")}}});
    // A leading "../../" is dropped and a leading dot stripped; a value of only ".." leaves
    // nothing, so the 未识别发票影像 name is used.
    for (const auto& [value, name] :
         {std::pair{"../../x", "x.jpg"}, {".a.b", "a.b.jpg"}, {"..", "未识别发票影像_1_0000.jpg"}}) {
        named.fields = {Field("salesName", "", value)};
        EXPECT_EQ(CaptureFileNamer(job, F::Images).TargetFor(named, 0), out + "/x.d/" + name) << value;
    }
}

TEST_F(CaptureFileExportTest, ImageExportWritesPicturesAttachmentsAndVouchers)
{
    InvoiceRecord first = Local("a.jpg", Jpeg());
    // The first invoice carries two attachments, a JPEG and a PNG with an upper-case extension,
    // plus a local voucher PDF.
    first.annexid = "7,8";
    attachments["7,8"] = {Put(library, "s.jpg", Jpeg()),
                          Put(library, "t.PNG", PictureBytes({50, 50}, 300, "PNG"))};
    first.voucherPath = Put(library, "v.pdf", PdfBytes());
    InvoiceRecord fromPdf = Local("b.pdf", PdfBytes());
    fromPdf.voucherPath = "invoiceimg-v2.pdf"; // lies on the cloud service
    // The fixture's cloud file store serves the voucher under that name.
    PutCloudFile(State(), fromPdf.voucherPath, PdfBytes());
    InvoiceRecord png = Local("c.jpg", PictureBytes({80, 60}, 300, "PNG"));
    InvoiceRecord tiff = Local("d.tif", TiffBytes());
    // A record whose picture does not exist: it writes no X0005 and does not turn the outcome into
    // a failure.
    InvoiceRecord missing = Invoice(1, {});
    missing.imgPath = library + "/gone.jpg";
    // An earlier voucher PDF in the folder is neither converted nor removed.
    Put(out, "X0001_查验凭证.pdf", "old");
    job.records = {first, fromPdf, png, tiff, missing};
    job.chosenPath = Out("X");
    job.extension = ".jpg";
    job.withAttachments = job.withVouchers = true;
    job.openAfterExport = true;
    const QStringList libraryBefore = FilesIn(library);

    EXPECT_EQ(CaptureFileExports::ExportImages(job), FileExportOutcome::Finished);
    // Attachments keep their source extensions in lower case, vouchers come out as JPEG, and the
    // missing picture yields no file.
    EXPECT_EQ(FilesIn(out),
              QStringList({"X0001.jpg", "X0001_查验凭证.jpg", "X0001_查验凭证.pdf", "X0001_附件1.jpg",
                           "X0001_附件2.png", "X0002.jpg", "X0002_查验凭证.jpg", "X0003.jpg", "X0004.jpg"}));
    // Pictures that are no PDF keep their bytes, whatever their format.
    EXPECT_EQ(ReadFile(Out("X0001.jpg")), ReadFile(first.imgPath));
    EXPECT_EQ(ReadFile(Out("X0003.jpg")), ReadFile(png.imgPath));
    EXPECT_EQ(ReadFile(Out("X0004.jpg")), ReadFile(tiff.imgPath));
    EXPECT_EQ(ReadFile(Out("X0001_查验凭证.pdf")), "old");
    // PDF pages become JPEG pictures of the page (a black A4 page at 300 dpi).
    for (const char* jpeg : {"X0002.jpg", "X0002_查验凭证.jpg", "X0001_查验凭证.jpg"}) {
        EXPECT_TRUE(ReadFile(Out(jpeg)).startsWith("\xFF\xD8\xFF")) << jpeg;
        // A4's 210 mm at 300 per inch is about 2480 pixels.
        EXPECT_NEAR(QImage(Out(jpeg)).width(), 2480, 2) << jpeg;
    }
    // Every record, the missing one included, moves the progress one step.
    EXPECT_EQ(progress.m_nPos, 5);
    // No scratch file is left in the library.
    EXPECT_EQ(FilesIn(library), libraryBefore);
    // Opening is queued, so it happens only once the event loop runs; only the first invoice's
    // file is opened.
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, QStringList{Out("X0001.jpg")});
}

TEST_F(CaptureFileExportTest, ConflictsAskOnceForAllOrSkipOrEndTheRun)
{
    job.chosenPath = Out("X");
    job.extension = ".jpg";
    // Naming by invoiceNumber alone gives all three records the name N.
    job.naming = NamingTemplate({{1, {Field("invoiceNumber", "")}}});
    QList<InvoiceRecord> records;
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) {
        InvoiceRecord r = Local(name, Jpeg());
        r.fields = {Field("invoiceNumber", "", "N")};
        records.append(r);
    }
    job.records = records;
    // The existing N.jpg makes the first record conflict, and each keep-both name then makes the
    // next record conflict too.
    Put(out, "N.jpg", "old");
    EXPECT_EQ(CaptureFileExports::ExportImages(job), FileExportOutcome::Finished);
    // Each record is asked, the proposal counting up: (副), (副2), (副3).
    EXPECT_EQ(asked, QStringList({"N(副).jpg", "N(副2).jpg", "N(副3).jpg"}));

    // Keep-both for all later conflicts asks once.
    for (const QString& f : FilesIn(out))
        QFile::remove(Out(f));
    Put(out, "N.jpg", "old");
    asked.clear();
    // With apply-to-all the first answer serves every later conflict.
    applyToAll = true;
    EXPECT_EQ(CaptureFileExports::ExportImages(job), FileExportOutcome::Finished);
    EXPECT_EQ(asked.size(), 1);
    // The old N.jpg stays beside the three new names.
    EXPECT_EQ(FilesIn(out), QStringList({"N(副).jpg", "N(副2).jpg", "N(副3).jpg", "N.jpg"}));

    // Skip writes nothing for the invoice; cancel ends the run and opens nothing.
    for (const QString& f : FilesIn(out))
        QFile::remove(Out(f));
    Put(out, "N.jpg", "old");
    // Skip for the invoice also covers its attachment, which is why an attachment is set up here.
    answer = CDlgCopyFile::kSkip;
    job.records = {records[0]};
    job.records[0].annexid = "1";
    attachments["1"] = {Put(library, "s.jpg", Jpeg())};
    job.withAttachments = true;
    EXPECT_EQ(CaptureFileExports::ExportImages(job), FileExportOutcome::Finished);
    // Only the old N.jpg remains: neither the invoice nor its attachment was written.
    EXPECT_EQ(FilesIn(out), QStringList{"N.jpg"});
    answer = -1;
    job.openAfterExport = true;
    // This answer stops the run and leaves the progress not running; although openAfterExport is
    // set, nothing is opened.
    EXPECT_EQ(CaptureFileExports::ExportImages(job), FileExportOutcome::Stopped);
    EXPECT_FALSE(progress.m_bRunning);
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(FilesIn(out), QStringList{"N.jpg"});
}

TEST_F(CaptureFileExportTest, PdfListPlacesEveryPageAndNamesWhatCannotBeShown)
{
    // Three pages of 1, 2 and 3 inches, then two attachments: an OFD that cannot be shown and a
    // 1x2-inch JPEG.
    InvoiceRecord threePages = Local("p.pdf", PdfOfWidths(library, {1, 2, 3}));
    threePages.annexid = "5";
    attachments["5"] = {Put(library, "x.ofd", "not a picture"), Put(library, "s.jpg", Jpeg(300, 600))};
    InvoiceRecord missing = Invoice(1, {});
    missing.imgPath = library + "/gone.jpg";
    job.records = {threePages, missing};
    job.chosenPath = Out("all.pdf");
    job.withAttachments = true;
    const QStringList libraryBefore = FilesIn(library);
    // Scratch files the run uses must be gone from the work folder afterwards.
    const QStringList scratchBefore = FilesIn(GetTempWorkDir());

    EXPECT_EQ(CaptureFileExports::ExportPdfList(job), FileExportOutcome::Finished);
    const QList<QSizeF> sizes = PdfPageSizes(Out("all.pdf"));
    // Five pages: the PDF's three, a note page for the OFD, then the JPEG; the missing picture
    // adds none.
    ASSERT_EQ(sizes.size(), 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(sizes[i].width(), 72 * (i + 1), 0.5);
    EXPECT_NEAR(sizes[3].width(), 594.3, 0.01);
    EXPECT_NEAR(sizes[3].height(), 840.51, 0.01);
    EXPECT_NEAR(sizes[4].width(), 72, 0.5);
    const QByteArray bytes = ReadFile(Out("all.pdf"));
    // The note's text is set in SimSun with the GB-EUC-H encoding, both named in the file's bytes.
    EXPECT_TRUE(bytes.contains("/SimSun") && bytes.contains("/GB-EUC-H"));
    // The CJK font shows the Latin letters in their full-width forms.
    EXPECT_EQ(PdfPageText(Out("all.pdf"), 3).normalized(QString::NormalizationForm_KC).trimmed(),
              QStringLiteral("ofd不能转换为PDF"));
    // The missing picture is counted as the one failure among the two invoices processed.
    EXPECT_EQ(progress.m_strText2.Get(),
              QStringLiteral("已处理 2 张,共有 2 张,共有 1 张失败(图片不存在或损坏)"));
    EXPECT_EQ(FilesIn(library), libraryBefore);
    EXPECT_EQ(FilesIn(GetTempWorkDir()), scratchBefore);
}

TEST_F(CaptureFileExportTest, PdfListCancelledKeepsThePagesSoFar)
{
    // Five invoices whose pages are 1 to 5 inches wide, each with its own attachment id.
    for (int i = 1; i <= 5; ++i) {
        InvoiceRecord r = Local(QStringLiteral("%1.jpg").arg(i), PictureBytes({300 * i, 300}, 300));
        r.annexid = QString::number(i);
        job.records.append(r);
    }
    // The user cancels while the second invoice is written.
    job.withAttachments = true;
    // Dropping m_bRunning during the second invoice's attachment lookup is how the test cancels
    // mid-invoice.
    job.attachmentPaths = [this](const QString& ids) {
        if (ids == u"2")
            progress.m_bRunning = false;
        return QStringList();
    };
    job.chosenPath = Out("part.pdf");
    job.openAfterExport = true;
    EXPECT_EQ(CaptureFileExports::ExportPdfList(job), FileExportOutcome::Stopped);
    const QList<QSizeF> sizes = PdfPageSizes(Out("part.pdf"));
    // The run stops, yet the second invoice's page, 144 points wide, is still placed and the first
    // two pages are kept.
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_NEAR(sizes[1].width(), 144, 0.5);
    QCoreApplication::processEvents();
    // Unlike a stopped image run, a stopped list still opens its file.
    EXPECT_EQ(opened, QStringList{Out("part.pdf")});
}

TEST_F(CaptureFileExportTest, PdfFilesCopyOrConvertEachFile)
{
    const QByteArray voucher = PdfBytes(); // made once: the bytes carry the time they were made
    InvoiceRecord jpeg = Local("a.jpg", Jpeg());
    jpeg.annexid = "9";
    // Three attachments: a JPEG, a PDF with an upper-case extension, and a PNG.
    attachments["9"] = {Put(library, "a.jpg", Jpeg()), Put(library, "b.PDF", voucher),
                        Put(library, "c.png", PictureBytes({40, 40}, 300, "PNG"))};
    jpeg.voucherPath = "invoiceimg-v1.pdf";
    PutCloudFile(State(), jpeg.voucherPath, voucher);
    InvoiceRecord pdf = Local("p.pdf", PdfOfWidths(library, {1, 2, 3}));
    pdf.voucherPath = Put(library, "v.pdf", PdfBytes());
    job.records = {jpeg, pdf};
    job.chosenPath = Out("X");
    job.extension = ".pdf";
    job.withAttachments = job.withVouchers = true;
    EXPECT_EQ(CaptureFileExports::ExportPdfFiles(job), FileExportOutcome::Finished);
    // The JPEG invoice and attachment become PDFs, the PDF attachment keeps its bytes, and the PNG
    // gets an empty file whose name says it could not become a PDF.
    EXPECT_EQ(FilesIn(out),
              QStringList({"X0001.pdf", "X0001_查验凭证.pdf", "X0001_附件1.pdf", "X0001_附件2.pdf",
                           "X0001_附件3_png不能转PDF文件.pdf", "X0002.pdf", "X0002_查验凭证.pdf"}));
    // A converted picture makes a single-page PDF.
    EXPECT_EQ(PdfPageSizes(Out("X0001.pdf")).size(), 1);
    // A PDF source is copied byte for byte rather than rebuilt.
    EXPECT_EQ(ReadFile(Out("X0002.pdf")), ReadFile(pdf.imgPath));
    EXPECT_EQ(ReadFile(Out("X0001_附件2.pdf")), voucher);
    EXPECT_EQ(QFileInfo(Out("X0001_附件3_png不能转PDF文件.pdf")).size(), 0);
    EXPECT_EQ(ReadFile(Out("X0001_查验凭证.pdf")), voucher); // fetched and descrambled
    // The source picture is left in place.
    EXPECT_TRUE(QFile::exists(jpeg.imgPath));
}

TEST_F(CaptureFileExportTest, ALocalVoucherIsReplacedOnlyWithItsReplacedInvoice)
{
    InvoiceRecord record = Local("a.jpg", Jpeg());
    record.voucherPath = Put(library, "v.pdf", PdfBytes());
    // The same record twice gives targets X0001 and X0002, each with a voucher.
    job.records = {record, record};
    job.chosenPath = Out("X");
    job.extension = ".pdf";
    job.withVouchers = true;
    // Empties out, then puts an old invoice and an old voucher under both names.
    const auto putOldFiles = [this] {
        for (const QString& f : FilesIn(out))
            QFile::remove(Out(f));
        for (const char* stem : {"X0001", "X0002"}) {
            Put(out, QLatin1String(stem) + ".pdf", "old invoice");
            Put(out, QLatin1String(stem) + "_查验凭证.pdf", "old voucher");
        }
    };
    // Replace asked for each invoice, or remembered after the first: each voucher goes with it.
    answer = CDlgCopyFile::kReplace;
    for (const bool remembered : {false, true}) {
        putOldFiles();
        asked.clear();
        applyToAll = remembered;
        EXPECT_EQ(CaptureFileExports::ExportPdfFiles(job), FileExportResult());
        // Both invoices are replaced; with apply-to-all only the first is asked.
        EXPECT_EQ(asked.size(), remembered ? 1 : 2);
        for (const char* voucher : {"X0001_查验凭证.pdf", "X0002_查验凭证.pdf"})
            EXPECT_EQ(ReadFile(Out(voucher)), ReadFile(record.voucherPath)) << voucher << remembered;
    }
    // No replace chosen: a voucher of that name stays.
    putOldFiles();
    // X0001.pdf is gone, so its invoice is written without a conflict, yet its voucher name still
    // holds an old file.
    QFile::remove(Out("X0001.pdf"));
    answer = CDlgCopyFile::kKeepBoth;
    applyToAll = false;
    EXPECT_EQ(CaptureFileExports::ExportPdfFiles(job), FileExportResult());
    EXPECT_EQ(ReadFile(Out("X0001_查验凭证.pdf")), "old voucher");
    // Keep-both renames X0002 to X0002(副), and its voucher follows with the same stem.
    EXPECT_TRUE(QFile::exists(Out("X0002(副)_查验凭证.pdf")));
}

// A row may still name, as its voucher, whatever a service's answer gave before such names were
// refused: no export copies or reads a file there, while the program's own voucher and the
// service's name still go out.
TEST_F(CaptureFileExportTest, OnlyTheProgramsVoucherOrTheServicesNameIsExported)
{
    // A voucher PDF in an unrelated folder, reached below directly, through a path climbing out of
    // the library and through a link beside the picture.
    const QString secret = Put(MakeTempFolder(QStringLiteral("elsewhere")), "secret.pdf", PdfBytes());
    const QString libraryRoot = ImageLibraryFolder();
    const QString libraryDay = libraryRoot + QStringLiteral("2026-01-01");
    ASSERT_TRUE(QDir().mkpath(libraryDay));
    // The link sits in the library with a voucher-like name but leads to the outside file.
    ASSERT_TRUE(QFile::link(secret, library + QStringLiteral("/linked_凭证.pdf")));
    const QByteArray written = PdfBytes();
    const QByteArray fromService = PdfBytes();
    PutCloudFile(State(), QStringLiteral("invoiceimg-v9.pdf"), fromService);
    const struct {
        const char* what;
        QString voucher;
        QByteArray exported; // the voucher's bytes as exported; empty: none
    } cases[] = {
        {"a file elsewhere", secret, {}},
        {"a system file", QStringLiteral("/etc/passwd"), {}},
        {"a way up out of the library", libraryRoot + QDir(libraryRoot).relativeFilePath(secret), {}},
        {"a link beside the picture leading out", library + QStringLiteral("/linked_凭证.pdf"), {}},
        {"the program's voucher in the library", Put(libraryDay, "v_凭证.pdf", written), written},
        {"the service's name", QStringLiteral("invoiceimg-v9.pdf"), fromService},
    };
    job.withVouchers = true;
    // Each case goes through all three writers, with a fresh out folder for each per-file run so
    // no earlier file causes a conflict.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InvoiceRecord record = Local("a.jpg", Jpeg());
        record.voucherPath = c.voucher;
        job.records = {record};
        const bool exported = !c.exported.isEmpty();

        out = MakeTempFolder(QStringLiteral("out"));
        job.chosenPath = Out("X");
        job.extension = ".pdf";
        EXPECT_EQ(CaptureFileExports::ExportPdfFiles(job), FileExportResult());
        EXPECT_EQ(ReadFile(Out("X0001_查验凭证.pdf")), c.exported);

        out = MakeTempFolder(QStringLiteral("out"));
        job.chosenPath = Out("X");
        job.extension = ".jpg";
        EXPECT_EQ(CaptureFileExports::ExportImages(job), FileExportResult());
        // The image run writes the voucher as JPEG only when it is allowed.
        EXPECT_EQ(QFile::exists(Out("X0001_查验凭证.jpg")), exported);

        job.chosenPath = Out("all.pdf");
        EXPECT_EQ(CaptureFileExports::ExportPdfList(job), FileExportOutcome::Finished);
        // The list gains a voucher page only when it is allowed; the invoice's own page is there
        // in every case.
        EXPECT_EQ(PdfPageSizes(Out("all.pdf")).size(), exported ? 2 : 1);
    }
}

TEST_F(CaptureFileExportTest, LongNamesLeaveRoomForEverySuffixTheRunAdds)
{
    // Skipped unless qpdf is installed, since the PDFs are checked with it.
    QV_NEED_READER(HasQpdf(), "qpdf");
    // Four naming fields of 40 characters, and two invoices that get the same name.
    job.naming = NamingTemplate({{1, {Field("a", ""), Field("b", ""), Field("c", ""), Field("d", "")}}});
    const QByteArray pdf = PdfBytes();
    for (const char* name : {"1.jpg", "2.jpg"}) {
        InvoiceRecord r = Local(name, Jpeg());
        for (const char* key : {"a", "b", "c", "d"})
            r.fields.append(Field(key, "", Seller(40)));
        r.annexid = "1";
        r.voucherPath = Put(library, "v.pdf", pdf);
        job.records.append(r);
    }
    attachments["1"] = {Put(library, "s.png", PictureBytes({40, 40}, 300, "PNG")),
                        Put(library, "t.pdf", pdf)};
    job.withAttachments = job.withVouchers = true;
    job.chosenPath = Out("X");
    // The same records and out folder serve both runs; each pass removes its files at the end.
    for (const QString extension : {".jpg", ".pdf"}) {
        job.extension = extension;
        const auto run =
            extension == ".jpg" ? &CaptureFileExports::ExportImages : &CaptureFileExports::ExportPdfFiles;
        EXPECT_EQ(run(job), FileExportResult()) << extension.toStdString();
        // Per invoice its file, two attachments and the voucher; the second one's names carry "(副)".
        const QStringList files = FilesIn(out);
        // Per invoice: its file, two attachments and the voucher.
        EXPECT_EQ(files.size(), 8) << files.join(u'\n').toStdString();
        EXPECT_EQ(files.filter(QStringLiteral("(副)")).size(), 4) << extension.toStdString();
        for (const QString& file : files) {
            EXPECT_LE(file.toUtf8().size(), 255) << file.toStdString();
            // Only non-empty PDFs are checked; an empty one marks a file that could not be
            // converted.
            if (file.endsWith(QStringLiteral(".pdf")) && QFileInfo(Out(file)).size() > 0) {
                EXPECT_TRUE(QpdfAccepts(Out(file))) << file.toStdString();
            }
            QFile::remove(Out(file));
        }
    }
}

TEST_F(CaptureFileExportTest, FilesThatCannotBeWrittenFailTheRunWithTheirCount)
{
    // A PDF source that cannot be read, and a valid invoice whose first attachment does not exist.
    InvoiceRecord broken = Local("b.pdf", "not a pdf");
    InvoiceRecord fine = Local("a.jpg", Jpeg());
    fine.annexid = "1";
    attachments["1"] = {library + "/gone.png", Put(library, "s.jpg", Jpeg())};
    job.records = {broken, fine};
    job.chosenPath = Out("X");
    job.extension = ".jpg";
    job.withAttachments = true;
    // Both misses are named and counted, and the run goes on past them.
    EXPECT_EQ(CaptureFileExports::ExportImages(job), Missed({"X0001.jpg", "X0002_附件1.png"}));
    // The second attachment keeps its own number, 2, after the first was missed.
    EXPECT_EQ(FilesIn(out), QStringList({"X0002.jpg", "X0002_附件2.jpg"}));
    const QString log = ReadLogText();
    EXPECT_TRUE(log.contains(Out("X0001.jpg") + QStringLiteral(": 未能读取或转换源文件")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(Out("X0002_附件1.png") + QStringLiteral(": 未能读取源文件")))
        << log.toStdString();

    // A picture that cannot become a PDF.
    job.records = {Local("c.jpg", "not a picture")};
    job.chosenPath = Out("Y");
    job.extension = ".pdf";
    EXPECT_EQ(CaptureFileExports::ExportPdfFiles(job), Missed({"Y0001.pdf"}));
    // No partial Y file is left.
    EXPECT_EQ(FilesIn(out).filter(QStringLiteral("Y")), QStringList());
}

TEST_F(CaptureFileExportTest, PdfListWritesAFullLengthNameOverTheOldFile)
{
    QV_NEED_READER(HasPdfinfo() && HasQpdf(), "poppler-utils and qpdf");
    // A picture and a two-page PDF give three pages.
    job.records = {Local("a.jpg", Jpeg()), Local("p.pdf", PdfOfWidths(library, {1, 2}))};
    const QString name = QString(83, QChar(u'票')) + QStringLiteral("ab.pdf");
    // 83 three-byte characters and "ab.pdf" make 249 + 6 = 255 bytes, the limit the other tests
    // keep to.
    ASSERT_EQ(name.toUtf8().size(), 255);
    // The target already exists with old bytes.
    job.chosenPath = Put(out, name, "old");
    EXPECT_EQ(CaptureFileExports::ExportPdfList(job), FileExportResult());
    EXPECT_EQ(PdfinfoPages(job.chosenPath), 3);
    EXPECT_TRUE(QpdfAccepts(job.chosenPath));
    // Only the target remains: no scratch file named beside it is left behind.
    EXPECT_EQ(FilesIn(out), QStringList{name});
}

// A run syncs no file on its own, scratch neither: its files reach the disk with one sync of
// their file system and one of a file's data per slice, then each other file's own error is read,
// before it reports. A file that does not get there fails the run by name and keeps the file it
// would have replaced; a failed file system sync is followed by each file's own, and fails only
// the files that fail theirs.
TEST_F(CaptureFileExportTest, AnImageRunBringsItsFilesToTheDiskOnceASlice)
{
    using Failing = qvtest::DiskSyncFault::Failing;
    // Three invoices give X0001 to X0003; the PDF's single page becomes X0002.jpg, the file that
    // replaces an old one.
    const QStringList all{"X0001.jpg", "X0002.jpg", "X0003.jpg"};
    const struct {
        const char* name;
        Failing failing;
        int only; // the one sync of its kind that fails; 0: all
        QStringList failed;
        // Files left in out afterwards: when every file's own sync fails, only the old X0002.jpg
        // survives.
        QStringList files;
        // Syncs of a file's own data: one per written file in every case.
        int fileSyncs;
    } cases[] = {
        {"disk fine", Failing::Nothing, 0, {}, all, 3},
        {"file system sync fails, each file's own passes", Failing::FileSystem, 0, {}, all, 3},
        {"file system sync and each file's own fail", Failing::FileSystemAndFiles, 0, all, {"X0002.jpg"}, 3},
        {"file system sync and the replacing file's own fail",
         Failing::FileSystemAndFiles,
         2,
         {"X0002.jpg"},
         all,
         3},
        {"the replacing file's own sync fails", Failing::WrittenFile, 2, {"X0002.jpg"}, all, 3},
    };
    job.chosenPath = Out("X");
    job.extension = ".jpg";
    // a.jpg, the one-page PDF and c.jpg in that order, so X0002 comes from the PDF.
    job.records = {Local("a.jpg", Jpeg()), Local("p.pdf", PdfOfWidths(library, {2})), Local("c.jpg", Jpeg())};
    answer = CDlgCopyFile::kReplace;
    // Replace for all, so the old X0002.jpg is replaced without further questions.
    applyToAll = true;
    for (const auto& c : cases) {
        for (const QString& f : FilesIn(out))
            QFile::remove(Out(f));
        // Each case starts from an out folder holding only the old X0002.jpg.
        Put(out, "X0002.jpg", "old");
        // The fault counts syncs and fails those of its kind with EIO; only narrows it to a single
        // failing sync.
        qvtest::DiskSyncFault disk(c.failing, EIO, c.only);
        EXPECT_EQ(CaptureFileExports::ExportImages(job), Missed(c.failed)) << c.name;
        EXPECT_EQ(disk.FileSyncs(), c.fileSyncs) << c.name;
        // One file system sync per run in every case.
        EXPECT_EQ(disk.FileSystemSyncs(), 1) << c.name;
        // The folder is synced in each case that keeps more than one file; when all three files
        // fail, it is not.
        EXPECT_EQ(disk.FolderSyncs(), c.files.size() > 1 ? 1 : 0) << c.name;
        EXPECT_EQ(FilesIn(out), c.files) << c.name;
        // X0002.jpg holds the old bytes exactly when it is among the failed files.
        EXPECT_EQ(ReadFile(Out("X0002.jpg")) == "old", c.failed.contains("X0002.jpg")) << c.name;
    }
}

} // namespace
