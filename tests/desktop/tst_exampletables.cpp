// The example Symbols.ini shipped with the program: each table run over words whose published
// spelling is known, through the same run the main window uses.

#include "TempSettings.h"
#include "engine/Engine.h"
#include "engine/StandardTable.h"
#include "run/TranslationRun.h"
#include "tables/AdditionalTableLoader.h"
#include "tables/SymbolsFile.h"
#include "text/Windows1251.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The build has to define this macro as a string literal holding the path; QStringLiteral takes
// nothing else, so without it the test does not compile.
const QString SymbolsIni = QStringLiteral(TAVROLIN_SYMBOLS_INI);

// These names go into the run and the table loader as they are, so each must match its table's
// header in Symbols.ini letter for letter.
const QString Ukrainian = QStringLiteral("Украинский");
const QString Belarusian = QStringLiteral("Белорусский");
const QString Passport = QStringLiteral("Загранпаспорт");
const QString Gost = QStringLiteral("ГОСТ 7.79 Б");
const QString Signs = QStringLiteral("Знаки");
const QString Layout = QStringLiteral("Раскладка");

// Names the entry that runs a table the other way: "Раскладка" becomes "Раскладка <-". The run and
// the table loader are both given this one string.
QString back(const QString& table) {
    return table + QStringLiteral(" <-");
}

} // namespace

// Each test takes its rows from the _data function of the same name. A row names the table and
// direction it needs as an entry, so one short test body serves all tables both ways.
class TestExampleTables : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every data row, so no row inherits the TempSettings of another.
    // The _data functions run before it, while m_settings is still null, and so must not use it.
    void init() { m_settings = std::make_unique<TempSettings>(); }
    // Destroys the old object before the next init() makes its own. Assignment alone would build
    // the new one while the old one still lived.
    void cleanup() { m_settings.reset(); }

    void publishedSpellings_data();
    void publishedSpellings();
    void quotedPairs_data();
    void quotedPairs();
    void everySourceFitsTheLookAhead_data();
    void everySourceFitsTheLookAhead();
    void everyTableInWindows1251_data();
    void everyTableInWindows1251();
    void capitalsByWord_data();
    void capitalsByWord();

private:
    QString convert(const QString& text, const QString& entry);
    void addRows();

    std::unique_ptr<TempSettings> m_settings;
    // Unlike m_settings this is not renewed between rows: all runs are handed the same engine
    // state, so expected results must not depend on which row ran before.
    engine::EngineState m_engine;
};

// Fills in only the text, the entry and the table file; every other field keeps its default. That
// is enough for the entries of Symbols.ini, while the built-in directions in capitalsByWord() also
// get a standard table.
QString TestExampleTables::convert(const QString& text, const QString& entry) {
    run::RunInput in;
    in.srcText = text;
    in.direction = entry;
    in.FullSymbFileName = SymbolsIni;
    const auto r = run::RunTranslation(in, m_engine);
    // A failed run gives an empty string. No row expects an empty text, so the comparison in the
    // test fails rather than passing by accident.
    return r ? r->endText : QString();
}

