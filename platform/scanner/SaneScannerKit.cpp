#include "platform/scanner/SaneScannerKit.h"

#include "core/image/CRawImage.h"
#include "core/image/DibQImage.h"
#include "platform/scanner/SaneSession.h"
#include "platform/scanner/ScannerLibraryLock.h"

#include <QByteArray>
#include <QFile>
#include <cmath>
#include <cstring>
#include <sane/sane.h>
#include <sane/saneopts.h>

namespace {

SaneScannerKit g_saneKit;
IScannerKit* g_kit = nullptr;

SANE_Handle Handle(void* handle)
{
    return static_cast<SANE_Handle>(handle);
}

int FindOption(SANE_Handle handle, const char* name)
{
    SANE_Int count = 0;
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
        if (option && option->name && std::strcmp(option->name, name) == 0 &&
            SANE_OPTION_IS_ACTIVE(option->cap) && SANE_OPTION_IS_SETTABLE(option->cap))
            return i;
    }
    return -1;
}

QStringList StringChoices(SANE_Handle handle, int index)
{
    QStringList choices;
    const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, index);
    if (option && option->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (const SANE_String_Const* s = option->constraint.string_list; *s; ++s)
            choices << QString::fromUtf8(*s);
    return choices;
}

bool SetString(SANE_Handle handle, int index, const QString& value)
{
    const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, index);
    QByteArray buffer = value.toUtf8();
    buffer.resize(std::max<qsizetype>(buffer.size() + 1, option->size), '\0');
    return sane_control_option(handle, index, SANE_ACTION_SET_VALUE, buffer.data(), nullptr) ==
           SANE_STATUS_GOOD;
}

// The allowed resolution nearest to dpi.
double NearestResolution(const SANE_Option_Descriptor* option, int dpi)
{
    const bool fixed = option->type == SANE_TYPE_FIXED;
    const auto value = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
    if (option->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const SANE_Word* list = option->constraint.word_list;
        double best = value(list[1]);
        for (int i = 1; i <= list[0]; ++i)
            if (std::abs(value(list[i]) - dpi) < std::abs(best - dpi))
                best = value(list[i]);
        return best;
    }
    if (option->constraint_type == SANE_CONSTRAINT_RANGE) {
        const SANE_Range* range = option->constraint.range;
        return std::clamp(double(dpi), value(range->min), value(range->max));
    }
    return dpi;
}

// One frame of a page: its bytes and parameters; false when the page did not come.
bool ReadFrame(SANE_Handle handle, SANE_Parameters& parameters, QByteArray& data)
{
    if (sane_get_parameters(handle, &parameters) != SANE_STATUS_GOOD)
        return false;
    // A device that knows the page's height: one allocation for the whole frame (up to a bound a
    // wrong answer cannot exceed; a larger frame grows as it comes).
    constexpr qsizetype kMaxReserve = qsizetype(1) << 29;
    if (parameters.lines > 0 && parameters.bytes_per_line > 0)
        data.reserve(std::min(qsizetype(parameters.bytes_per_line) * parameters.lines, kMaxReserve));
    SANE_Byte buffer[65536];
    SANE_Int length = 0;
    SANE_Status status;
    while ((status = sane_read(handle, buffer, sizeof buffer, &length)) == SANE_STATUS_GOOD)
        data.append(reinterpret_cast<const char*>(buffer), length);
    return status == SANE_STATUS_EOF;
}

// A sample of a frame's row as 8 bits.
uint8_t Sample(const uint8_t* row, const SANE_Parameters& p, int index)
{
    if (p.depth == 16) {
        uint16_t word;
        std::memcpy(&word, row + index * 2, 2);
        return static_cast<uint8_t>(word >> 8);
    }
    if (p.depth == 1)
        return (row[index / 8] & (0x80 >> (index % 8))) ? 0 : 255; // SANE: a set bit is black
    return row[index];
}

