/*
 * Tests the conversion of Russian typed in Latin letters to Cyrillic when a word reader, backed by
 * an installed dictionary and a letter table, may replace what the table alone would give. Most
 * tests push a text through a fresh streaming run into a gathering sink and compare the result
 * with a spelled-out string or with the same run without the dictionary. Others go beneath the
 * run, to the reader, the estimate of the text's way of writing, the speller and the stem test.
 * One dictionary is opened before the tests and shared by them. A table of pinned readings on disk
 * serves the regression, threading and stem tests.
 */
#include "GatherSink.h"

#include "dictionary/Dictionary.h"
#include "dictionary/SchemeEstimate.h"
#include "dictionary/Speller.h"
#include "dictionary/WordForms.h"
#include "dictionary/WordReader.h"
#include "engine/StandardTable.h"
#include "run/StreamingRun.h"
#include "run/TranslationRun.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

namespace {

// Handed to the runs as a function, so a run gets the same time whenever it asks, and no result
// depends on when the tests are started.
QTime noon() {
    return QTime(12, 0, 0);
}

// Words of the five ways and their readings: latin, kind, chosen, the other valid readings.
QList<QStringList> pinnedReadings() {
    // With the variable unset the path starts at /dictionary and the open fails. The result is
    // then an empty list, not a test failure, so callers must check that they got rows.
    QFile file(qEnvironmentVariable("TAVROLIN_TEST_DATA") + QStringLiteral("/dictionary/readings.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    // Blank lines are skipped, but the split on tabs keeps empty fields, so a word without other
    // readings still yields four fields if its line ends in a tab. That last tab must survive
    // editing of the data.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
        if (!line.startsWith(u'#'))
            rows << line.split(u'\t');
    return rows;
}

// A failed QVERIFY marks the test as failed but returns only from this helper, so the caller goes
// on. The file is closed when the helper returns, which puts the bytes on disk before a caller
// loads them.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(bytes) == bytes.size());
}

} // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data is not a test itself: it
// fills the rows for the slot of the same name, which then runs once for each row.
class TestWordReader : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before the tests and skips them if it fails, which is why they use
    // m_dictionary without a null check.
    void initTestCase() {
        m_dictionary = dictionary::Dictionary::openInstalled();
        QVERIFY2(m_dictionary, "hunspell-ru is not installed: run tools/setup-debian.sh");
    }

    void readsEachWay_data();
    void readsEachWay();
    void readsEachWaysTraps_data();
    void readsEachWaysTraps();
    void keepsTheStandardScheme_data();
    void keepsTheStandardScheme();
    void estimatesTheWayOfTheText();
    void followsTheUsersTable();
    void staysBoundedOnLongWords();
    void anySplitOfTheStreamGivesTheSameText();
    void reportsTheWordsItChanged();
    void theWholeTextRunReadsWordsAndMarksThem();
    void threadsSharingAReaderReadAsOneDoes();
    void threadsCheckingAtOnceAgreeWithOne();
    void noDictionaryWhereNoneIsInstalled();
    void readsAsItAlwaysHas_data();
    void readsAsItAlwaysHas();
    void theStemTestTurnsAwayOnlyNonWords();
    void theStemTestStandsAsideForRulesItDoesNotFollow_data();
    void theStemTestStandsAsideForRulesItDoesNotFollow();

private:
    // Builds a new run and reader for each call, so nothing a run learns from one text reaches the
    // next. With withDictionary false the result is the table's alone; tests use that both as an
    // expected value and as the table's reading that WordReader::read takes. Run and reader must
    // be given the same table.
    QString convert(const QString& text, bool withDictionary = true) {
        run::StreamingRun run(run::NaTranslateLR, engine::defaultStandardTable(), {}, false, noon);
        if (withDictionary)
            run.useDictionary(m_dictionary->reader(engine::defaultStandardTable()));
        GatherSink g;
        run.convert(text, g);
        return g.text;
    }

    // Set once in initTestCase and not changed afterwards. Tests share it, so what one test leaves
    // in its caches may still be there for the next.
    std::shared_ptr<dictionary::Dictionary> m_dictionary;
};