// Most pairs make two rows, one for the table as named and one for its "<-" entry with text and
// expected swapped. Spellings that lose a letter get a single row, because nothing could bring it
// back.
void TestExampleTables::publishedSpellings_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Examples of the Ukrainian resolution of 2010, read back from Latin.
    const QList<std::pair<const char*, const char*>> ukrainian = {
        {"Alushta", "Алушта"},
        {"Borshchahivka", "Борщагівка"},
        {"Vinnytsia", "Вінниця"},
        {"Zghorany", "Згорани"},
        {"Galagan", "Ґалаґан"},
        {"Yenakiieve", "Єнакієве"},
        {"Naienko", "Наєнко"},
        {"Zhytomyr", "Житомир"},
        {"Zakarpattia", "Закарпаття"},
        {"Yizhakevych", "Їжакевич"},
        {"Kadiivka", "Кадіївка"},
        {"Yosypivka", "Йосипівка"},
        {"Kyiv", "Київ"},
        {"Mykolaiv", "Миколаїв"},
        {"Uzhhorod", "Ужгород"},
        {"Kharkiv", "Харків"},
        {"Bila Tserkva", "Біла Церква"},
        {"Koriukivka", "Корюківка"},
        {"Kostiantyn", "Костянтин"},
        {"Feodosiia", "Феодосія"},
        {"KYIV", "КИЇВ"},
    };
    // The plain Ukrainian entry reads Latin and writes Cyrillic, so Latin stands first in the
    // pair. "Kyiv" gives the rows "uk Kyiv" and "uk back Kyiv".
    for (const auto& [latin, cyrillic] : ukrainian) {
        QTest::addRow("uk %s", latin) << Ukrainian << QString::fromUtf8(latin) << QString::fromUtf8(cyrillic);
        QTest::addRow("uk back %s", latin)
            << back(Ukrainian) << QString::fromUtf8(cyrillic) << QString::fromUtf8(latin);
    }
    // One way only: "Rus" keeps no trace of ь, so reading it back could not give "Русь".
    QTest::newRow("uk back drops the soft sign")
        << back(Ukrainian) << QStringLiteral("Русь") << QStringLiteral("Rus");

    // Place names in the Belarusian national spelling of 2007.
    const QList<std::pair<const char*, const char*>> belarusian = {
        {"Homieĺ", "Гомель"},
        {"Viciebsk", "Віцебск"},
        {"Mahilioŭ", "Магілёў"},
        {"Hrodna", "Гродна"},
        {"Brest", "Брэст"},
        {"Bielaruś", "Беларусь"},
        {"Jeĺsk", "Ельск"},
        {"Babajedava", "Бабаедава"},
        {"Vierabjovičy", "Вераб’ёвічы"},
        {"Iŭje", "Іўе"},
        {"Lahojsk", "Лагойск"},
        {"Liubań", "Любань"},
        {"Šarkaŭščyna", "Шаркаўшчына"},
        {"Chocimsk", "Хоцімск"},
        {"Maladziečna", "Маладзечна"},
    };
    // One Cyrillic letter has several spellings here, chosen by what stands before it: е is "ie"
    // after a consonant (Homieĺ), but "je" at the start of a word (Jeĺsk) or after a vowel
    // (Babajedava). Both rows of a pair must agree on that choice.
    for (const auto& [latin, cyrillic] : belarusian) {
        QTest::addRow("be %s", latin)
            << Belarusian << QString::fromUtf8(latin) << QString::fromUtf8(cyrillic);
        QTest::addRow("be back %s", latin)
            << back(Belarusian) << QString::fromUtf8(cyrillic) << QString::fromUtf8(latin);
    }

    // Names as Russian passports have spelled them since 2013.
    const QList<std::pair<const char*, const char*>> passport = {
        {"Жуков", "Zhukov"},   {"Юлия", "Iuliia"},   {"Дмитрий", "Dmitrii"},
        {"Щукин", "Shchukin"}, {"Сергей", "Sergei"}, {"Цветаева", "Tsvetaeva"},
        {"Ксения", "Kseniia"}, {"Майя", "Maiia"},    {"Толстой", "Tolstoi"},
    };
    // This table's plain entry writes Latin, so text and expected stand the other way round than
    // in the two loops above. Reading back depends on neighbouring letters: "iia" is ия in Iuliia
    // but йя in Maiia.
    for (const auto& [cyrillic, latin] : passport) {
        QTest::addRow("passport %s", latin)
            << Passport << QString::fromUtf8(cyrillic) << QString::fromUtf8(latin);
        QTest::addRow("passport back %s", latin)
            << back(Passport) << QString::fromUtf8(latin) << QString::fromUtf8(cyrillic);
    }
    // This row and the next two have no way back. ь leaves nothing in "Natalia", ё gives the same
    // e as е does, and the "ie" of ъ is also what и followed by е would give.
    QTest::newRow("passport drops the soft sign")
        << Passport << QStringLiteral("Наталья") << QStringLiteral("Natalia");
    QTest::newRow("passport ё is e") << Passport << QStringLiteral("Хрущёв") << QStringLiteral("Khrushchev");
    QTest::newRow("passport ъ is ie")
        << Passport << QStringLiteral("Объедков") << QStringLiteral("Obieedkov");

    // GOST 7.79-2000 system B, which reads back without loss.
    const QList<std::pair<const char*, const char*>> gost = {
        {"цирк", "cirk"},    {"цапля", "czaplya"}, {"центр", "centr"},  {"лицо", "liczo"},
        {"конец", "konecz"}, {"Цыган", "Cy`gan"},  {"Цюрих", "Cyurix"}, {"Щука", "Shhuka"},
        {"съезд", "s``ezd"}, {"объём", "ob``yom"}, {"Царь", "Czar`"},   {"эхо", "e`xo"},
        {"Юрий", "Yurij"},
    };
    // ц shows why the next letter matters: it is "c" before и, е, ы and ю (cirk, centr, Cy`gan,
    // Cyurix), but "cz" before а and о and at the end of a word (czaplya, liczo, konecz).
    for (const auto& [cyrillic, latin] : gost) {
        QTest::addRow("gost %s", latin) << Gost << QString::fromUtf8(cyrillic) << QString::fromUtf8(latin);
        QTest::addRow("gost back %s", latin)
            << back(Gost) << QString::fromUtf8(latin) << QString::fromUtf8(cyrillic);
    }

    // The longer source has to win: were "--" taken first, "---" would come out as an en dash and
    // a hyphen left over.
    QTest::newRow("signs dashes") << Signs << QStringLiteral("A -- B --- C") << QStringLiteral("A – B — C");
    QTest::newRow("signs guillemets") << Signs << QStringLiteral("<<da>>") << QStringLiteral("«da»");
    QTest::newRow("signs copyright and number")
        << Signs << QStringLiteral("(c) No. 5") << QStringLiteral("© № 5");
    // The ellipsis and the rouble sign are tried in this direction only; the forward rows do not
    // hold them.
    QTest::newRow("signs back") << back(Signs) << QStringLiteral("«…» — ₽")
                                << QStringLiteral("<<...>> --- (rub)");

    // Whole sentences typed in the wrong layout. Letters and signs share keys: the US ? and &
    // are the Russian comma and question mark, . is ю and / the full stop.
    const QList<std::pair<const char*, const char*>> layout = {
        {"Ghbdtn? rfr ltkf&", "Привет, как дела?"},
        {"ghbdtn", "привет"},
        {"Ctujlyz [jhjifz gjujlf/ Cgfcb,j pf dc`^ b vjkjrj? b [kt,/",
         "Сегодня хорошая погода. Спасибо за всё: и молоко, и хлеб."},
        {"{jxtim xfz& Yf cnjkt @xfq@ b #5", "Хочешь чая? На столе \"чай\" и №5"},
        {"~krf$ 100% ,eltn (lf)", "Ёлка; 100% будет (да)"},
        {"C]tim ;t to` 'nb[ vzurb[ ahfywepcrb[ ,ekjr|", "Съешь же ещё этих мягких французских булок/"},
    };
    // A row is named after the text it should produce. The texts are passed as arguments of %s and
    // never as the format, since one of them holds a percent sign ("100%").
    for (const auto& [typed, meant] : layout) {
        QTest::addRow("layout %s", meant) << Layout << QString::fromUtf8(typed) << QString::fromUtf8(meant);
        QTest::addRow("layout back %s", typed)
            << back(Layout) << QString::fromUtf8(meant) << QString::fromUtf8(typed);
    }
    // The opposite slip: an English word typed while the Russian layout was on.
    QTest::newRow("layout back hello") << back(Layout) << QStringLiteral("руддщ") << QStringLiteral("hello");
}