// Copies a frame into the page: 8-bit grey and RGB rows whole, anything else sample by sample.
// Only the lines the frame holds in full are read.
void CopyFrame(const QByteArray& data, const SANE_Parameters& p, QImage& page)
{
    // A grey frame only fits a grey page, and a colour frame a colour one.
    if ((p.format == SANE_FRAME_GRAY) != (page.format() == QImage::Format_Grayscale8))
        return;
    const int held = static_cast<int>(data.size() / p.bytes_per_line);
    const int lines = std::min({p.lines > 0 ? p.lines : held, held, page.height()});
    const int width = std::min(p.pixels_per_line, page.width());
    const bool whole = p.depth == 8 && (p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB);
    const int channels = p.format == SANE_FRAME_RGB ? 3 : 1;
    for (int y = 0; y < lines; ++y) {
        const auto* in = reinterpret_cast<const uint8_t*>(data.constData()) + qsizetype(y) * p.bytes_per_line;
        uint8_t* out = page.scanLine(y);
        if (whole) {
            std::memcpy(out, in, size_t(width) * channels);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            if (p.format == SANE_FRAME_GRAY)
                out[x] = Sample(in, p, x);
            else if (p.format == SANE_FRAME_RGB)
                for (int c = 0; c < 3; ++c)
                    out[x * 3 + c] = Sample(in, p, x * 3 + c);
            else
                out[x * 3 + (p.format - SANE_FRAME_RED)] = Sample(in, p, x);
        }
    }
}

} // namespace

IScannerKit& ScannerKit()
{
    return g_kit ? *g_kit : g_saneKit;
}

void SetScannerKit(IScannerKit* kit)
{
    g_kit = kit;
}

// The session may already be gone at exit; it closes its own device.
SaneScannerKit::~SaneScannerKit() = default;

bool SaneScannerKit::Start()
{
    const ScannerLibraryLock lock;
    return SaneSession::Instance().Start();
}

void* SaneScannerKit::Device() const
{
    // Never another caller's device: pages and settings go only to the one this kit opened.
    const std::shared_ptr<ScannerSource> source = m_source.lock();
    return source ? source->Handle() : nullptr;
}

void SaneScannerKit::Close()
{
    m_pending.reset();
    if (void* device = Device()) {
        sane_cancel(Handle(device));
        SaneSession::Instance().CloseSource(m_source.lock().get());
    }
    m_source.reset();
}

bool SaneScannerKit::SelectSource(const QString& name)
{
    const ScannerLibraryLock lock;
    Close();
    // The session owns the device, so the options dialog and the scan work on the same one.
    if (!SaneSession::Instance().OpenSource(name))
        return false;
    m_source = SaneSession::Instance().Source();
    ApplyOptions();
    return true;
}

void SaneScannerKit::SetParameters(const ScanParameters& parameters)
{
    const ScannerLibraryLock lock;
    m_parameters = parameters;
    // A page read ahead was scanned with the old settings.
    if (m_pending && Device())
        sane_cancel(Handle(Device()));
    m_pending.reset();
    ApplyOptions();
}

void SaneScannerKit::ApplyOptions()
{
    if (!Device())
        return;
    SANE_Handle handle = Handle(Device());
    m_dpi = m_parameters.dpi;
    if (const int index = FindOption(handle, SANE_NAME_SCAN_RESOLUTION); index > 0) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, index);
        const double dpi = NearestResolution(option, m_parameters.dpi);
        SANE_Word word = option->type == SANE_TYPE_FIXED ? SANE_FIX(dpi) : SANE_Word(std::lround(dpi));
        if (sane_control_option(handle, index, SANE_ACTION_SET_VALUE, &word, nullptr) == SANE_STATUS_GOOD)
            m_dpi = static_cast<int>(std::lround(dpi));
    }
    m_feeder = false;
    if (const int index = FindOption(handle, SANE_NAME_SCAN_SOURCE); index > 0) {
        const QStringList sources = StringChoices(handle, index);
        QString chosen;
        for (const QString& source : sources)
            if (m_parameters.duplex && source.contains(QStringLiteral("Duplex")) && chosen.isEmpty())
                chosen = source;
        for (const QString& source : sources)
            if (chosen.isEmpty() &&
                (source.contains(QStringLiteral("Feeder")) || source.contains(QStringLiteral("ADF"))))
                chosen = source;
        if (!chosen.isEmpty() && SetString(handle, index, chosen))
            m_feeder = true;
    }
    if (const int index = FindOption(handle, SANE_NAME_SCAN_MODE);
        index > 0 && m_parameters.filterColor != 0) {
        const QStringList modes = StringChoices(handle, index);
        if (modes.contains(QStringLiteral("Color")))
            SetString(handle, index, QStringLiteral("Color"));
    }
}

