#include "shell/ConnectedScanner.h"

#include "platform/scanner/SaneSession.h"
#include "platform/scanner/ScannerDiscovery.h"
#include "shell/controls/OffUiCall.h"

std::optional<QString> WaitForConnectedScanner(QObject* owner, bool open)
{
    return WaitOffUi(owner, [open] {
        QString model;
        if (FindConnectedScanner(model) == 1 && (!open || WT_SelectSourceEx(model)))
            return model;
        WT_TwainScanEnd();
        return QString();
    });
}
