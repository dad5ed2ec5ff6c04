/*
 * Provides the shared fixture and pixel helpers for the drawing tests. SetUp builds a temporary
 * program folder holding copies of the MainFrame PNG art, points the program directory at it
 * through a guard, clears the form art cache, pins the font family, forces g_dDpiScale to 1 and
 * publishes invoice type definitions read from seed JSON; TearDown undoes these steps.
 * SampleRecord and LoadSeedTypes both read the seed JSON through SeedJson. RenderInputPage draws
 * one record onto a white image. The free functions then count inked or differing pixels, or
 * compare a whole image against a stored reference file.
 */
#include "RenderTestSupport.h"

#include "cloud/InvoiceAnswerReader.h"
#include "core/Folders.h"
#include "core/FontMapping.h"
#include "core/JsonAccess.h"
#include "core/config/SystemSettingInfo.h"
#include "render/kit/FormArt.h"
#include "render/pages/CPageBillInputShowVirtualImage.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <json/json.h>
#include "QvTreePaths.h"

namespace {

// Reads a named file from the seed folder of the source tree and parses it; callers index the
// returned value by key directly.
Json::Value SeedJson(const char* name)
{
    Json::Value root;
    const QByteArray bytes =
        qvtest::ReadFile(QStringLiteral(QV_SOURCE_DIR "/standin/seed/") + QString::fromLatin1(name));
    JsonParseString(bytes.toStdString(), root);
    return root;
}

// A missing member reads as null, which jsoncpp's asString turns into an empty string.
QString Text(const Json::Value& v)
{
    return QString::fromStdString(v.asString());
}

// Each entry of list is a pair [cloud name, field name], and its details come from the entry of
// lists keyed by that cloud name. For example, the pair ["a","b"] with lists {"a":[["x","y"]]}
// gives item a/b with one detail x/y. Because lists is const, a missing key yields null, which
// iterates as empty, so that item gets no details.
QList<InvoiceFieldItem> Fields(const Json::Value& list, const Json::Value& lists)
{
    QList<InvoiceFieldItem> fields;
    for (const Json::Value& pair : list) {
        InvoiceFieldItem item;
        item.CloudName = Text(pair[0]);
        item.FieldName = Text(pair[1]);
        for (const Json::Value& sub : lists[pair[0].asString()]) {
            InvoiceFieldDetail detail;
            detail.CloudName = Text(sub[0]);
            detail.FieldName = Text(sub[1]);
            item.details.append(detail);
        }
        fields.append(item);
    }
    return fields;
}

// Alpha is ignored, and a pixel differs when any one of red, green or blue moves by more than
// tolerance. With tolerance 24, (255,255,255) against (230,255,255) is a delta of 25, so it
// differs.
bool Differs(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance ||
           std::abs(qBlue(a) - qBlue(b)) > tolerance;
}

// Both images go to RGB32 so that a format difference alone never counts. Only the overlapping
// area is scanned, and pixels are compared exactly. The box is half-open: left and top are inside,
// right and bottom are not. inside picks which side of the box is counted.
int CountDiff(const QImage& a, const QImage& b, const GdiRect& box, bool inside)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int row = 0; row < std::min(x.height(), y.height()); ++row) {
        for (int col = 0; col < std::min(x.width(), y.width()); ++col) {
            const bool in = col >= box.left && col < box.right && row >= box.top && row < box.bottom;
            if (in == inside && x.pixel(col, row) != y.pixel(col, row))
                ++count;
        }
    }
    return count;
}

} // namespace

void RenderTest::SetUp()
{
    // The trailing slash lets every later path be appended directly.
    m_programDir = qvtest::MakeTempFolder(QStringLiteral("program")) + u'/';
    const QString art = QStringLiteral(QV_SOURCE_DIR "/res/beside/Images/MainFrame/");
    QDir().mkpath(m_programDir + QStringLiteral("Images/MainFrame"));
    for (const QString& name : QDir(art).entryList({QStringLiteral("*.png")}))
        QFile::copy(art + name, m_programDir + QStringLiteral("Images/MainFrame/") + name);
    // The guard is created only after the art is in place, so the program directory it installs
    // already holds the images.
    m_guard = std::make_unique<qvtest::ProgramDirGuard>(m_programDir);
    // Clears art that may have been loaded from an earlier test's folder, so this test reads its
    // own copies.
    ClearFormArtCache();
    SetFontFamilyOverride(QStringLiteral("WenQuanYi Micro Hei"));
    // The saved scale is restored in TearDown; a scale of 1 keeps the pixel positions the tests
    // assert fixed.
    m_savedScale = g_dDpiScale;
    g_dDpiScale = 1.0;
    LoadSeedTypes();
}

void RenderTest::TearDown()
{
    g_dDpiScale = m_savedScale;
    SetFontFamilyOverride(QString());
    // Resets the settings to their defaults and publishes them, so the seed types loaded in SetUp
    // do not reach the next test.
    g_SystemSetting = SystemSettingInfo();
    PublishSystemSetting();
    ClearFormArtCache();
    // The guard is released last, after the cache no longer holds art read from this folder.
    m_guard.reset();
}

void RenderTest::RemoveWatermark()
{
    // The cache is cleared after the delete so the next render finds the watermark missing instead
    // of reusing a cached copy.
    QFile::remove(m_programDir + QStringLiteral("Images/MainFrame/WaterMark.png"));
    ClearFormArtCache();
}