void TestWordReader::readsEachWay_data() {
    QTest::addColumn<QString>("latin");
    QTest::addColumn<QString>("russian");
    // The table's own traps: сх and сч that it reads as ш and щ, э written as e.
    QTest::newRow("standard: sh that is s h") << "ishodnyj"
                                              << "исходный";
    QTest::newRow("standard: e for э") << "eto"
                                       << "это";
    QTest::newRow("standard: ' and ` as signs") << "S`esh' mjagkih"
                                                << "Съешь мягких";
    // Passport (ICAO 9303): ia iu, kh ts shch, dropped soft signs.
    QTest::newRow("passport: ia and iu") << "pozvoliaiut"
                                         << "позволяют";
    QTest::newRow("passport: kh") << "khorosho"
                                  << "хорошо";
    QTest::newRow("passport: ts") << "stranitsy"
                                  << "страницы";
    QTest::newRow("passport: shch") << "preduprezhdaiushchie"
                                    << "предупреждающие";
    QTest::newRow("passport: dropped soft sign") << "iskat"
                                                 << "искать";
    // The e-mail translit: ya yu, y for ы and й, ' for ь.
    QTest::newRow("translit: ya") << "yazyk"
                                  << "язык";
    QTest::newRow("translit: yu and y for й") << "znayu moy"
                                              << "знаю мой";
    QTest::newRow("translit: ts and sch") << "tsentr schetka"
                                          << "центр щетка";
    // BGN/PCGN: ye at the start, " for ъ.
    QTest::newRow("bgn: ye at the start") << "yeshche"
                                          << "еще";
    QTest::newRow("bgn: \" for ъ") << "s\"yest"
                                   << "съест";
    // Chat: 4 for ч, 6 and w for ш, x for х.
    QTest::newRow("chat: 4") << "4to"
                             << "что";
    QTest::newRow("chat: 6") << "6kola"
                             << "школа";
    QTest::newRow("chat: w") << "wkola"
                             << "школа";
    QTest::newRow("chat: x") << "xorosho"
                             << "хорошо";
    // Capitals are carried.
    QTest::newRow("capital first letter") << "Khorosho"
                                          << "Хорошо";
    QTest::newRow("all capitals") << "KHOROSHO"
                                  << "ХОРОШО";
    QTest::newRow("a proper name") << "Moskva"
                                   << "Москва";
    // A word the dictionary does not know converts by the table.
    QTest::newRow("unknown word") << "kvyxtrup"
                                  << "квыкструп";
    // The same signs can be letters within a word, as \" is in s\"yest and 4 in 4to. Here they
    // stand apart from letters and must come out as they went in.
    QTest::newRow("digits and signs between words") << "eto 12, \"eto\""
                                                    << "это 12, \"это\"";
}

// Each row is a run of its own, so a row with one word gives the reader no neighbours to judge by.
void TestWordReader::readsEachWay() {
    QFETCH(QString, latin);
    QFETCH(QString, russian);
    QCOMPARE(convert(latin), russian);
}

