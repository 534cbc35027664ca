#include "settings/Reg.h"

#include <QFileInfo>
#include <QSettings>

namespace settings {

namespace {

constexpr qsizetype MaxReadLength = 255;

QString trimSpaces(QStringView s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s[begin] == u' ')
        ++begin;
    while (end > begin && s[end - 1] == u' ')
        --end;
    return s.sliced(begin, end - begin).toString();
}

/// A stored value as the text it was written as. A value edited by hand as `a,b` (no quotes) is
/// read by QSettings as the list {"a", "b"}, and toString() of a list is empty.
QString valueText(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

std::unique_ptr<QSettings> openSection(const QString& company, const QString& section) {
    // QSettings replaces its file with a new one when it writes, and reading a FIFO waits for a
    // writer: a file that stands for a device or a FIFO (directly or through a link) would hang
    // the program or be replaced by a regular file. Such a section reads as empty, so every read
    // gives its default, and is never written, as any failed write of the store is silent. A
    // link to a regular file is read and written through. QSettings reads its file when it is
    // made, so the file is looked at first.
    if (const QString file = sectionFileName(company, section); !file.isEmpty()) {
        const QFileInfo info(file);
        if (info.exists() && !info.isFile())
            return nullptr;
    }
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, company, section);
}

// The one rule of reading a value, for single reads and for an opened section alike.
QString readValue(const QSettings& store, const QString& name, const QString& def) {
    const QString d = trimSpaces(def);
    const QString stored = valueText(store.value(name));
    const QString r = trimSpaces(QStringView(stored).left(MaxReadLength));
    return r.isEmpty() ? d : r;
}

} // namespace

QString sectionFileName(const QString& company, const QString& section) {
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    Q_UNUSED(company);
    Q_UNUSED(section);
    return QString();
#else
    // QSettings reads its file as it is made, and only it knows where that is (tests move the
    // store elsewhere): a section of a name never written tells the folder and the ending.
    const QString probe = section + QStringLiteral(".never-written");
    const QString name = QSettings(QSettings::NativeFormat, QSettings::UserScope, company, probe).fileName();
    const qsizetype at = name.lastIndexOf(probe);
    return at < 0 ? QString() : name.left(at) + section + name.sliced(at + probe.size());
#endif
}

RegSection::RegSection(const QString& company, const QString& section)
    : m_store(openSection(company, section)) {}

RegSection::~RegSection() = default;

QString RegSection::GetRegString(const QString& name, const QString& def) const {
    return m_store ? readValue(*m_store, name, def) : trimSpaces(def);
}

QString RegSection::GetRegString(const QString& name, qint64 def) const {
    return GetRegString(name, QString::number(def));
}

void RegSection::SaveRegString(const QString& name, const QString& value) {
    if (m_store)
        m_store->setValue(name, value);
}

void RegSection::SaveRegString(const QString& name, qint64 value) {
    SaveRegString(name, QString::number(value));
}

void RegSection::sync() {
    if (m_store)
        m_store->sync();
}

void SaveRegString(const QString& company, const QString& section, const QString& name,
                   const QString& value) {
    RegSection store(company, section);
    store.SaveRegString(name, value);
    store.sync();
}

void SaveRegString(const QString& company, const QString& section, const QString& name, qint64 value) {
    SaveRegString(company, section, name, QString::number(value));
}

QString GetRegString(const QString& company, const QString& section, const QString& name,
                     const QString& def) {
    return RegSection(company, section).GetRegString(name, def);
}

QString GetRegString(const QString& company, const QString& section, const QString& name, qint64 def) {
    return GetRegString(company, section, name, QString::number(def));
}

} // namespace settings
