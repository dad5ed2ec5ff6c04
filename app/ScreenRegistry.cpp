#include "app/ScreenRegistry.h"

void RegisterScreens()
{
    // The screens register here as they are added to the build: SectionFactory::Instance()
    // .Register(...) for the section windows, SetToolbarFactory, SetSettingsDialogRunner, and
    // CQuorvaneApp::SetSignInRunner for the sign-in dialog.
}
