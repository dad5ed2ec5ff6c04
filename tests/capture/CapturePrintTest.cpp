#include "CaptureCloudFixture.h"
#include "CaptureViewFixture.h"
#include "support/MessageBoxRecorder.h"
#include "support/Sandbox.h"

#include "capture/CaptureDialogs.h"
#include "capture/CapturePrintJob.h"
#include "core/Folders.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/print/PrinterSeam.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTimer>

namespace {

using storetest::RawDb;

// 300 dots per inch over 25.4 mm per inch is about 11.8 pixels per millimetre, used to turn pixel
// boxes into millimetres.
constexpr double kPixelsPerMm = 300 / 25.4; // the rasterised pages

QByteArray Sha256(const QString& path)
{
    return QCryptographicHash::hash(qvtest::ReadFile(path), QCryptographicHash::Sha256);
}

// Prints the checked records of a capture view into a PDF file and reads the sheets back.
class CapturePrintTest : public CaptureViewTest {
protected:
    CapturePrintTest()
    {
        output = qvtest::MakeTempFolder("print") + "/out.pdf";
        SetPrinterFactory([this](QWidget*) {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(output);
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setPageOrientation(orientation);
            printer->setFullPage(true);
            printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
            return printer;
        });
        SetPrintChoiceRunner([this](QWidget*, PrintChoices& chosen) {
            chosen = choices;
            return true;
        });
        g_SystemSetting.invoiceSetups.returnVoucher = 1;
        PublishSystemSetting();
    }
    ~CapturePrintTest() override
    {
        SetPrinterFactory({});
        SetPrintChoiceRunner({});
    }
    QString Library() { return GetImageDataDir() + "2025-08-08/"; }
    QString Picture(const QString& name, QSize size, QColor top, QColor bottom)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(top);
        // The lower half gets height minus height/2 rows, so an odd height leaves no row
        // unpainted.
        QPainter(&image).fillRect(0, size.height() / 2, size.width(), size.height() - size.height() / 2,
                                  bottom);
        QDir().mkpath(Library());
        EXPECT_TRUE(image.save(Library() + name));
        return Library() + name;
    }
    QString Pdf(const QString& name, const QList<QColor>& pages,
                QPageLayout::Orientation shape = QPageLayout::Portrait)
    {
        QDir().mkpath(Library());
        QPdfWriter writer(Library() + name);
        // Each page is A5 without margins and is wholly filled with one colour, so a printed page
        // is known by its centre pixel.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), shape, QMarginsF()));
        QPainter painter(&writer);
        for (int i = 0; i < pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            painter.fillRect(QRect(0, 0, writer.width(), writer.height()), pages[i]);
        }
        painter.end();
        return Library() + name;
    }
    int AddAttachment(const QString& path)
    {
        // Stores an attachment row of type 101 that points at path and returns its new ID, which a
        // record lists in annexid.
        return int(RawDb().Insert("T_InvoiceBaseInfo",
                                  {{"invoice_type", 101}, {"annex_type", 0}, {"img_path", path}}));
    }
    // The printed sheets at 300 dpi.
    QList<QImage> Print(const QList<InvoiceRecord>& records)
    {
        // The checked records are set directly, as if ticked in the list, before the print
        // button's handler runs.
        View().m_vecCheckedRecords = records;
        View().OnBnClickedPrint();
        QList<QImage> sheets;
        // count starts at 1 so the first page is tried. The render call can update it through the
        // pointer, and a zero return, for example when no output file exists, ends the loop with
        // the sheets read so far.
        int count = 1;
        for (int page = 1; page <= count; ++page) {
            const QString jpg = qvtest::MakeTempFolder("sheet") + "/p.jpg";
            if (doc.m_pdfEngine.RenderPdfPageToJpeg(output, jpg, page, &count) == 0)
                break;
            sheets << QImage(jpg);
        }
        return sheets;
    }
    // The box of the sheet's dark pixels, in millimetres.
    static QRectF InkBox(const QImage& sheet)
    {
        QRect box;
        // Every second pixel in each direction is sampled, and each one with grey below 200 adds a
        // 2 by 2 square, so a sheet with no dark pixel gives an empty box.
        for (int y = 0; y < sheet.height(); y += 2)
            for (int x = 0; x < sheet.width(); x += 2)
                if (qGray(sheet.pixel(x, y)) < 200)
                    box |= QRect(x, y, 2, 2);
        return {box.x() / kPixelsPerMm, box.y() / kPixelsPerMm, box.width() / kPixelsPerMm,
                box.height() / kPixelsPerMm};
    }
    static QColor Centre(const QImage& sheet)
    {
        return sheet.pixelColor(sheet.width() / 2, sheet.height() / 2);
    }
    static bool Near(QColor a, QColor b)
    {
        // A summed channel difference under 90 allows for the small colour shifts left by the
        // render and JPEG round trip.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <
               90;
    }