void TestExampleTables::publishedSpellings() {
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(convert(text, entry), expected);
}

// Pairs that only double quotes can carry: a comma in the source, or a space at its end.
void TestExampleTables::quotedPairs_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The space at the end is part of the test. It is what marks "yi" as a word's ending, read ий,
    // where "Kyiv" has иї for the same two letters.
    QTest::newRow("uk -yi before a space")
        << Ukrainian << QStringLiteral("Stryi ") << QStringLiteral("Стрий ");
    // Before a space "ii" is ій, while inside "Kadiivka" it is ії. Both words end in a space, so
    // the ending is met in mid-text and at the very end.
    QTest::newRow("uk -ii before a space")
        << Ukrainian << QStringLiteral("Yurii Oleksii ") << QStringLiteral("Юрій Олексій ");
    // Both readings of "yi" in one text: ий before the comma, иї inside "Kyiv". The comma itself
    // must come through unchanged.
    QTest::newRow("uk -yi before a comma")
        << Ukrainian << QStringLiteral("Stryi, Kyiv") << QStringLiteral("Стрий, Київ");
    QTest::newRow("signs low quote") << Signs << QStringLiteral(",,da``") << QStringLiteral("„da“");
}

void TestExampleTables::quotedPairs() {
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The Signs table is looked up for every row, the Ukrainian ones too, because its ",," key
    // shows whether quoted items are read at all. That pair must stay in Symbols.ini, or all these
    // rows are skipped.
    const engine::AdditionalTable signs = tables::loadAdditionalTable(SymbolsIni, Signs);
    if (!signs.keys.contains(QStringLiteral(",,")))
        QSKIP("the Symbols.ini reader does not read quoted items yet");
    QCOMPARE(convert(text, entry), expected);
}

