#include "selection/SelectionText.h"

#include "run/LiveTables.h"
#include "settings/Reg.h"
#include "tables/AdditionalTableLoader.h"
#include "text/RussianScore.h"

#include <QFileInfo>

namespace selection {

namespace {

// The text weighed for the layout decision: enough words to tell, few enough that a long
// selection is decided at once.
constexpr qsizetype WeighedLength = 4000;

QStringView weighedText(QStringView text) {
    if (text.size() <= WeighedLength)
        return text;
    qsizetype end = WeighedLength;
    while (end > 0 && !text[end].isSpace())
        --end;
    return text.first(end > 0 ? end : WeighedLength);
}

bool isCyrillic(QChar c) {
    return c.script() == QChar::Script_Cyrillic && c.isLetter();
}
bool isLatin(QChar c) {
    return c.script() == QChar::Script_Latin && c.isLetter();
}

QString convertBy(const QString& text, const QString& direction, const Tables& tables, bool withDictionary) {
    run::LiveTables live;
    live.direction = direction;
    live.standard = tables.standard;
    live.wordCapitals = tables.wordCapitals;
    if (direction == LayoutTableName)
        live.additional = tables.layout;
    if (withDictionary)
        live.dictionary = tables.dictionary;
    engine::EngineState engine;
    return run::convertLive(text, live, engine).endText;
}

} // namespace

Tables loadTables(const QString& symbolsFile, const QString& exampleTables,
                  std::shared_ptr<dictionary::Dictionary> dictionary) {
    Tables tables;
    run::LiveTables live = run::loadLiveTables(LayoutTableName, symbolsFile);
    tables.standard = live.standard;
    tables.layout = std::move(live.additional);
    if (tables.layout.count == 0 && !exampleTables.isEmpty() && QFileInfo(exampleTables).isFile())
        tables.layout = tables::loadAdditionalTable(exampleTables, LayoutTableName);
    // The main window's switch, frmMain::WordCapitalsSetting.
    tables.wordCapitals = settings::GetRegString(settings::Company, settings::SectionApp,
                                                 QStringLiteral("WordCapitals"), 0) == QLatin1String("1");
    tables.dictionary = std::move(dictionary);
    return tables;
}

bool overLimit(QStringView text) {
    // At most three bytes per unit: a text this short cannot be over.
    if (text.size() * 3 <= MaxSelectionBytes)
        return false;
    qsizetype bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3;
        if (bytes > MaxSelectionBytes)
            return true;
    }
    return false;
}

Way decideWay(QStringView text, const Tables& tables) {
    if (text.trimmed().isEmpty())
        return Way::Nothing;
    if (overLimit(text))
        return Way::TooLong;
    qsizetype cyrillic = 0;
    qsizetype latin = 0;
    for (const QChar c : weighedText(text)) {
        cyrillic += isCyrillic(c);
        latin += isLatin(c);
    }
    if (cyrillic > latin)
        return Way::CyrillicToLatin;
    if (latin == 0)
        return Way::Nothing; // digits and signs only: no letter to convert
    // The dictionary mode tells Russian typed on the US layout from translit itself, token by
    // token (dictionary::TokenSorter), and reads each by the layout or by the words.
    if (tables.dictionary)
        return Way::LatinToCyrillic;
    return looksTypedOnLayout(text, tables) ? Way::Layout : Way::LatinToCyrillic;
}

bool looksTypedOnLayout(QStringView text, const Tables& tables) {
    if (tables.layout.count == 0)
        return false;
    const QString weighed = weighedText(text).toString();
    const QString byLayout = convertBy(weighed, LayoutTableName, tables, false);
    const QString byLetters = convertBy(weighed, run::NaTranslateLR, tables, false);
    return text::russianScore(byLayout) > text::russianScore(byLetters);
}

QString convert(const QString& text, Way way, const Tables& tables) {
    switch (way) {
    case Way::Nothing:
    case Way::TooLong:
        return text;
    case Way::CyrillicToLatin:
        return convertBy(text, run::NaTranslateRL, tables, false);
    case Way::LatinToCyrillic:
        return convertBy(text, run::NaTranslateLR, tables, true);
    case Way::Layout:
        return convertBy(text, LayoutTableName, tables, false);
    }
    return text;
}

} // namespace selection