void TestWordReader::readsEachWaysTraps_data() {
    QTest::addColumn<QString>("latin");
    QTest::addColumn<QString>("russian");
    // Chat's signs and digits inside words, and its dropped signs.
    QTest::newRow("chat: * for ж") << "dol*no"
                                   << "должно";
    // The first star is the letter ж, since *dat' makes ждать. The pair around vazhno is left
    // alone, because the word is complete without it.
    QTest::newRow("chat: * for ж at the start, emphasis kept") << "*dat' *vazhno*"
                                                               << "ждать *важно*";
    QTest::newRow("chat: 3 for з, 4 beside it") << "obra3om 3a4em"
                                                << "образом зачем";
    QTest::newRow("chat: w for щ") << "razmewenie"
                                   << "размещение";
    QTest::newRow("chat: ъ dropped") << "obyavlenie obedineny"
                                     << "объявление объединены";
    // The digit that reads as з in obra3om must stay a digit both at the end of mp3 and when it
    // stands alone.
    QTest::newRow("chat: a number stays") << "mp3 3 raza"
                                          << "мп3 3 раза";
    // Web translit's ' and " for ъ.
    QTest::newRow("translit: ' for ъ") << "ob'ekt"
                                       << "объект";
    QTest::newRow("translit: \" for ъ") << "pod\"ezd"
                                        << "подъезд";
    // Any number of digraphs of another way in one word.
    QTest::newRow("ts twice") << "assotsiatsii spetsifikatsii"
                              << "ассоциации спецификации";
    // A word no dictionary knows, by the way the rest of the text is written in.
    QTest::newRow("translit: unknown word") << "ya dumayu, chto rastoyaniya"
                                            << "я думаю, что растояния";
    // The word is misspelled in this row and the one before: it lacks an с, which keeps it out of
    // the dictionary. Correcting it would turn these rows into ordinary dictionary lookups. Here
    // dumaiu shows the way of the text, so ia in the unknown word becomes я and not иа.
    QTest::newRow("passport: unknown word") << "Ia dumaiu, chto rastoianiem"
                                            << "Я думаю, что растоянием";
    // Readings the way leaves open, by the word before.
    QTest::newRow("passport: й by the word before") << "Zdravstvuite, menia zovut Iurii"
                                                    << "Здравствуйте, меня зовут Юрий";
    // With the soft sign dropped, izmeniat may be изменят or изменять, and both are words. The
    // dictionary cannot decide, so надо before it has to select the infinitive.
    QTest::newRow("passport: ь by the word before") << "Ia dumaiu, mne nado izmeniat versii"
                                                    << "Я думаю, мне надо изменять версии";
    // The choice is between закончит and закончить. The word that decides is Как, which itself
    // follows a full stop, so the sentence end must not stop it from being used.
    QTest::newRow("passport: ь by the word before, after a full stop") << "Ia dumaiu. Kak zakonchit"
                                                                       << "Я думаю. Как закончить";
    // ё where the way writes e and only the ё form is a word in use.
    QTest::newRow("passport: ё put back") << "Ia dumaiu, chto chernye koshki"
                                          << "Я думаю, что чёрные кошки";
    QTest::newRow("bgn: ё put back") << "Ya znayu, chto yeye koshki chernyye"
                                     << "Я знаю, что её кошки чёрные";
    // Both все and всё are words, so the plain е is kept, while yeye in the same text still
    // becomes её.
    QTest::newRow("bgn: все stays, a word of its own") << "Ya znayu, chto yeye koshki vse"
                                                       << "Я знаю, что её кошки все";
    // Here vsyo shows that the writer marks ё, so the e in chernye is taken at its word. Compare
    // the bgn rows above, where no word spells ё out.
    QTest::newRow("translit that spells ё out: e stays") << "Ya znayu: vsyo eto chernye koshki"
                                                         << "Я знаю: всё это черные кошки";
    QTest::newRow("standard: e stays") << "Ja znaju, chto chernye koshki"
                                       << "Я знаю, что черные кошки";
}

void TestWordReader::readsEachWaysTraps() {
    QFETCH(QString, latin);
    QFETCH(QString, russian);
    QCOMPARE(convert(latin), russian);
}

// Each added word counts for every way in its mask. After the first three adds passport has 2 and
// chat 1, so passport wins. The next two bring chat to 3 against 2, and chat takes over. The
// second argument tells that the word spelled ё out; once that is seen, restoreYo is off although
// the way stays chat.
void TestWordReader::estimatesTheWayOfTheText() {
    // These are bit positions, not masks: passport becomes 2, translit 4 and chat 16, so passport
    // with chat is 18.
    const int passport = 1, translit = 2, chat = 4;
    auto bit = [](int way) { return quint8(1 << way); };
    dictionary::SchemeEstimate estimate;
    // Words every way writes alike tell nothing, and one word is not enough.
    estimate.add(dictionary::SchemeEstimate::AllWays, false);
    estimate.add(bit(passport), false);
    QCOMPARE(estimate.way(), dictionary::TableWay);
    estimate.add(bit(passport) | bit(chat), false);
    QCOMPARE(estimate.way(), passport);
    QVERIFY(estimate.context().restoreYo);
    // The way most words are written in, the table's on a tie.
    estimate.add(bit(translit) | bit(chat), false);
    estimate.add(bit(chat), false);
    QCOMPARE(estimate.way(), chat);
    dictionary::SchemeEstimate tie;
    tie.add(bit(dictionary::TableWay), false);
    tie.add(bit(passport), false);
    QCOMPARE(tie.way(), dictionary::TableWay);
    QVERIFY(!tie.context().restoreYo);
    // A text that spells ё out keeps its e.
    estimate.add(bit(chat), true);
    QCOMPARE(estimate.way(), chat);
    QVERIFY(!estimate.context().restoreYo);
}

