#include "shell/ConnectedScanner.h"

#include "platform/scanner/SaneSession.h"
#include "platform/scanner/ScannerDiscovery.h"
#include "platform/scanner/ScannerLibraryLock.h"
#include "shell/controls/OffUiCall.h"

#include <atomic>
#include <memory>

std::optional<QString> WaitForConnectedScanner(QObject* owner, bool open)
{
    // The device the lookup opened; an abandoned wait's caller never comes to close it.
    auto opened = std::make_shared<std::atomic<ScannerSource*>>(nullptr);
    const std::optional<QString> model = WaitOffUi(owner, [open, opened] {
        QString model;
        if (FindConnectedScanner(model) == 1) {
            if (!open)
                return model;
            const ScannerLibraryLock lock; // the device noted is the one this call opened
            if (WT_SelectSourceEx(model)) {
                *opened = SaneSession::Instance().Source();
                return model;
            }
        }
        WT_TwainScanEnd();
        return QString();
    });
    if (!model && *opened)
        SaneSession::Instance().CloseSource(*opened);
    return model;
}
