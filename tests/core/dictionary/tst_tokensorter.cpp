/*
 * Feeds Latin-letter text to a StreamingRun and checks, token by token, what stays as written,
 * what becomes Russian by transliteration and what is read as Russian typed on a Latin keyboard. A
 * run gets the table in its constructor, then a reader and a token sorter from the Dictionary, and
 * only then text; without those two it converts by the table alone, which the last test pins down.
 * The installed dictionary is opened once and shared, while runs are built fresh so that no
 * context leaks between cases. Output text is gathered by GatherSink, and TokenSink adds the
 * decision made on each token. The keep list is tested both through a dictionary of its own and as
 * a file on disk.
 */
#include "GatherSink.h"

#include "dictionary/Dictionary.h"
#include "dictionary/KeepList.h"
#include "dictionary/KeyboardLayout.h"
#include "dictionary/TokenSorter.h"
#include "engine/StandardTable.h"
#include "run/StreamingRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Handed to the runs as a function, so whatever time a run asks for is the same on each execution.
QTime noon() {
    return QTime(12, 0, 0);
}

/// Records the tokens a run decided.
class TokenSink : public GatherSink {
public:
    struct Token {
        dictionary::TokenChoice choice;
        QString source;
        QString reading;
        // Empty in `pending`; only the copies that tokens() returns have it filled.
        QString written;
    };
    // The spans index into this text, so units must be appended complete and in order, or tokens()
    // would cut at the wrong places.
    void result(QStringView units) override { text += units; }
    // Source and reading are views, so they are copied before the call returns. The output is
    // noted by position and length only, so this does not depend on the token's text having
    // reached result() yet.
    void token(qsizetype position, qsizetype length, const dictionary::TokenChoice& choice,
               QStringView source, QStringView reading) override {
        pending.push_back({choice, source.toString(), reading.toString(), {}});
        spans.push_back({position, length});
    }
    // Call it after the run has ended: mid() clips a span that reaches past the gathered text, so
    // an early call would give short or empty `written` strings without any error.
    std::vector<Token> tokens() const {
        std::vector<Token> out = pending;
        // One index serves both vectors because token() pushes exactly one entry to each.
        for (size_t i = 0; i < out.size(); ++i)
            out[i].written = text.mid(spans[i].first, spans[i].second);
        return out;
    }
    std::vector<Token> pending;
    // Offsets into the output, not the input. For "Otkroj (Firefox), 2024 ghbdtn" the second token
    // is {7, 10}: six letters and a space before it, then ten units with brackets and comma.
    std::vector<std::pair<qsizetype, qsizetype>> spans;
};

} // namespace

// Qt Test runs initTestCase() first and pairs each test with the `_data` slot of the same name, so
// the two must be renamed together. Q_OBJECT in a .cpp file is why the .moc is included at the
// end.
class TestTokenSorter : public QObject {
    Q_OBJECT
private slots:
    // A failure here makes Qt Test skip the other tests, so they use m_dictionary without checking
    // it. The pointer is verified before tokens() is called on it.
    void initTestCase() {
        m_dictionary = dictionary::Dictionary::openInstalled();
        QVERIFY2(m_dictionary, "hunspell-ru is not installed: run tools/setup-debian.sh");
        QVERIFY2(m_dictionary->tokens(), "no token sorter");
    }

    void keepsWhatIsNoRussian_data();
    void keepsWhatIsNoRussian();
    void convertsTheRussianAroundIt_data();
    void convertsTheRussianAroundIt();
    void readsTheWrongLayout_data();
    void readsTheWrongLayout();
    void keepsTheUsersWords();
    void theKeepListFile();
    void reportsWhatItKept();
    void tellsTheSinkEachToken();
    void anySplitOfTheStreamGivesTheSameText();
    void theTableModeStaysAsItIs();

private:
    // Builds a new run for each call, so an earlier text cannot sway a later one. The sorter is
    // taken from `d` each time, which is how a changed keep list comes into force. The constructor
    // and the reader get the same table, and the report is off.
    QString convert(const QString& text, const std::shared_ptr<dictionary::Dictionary>& d) {
        run::StreamingRun run(run::NaTranslateLR, engine::defaultStandardTable(), {}, false, noon);
        run.useDictionary(d->reader(engine::defaultStandardTable()));
        run.useTokens(d->tokens());
        GatherSink g;
        run.convert(text, g);
        return g.text;
    }
    QString convert(const QString& text) { return convert(text, m_dictionary); }