    QString output;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    PrintChoices choices{true, true, true};
    qvtest::MessageBoxRecorder boxes;
};

InvoiceRecord Record(int type, int inputWay, const QString& image)
{
    InvoiceRecord record;
    // A fixed ID; inputWay becomes the record's collectionType.
    record.id = 900;
    record.invoiceType = type;
    record.collectionType = inputWay;
    record.imgPath = image;
    return record;
}

TEST_F(CapturePrintTest, EachChosenItemIsASheetInOrder)
{
    // The expected order is the invoice picture, then the attachments in annexid order, then the
    // voucher's three pages: six sheets, red, green, blue, yellow, cyan and magenta.
    InvoiceRecord record = Record(1, 1, Picture("2025080812000110.jpg", {2400, 1400}, Qt::red, Qt::red));
    const int a1 = AddAttachment(Picture("a1.jpg", {2400, 1400}, Qt::green, Qt::green));
    const int a2 = AddAttachment(Pdf("a2.pdf", {Qt::blue}));
    record.annexid = QStringLiteral("%1,%2").arg(a1).arg(a2);
    record.voucherPath = Pdf("2025080812000110_凭证.pdf", {Qt::yellow, Qt::cyan, Qt::magenta});
    const QByteArray image = Sha256(record.imgPath), voucher = Sha256(record.voucherPath);

    const QList<QImage> sheets = Print({record});
    ASSERT_EQ(sheets.size(), 6);
    const QList<QColor> expected{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(Near(Centre(sheets[i]), expected[i]))
            << i << " " << Centre(sheets[i]).name().toStdString();
    // Printing must leave the source picture and voucher byte-for-byte unchanged, and leave no
    // TempPrint file in the temp work folder.
    EXPECT_EQ(Sha256(record.imgPath), image);
    EXPECT_EQ(Sha256(record.voucherPath), voucher);
    EXPECT_TRUE(QDir(GetTempWorkDir()).entryList({"TempPrint*"}, QDir::Files).isEmpty());

    // With returnVoucher off, the voucher's three pages drop out and three sheets remain.
    g_SystemSetting.invoiceSetups.returnVoucher = 0;
    PublishSystemSetting();
    EXPECT_EQ(Print({record}).size(), 3);
}

TEST_F(CapturePrintTest, VoucherPagesAreRenderedWithTheWindowRunning)
{
    InvoiceRecord record = Record(1, 3, QString());
    record.voucherPath = Pdf("2025080812000111_凭证.pdf", {Qt::yellow, Qt::cyan});
    View();
    bool ranMeanwhile = false;
    // Runs while the pages are made ready, before the print job has started its file.
    QTimer::singleShot(0, [&] { ranMeanwhile = !QFile::exists(output); });
    const QList<QImage> sheets = Print({record});
    EXPECT_TRUE(ranMeanwhile);
    // Input way 3 without an image gives a blank first sheet, followed by the voucher's two pages,
    // so cyan is the third.
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_TRUE(Near(Centre(sheets[2]), Qt::cyan));
}

TEST_F(CapturePrintTest, ATaxiReceiptOnPortraitIsTurnedIntoItsCentredForm)
{
    const QImage sheet = Print({Record(25, 1, Picture("taxi.jpg", {440, 1270}, Qt::red, Qt::blue))}).value(0);
    const QRectF box = InkBox(sheet);
    // The 440 by 1270 picture prints turned, 127 by 44 mm, centred on the A4 portrait sheet at
    // (105, 148.5).
    EXPECT_NEAR(box.width(), 127, 1);
    EXPECT_NEAR(box.height(), 44, 1);
    EXPECT_NEAR(box.center().x(), 105, 1);
    EXPECT_NEAR(box.center().y(), 148.5, 1);
    // A quarter turn clockwise puts the top of the scan on the right.
    const int y = int(box.center().y() * kPixelsPerMm);
    // Sampling 10 mm inside each end of the box, along its centre line, finds the scan's bottom
    // (blue) on the left and its top (red) on the right.
    EXPECT_TRUE(Near(sheet.pixelColor(int((box.left() + 10) * kPixelsPerMm), y), Qt::blue));
    EXPECT_TRUE(Near(sheet.pixelColor(int((box.right() - 10) * kPixelsPerMm), y), Qt::red));
}

TEST_F(CapturePrintTest, AVatInvoiceOnLandscapeKeepsItsShape)
{
    orientation = QPageLayout::Landscape;
    const QImage sheet =
        Print({Record(1, 5, Pdf("vat.pdf", {Qt::darkGreen}, QPageLayout::Landscape))}).value(0);
    const QRectF box = InkBox(sheet);
    // The landscape A5 page prints 240 by 140 mm, centred on A4 landscape at (148.5, 105), so it
    // is not turned.
    EXPECT_NEAR(box.width(), 240, 1);
    EXPECT_NEAR(box.height(), 140, 1);
    EXPECT_NEAR(box.center().x(), 148.5, 1);
    EXPECT_NEAR(box.center().y(), 105, 1);
    EXPECT_TRUE(QFile::exists(Library() + "vat.jpg")); // the PDF's first page, rendered beside it
}

TEST_F(CapturePrintTest, AnInputWayWithoutImageAndAMissingVoucherPrintBlankOrNothing)
{
    // A leftover working file must not show up on the sheet.
    Picture("TempPrint.jpg", {2400, 1400}, Qt::black, Qt::black);
    InvoiceRecord record = Record(1, 3, QString());
    record.voucherPath = Library() + "gone.pdf";
    const QList<QImage> sheets = Print({record});
    // The missing voucher adds no sheet, while the image-less input way still gives one sheet,
    // left blank.
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_TRUE(InkBox(sheets[0]).isEmpty());
}

// Only a voucher the program wrote is printed from a file here: a row naming any other file, as a
// service's answer could once leave it, prints no voucher sheet and reads nothing there.
TEST_F(CapturePrintTest, OnlyAVoucherTheProgramWroteIsPrinted)
{
    // The secret file is moved out of the library, and a link inside the library points to it.
    const QString elsewhere = qvtest::MakeTempFolder("elsewhere") + "/secret.pdf";
    ASSERT_TRUE(QFile::rename(Pdf("secret.pdf", {Qt::red}), elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, Library() + "linked_凭证.pdf"));
    const struct {
        const char* what;
        QString voucher;
        bool printed;
    } cases[] = {
        {"a file elsewhere", elsewhere, false},
        {"a system file", "/etc/passwd", false},
        {"a way up out of the library", Library() + QDir(Library()).relativeFilePath(elsewhere), false},
        {"a link in the library leading out", Library() + "linked_凭证.pdf", false},
        {"the program's voucher in the library", Pdf("2025080812000112_凭证.pdf", {Qt::yellow}), true},
    };
    // Only the third choice is on, so the voucher alone can give a sheet.
    choices = {false, false, true};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The old output is removed first, so a case that prints nothing finds no earlier PDF and
        // reads zero sheets.
        QFile::remove(output);
        InvoiceRecord record = Record(1, 3, QString());
        record.voucherPath = c.voucher;
        const QList<QImage> sheets = Print({record});
        ASSERT_EQ(sheets.size(), c.printed ? 1 : 0);
        if (c.printed) {
            EXPECT_TRUE(Near(Centre(sheets[0]), Qt::yellow));
        }
    }
}

