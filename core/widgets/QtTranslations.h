#pragma once

// Qt's own texts (standard buttons, file and colour dialogs) and its calendars and dates in Simplified
// Chinese, like the rest of the interface. False when the translation files are not installed: the
// texts stay English.
bool InstallQtChineseTranslations();