    // Shared by the tests, so none should change its keep list; keepsTheUsersWords() builds a
    // dictionary of its own for that.
    std::shared_ptr<dictionary::Dictionary> m_dictionary;
};

// Tokens here must hold no white space: the test expects exactly three tokens in its sentence and
// looks at the middle one. That is why the Windows path stops at "C:\Program".
void TestTokenSorter::keepsWhatIsNoRussian_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("reason");
    using R = dictionary::KeepReason;
    auto row = [](const char* name, const QString& token, R reason) {
        QTest::newRow(name) << token << int(reason);
    };
    row("www name", QStringLiteral("www.example.org"), R::Address);
    row("https with a query", QStringLiteral("https://example.org/search?q=slovo&page=2"), R::Address);
    row("site name", QStringLiteral("mail.ru"), R::Address);
    row("e-mail address", QStringLiteral("user@mail.ru"), R::Email);
    row("Windows path", QStringLiteral("C:\\Program"), R::Path);
    row("Unix path", QStringLiteral("/usr/share/doc"), R::Path);
    row("home path", QStringLiteral("~/.config"), R::Path);
    row("file name", QStringLiteral("README.txt"), R::FileName);
    row("extension alone", QStringLiteral(".deb"), R::FileName);
    row("long option", QStringLiteral("--help"), R::Option);
    row("short option", QStringLiteral("-D"), R::Option);
    row("version", QStringLiteral("v2.10"), R::Digits);
    row("digits with letters", QStringLiteral("x86_64"), R::Digits);
    row("key combination", QStringLiteral("Ctrl+Alt+Del"), R::Keys);
    // Holds a digit, as "x86_64" does, yet the key combination must win over Digits.
    row("function key", QStringLiteral("Alt+F4"), R::Keys);
    // All capitals, as "USB" is, so the numeral must be recognised before the acronym.
    row("Roman numeral", QStringLiteral("XIX"), R::Roman);
    row("capitals inside", QStringLiteral("LibreOffice"), R::Name);
    // Has capitals inside as well as a digit; Digits is the reason expected, not Name.
    row("chat digit in a name", QStringLiteral("IPv6"), R::Digits);
    row("acronym", QStringLiteral("USB"), R::Acronym);
    // By its letters this reads гну, so finding a Russian word is not enough to convert a token in
    // capitals.
    row("acronym that spells a Russian word", QStringLiteral("GNU"), R::Acronym);
    row("English name", QStringLiteral("Firefox"), R::English);
    row("English word with an apostrophe", QStringLiteral("don't"), R::English);
    row("English compound", QStringLiteral("e-mail"), R::English);
    row("name with a capital in each part", QStringLiteral("Wi-Fi"), R::Name);
    row("no vowel", QStringLiteral("dpkg"), R::Name);
    // The same shape as "mail.ru" (Address) and "README.txt" (FileName), but the part after the
    // dot makes it neither.
    row("dotted name", QStringLiteral("sources.list"), R::Name);
    row("unknown word of English letters", QStringLiteral("showsrc"), R::Name);
}