void TestWordReader::keepsTheStandardScheme_data() {
    QTest::addColumn<QString>("latin");
    // Words the table already reads as dictionary words, with other valid readings nearby.
    QTest::newRow("sample") << "S`esh' eschjo mjagkih francuzskih bulok, da vypej chaju";
    QTest::newRow("i that could be й") << "izmenenija v sisteme";
    QTest::newRow("sh that could be сх") << "shkola shum";
    QTest::newRow("capitals") << "MOSKVA Moskva";
}

// The expected text is not spelled out but made by the table alone, so a single word altered by
// the reader fails the row.
void TestWordReader::keepsTheStandardScheme() {
    QFETCH(QString, latin);
    QCOMPARE(convert(latin), convert(latin, false));
}

void TestWordReader::followsTheUsersTable() {
    engine::StandardTable table = engine::defaultStandardTable();
    // Only this local copy of the table changes. It goes to both the run and the reader below; if
    // they differed, the reader would judge words by letters the run does not use.
    table[30] = QStringLiteral("ya"); // я
    run::StreamingRun run(run::NaTranslateLR, table, {}, false, noon);
    run.useDictionary(m_dictionary->reader(table));
    GatherSink g;
    run.convert(QStringLiteral("yazyk moja"), g);
    // The table's own readings, and another way's where the table's makes no word.
    QCOMPARE(g.text, QStringLiteral("язык моя"));
}

void TestWordReader::staysBoundedOnLongWords() {
    // Each ia may be я or иа and each iu ю or иу. The 15 pairs alone allow 2 to the power 15, or
    // 32768 readings, so listing them without a cap would grow out of hand.
    const QString word = QStringLiteral("iaiuiaiuiaiuiaiuiaiuiaiuiaiuia"); // 30 letters, each ambiguous
    const auto reader = m_dictionary->reader(engine::defaultStandardTable());
    QVERIFY(reader->candidates(word).size() <= dictionary::WordReader::MaxCandidates);
    // Over the longest word read, the run converts by the table.
    const QString longRun(200, u'a');
    // The run of 200 letters must come out exactly as without a dictionary, with nothing lost or
    // cut.
    QCOMPARE(convert(longRun), convert(longRun, false));
}

// The text mixes several ways, line breaks, digits and signs, so the slices cut through digraphs,
// words and \r\n at changing places. The reader must therefore hold back an unfinished word, and
// remember the words before it, across calls.
void TestWordReader::anySplitOfTheStreamGivesTheSameText() {
    const QString text =
        QStringLiteral("Standartnye pravila poiska pozvoliaiut iskat po nazvaniiu stranitsy.\r\n"
                       "4to novogo? Xorosho, 6kola. S`esh' eschjo, Moskva!");
    const QString whole = convert(text);
    // Proves that the reader took part. Without this the loop could pass by comparing plain table
    // output with itself.
    QVERIFY(whole.contains(QStringLiteral("позволяют искать")));
    for (qsizetype slice = 1; slice <= 9; ++slice) {
        run::StreamingRun run(run::NaTranslateLR, engine::defaultStandardTable(), {}, false, noon);
        run.useDictionary(m_dictionary->reader(engine::defaultStandardTable()));
        GatherSink g;
        feedInSlices(run, text, slice, g);
        QCOMPARE(g.text, whole);
    }
}

// The run is built with true where convert passes false, and this is the test that looks at the
// log gathered in the sink.
void TestWordReader::reportsTheWordsItChanged() {
    run::StreamingRun run(run::NaTranslateLR, engine::defaultStandardTable(), {}, true, noon);
    run.useDictionary(m_dictionary->reader(engine::defaultStandardTable()));
    GatherSink g;
    run.convert(QStringLiteral("eto da"), g);
    QCOMPARE(g.text, QStringLiteral("это да"));
    // The table's steps, then the word's line.
    QVERIFY2(g.log.contains(QStringLiteral("e = е      -  OK\r\nt = т      -  OK\r\no = о      -  OK\r\n"
                                           "Словарь: ето -> это")),
             qPrintable(g.log));
    // The word da is the same by table and dictionary, so it must add no line of its own.
    QCOMPARE(g.log.count(QStringLiteral("Словарь: ")), 1);
}