void TestExampleTables::everySourceFitsTheLookAhead_data() {
    QTest::addColumn<QString>("entry");
    // Six tables in two directions make twelve rows. The "<-" entries need their own check, since
    // their keys are the other side of the pairs.
    for (const QString& table : {Ukrainian, Belarusian, Passport, Gost, Signs, Layout}) {
        QTest::addRow("%s", qPrintable(table)) << table;
        QTest::addRow("%s", qPrintable(back(table))) << back(table);
    }
}

// A key longer than five characters can never match; a table without pairs means its header
// was misspelt.
void TestExampleTables::everySourceFitsTheLookAhead() {
    QFETCH(QString, entry);
    const engine::AdditionalTable t = tables::loadAdditionalTable(SymbolsIni, entry);
    // A table with 20 pairs or fewer fails, so one that lost most of its pairs is caught as well
    // as an empty one.
    QVERIFY(t.count > 20);
    // QString counts UTF-16 units, so a character outside the basic plane would use up two of the
    // five.
    for (const QString& key : t.keys)
        QVERIFY2(key.size() <= 5, qPrintable(key));
}

namespace {

/// The items the Symbols.ini reader passes on, each as one line of text.
QStringList itemsOf(const QString& fileName) {
    QStringList items;
    // The reader hands over its items one by one through the callback, and they are kept in that
    // order. The later comparison needs this, as it compares list with list.
    const tables::SymbolsReadStatus status =
        tables::readSymbolsFile(fileName, [&](const tables::SymbolsItem& i) {
            // The text has the form of a line in the file, so everyTableInWindows1251() can write
            // the list out as a new table file and expect the same list back. Any item that is not
            // a header is taken as a pair.
            items << (i.kind == tables::SymbolsItemKind::Header
                          ? QString(u"LNG " + i.name)
                          : QString(u"Tr" + i.source + u'=' + i.target));
        });
    // Items read before a failure are dropped. The lone "failed" is too short for the size check
    // on the shipped file and differs from any table's list, so both callers notice.
    return status == tables::SymbolsReadStatus::Ok ? items : QStringList{QStringLiteral("failed")};
}

} // namespace

