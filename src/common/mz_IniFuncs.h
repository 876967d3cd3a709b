#pragma once
// Helpers for the program settings file, a code-page INI read and written with the
// profile functions' rules. None raises or reports a failed system call.

#include <QString>

namespace qv {

// The whole value, however long. With an empty default, a missing key and a stored "Error"
// both give the empty text.
QString ReadIniString(const QString &file, const QString &section, const QString &key, const QString &def);
void WriteIniString(const QString &file, const QString &section, const QString &key, const QString &value);
int ReadIniInteger(const QString &file, const QString &section, const QString &key, int def);
// True only when the stored value reads as the integer 1.
bool ReadIniBool(const QString &file, const QString &section, const QString &key);
void WriteIniBool(const QString &file, const QString &section, const QString &key, bool value);
void WriteIniInteger(const QString &file, const QString &section, const QString &key, int value);
// The INI-file class's rule: a number other than 0 is true ("0x" reads as hexadecimal);
// a missing key or a value that is no number gives the default.
bool ReadBoolFromIni(const QString &file, const QString &section, const QString &key, bool def);

// The INI-file class's integer rule shared with the Unicode INI file: "0x"/"0X" followed by
// hexadecimal digits, or an optionally signed decimal number; anything else is not a number.
bool ParseIniInteger(const QString &text, int *value);

// Runs the window's events until another process has written a value other than `was` under
// [section] key of the file, or until timeoutMs has passed: true when the value changed. Woken
// by the file's changes, not by polling.
bool WaitForIniValueChange(const QString &file, const QString &section, const QString &key, const QString &was,
                           int timeoutMs);

} // namespace qv
