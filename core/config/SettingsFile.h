#pragma once

#include "core/config/SystemSettingInfo.h"

// "LumdrakeSettingInfo.xml" in the per-user folder: the scan, data-push and remembered sign-in
// parts of the settings object. The file's elements come from the program folder's copy; the
// writers only change attributes and the LoginKey elements. A file that cannot be read leaves the
// settings as they were and is not written. The loaders publish what they read when given
// g_SystemSetting.
void LoadScanSetting(SystemSettingInfo& settings);
void LoadUpLoadSetting(SystemSettingInfo& settings);
// The writers return false when the file could not be read, is write-protected or was not written.
bool SaveScanSetting(SystemSettingInfo& settings);
bool SaveUpLoadSetting(SystemSettingInfo& settings);

// The remembered password and the login keys live in the secret store under the mobile number;
// the file keeps their attributes empty. Values an older file still holds are used and moved to
// the store by the next save. When the store refuses the password, it is not remembered
// (SavePassWord becomes 0).
void LoadLoginInfo(SystemSettingInfo& settings);
void SaveLoginInfo(SystemSettingInfo& settings);

// Replaces the per-user file by the program folder's copy when their ConfigVersion differs.
void UpdateSettingFileIfOutdated(SystemSettingInfo& settings);

// The three switches of "SystemLog.ini" beside the program; without the file they stay as they are.
void LoadSystemLogIni(SystemSettingInfo& settings);

// Names of the secrets in the secret store.
QString PasswordSecretKey(const QString& mobile);
QString LoginKeySecretKey(const QString& mobile);