// Checks the text first, then the decision: a token may come out unchanged for the wrong reason,
// which only the sink's record shows.
void TestTokenSorter::keepsWhatIsNoRussian() {
    QFETCH(QString, token);
    QFETCH(int, reason);
    // Inside a Russian sentence, with punctuation after it.
    run::StreamingRun run(run::NaTranslateLR, engine::defaultStandardTable(), {}, false, noon);
    run.useDictionary(m_dictionary->reader(engine::defaultStandardTable()));
    run.useTokens(m_dictionary->tokens());
    TokenSink sink;
    run.convert(QString(QStringLiteral("Posmotri ") + token + QStringLiteral(", pozhalujsta.")), sink);
    QCOMPARE(sink.text, QStringLiteral("Посмотри ") + token + QStringLiteral(", пожалуйста."));
    const std::vector<TokenSink::Token> tokens = sink.tokens();
    // "Posmotri", the token and "pozhalujsta." make three. QCOMPARE leaves the function on a
    // mismatch, so tokens[1] below is within range.
    QCOMPARE(tokens.size(), size_t(3));
    QCOMPARE(int(tokens[1].choice.kind), int(dictionary::TokenChoice::Kind::Keep));
    QCOMPARE(int(tokens[1].choice.reason), reason);
}

void TestTokenSorter::convertsTheRussianAroundIt_data() {
    QTest::addColumn<QString>("latin");
    QTest::addColumn<QString>("russian");
    // The items a letter often holds survive in every scheme.
    QTest::newRow("standard") << QStringLiteral("Ja postavil Firefox i GIMP na Linux, sm. README.txt.")
                              << QStringLiteral("Я поставил Firefox и GIMP на Linux, см. README.txt.");
    QTest::newRow("passport")
        << QStringLiteral("Pozvoniu, kogda Windows skachaet Python 3.11 s www.python.org.")
        << QStringLiteral("Позвоню, когда Windows скачает Python 3.11 с www.python.org.");
    QTest::newRow("translit") << QStringLiteral("Napishi na user@example.com, chto Wi-Fi i USB rabotayut.")
                              << QStringLiteral("Напиши на user@example.com, что Wi-Fi и USB работают.");
    // "Files" follows a space inside the path and must stay Latin too, while the full stop after
    // it ends the sentence.
    QTest::newRow("bgn") << QStringLiteral("Fayl lezhit v /usr/share/doc, a ne v C:\\Program Files.")
                         << QStringLiteral("Файл лежит в /usr/share/doc, а не в C:\\Program Files.");
    // Digits pull both ways here: 4 is ч in "4to", but "IPv6" is kept whole.
    QTest::newRow("chat") << QStringLiteral("Na*mi Ctrl+Alt+Del i zapusti --help, 4to by uznat' pro IPv6.")
                          << QStringLiteral("Na*mi Ctrl+Alt+Del и запусти --help, что бы узнать про IPv6.");
    // Words the Russian dictionary does not know go by their letters: Russian ones convert.
    QTest::newRow("words missing from the dictionary")
        << QStringLiteral("metapaket dlja zerkalirovanie i peresborki")
        << QStringLiteral("метапакет для зеркалирование и пересборки");
    // The digits stay and the part after the hyphen converts, unlike "x86_64", which is kept for
    // its digits.
    QTest::newRow("a number before a hyphen")
        << QStringLiteral("32-bitnyh sistem") << QStringLiteral("32-битных систем");
    // CH and SH each spell one capital letter, so these words must not count as having capitals
    // inside, the ground on which "LibreOffice" is kept.
    QTest::newRow("a capital of several letters")
        << QStringLiteral("CHtoby SHkola") << QStringLiteral("Чтобы Школа");
    QTest::newRow("letters alone") << QStringLiteral("t. e. i t. d.") << QStringLiteral("т. е. и т. д.");
    // A Russian name that en_US knows too stays Russian inside a sentence.
    QTest::newRow("a name of both") << QStringLiteral("Privet, Ivan i Anna")
                                    << QStringLiteral("Привет, Иван и Анна");
    QTest::newRow("Roman numeral among Russian")
        << QStringLiteral("v XIX veke") << QStringLiteral("в XIX веке");
    // A capital on a word whose Russian reading is a common noun: English after a token kept as
    // written or in brackets (Russian writes no capital there), a Russian name after a Russian word.
    QTest::newRow("capital on an English word after a kept one")
        << QStringLiteral("sm. Debian General i Debian More")
        << QStringLiteral("см. Debian General и Debian More");
    QTest::newRow("capital on an English word in brackets")
        << QStringLiteral("prioritet (Extra)") << QStringLiteral("приоритет (Extra)");
    QTest::newRow("capital on a Russian name after a Russian word")
        << QStringLiteral("togo hochet Bog, ne nastupaj Fortune na pjatki")
        << QStringLiteral("того хочет Бог, не наступай Фортуне на пятки");
    QTest::newRow("a number with a Russian ending")
        << QStringLiteral("osobenno 25-j i 3-h etazhnyj") << QStringLiteral("особенно 25-й и 3-х этажный");
    // zh reads as ж, a word of one letter, not as the layout's яр, nor as a name without a vowel.
    QTest::newRow("the particle zh") << QStringLiteral("CHto zh, gde zh ego vzjat'")
                                     << QStringLiteral("Что ж, где ж его взять");
    // ' for ь inside a word; English elision, O' and ' twice stay as written.
    QTest::newRow("an apostrophe for the soft sign")
        << QStringLiteral("idi v \"Makdonal'ds\", don't, O'Reilly, rock'n'roll")
        << QStringLiteral("иди в \"Макдональдс\", don't, O'Reilly, rock'n'roll");
}

