#pragma once

// Tells the shell which screens this build holds: the section windows, the toolbar, the settings
// dialog and the sign-in dialog. A screen that is not registered shows an empty page.
void RegisterScreens();
