#include "platform/scanner/SaneSession.h"

#include "platform/scanner/IScannerKit.h"

#include <sane/sane.h>

SaneSession& SaneSession::Instance()
{
    static SaneSession session;
    return session;
}

bool SaneSession::Start()
{
    if (m_started)
        return true;
    SANE_Int version = 0;
    m_started = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    return m_started;
}

void SaneSession::End()
{
    if (!m_started)
        return;
    sane_exit();
    m_started = false;
}

QList<ScannerDevice> SaneSession::Devices()
{
    QList<ScannerDevice> devices;
    if (!Start())
        return devices;
    const SANE_Device** list = nullptr;
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return devices;
    for (const SANE_Device** device = list; *device; ++device) {
        const SANE_Device& d = **device;
        devices.append({QString::fromUtf8(d.name), QString::fromUtf8(d.vendor), QString::fromUtf8(d.model),
                        QString::fromUtf8(d.type)});
    }
    return devices;
}

void WT_TwainScanEnd()
{
    // The kit closes its device before the library ends.
    ScannerKit().End();
    SaneSession::Instance().End();
}