void TestTokenSorter::convertsTheRussianAroundIt() {
    QFETCH(QString, latin);
    QFETCH(QString, russian);
    const QString out = convert(latin);
    // The chat row holds * for ж, which the reader of the words takes or leaves: compare the rest.
    if (latin.startsWith(u"Na*mi")) {
        // Each string is cut at its own first space, since the first word may come out at another
        // length. The return keeps this row from the full comparison below.
        QCOMPARE(out.mid(out.indexOf(u' ')), russian.mid(russian.indexOf(u' ')));
        return;
    }
    QCOMPARE(out, russian);
}

void TestTokenSorter::readsTheWrongLayout_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("russian");
    // Signs are keys too: ? gives the comma, & the question mark, / the full stop and [ the letter
    // х. Punctuation therefore cannot be stripped before the layout is decided.
    QTest::newRow("signs of the layout")
        << QStringLiteral("Ghbdtn? rfr ltkf& Dct [jhjij/") << QStringLiteral("Привет, как дела? Все хорошо.");
    // Signs stand for letters even at a word's edge: "j,]trn" is о, б, ъ, е, к, т, and ",skj"
    // begins with б.
    QTest::newRow("letters on , . ; ' [ ]") << QStringLiteral("j,]trn nfr;t 'nj cj,hfybt ,skj")
                                            << QStringLiteral("объект также это собрание было");
    QTest::newRow("quotes and capitals")
        << QStringLiteral("Jy crfpfk @ytn@/") << QStringLiteral("Он сказал \"нет\".");
    // A letter alone opens a sentence on the wrong layout after one in translit.
    QTest::newRow("a preposition alone")
        << QStringLiteral("Privet. D ujhjl tle/") << QStringLiteral("Привет. В город еду.");
    // A sentence on the wrong layout between two in translit.
    QTest::newRow("alternating with translit")
        << QStringLiteral("Privet, kak dela? Ntgthm z ljvf? nfv ,skj [jhjij/ Vse budet otlichno.")
        << QStringLiteral("Привет, как дела? Теперь я дома, там было хорошо. Все будет отлично.");
}

// convert() sets nothing about the layout, so the run has to tell it from the text alone.
void TestTokenSorter::readsTheWrongLayout() {
    QFETCH(QString, typed);
    QFETCH(QString, russian);
    QCOMPARE(convert(typed), russian);
}

