#include "shell/ConnectedScanner.h"

#include "core/widgets/MessageBox.h"
#include "platform/scanner/SaneSession.h"
#include "platform/scanner/ScannerDiscovery.h"
#include "platform/scanner/ScannerLibraryLock.h"
#include "shell/controls/OffUiCall.h"

namespace {

// Off the UI thread: the connected scanner's model, opened into *opened when asked; empty when none.
QString LookUpScanner(const std::shared_ptr<std::shared_ptr<ScannerSource>>& opened)
{
    QString model;
    if (FindConnectedScanner(model) == 1) {
        if (!opened)
            return model;
        const ScannerLibraryLock lock; // the device held is the one this call opened
        if (WT_SelectSourceEx(model)) {
            *opened = SaneSession::Instance().Source();
            return model;
        }
    }
    WT_TwainScanEnd();
    return QString();
}

} // namespace

std::optional<QString> WaitForConnectedScanner(QObject* owner)
{
    return WaitOffUi(owner, [] { return LookUpScanner(nullptr); });
}

std::optional<std::shared_ptr<ScannerSource>> WaitForOpenedScanner(QObject* owner)
{
    // Filled by the lookup; the wait returns only once the lookup has ended, abandoned or not.
    auto opened = std::make_shared<std::shared_ptr<ScannerSource>>();
    const std::optional<QString> model = WaitOffUi(owner, [opened] { return LookUpScanner(opened); });
    if (!model) {
        if (*opened)
            SaneSession::Instance().CloseSource(opened->get());
        return std::nullopt;
    }
    return *opened;
}

void ShowScannerOffline(QWidget* parent)
{
    ShowErrorBox(parent, QStringLiteral("扫描仪不在线，请正确连接扫描仪！"));
}