TEST_F(CapturePrintTest, NothingCheckedOrAChoiceCancelledPrintsNothing)
{
    View().OnBnClickedPrint();
    // With nothing checked, the print stops at a message box. A runner returning false then
    // cancels the print before any file is written.
    EXPECT_EQ(boxes.Last(), "请选择打印数据!");
    SetPrintChoiceRunner([](QWidget*, PrintChoices&) { return false; });
    View().m_vecCheckedRecords = {Record(1, 3, QString())};
    View().OnBnClickedPrint();
    EXPECT_FALSE(QFile::exists(output));
}

using CapturePrintCloudTest = CaptureCloudTest;

// The service held the voucher past the receive limit, so the row kept the service's name for it:
// the print fetches the voucher into its own copy, as the exports do, and prints its page.
TEST_F(CapturePrintCloudTest, AVoucherWhoseDownloadWasGivenUpIsFetchedForThePrint)
{
    g_SystemSetting.invoiceSetups.returnVoucher = 1;
    PublishSystemSetting();
    Queue(5, "vat-special.jpg");
    // The second transfer limit drops from 15 to 1 while the voucher download is held, so the
    // fetch is given up and the row keeps a service path beginning with invoiceimg.
    SetCloudTransferLimits({15000, 1, 30});
    server->Faults().Hold("/major/downloadVoucher");
    Recognise();
    EXPECT_TRUE(server->Faults().Release("/major/downloadVoucher"));
    SetCloudTransferLimits({15000, 15, 30});
    InvoiceRecord row;
    ASSERT_EQ(Store().GetInvoiceById(StoredIds().value(0), row), 0);
    ASSERT_TRUE(row.voucherPath.startsWith("invoiceimg")) << row.voucherPath.toStdString();

    // Sheets are planned on the test thread with only the voucher chosen. The picture must load
    // from the fetched copy, and RemoveScratch must then leave no TempPrint file behind.
    const QList<CapturePrintSheet> sheets = qvtest::FromTestThread([&] {
        return CapturePrintJob::PlanSheets({row}, {false, false, true}, doc.m_pdfEngine, Store());
    });
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_FALSE(CapturePrintJob::LoadPicture(sheets[0]).isNull());
    CapturePrintJob::RemoveScratch(sheets);
    EXPECT_TRUE(QDir(GetTempWorkDir()).entryList({"TempPrint*"}, QDir::Files).isEmpty());
}

} // namespace