void TestTokenSorter::keepsTheUsersWords() {
    // The speller pointer shares ownership of m_dictionary but points at its speller, so the
    // speller lives as long as `d` without being loaded again.
    auto d = std::make_shared<dictionary::Dictionary>(
        std::shared_ptr<const dictionary::Speller>(m_dictionary, &m_dictionary->speller()), nullptr,
        std::make_shared<const dictionary::KeepList>(QStringList{
            QStringLiteral("Tavrolin"), QStringLiteral("# not a word"), QStringLiteral("  kot  ")}));
    // Matching ignores case and the spaces around an entry, and takes whole words: "kot" keeps
    // "Kot" but not "kotik".
    QCOMPARE(convert(QStringLiteral("Tavrolin i kot i Kot i TAVROLIN, kotik"), d),
             QStringLiteral("Tavrolin и kot и Kot и TAVROLIN, котик"));
    // A word added later counts from the next run on.
    d->setKeepList(d->keepList()->with(QStringLiteral("kotik")));
    // The same word came out as котик above; convert() now takes the sorter from `d` anew, with
    // the longer list.
    QCOMPARE(convert(QStringLiteral("kotik"), d), QStringLiteral("kotik"));
}

void TestTokenSorter::theKeepListFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/keep.txt"));
    QString error;
    // Missing: an empty list.
    std::shared_ptr<const dictionary::KeepList> list = dictionary::KeepList::read(path, &error);
    // A missing file is told from a failure by the pointer: an empty list here, null for the
    // folder further down.
    QVERIFY(list && list->isEmpty());
    // Appended to, its folder made; a last line without a line break gets one first.
    QVERIFY(dictionary::KeepList::append(path, QStringLiteral("Tavrolin"), &error));
    {
        // The block closes this QFile, which flushes its bytes before append() opens the same
        // path.
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        f.write("без переноса");
    }
    QVERIFY(dictionary::KeepList::append(path, QStringLiteral("slovo"), &error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Compares the whole file: a line break was put before "slovo", and none doubled after
    // "Tavrolin".
    QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("Tavrolin\nбез переноса\nslovo\n"));
    list = dictionary::KeepList::read(path, &error);
    // Case is ignored for Cyrillic as well, and an entry may hold a space, though not a line
    // break.
    QVERIFY(list && list->contains(u"TAVROLIN") && list->contains(u"Без переноса") &&
            list->contains(u"slovo"));
    QVERIFY(!list->contains(u"slov"));
    // Not one word: refused, the file as it was.
    QVERIFY(!dictionary::KeepList::append(path, QStringLiteral("two\nlines"), &error));
    // Still the three entries from above; a refused word written even in part would change the
    // count.
    QCOMPARE(dictionary::KeepList::read(path)->size(), 3);
    // A folder is no list.
    QVERIFY(!dictionary::KeepList::read(dir.path(), &error));
    QVERIFY(!error.isEmpty());
#ifdef Q_OS_UNIX
    // Nor a device, which would never end.
    QVERIFY(!dictionary::KeepList::read(QStringLiteral("/dev/zero"), &error));
    QCOMPARE(error, QStringLiteral("not a regular file"));
#endif
}

// Passing true to the constructor turns the report on, which arrives in `g.log`. The first check
// joins the table's last step for "Firefox", its x, to the line that follows, so it tests their
// order as well as their wording.
void TestTokenSorter::reportsWhatItKept() {
    run::StreamingRun run(run::NaTranslateLR, engine::defaultStandardTable(), {}, true, noon);
    run.useDictionary(m_dictionary->reader(engine::defaultStandardTable()));
    run.useTokens(m_dictionary->tokens());
    GatherSink g;
    // The last word has no line break after it: the steps' report may stand past the text's end.
    run.convert(QStringLiteral("Ustanovi Firefox s www.mozilla.org, ghbdtn"), g);
    QCOMPARE(g.text, QStringLiteral("Установи Firefox с www.mozilla.org, привет"));
    // The table's steps of a kept token stay, with a line after them that says why it was kept.
    QVERIFY2(g.log.contains(QStringLiteral("x = кс      -  OK\r\nОставлено как написано: Firefox (английское "
                                           "слово)\r\n")),
             qPrintable(g.log));
    // The token's core, without the punctuation after it.
    QVERIFY(g.log.contains(QStringLiteral("Оставлено как написано: www.mozilla.org (веб-адрес)\r\n")));
    QVERIFY(g.log.contains(QStringLiteral("Раскладка: ghbdtn -> привет\r\n")));
}

