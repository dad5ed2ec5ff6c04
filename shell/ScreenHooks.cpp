/*
 * Keeps two process-wide hooks behind free functions. One is a mobile-change confirmer held in a
 * function-local static. The other is a document override that ActiveDocument prefers over the
 * running application's document.
 */
#include "shell/ScreenHooks.h"

#include "shell/CQuorvaneApp.h"

namespace {

MobileChangeConfirmer& Confirmer()
{
    static MobileChangeConfirmer confirmer;
    return confirmer;
}

CQuorvaneDoc* g_documentOverride = nullptr;

} // namespace

void SetMobileChangeConfirmer(MobileChangeConfirmer confirmer)
{
    Confirmer() = std::move(confirmer);
}

bool ConfirmMobileChange(QWidget* parent, const QString& prompt, const QString& oldMobile,
                         const QString& newMobile)
{
    // With no confirmer registered, the empty function is never called and the answer is false.
    return Confirmer() && Confirmer()(parent, prompt, oldMobile, newMobile);
}

CQuorvaneDoc* ActiveDocument()
{
    if (g_documentOverride)
        return g_documentOverride;
    const CQuorvaneApp* app = CQuorvaneApp::Instance();
    return app ? app->Document() : nullptr;
}

void SetActiveDocumentOverride(CQuorvaneDoc* doc)
{
    g_documentOverride = doc;
}