// Goes through RunTranslation, which takes the dictionary itself in its input where a streaming
// run is handed a reader.
void TestWordReader::theWholeTextRunReadsWordsAndMarksThem() {
    run::RunInput input;
    input.srcText = QStringLiteral("eto kvyxtrup vse");
    input.direction = run::NaTranslateLR;
    input.tableSource = run::TableSource::AsGiven;
    input.StandardTable = engine::defaultStandardTable();
    input.dictionary = m_dictionary;
    engine::EngineState engine;
    const auto result = run::RunTranslation(input, engine, nullptr, noon);
    QVERIFY(result);
    QCOMPARE(result->endText, QStringLiteral("это квыкструп все"));
    QVERIFY(result->txtLog.startsWith(QStringLiteral("Окончание: ")));
    // The unknown word, and the word with another valid reading.
    bool unknown = false, several = false;
    // Positions and lengths count in the converted text, not in the source, where kvyxtrup is a
    // letter shorter than квыкструп. Both flags start false, so a word that gets no mark at all
    // fails the test too.
    for (const run::WordMark& m : result->marks) {
        const QString word = result->endText.mid(m.position, m.length);
        if (word == u"квыкструп")
            unknown = !m.known;
        if (word == u"все")
            several = m.known && m.alternatives.contains(QStringLiteral("всё"));
    }
    QVERIFY(unknown);
    QVERIFY(several);
    // Off, the run is as before.
    input.dictionary.reset();
    // The reset above gives up only the input's share of the dictionary; m_dictionary keeps it
    // open for the other tests. The engine state is the one already used, and ето shows that the
    // first run left no dictionary reading behind in it.
    QCOMPARE(run::RunTranslation(input, engine, nullptr, noon)->endText, QStringLiteral("ето квыкструп все"));
}

// Given a folder list without dictionary files, open must return null, which callers can test, and
// not a speller that knows no words.
void TestWordReader::noDictionaryWhereNoneIsInstalled() {
    QTemporaryDir empty;
    QVERIFY(!dictionary::Speller::open({empty.path()}));
}

void TestWordReader::readsAsItAlwaysHas_data() {
    QTest::addColumn<QString>("latin");
    QTest::addColumn<QStringList>("expected");
    const QList<QStringList> rows = pinnedReadings();
    // Guards against a missing or shortened data file, which would otherwise leave few or no rows
    // and look like success.
    QVERIFY(rows.size() >= 300);
    for (const QStringList& row : rows)
        QTest::newRow(qPrintable(row[0])) << row[0] << row;
}

// The fields of a row are the Latin word, the kind, the chosen reading and the other readings
// joined by spaces. The reader is called without a context, so the pinned values hold for a word
// standing alone.
void TestWordReader::readsAsItAlwaysHas() {
    QFETCH(QString, latin);
    QFETCH(QStringList, expected);
    QCOMPARE(expected.size(), 4);
    const auto reader = m_dictionary->reader(engine::defaultStandardTable());
    const dictionary::Reading r = reader->read(latin, convert(latin, false));
    // Indexed by the number behind r.kind, so the order must follow that enumeration: 0 is
    // unknown, 1 table, 2 changed. Reordering the enumeration without this list would compare the
    // wrong names.
    const QString kinds[] = {QStringLiteral("unknown"), QStringLiteral("table"), QStringLiteral("changed")};
    QCOMPARE(kinds[int(r.kind)], expected[1]);
    QCOMPARE(r.chosen, expected[2]);
    QCOMPARE(r.alternatives.join(u' '), expected[3]);
}