void TestTokenSorter::tellsTheSinkEachToken() {
    run::StreamingRun run(run::NaTranslateLR, engine::defaultStandardTable(), {}, false, noon);
    run.useDictionary(m_dictionary->reader(engine::defaultStandardTable()));
    run.useTokens(m_dictionary->tokens());
    TokenSink sink;
    run.convert(QStringLiteral("Otkroj (Firefox), 2024 ghbdtn"), sink);
    const std::vector<TokenSink::Token> t = sink.tokens();
    // The number has no Latin letter: nothing to decide.
    QCOMPARE(t.size(), size_t(3));
    // A token's source runs from space to space and includes its punctuation, as "(Firefox),"
    // shows; the report names only the core.
    QCOMPARE(t[0].source, QStringLiteral("Otkroj"));
    QCOMPARE(t[0].written, QStringLiteral("Открой"));
    QCOMPARE(t[1].source, QStringLiteral("(Firefox),"));
    QCOMPARE(t[1].written, QStringLiteral("(Firefox),"));
    // A kept token's Russian reading, for the window to offer.
    QCOMPARE(t[1].reading, QStringLiteral("(Фирефокс),"));
    QCOMPARE(int(t[2].choice.kind), int(dictionary::TokenChoice::Kind::Layout));
    QCOMPARE(t[2].written, QStringLiteral("привет"));
}

// The text mixes the cases that need context across a cut: an address, a path with a space, CR LF,
// a sentence in the wrong layout and a version number.
void TestTokenSorter::anySplitOfTheStreamGivesTheSameText() {
    const QString text = QStringLiteral(
        "Privet! Smotri https://example.org/a?b=c i C:\\Program Files\\Tavrolin.\r\nGhbdtn? rfr ltkf&\n"
        "Ustanovi LibreOffice v2.10 i GIMP, 4to by rabotat' s README.txt i --help.");
    const QString whole = convert(text);
    // Checks the reference itself, since slices that repeated the same mistake would still equal
    // it.
    QVERIFY(whole.contains(QStringLiteral("https://example.org/a?b=c")));
    QVERIFY(whole.contains(QStringLiteral("Привет, как дела?")));
    // Slices of one unit cut every token and split CR from LF; 61 units span several words but
    // still end midway through the text.
    for (qsizetype slice : {1, 2, 3, 7, 16, 61}) {
        // The report is on here but off in convert(), so the comparison also shows that reporting
        // does not alter the text.
        run::StreamingRun run(run::NaTranslateLR, engine::defaultStandardTable(), {}, true, noon);
        run.useDictionary(m_dictionary->reader(engine::defaultStandardTable()));
        run.useTokens(m_dictionary->tokens());
        GatherSink g;
        feedInSlices(run, text, slice, g);
        QCOMPARE(g.text, whole);
    }
}

// With neither useDictionary() nor useTokens() called, even an address goes letter by letter: x
// becomes кс and "www" becomes ввв.
void TestTokenSorter::theTableModeStaysAsItIs() {
    run::StreamingRun run(run::NaTranslateLR, engine::defaultStandardTable(), {}, false, noon);
    GatherSink g;
    run.convert(QStringLiteral("Firefox www.example.org"), g);
    QCOMPARE(g.text, QStringLiteral("Фирефокс ввв.ексампле.орг"));
    // The key map by itself, with no deciding: it turns each key into its Russian one, signs
    // included, whatever the text is.
    QCOMPARE(dictionary::layout::fromUsLayout(u"Ghbdtn? rfr ltkf&"), QStringLiteral("Привет, как дела?"));
}

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestTokenSorter)
#include "tst_tokensorter.moc"