std::optional<QImage> SaneScannerKit::ReadPage()
{
    SANE_Handle handle = Handle(Device());
    QImage page;
    for (;;) {
        if (sane_start(handle) != SANE_STATUS_GOOD)
            return std::nullopt;
        SANE_Parameters p{};
        QByteArray data;
        if (!ReadFrame(handle, p, data) || p.bytes_per_line <= 0)
            return std::nullopt;
        const int lines = p.lines > 0 ? p.lines : static_cast<int>(data.size() / p.bytes_per_line);
        if (page.isNull())
            page = QImage(p.pixels_per_line, lines,
                          p.format == SANE_FRAME_GRAY ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        CopyFrame(data, p, page);
        if (p.last_frame)
            break;
    }
    page.setDotsPerMeterX(DotsPerMeterFromDpi(m_dpi));
    page.setDotsPerMeterY(DotsPerMeterFromDpi(m_dpi));
    return page;
}

std::optional<QImage> SaneScannerKit::NextPage()
{
    if (!Device())
        return std::nullopt;
    for (;;) {
        std::optional<QImage> page = ReadPage();
        if (!page)
            return std::nullopt;
        if (m_parameters.filterColor != 0)
            *page = DropColour(*page, m_parameters.filterColor);
        if (m_parameters.invert)
            page->invertPixels();
        if (m_parameters.discardBlank == -2 && m_feeder && IsBlankPage(*page))
            continue;
        return page;
    }
}

int SaneScannerKit::ScanImage(const QString& path)
{
    // A whole page under one hold: a session ended meanwhile shows as no device at the next page.
    const ScannerLibraryLock lock;
    std::optional<QImage> page = std::move(m_pending);
    m_pending.reset();
    if (!page)
        page = NextPage();
    if (!page)
        return kScanNoPage;
    CRawImage dib;
    if (!DibFromQImage(*page, dib) || dib.Save(path, 3) != 1) {
        QFile::remove(path);
        return kScanFailed;
    }
    return kScanDone;
}

bool SaneScannerKit::IsHavePaper()
{
    const ScannerLibraryLock lock;
    if (!Device() || !m_feeder)
        return false;
    if (!m_pending)
        m_pending = NextPage();
    if (!m_pending)
        sane_cancel(Handle(Device()));
    return m_pending.has_value();
}

void SaneScannerKit::End()
{
    const ScannerLibraryLock lock;
    Close();
    SaneSession::Instance().End();
}

bool SaneScannerKit::IsBlankPage(const QImage& page)
{
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    const int width = grey.width();
    const int height = grey.height();
    const double enough = kBlankCoverage * (qint64(width) * height);
    // A page with writing on it has that much ink within its first rows: the count stops there.
    qint64 dark = 0;
    for (int y = 0; y < height && dark < enough; ++y) {
        const uchar* row = grey.constScanLine(y);
        int rowDark = 0;
        for (int x = 0; x < width; ++x)
            rowDark += row[x] < 128;
        dark += rowDark;
    }
    return width == 0 || height == 0 || dark < enough;
}

QImage SaneScannerKit::DropColour(const QImage& page, int filterColor)
{
    if (page.format() != QImage::Format_RGB888 || filterColor < 1 || filterColor > 3)
        return page;
    // The dropped colour reads as white: keep the channel of that colour, which is light where
    // the colour is.
    QImage grey(page.width(), page.height(), QImage::Format_Grayscale8);
    grey.setDotsPerMeterX(page.dotsPerMeterX());
    grey.setDotsPerMeterY(page.dotsPerMeterY());
    for (int y = 0; y < page.height(); ++y) {
        const uchar* in = page.constScanLine(y);
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < page.width(); ++x)
            out[x] = in[x * 3 + filterColor - 1];
    }
    return grey;
}
