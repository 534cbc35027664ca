#include "settings/Reg.h"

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

} // namespace

void SaveRegString(const QString& company, const QString& section, const QString& name,
                   const QString& value) {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, company, section);
    store.setValue(name, value);
    store.sync();
}

void SaveRegString(const QString& company, const QString& section, const QString& name, qint64 value) {
    SaveRegString(company, section, name, QString::number(value));
}

QString GetRegString(const QString& company, const QString& section, const QString& name,
                     const QString& def) {
    const QString d = trimSpaces(def);
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, company, section);
    const QString stored = valueText(store.value(name));
    const QString r = trimSpaces(QStringView(stored).left(MaxReadLength));
    return r.isEmpty() ? d : r;
}

QString GetRegString(const QString& company, const QString& section, const QString& name, qint64 def) {
    return GetRegString(company, section, name, QString::number(def));
}

} // namespace settings
