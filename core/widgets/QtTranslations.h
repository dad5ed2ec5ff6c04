#pragma once

// Qt's own texts (standard buttons, file and colour dialogs) and its calendars and dates in Simplified
// Chinese, like the rest of the interface. False when the translation files are not installed: the
// texts stay English. Sets the gettext message language as well (UseChineseMessageCatalogues).
bool InstallQtChineseTranslations();

// The libraries that translate their texts through gettext (the scanner drivers' option titles)
// speak Simplified Chinese too, whatever the desktop's language. Process-wide: call it at start.
void UseChineseMessageCatalogues();
