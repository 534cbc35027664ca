#pragma once

#include <QTemporaryDir>

/// Points the per-user settings store at a fresh temporary folder for as long as it lives,
/// so tests never read or write the user's own store. Create one per test (init()).
class TempSettings {
public:
    TempSettings();
    ~TempSettings();
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    QString path() const { return m_dir.path(); }

    /// Whether the store's section file exists at all (a read must never create it).
    bool sectionExists(const QString& section) const;

private:
    QTemporaryDir m_dir;
};