// The words and their table readings are prepared before any thread starts and are only read
// afterwards. Each thread fills its own entry of parts, so the reader and the speller under it are
// all that the threads contend for. The comparison waits until all have joined.
void TestWordReader::threadsSharingAReaderReadAsOneDoes() {
    // The pinned words in every context, read by one thread, then by four at once from a new
    // reader (its caches filling as they go).
    QStringList words;
    for (const QStringList& row : pinnedReadings())
        words << row[0];
    QVERIFY(!words.isEmpty());
    QStringList tables;
    for (const QString& w : words)
        tables << convert(w, false);
    const std::vector<dictionary::WordContext> contexts = {
        {}, {1, true, u"надо"}, {2, false, {}}, {4, true, u"как"}};
    // Lists the readings word by word with the contexts inside, so two lists can be compared
    // directly, position for position.
    auto readAll = [&](const dictionary::WordReader& reader) {
        QStringList out;
        for (qsizetype k = 0; k < words.size(); ++k)
            for (const dictionary::WordContext& c : contexts)
                out << reader.read(words[k], tables[k], c).chosen;
        return out;
    };
    const std::shared_ptr<const dictionary::Speller> speller = dictionary::Speller::open();
    QVERIFY(speller);
    const dictionary::WordReader one(speller, engine::defaultStandardTable());
    const QStringList alone = readAll(one);
    const dictionary::WordReader shared(speller, engine::defaultStandardTable());
    std::array<QStringList, 4> parts;
    std::vector<std::thread> threads;
    // The index t is captured by value because the loop goes on changing it while threads start.
    // The rest is captured by reference and must outlive the joins below.
    for (size_t t = 0; t < parts.size(); ++t)
        threads.emplace_back([&, t] { parts[t] = readAll(shared); });
    for (std::thread& t : threads)
        t.join();
    for (const QStringList& part : parts)
        QCOMPARE(part, alone);
}

void TestWordReader::threadsCheckingAtOnceAgreeWithOne() {
    // Distinct words of the dictionary's own list and the same words spoiled, checked by eight
    // threads at once: enough asked of hunspell for the threads to find every copy busy, so that
    // more copies are loaded and used while they check.
    const std::shared_ptr<const dictionary::Speller> alone = dictionary::Speller::open();
    QVERIFY(alone);
    QFile dic(alone->dicPath());
    QVERIFY(dic.open(QIODevice::ReadOnly));
    // The first line of a .dic file is the number of entries, not a word.
    dic.readLine();
    QStringList words;
    while (!dic.atEnd() && words.size() < 24000) {
        // An entry such as стол/A gives стол, and with the ending столть. A stem with ть added may
        // happen to be a real word, so the expected answers come from the speller and are not
        // assumed to be false.
        const QString stem = QString::fromUtf8(dic.readLine()).section(u'/', 0, 0).trimmed();
        words << stem << stem + QStringLiteral("ть");
    }
    QList<bool> expected;
    for (const QString& w : words)
        expected << alone->check(w);
    // If all answers were the same, agreement between the threads would prove little.
    QVERIFY(expected.contains(true) && expected.contains(false));

    const std::shared_ptr<const dictionary::Speller> shared = dictionary::Speller::open();
    constexpr int Threads = 8;
    std::array<QList<bool>, Threads> got;
    std::vector<std::thread> threads;
    // Thread t starts at word t * 997 and moves on by 2t + 1: thread 0 asks for 0, 1, 2 and thread
    // 1 for 997, 1000, 1003. A step that divides the list's length revisits words: with 24000
    // words thread 1 asks for 8000 of them, three times each. Thread 0 covers the whole list.
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            // Each thread in its own order, so that they ask for different words at once.
            for (qsizetype k = 0; k < words.size(); ++k)
                got[size_t(t)] << shared->check(words[(k * (2 * t + 1) + t * 997) % words.size()]);
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < Threads; ++t)
        for (qsizetype k = 0; k < words.size(); ++k) {
            // Must stay the same formula as in the threads. Answers were appended in the order of
            // k, so this recovers which word each one belongs to.
            const qsizetype w = (k * (2 * t + 1) + t * 997) % words.size();
            QVERIFY2(got[size_t(t)][k] == expected[w], qPrintable(words[w]));
        }
}

