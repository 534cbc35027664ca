#pragma once

#include <QString>

#include <memory>

class QSettings;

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

/// One section opened once, for reading or writing many values: the section's file is parsed
/// once, when it is opened, however many values are read, and what is written goes out together,
/// at sync() or at the end. Each single call above opens the section anew, which costs a parse
/// of the whole file: a section with many values (or much junk) is read through here.
/// The file that holds a section of the store, where the store is a file (Linux and other Unix
/// systems: an INI file in the user's configuration folder); empty for the Windows registry.
QString sectionFileName(const QString& company, const QString& section);

class RegSection {
public:
    RegSection(const QString& company, const QString& section);
    ~RegSection();
    RegSection(const RegSection&) = delete;
    RegSection& operator=(const RegSection&) = delete;

    /// As the free GetRegString, from the section as it stood when opened plus what was written
    /// through this object since.
    QString GetRegString(const QString& name, const QString& def) const;
    QString GetRegString(const QString& name, qint64 def) const;
    void SaveRegString(const QString& name, const QString& value);
    void SaveRegString(const QString& name, qint64 value);
    /// Writes what was saved through this object; failures are silent. A section whose file
    /// exists and is no regular file (a device or a FIFO, directly or through a link) reads as
    /// empty and is never written: reading could wait for ever, writing would replace it.
    void sync();

private:
    std::unique_ptr<QSettings> m_store; ///< none: the section's file is no regular file
};

} // namespace settings
