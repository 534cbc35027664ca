#pragma once

#include "engine/Engine.h"
#include "engine/StandardTable.h"

#include <QString>
#include <QStringView>

#include <memory>

namespace dictionary {
class Dictionary;
} // namespace dictionary

/// The selection command's text work, apart from any window system: which way a selected text
/// goes and its conversion, by the core's tables.
namespace selection {

/// A selection longer than this, in UTF-8 bytes, is refused: it is no sentence of a letter, and
/// pasting it would hold the other program for long.
inline constexpr qsizetype MaxSelectionBytes = 1024 * 1024;

/// The additional table of Symbols.ini that reads keys typed on the US layout as the keys of the
/// Russian layout in the same places.
inline const QString LayoutTableName = QStringLiteral("Раскладка");

/// What the command does with a selected text.
enum class Way {
    Nothing,         ///< empty or only spaces: nothing is pasted
    TooLong,         ///< over MaxSelectionBytes: refused
    CyrillicToLatin, ///< by the user's standard table
    /// By the dictionary mode when a dictionary is installed (which reads the words typed on the
    /// US layout by the layout), else by the standard table.
    LatinToCyrillic,
    Layout, ///< without a dictionary: Russian typed on the US layout, by LayoutTableName
};

/// The tables the command converts with, loaded when it starts.
struct Tables {
    engine::StandardTable standard;
    engine::AdditionalTable layout; ///< LayoutTableName forward; no pairs when no file holds it
    /// The installed dictionary; null when none is installed.
    std::shared_ptr<dictionary::Dictionary> dictionary;
    bool wordCapitals = false; ///< the main window's "WordCapitals" setting
};

/// Loads the tables: the standard table and "WordCapitals" from the settings store, the layout
/// table from `symbolsFile`, else from `exampleTables` (the shipped Symbols.ini, which the user's
/// file may have lost the table from). `dictionary` is kept as it is given.
Tables loadTables(const QString& symbolsFile, const QString& exampleTables,
                  std::shared_ptr<dictionary::Dictionary> dictionary);

/// Whether the text is longer than MaxSelectionBytes in UTF-8; reads no further than needed.
bool overLimit(QStringView text);

/// Which way `text` goes. More Cyrillic than Latin letters: to Latin. Latin, with a dictionary:
/// to Cyrillic by the dictionary mode, which tells Russian typed on the US layout from translit
/// word by word. Without one: as Russian typed on the US layout when the layout table is there
/// and the text reads as Russian by the layout rather than by its letters
/// (looksTypedOnLayout), else to Cyrillic by the table.
Way decideWay(QStringView text, const Tables& tables);

/// Whether Latin `text` is Russian typed on the US layout, for want of a dictionary: its reading
/// by the layout is likelier Russian by its letter pairs than its reading by the standard table.
/// Only the text's first few thousand characters are weighed.
bool looksTypedOnLayout(QStringView text, const Tables& tables);

/// `text` converted `way`; Nothing and TooLong give it back as it is.
QString convert(const QString& text, Way way, const Tables& tables);

} // namespace selection