void RenderTest::LoadSeedTypes()
{
    const Json::Value root = SeedJson("invoice-fields.json");
    QList<InvoiceTypeFields> types;
    for (const Json::Value& entry : root["invoices"]) {
        InvoiceTypeFields type;
        type.InvoiceTypeIndex = entry["invoiceType"].asInt();
        type.InvoiceTypeName = Text(entry["invoiceTypeCn"]);
        // "fields" is either a string naming a top-level array in the same file, which several
        // types can share, or the array itself.
        const Json::Value& list =
            entry["fields"].isString() ? root[entry["fields"].asString()] : entry["fields"];
        type.vecFields = Fields(list, root["lists"]);
        types.append(type);
    }
    // The list is assigned first and published afterwards; the drawing code sees it only after the
    // publish.
    g_SystemSetting.vecInvoiceType = types;
    PublishSystemSetting();
}

// The first sample whose "file" equals "samples/" plus file wins, and its invoice at index is
// used. The header fields are copied as strings. "val" is written as compact JSON into
// invoiceInfo, then handed to FillFieldsFromInvoiceInfo together with the record.
InvoiceRecord RenderTest::SampleRecord(const QString& file, int index)
{
    const Json::Value root = SeedJson("recognition-catalogue.json");
    for (const Json::Value& sample : root["samples"]) {
        if (Text(sample["file"]) != QStringLiteral("samples/") + file)
            continue;
        const Json::Value& e = sample["invoices"][index];
        InvoiceRecord record;
        record.invoiceType = e["invoiceType"].asInt();
        record.invoiceCode = Text(e["invoiceCode"]);
        record.invoiceNumber = Text(e["invoiceNumber"]);
        record.billingDate = Text(e["billingDate"]);
        record.totalAmount = Text(e["totalAmount"]);
        record.amountTax = Text(e["amountTax"]);
        record.invoiceInfo = QString::fromStdString(Json::FastWriter().write(e["val"]));
        FillFieldsFromInvoiceInfo(record.invoiceInfo, -1, record);
        return record;
    }
    // When no sample matches, a non-fatal failure is added and an empty record is returned, so the
    // test keeps running.
    ADD_FAILURE() << "no sample " << file.toStdString();
    return {};
}

QImage RenderTest::RenderInputPage(const InvoiceRecord& record, const QSize& size)
{
    // The page is resized before SetBillInfo and render, so it lays out at the requested size.
    CPageBillInputShowVirtualImage page;
    page.resize(size);
    page.SetBillInfo(record);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Filled white first, so any area the page leaves unpainted compares as white.
    image.fill(Qt::white);
    page.render(&image);
    return image;
}

// The box is clipped to the image. A pixel counts as ink when any channel is more than 60 below
// white: (200,200,200) is 55 off and does not count, (190,190,190) is 65 off and does.
int InkInside(const QImage& image, const GdiRect& box)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = std::max(0, box.top); y < std::min(box.bottom, rgb.height()); ++y)
        for (int x = std::max(0, box.left); x < std::min(box.right, rgb.width()); ++x)
            if (Differs(rgb.pixel(x, y), qRgb(255, 255, 255), 60))
                ++count;
    return count;
}

int DiffOutside(const QImage& a, const QImage& b, const GdiRect& box)
{
    return CountDiff(a, b, box, false);
}

int DiffInside(const QImage& a, const QImage& b, const GdiRect& box)
{
    return CountDiff(a, b, box, true);
}

::testing::AssertionResult MatchesReference(const QImage& image, const QString& name)
{
    const QString path = qvtest::FixturesDir() + QStringLiteral("render/") + name;
    const QImage reference(path);
    // A missing reference is written only when QV_WRITE_REFERENCES is set and the save succeeds.
    // Even then the result is a failure, so a freshly written file is never taken as a pass.
    if (reference.isNull()) {
        if (qEnvironmentVariableIsSet("QV_WRITE_REFERENCES") && image.save(path))
            return ::testing::AssertionFailure() << "reference written: " << path.toStdString();
        return ::testing::AssertionFailure() << "no reference " << path.toStdString();
    }
    // Checked before the loop, because the loop reads both images at the same coordinates.
    if (reference.size() != image.size())
        return ::testing::AssertionFailure() << "reference size differs";
    const QImage a = image.convertToFormat(QImage::Format_RGB32);
    const QImage b = reference.convertToFormat(QImage::Format_RGB32);
    QImage diff(a.size(), QImage::Format_RGB32);
    diff.fill(Qt::white);
    qint64 bad = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (Differs(a.pixel(x, y), b.pixel(x, y), 24)) {
                ++bad;
                diff.setPixel(x, y, qRgb(255, 0, 0));
            }
    // Counted in 64 bits so that bad * 1000 cannot overflow for large images.
    const qint64 total = qint64(a.width()) * a.height();
    // Passes when at most 0.5% of pixels differ. On a 1000x600 image total is 600000, so up to
    // 3000 pixels may differ.
    if (bad * 1000 <= total * 5)
        return ::testing::AssertionSuccess();
    // The red-on-white diff is saved under the reference's name in a fresh temporary folder, and
    // its path goes into the failure message.
    const QString kept = qvtest::MakeTempFolder(QStringLiteral("diff")) + u'/' + name;
    diff.save(kept);
    return ::testing::AssertionFailure()
           << bad << " of " << total << " pixels differ; diff image " << kept.toStdString();
}
