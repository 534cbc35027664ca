#pragma once

#include <QString>

namespace settings {

/// The company every value of the program is stored under, and its two sections.
inline const QString Company = QStringLiteral("Kestrovar soft");
inline const QString SectionApp = QStringLiteral("Tavrolin");
inline const QString SectionSymbols = QStringLiteral("Symbols");

/// Writes one text value to the per-user store (on Windows the registry key
/// HKEY_CURRENT_USER\Software\<company>\<section>; elsewhere one file per section in the user's
/// configuration folder). Failures are silent: the caller goes on.
void SaveRegString(const QString& company, const QString& section, const QString& name, const QString& value);
/// Numbers are stored as their decimal text ("8").
void SaveRegString(const QString& company, const QString& section, const QString& name, qint64 value);

/// Reads one value: its first 255 characters with spaces trimmed from both ends, or, when that
/// is empty (value or section missing, empty, or spaces only), the default trimmed the same way.
/// Only spaces are trimmed; any other character is kept. A read never creates a section. A value
/// with commas edited by hand without quotes reads as the text it was written as ("a,b").
QString GetRegString(const QString& company, const QString& section, const QString& name, const QString& def);
QString GetRegString(const QString& company, const QString& section, const QString& name, qint64 def);

} // namespace settings