void TestExampleTables::everyTableInWindows1251_data() {
    // Each example table alone, as a table file from an older machine would hold it, and all of
    // them together: short files with few letters are where a sniffer goes wrong. Pairs with
    // characters that Windows-1251 has no byte for (Łacinka letters, ѣ, arrows) are left out.
    QTest::addColumn<QStringList>("items");
    QStringList all = itemsOf(SymbolsIni);
    // Must come before the split: a failed read gives one item, which would otherwise pass for a
    // table.
    QVERIFY(all.size() > 10);
    // Filtering before the split keeps each row, and the joint one, free of characters that could
    // not be written to the file.
    all.removeIf([](const QString& item) { return !text::fitsWindows1251(item); });
    QStringList table;
    for (const QString& item : all) {
        // A header closes the table before it. The emptiness check keeps the first header from
        // adding a row with no items. Pairs start with "Tr", so none can be mistaken for a header.
        if (item.startsWith(u"LNG ") && !table.isEmpty()) {
            QTest::newRow(qPrintable(table.first())) << table;
            table.clear();
        }
        table << item;
    }
    // The last table has no header after it to close it, so its row is added here.
    QTest::newRow(qPrintable(table.first())) << table;
    QTest::newRow("all tables") << all;
}

void TestExampleTables::everyTableInWindows1251() {
    QFETCH(QStringList, items);
    // An item with a comma, or with a space or tab at its end, must be quoted to be read back
    // whole: Tr,,=„ is written as "Tr,,=„" with the quotes. The original list is kept for the
    // comparison, since the quotes must not come back.
    QStringList quoted;
    for (const QString& item : items)
        quoted << (item.contains(u',') || item.endsWith(u' ') || item.endsWith(u'\t')
                       ? QString(u'"' + item + u'"')
                       : item);
    const QString text = quoted.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // Quotes and line ends are ASCII and the items were filtered, so this holds unless the row
    // data changed; it guards the encoding below.
    QVERIFY(text::fitsWindows1251(text));
    // The directory is deleted when this object goes out of scope, so it has to live until the
    // file has been read back.
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("Symbols.ini"));
    QFile f(fileName);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.write(text::encodeWindows1251(text)) > 0);
    // QFile buffers what is written. Closing it puts all the bytes on disk before the reader opens
    // the file by name.
    f.close();
    // A wrongly guessed encoding shows here as other letters in the items, or as headers and pairs
    // that are no longer recognised.
    QCOMPARE(itemsOf(fileName), items);
}

