/*
 * Keeps the process-wide scanner library state: whether sane_init succeeded and the one device
 * opened through it. Every method takes ScannerLibraryLock, so any thread may call in. Devices
 * starts the library on demand and copies its device list. OpenSource closes any open device,
 * opens the first device whose model contains the given text, then replays the option values
 * remembered for that model. End closes the device before sane_exit, and WT_TwainScanEnd ends the
 * kit's own device before ending the session.
 */
#include "platform/scanner/SaneSession.h"

#include "platform/scanner/IScannerKit.h"
#include "platform/scanner/ScannerLibraryLock.h"
#include "platform/scanner/ScannerOptionMemory.h"

#include <sane/sane.h>

SaneSession& SaneSession::Instance()
{
    static SaneSession session;
    return session;
}

bool SaneSession::Start()
{
    const ScannerLibraryLock lock;
    if (m_started)
        return true;
    SANE_Int version = 0;
    // A refused init leaves m_started false, so the next Start, including the one inside Devices,
    // tries again.
    m_started = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    return m_started;
}

bool SaneSession::IsStarted() const
{
    const ScannerLibraryLock lock;
    return m_started;
}

void SaneSession::End()
{
    const ScannerLibraryLock lock;
    if (!m_started)
        return;
    // The handle must be closed while the library is still started, so the device goes before
    // sane_exit.
    CloseSource();
    sane_exit();
    m_started = false;
}

QList<ScannerDevice> SaneSession::Devices()
{
    // The list the library hands out lives only until its next listing: copied under the lock.
    const ScannerLibraryLock lock;
    QList<ScannerDevice> devices;
    if (!Start())
        return devices;
    const SANE_Device** list = nullptr;
    // SANE_FALSE for local_only asks for network devices as well as local ones.
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return devices;
    // The library's array ends with a null entry.
    for (const SANE_Device** device = list; *device; ++device) {
        const SANE_Device& d = **device;
        devices.append({QString::fromUtf8(d.name), QString::fromUtf8(d.vendor), QString::fromUtf8(d.model),
                        QString::fromUtf8(d.type)});
    }
    return devices;
}

namespace {

// In the driver's order, twice: setting one option can make another one settable.
void ApplyRememberedOptions(ScannerSource& source)
{
    const QVariantMap remembered = RememberedScannerOptions(source.Model());
    // The isEmpty test skips both passes when nothing is remembered. Only values that differ from
    // the current ones are sent, and a refused SetOption is ignored.
    for (int pass = 0; pass < 2 && !remembered.isEmpty(); ++pass)
        for (const ScannerOption& option : source.Options())
            if (remembered.contains(option.name) && remembered.value(option.name) != option.value)
                source.SetOption(option.name, remembered.value(option.name));
}

} // namespace

std::shared_ptr<ScannerSource> SaneSession::Source() const
{
    const ScannerLibraryLock lock;
    return m_source;
}

// Closed, not only let go: others may still hold it, and the library frees its handle.
void SaneSession::CloseSource()
{
    const ScannerLibraryLock lock;
    if (m_source)
        m_source->Close();
    // Resetting after Close means a holder of another shared_ptr keeps a closed object, never a
    // dangling handle.
    m_source.reset();
}

void SaneSession::CloseSource(const ScannerSource* source)
{
    const ScannerLibraryLock lock;
    // Compared by address, so a device opened later by another caller is left open.
    if (m_source.get() == source)
        CloseSource();
}

bool SaneSession::OpenSource(const QString& model)
{
    const ScannerLibraryLock lock;
    // The lock is recursive, so CloseSource and Devices can take it again here.
    CloseSource();
    for (const ScannerDevice& device : Devices()) {
        // This is a case-sensitive substring match, so "tester" selects a device whose model is
        // "frontend-tester".
        if (!device.model.contains(model))
            continue;
        m_source = ScannerSource::Open(device.name, device.model);
        // A matching device that fails to open ends the search; later matching devices are not
        // tried.
        if (!m_source)
            return false;
        ApplyRememberedOptions(*m_source);
        return true;
    }
    return false;
}

bool WT_TwainScanStart()
{
    return SaneSession::Instance().Start();
}

bool WT_SelectSourceEx(const QString& model)
{
    return SaneSession::Instance().OpenSource(model);
}

void WT_TwainScanEnd()
{
    // The kit closes its device before the library ends.
    ScannerKit().End();
    SaneSession::Instance().End();
}
