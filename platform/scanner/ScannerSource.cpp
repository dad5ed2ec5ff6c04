/*
 * Wraps one SANE handle. Options and SetOption both walk the option descriptors from index 1 up to
 * the count held in option 0, and both filter them through IsShownOption, so SetOption reaches
 * exactly the options that Options lists. Values are converted between SANE words or strings and
 * QVariant by the option's type. Every call holds the library lock. Close nulls the handle, so
 * later calls return nothing or false.
 */
#include "platform/scanner/ScannerSource.h"

#include "platform/scanner/ScannerLibraryLock.h"

#include <QByteArray>
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <vector>

namespace {

SANE_Handle AsHandle(void* handle)
{
    return static_cast<SANE_Handle>(handle);
}

QString UnitText(SANE_Unit unit)
{
    switch (unit) {
    case SANE_UNIT_PIXEL:
        return QStringLiteral("px");
    case SANE_UNIT_BIT:
        return QStringLiteral("bit");
    case SANE_UNIT_MM:
        return QStringLiteral("mm");
    case SANE_UNIT_DPI:
        return QStringLiteral("dpi");
    case SANE_UNIT_PERCENT:
        return QStringLiteral("%");
    case SANE_UNIT_MICROSECOND:
        return QStringLiteral("µs");
    default:
        return {};
    }
}

double WordValue(SANE_Value_Type type, SANE_Word word)
{
    // SANE_FIXED values are 16.16 fixed point: the word 98304 unfixes to 1.5.
    return type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : word;
}

// Options the dialog can show: one value of a plain type that can be set now.
bool IsShownOption(const SANE_Option_Descriptor* d)
{
    // A name is required because SetOption finds options by name, and inactive or read-only
    // options could not be set anyway.
    if (!d || !d->name || !*d->name || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
        return false;
    switch (d->type) {
    case SANE_TYPE_BOOL:
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED:
        // Requiring exactly one word excludes array options such as a gamma table.
        return d->size == static_cast<SANE_Int>(sizeof(SANE_Word));
    case SANE_TYPE_STRING:
        return d->size > 0;
    default:
        return false;
    }
}

void ReadConstraint(const SANE_Option_Descriptor* d, ScannerOption& option)
{
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        option.hasRange = true;
        option.minimum = WordValue(d->type, d->constraint.range->min);
        option.maximum = WordValue(d->type, d->constraint.range->max);
        option.step = WordValue(d->type, d->constraint.range->quant);
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
        const SANE_Word* list = d->constraint.word_list;
        // Element 0 of a word list holds the count: {3, 75, 150, 300} gives the choices "75",
        // "150" and "300".
        for (SANE_Int i = 1; i <= list[0]; ++i)
            option.choices.append(QString::number(WordValue(d->type, list[i])));
    } else if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
        // The string list ends with a null pointer.
        for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
            option.choices.append(QString::fromUtf8(*s));
    }
}