void TestWordReader::theStemTestTurnsAwayOnlyNonWords() {
    // The same dictionary with a rule the stem test does not follow (no break points, which
    // changes nothing for words without hyphens): every word goes to hunspell.
    const dictionary::Speller& speller = m_dictionary->speller();
    // Declared before the speller that reads from it, so it is removed after that speller is gone.
    QTemporaryDir folder;
    const QString dic = speller.dicPath();
    const QString aff = QFileInfo(dic).path() + QStringLiteral("/ru_RU.aff");
    QFile affFile(aff);
    QVERIFY(affFile.open(QIODevice::ReadOnly));
    // The bytes are copied as they are, which keeps them in the encoding the file itself declares
    // and the linked word list shares. The line break before BREAK keeps the rule on a line of its
    // own even if the file ends without one.
    writeFile(folder.filePath(QStringLiteral("ru_RU.aff")), affFile.readAll() + "\nBREAK 0\n");
    QVERIFY(QFile::link(dic, folder.filePath(QStringLiteral("ru_RU.dic"))));
    const auto plain = dictionary::Speller::open({folder.path()});
    QVERIFY(plain);

    // Every candidate reading of the pinned words, words and non-words.
    const auto reader = m_dictionary->reader(engine::defaultStandardTable());
    int turnedAway = 0, words = 0;
    for (const QStringList& row : pinnedReadings())
        for (const QString& candidate : reader->candidates(row[0].toLower())) {
            // The speller without the stem test is the reference. The stem test may err in one
            // direction only: a true from mayBeWord promises nothing, but a false must mean a
            // non-word, since a real word turned away there would be lost.
            const bool word = plain->check(candidate);
            words += word;
            if (!speller.mayBeWord(candidate)) {
                ++turnedAway;
                QVERIFY2(!word, qPrintable(candidate));
            }
            QCOMPARE(speller.check(candidate), word);
        }
    QVERIFY(words > 0);
    // Together the two counters show that the candidates held real words and that the stem test
    // did turn some away, so neither check passed for want of cases.
    QVERIFY(turnedAway > 0);
}

void TestWordReader::theStemTestStandsAsideForRulesItDoesNotFollow_data() {
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<bool>("followed");
    // The first rule adds ы to any stem, so стол gives столы. The second replaces a final а with
    // ой, so рыба gives рыбой.
    const QByteArray suffixes = "SFX A Y 2\nSFX A 0 ы .\nSFX A а ой а\n";
    QTest::newRow("suffixes alone") << suffixes << true;
    QTest::newRow("prefixes") << suffixes + "PFX B Y 1\nPFX B 0 не .\n" << false;
    QTest::newRow("a suffix with continuation classes") << QByteArray("SFX A Y 1\nSFX A 0 ы/B .\n") << false;
    QTest::newRow("compounds") << suffixes + "COMPOUNDFLAG C\n" << false;
    QTest::newRow("input conversion") << suffixes + "ICONV 1\nICONV ё е\n" << false;
}

// WordForms::load returns null for rules it does not follow, and only the row with plain suffixes
// goes on to the word checks.
void TestWordReader::theStemTestStandsAsideForRulesItDoesNotFollow() {
    QFETCH(QByteArray, rules);
    QFETCH(bool, followed);
    QTemporaryDir folder;
    const QString aff = folder.filePath(QStringLiteral("ru_RU.aff"));
    const QString dic = folder.filePath(QStringLiteral("ru_RU.dic"));
    writeFile(aff, "SET UTF-8\n" + rules);
    writeFile(dic, "2\nстол/A\nРыба/A\n");
    const auto forms = dictionary::WordForms::load(aff, dic);
    QCOMPARE(bool(forms), followed);
    if (!forms)
        return;
    // The list has Рыба with a capital, so these lower-case forms also show that the case of an
    // entry does not hide its forms.
    for (const char* word : {"стол", "столы", "рыба", "рыбой"})
        QVERIFY2(forms->mayBeWord(QString::fromUtf8(word)), word);
    // Each fails for its own reason: стула has no stem in the list, столой would need a stem
    // ending in а, рыбы would need the first rule to remove the а, which it does not, and ры is
    // only the beginning of a stem.
    for (const char* word : {"стула", "столой", "рыбы", "ры"})
        QVERIFY2(!forms->mayBeWord(QString::fromUtf8(word)), word);
}

// The guiless main sets up a core application, so the tests run without a display. The moc file is
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestWordReader)
#include "tst_wordreader.moc"