void TestExampleTables::capitalsByWord_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("off"); // as the tables give it
    QTest::addColumn<QString>("on");  // capitals by word
    // The standard table writes a capital's whole spelling in capitals (ZH, SCH), so by-word
    // capitals have to lower letters in these rows. The passport rows below need the reverse.
    const QString rl = run::NaTranslateRL;
    QTest::newRow("standard: a word of capitals")
        << rl << QStringLiteral("ЖУК") << QStringLiteral("ZHUK") << QStringLiteral("ZHUK");
    QTest::newRow("standard: a capital first")
        << rl << QStringLiteral("Жук") << QStringLiteral("ZHuk") << QStringLiteral("Zhuk");
    QTest::newRow("standard: small letters")
        << rl << QStringLiteral("жук") << QStringLiteral("zhuk") << QStringLiteral("zhuk");
    QTest::newRow("standard: three letters of a capital")
        << rl << QStringLiteral("Щукина") << QStringLiteral("SCHukina") << QStringLiteral("Schukina");
    QTest::newRow("standard: three letters in capitals")
        << rl << QStringLiteral("ЩУКИНА") << QStringLiteral("SCHUKINA") << QStringLiteral("SCHUKINA");
    QTest::newRow("standard: a word of one letter alone")
        << rl << QStringLiteral("Я") << QStringLiteral("JA") << QStringLiteral("Ja");
    // A word of one letter cannot show its own case, so the next word decides: ЗНАЮ makes it JA,
    // знаю in the next row makes it Ja.
    QTest::newRow("standard: one letter before capitals")
        << rl << QStringLiteral("Я ЗНАЮ") << QStringLiteral("JA ZNAJU") << QStringLiteral("JA ZNAJU");
    QTest::newRow("standard: one letter before small")
        << rl << QStringLiteral("Я знаю") << QStringLiteral("JA znaju") << QStringLiteral("Ja znaju");
    // The search passes over full stops and other single letters: the second Ж looks past "И." to
    // ИВАНОВ and stays ZH, while the first meets Иванов and becomes Zh.
    QTest::newRow("standard: an initial")
        << rl << QStringLiteral("Ж. Иванов, Ж. И. ИВАНОВ") << QStringLiteral("ZH. Ivanov, ZH. I. IVANOV")
        << QStringLiteral("Zh. Ivanov, ZH. I. IVANOV");
    // The search ends with the line, so the capitals of the next line do not count.
    QTest::newRow("standard: one letter at a line's end")
        << rl << QStringLiteral("Я\r\nЗНАЮ") << QStringLiteral("JA\r\nZNAJU")
        << QStringLiteral("Ja\r\nZNAJU");
    QTest::newRow("standard: mixed case") << rl << QStringLiteral("МосГорТранс")
                                          << QStringLiteral("MosGorTrans") << QStringLiteral("MosGorTrans");
    // A small letter anywhere in the word settles it for all its capitals: Ч in the middle becomes
    // Ch just as the first Ж becomes Zh.
    QTest::newRow("standard: mixed case, a capital of two letters")
        << rl << QStringLiteral("ЖелДорЧас") << QStringLiteral("ZHelDorCHas")
        << QStringLiteral("ZhelDorChas");
    // A word's case is decided on its first 64 letters, a word of one letter's on the next word
    // that begins within 256 units after it: a look-ahead that stays short on a word or a line
    // of any length.
    const QString capitals63 = QStringLiteral("У").repeated(63);
    // Ж and 62 У make 63 letters, so к is the 64th and still counts: the word is mixed and starts
    // with Zh. In the next row к is the 65th, goes unseen, and ZH stays.
    QTest::newRow("standard: a small letter among a word's first 64")
        << rl << QString(u"Ж" + capitals63.left(62) + u"к") << QString(u"ZH" + QString(62, u'U') + u'k')
        << QString(u"Zh" + QString(62, u'U') + u'k');
    QTest::newRow("standard: a small letter after a word's first 64")
        << rl << QString(u"Ж" + capitals63 + u"к") << QString(u"ZH" + QString(63, u'U') + u'k')
        << QString(u"ZH" + QString(63, u'U') + u'k');
    // The small к comes first and Ж is the 65th letter. The decision made on the first 64 holds
    // for the rest of the word, so Ж becomes Zh.
    QTest::newRow("standard: a capital after a word's first 64 letters")
        << rl << QString(u"к" + capitals63 + u"Ж") << QString(u'k' + QString(63, u'U') + u"ZH")
        << QString(u'k' + QString(63, u'U') + u"Zh");
    // Counted from the letter itself: after 255 spaces ЗНАЮ begins at unit 256, just in reach. One
    // more space in the next row puts it at 257, out of reach.
    QTest::newRow("standard: one letter, the next word 256 units on")
        << rl << QString(u"Я" + QString(255, u' ') + u"ЗНАЮ")
        << QString(u"JA" + QString(255, u' ') + u"ZNAJU") << QString(u"JA" + QString(255, u' ') + u"ZNAJU");
    QTest::newRow("standard: one letter, the next word 257 units on")
        << rl << QString(u"Я" + QString(256, u' ') + u"ЗНАЮ")
        << QString(u"JA" + QString(256, u' ') + u"ZNAJU") << QString(u"Ja" + QString(256, u' ') + u"ZNAJU");
    // Each "Я " takes two units, so ЗНАЮ begins at unit 260. The first two letters are 260 and 258
    // units from it and become Ja; the third is exactly 256 away, so it and the 127 after it stay
    // JA.
    QTest::newRow("standard: letters alone up to a word, some too far from it")
        << rl << QString(QStringLiteral("Я ").repeated(130) + u"ЗНАЮ")
        << QString(QStringLiteral("JA ").repeated(130) + u"ZNAJU")
        << QString(QStringLiteral("Ja ").repeated(2) + QStringLiteral("JA ").repeated(128) + u"ZNAJU");
    QTest::newRow("standard: Latin to Cyrillic needs none")
        << run::NaTranslateLR << QStringLiteral("ZHUK") << QStringLiteral("ЖУК") << QStringLiteral("ЖУК");
    // This table gives Zh for a capital Ж, so here by-word capitals have to raise the second
    // letter.
    QTest::newRow("passport: a word of capitals")
        << Passport << QStringLiteral("ЖУК") << QStringLiteral("ZhUK") << QStringLiteral("ZHUK");
    QTest::newRow("passport: a capital first")
        << Passport << QStringLiteral("Жук") << QStringLiteral("Zhuk") << QStringLiteral("Zhuk");
    QTest::newRow("passport: small letters")
        << Passport << QStringLiteral("жук") << QStringLiteral("zhuk") << QStringLiteral("zhuk");
    QTest::newRow("passport: four letters of a capital")
        << Passport << QStringLiteral("Щукина") << QStringLiteral("Shchukina") << QStringLiteral("Shchukina");
    QTest::newRow("passport: four letters in capitals")
        << Passport << QStringLiteral("ЩУКИНА") << QStringLiteral("ShchUKINA") << QStringLiteral("SHCHUKINA");
    // Every capital with a spelling of two letters is raised, at the start and at the end of the
    // word.
    QTest::newRow("passport: pairs of letters in capitals")
        << Passport << QStringLiteral("ЮЛИЯ") << QStringLiteral("IuLIIa") << QStringLiteral("IULIIA");
    QTest::newRow("passport: a word of one letter alone")
        << Passport << QStringLiteral("Я") << QStringLiteral("Ia") << QStringLiteral("Ia");
    // Off, the table gives Ia whatever follows; on, the capitals of ЗНАЮ raise the single letter
    // too.
    QTest::newRow("passport: one letter before capitals")
        << Passport << QStringLiteral("Я ЗНАЮ") << QStringLiteral("Ia ZNAIu") << QStringLiteral("IA ZNAIU");
    QTest::newRow("passport: mixed case") << Passport << QStringLiteral("МосГорТранс")
                                          << QStringLiteral("MosGorTrans") << QStringLiteral("MosGorTrans");
    QTest::newRow("passport back needs none")
        << back(Passport) << QStringLiteral("ZHUK") << QStringLiteral("ЖУК") << QStringLiteral("ЖУК");
}

