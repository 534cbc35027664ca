#pragma once

#include <QStringList>

namespace startup {

/// The two languages of the program's string table.
enum class Language { English, Russian };

/// Picks the string table for a list of interface languages, most preferred first (BCP 47 or
/// POSIX names: "ru-RU", "ru_RU.UTF-8", "en"). The first entry that is Russian or English decides,
/// so a user who prefers a language the program lacks still gets Russian when Russian is the next
/// choice; English when neither appears.
Language languageOf(const QStringList& uiLanguages);

/// The language of the user's interface (QLocale::system().uiLanguages(): on Linux LANGUAGE, then
/// LC_ALL, LC_MESSAGES, LANG).
Language userLanguage();

/// For a Russian user, installs Qt's own Russian translations (qtbase_ru) into the application so
/// that Qt's dialogs and buttons speak Russian. Returns whether a translation was installed; for
/// English, or when the catalogue is missing, nothing changes and the result is false.
bool installQtTranslations(Language language);

} // namespace startup