QVariant ReadValue(SANE_Handle handle, SANE_Int index, const SANE_Option_Descriptor* d)
{
    // The extra zero byte keeps a string terminated even when the driver fills all d->size bytes.
    std::vector<char> buffer(static_cast<size_t>(d->size) + 1, '\0');
    if (sane_control_option(handle, index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
        return {};
    if (d->type == SANE_TYPE_STRING)
        return QString::fromUtf8(buffer.data());
    const SANE_Word word = *reinterpret_cast<const SANE_Word*>(buffer.data());
    switch (d->type) {
    case SANE_TYPE_BOOL:
        return word != SANE_FALSE;
    case SANE_TYPE_INT:
        return static_cast<int>(word);
    default:
        // Only SANE_TYPE_FIXED reaches here, because IsShownOption admits no other word type.
        return SANE_UNFIX(word);
    }
}

ScannerOption::Kind KindOf(SANE_Value_Type type)
{
    switch (type) {
    case SANE_TYPE_BOOL:
        return ScannerOption::Kind::Bool;
    case SANE_TYPE_INT:
        return ScannerOption::Kind::Int;
    case SANE_TYPE_FIXED:
        return ScannerOption::Kind::Fixed;
    default:
        return ScannerOption::Kind::String;
    }
}

SANE_Int OptionCount(SANE_Handle handle)
{
    SANE_Int count = 0;
    // Option 0 holds the number of options including itself, so callers loop from 1 to count−1; a
    // failed read gives 0 and no loop.
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return 0;
    return count;
}

} // namespace

ScannerSource::ScannerSource(void* handle, QString deviceName, QString model)
    : m_handle(handle), m_deviceName(std::move(deviceName)), m_model(std::move(model))
{
}

std::unique_ptr<ScannerSource> ScannerSource::Open(const QString& deviceName, const QString& model)
{
    const ScannerLibraryLock lock;
    SANE_Handle handle = nullptr;
    if (sane_open(deviceName.toUtf8().constData(), &handle) != SANE_STATUS_GOOD || !handle)
        return nullptr;
    // The constructor is private, so new is called here directly; std::make_unique could not reach
    // it.
    return std::unique_ptr<ScannerSource>(new ScannerSource(handle, deviceName, model));
}

ScannerSource::~ScannerSource()
{
    // Destroying the last holder therefore releases the device.
    Close();
}

bool ScannerSource::IsOpen() const
{
    const ScannerLibraryLock lock;
    return m_handle != nullptr;
}

void ScannerSource::Close()
{
    const ScannerLibraryLock lock;
    if (!m_handle)
        return;
    sane_close(AsHandle(m_handle));
    // Nulling the handle makes a second Close do nothing.
    m_handle = nullptr;
}

QList<ScannerOption> ScannerSource::Options() const
{
    const ScannerLibraryLock lock;
    QList<ScannerOption> options;
    if (!m_handle)
        return options;
    const SANE_Handle handle = AsHandle(m_handle);
    const SANE_Int count = OptionCount(handle);
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        if (!IsShownOption(d))
            continue;
        ScannerOption option;
        option.name = QString::fromUtf8(d->name);
        option.title = QString::fromUtf8(d->title ? d->title : d->name);
        option.description = QString::fromUtf8(d->desc ? d->desc : "");
        option.kind = KindOf(d->type);
        option.unit = UnitText(d->unit);
        ReadConstraint(d, option);
        option.value = ReadValue(handle, i, d);
        // An option whose value cannot be read is left out of the list.
        if (option.value.isValid())
            options.append(option);
    }
    return options;
}

bool ScannerSource::SetOption(const QString& name, const QVariant& value)
{
    const ScannerLibraryLock lock;
    if (!m_handle)
        return false;
    const SANE_Handle handle = AsHandle(m_handle);
    const SANE_Int count = OptionCount(handle);
    const QByteArray key = name.toUtf8();
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        // Inactive or read-only options fail the filter, so naming one leaves the loop and returns
        // false.
        if (!IsShownOption(d) || key != d->name)
            continue;
        SANE_Int info = 0;
        if (d->type == SANE_TYPE_STRING) {
            std::vector<char> buffer(static_cast<size_t>(d->size), '\0');
            const QByteArray text = value.toString().toUtf8();
            // The text must leave room for the terminator: with a size of 8, a 7-byte value is
            // accepted and an 8-byte one refused.
            if (text.size() >= d->size)
                return false;
            std::copy(text.begin(), text.end(), buffer.begin());
            return sane_control_option(handle, i, SANE_ACTION_SET_VALUE, buffer.data(), &info) ==
                   SANE_STATUS_GOOD;
        }
        // A QVariant that does not convert becomes 0 or false here. SANE_FIX(1.5) gives the word
        // 98304.
        SANE_Word word = d->type == SANE_TYPE_BOOL    ? (value.toBool() ? SANE_TRUE : SANE_FALSE)
                         : d->type == SANE_TYPE_FIXED ? SANE_FIX(value.toDouble())
                                                      : static_cast<SANE_Word>(value.toInt());
        return sane_control_option(handle, i, SANE_ACTION_SET_VALUE, &word, &info) == SANE_STATUS_GOOD;
    }
    return false;
}