// Runs each text three times on one input, switching on one more option each time, so the order of
// the steps matters: the last run has both by-word capitals and the report on.
void TestExampleTables::capitalsByWord() {
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(QString, off);
    QFETCH(QString, on);
    run::RunInput in;
    in.srcText = text;
    in.direction = entry;
    in.tableSource = run::TableSource::AsGiven;
    // The standard rows translate with this table; the passport rows get it as well but take their
    // pairs from Symbols.ini.
    in.StandardTable = engine::defaultStandardTable();
    in.FullSymbFileName = SymbolsIni;
    // wordCapitals is left at its default here, so this run also checks that the option is off
    // unless asked for.
    const auto plain = run::RunTranslation(in, m_engine);
    // A failed run has no result to look into, so this must come before endText is read.
    QVERIFY(plain);
    QCOMPARE(plain->endText, off);
    in.wordCapitals = true;
    const auto byWord = run::RunTranslation(in, m_engine);
    QVERIFY(byWord);
    QCOMPARE(byWord->endText, on);
    // The report shows what the result got.
    in.showLog = true;
    const auto reported = run::RunTranslation(in, m_engine);
    QVERIFY(reported);
    QCOMPARE(reported->endText, on);
}

// Starts the tests with a QCoreApplication, so nothing in this class may need a GUI application.
QTEST_GUILESS_MAIN(TestExampleTables)
#include "tst_exampletables.moc"
