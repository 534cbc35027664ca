/*
 * Reduces the system's list of interface languages to one of two choices, and loads Qt's own
 * translations when that choice is Russian. The list is walked in order of preference, each name
 * being cleaned before QLocale parses it.
 */
#include "startup/UiLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace startup {

namespace {

// POSIX names carry a code set or modifier ("ru_RU.UTF-8", "ru_RU@euro") that QLocale does not parse.
QLocale::Language languageOfName(const QString& name) {
    // Cuts at whichever mark comes first: "ru_RU.UTF-8" has its dot at 5, leaving "ru_RU".
    qsizetype end = name.size();
    for (const QChar stop : {u'.', u'@'}) {
        const qsizetype at = name.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    const QString plain = name.left(end);
    if (plain.isEmpty() || plain == u"C" || plain == u"POSIX")
        return QLocale::AnyLanguage;
    return QLocale(plain).language();
}

} // namespace

Language languageOf(const QStringList& uiLanguages) {
    for (const QString& name : uiLanguages) {
        switch (languageOfName(name)) {
        case QLocale::Russian:
            return Language::Russian;
        case QLocale::English:
            return Language::English;
        // Leaves only the switch, so the next name is tried: "de-DE", "ru-RU", "en" gives Russian.
        default:
            break;
        }
    }
    return Language::English;
}

Language userLanguage() {
    return languageOf(QLocale::system().uiLanguages());
}

bool installQtTranslations(Language language) {
    if (language != Language::Russian || QCoreApplication::instance() == nullptr)
        return false;
    // The application owns the translator, because installing it does not transfer ownership and
    // it must outlive this call.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace startup
