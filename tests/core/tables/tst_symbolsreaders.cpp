/*
 * Each test works on a Symbols.ini in its own temporary folder and checks three readers of it: the
 * list of entries, the loader of one table in one direction, and the viewer's model. Most tests
 * write lines in code page 1251, call a reader, and compare the outcome flattened to "key|value"
 * strings. The conversion tests go one step further and hand the loaded table to the reference
 * steps through a ReferenceState. The `_data` slots supply rows to the slot of the same name. File
 * creation is tested apart, since only the entry list creates a missing file.
 */
#include "ReferenceSteps.h"
#include "SymbolsFixture.h"

#include "engine/Engine.h"
#include "tables/AddSymbolsModel.h"
#include "tables/AdditionalTableLoader.h"
#include "tables/DirectionEntries.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using tables::SymbolsReadStatus;

namespace {

/// Converts a whole text with the loaded table, step by step as a run does.
QString convert(const QString& text, reference::ReferenceState& state) {
    // The loop visits each position, yet "shchs" must become "щс", so the steps inside a matched
    // group have to add nothing. One state therefore goes through all the calls for a text and
    // must not be renewed between them.
    QString result;
    // Positions count from 1, and one past the end gives an empty string. For "sh" at position 2
    // the window is "h" and four empty strings. A position below 1 is not checked for.
    const auto at = [&text](qint32 pos) {
        return pos <= text.size() ? QString(text.at(pos - 1)) : QString();
    };
    for (qint32 Symb = 1; Symb <= text.size(); ++Symb)
        result += reference::TransAdd(at(Symb), at(Symb + 1), at(Symb + 2), at(Symb + 3), at(Symb + 4), Symb,
                                      state);
    return result;
}

// Walks the keys, not `count`, so `values` must be at least as long and `count` needs a check of
// its own. The bar keeps an empty side visible, as in "x|" and "|y".
QStringList pairsOf(const engine::AdditionalTable& t) {
    QStringList pairs;
    for (qsizetype i = 0; i < t.keys.size(); ++i)
        pairs.append(t.keys.at(i) + u'|' + t.values.at(i));
    return pairs;
}

QStringList pairsOf(const tables::AddSymbolsModel& m) {
    QStringList pairs;
    for (qsizetype i = 0; i < m.CountSymbols(); ++i)
        pairs.append(m.SrcSymbols().at(i) + u'|' + m.EndSymbols().at(i));
    return pairs;
}

// The order matters: "sh" stands before "shch", so a search in file order would turn "shch" into
// "шch". Both tables have the key "s" with different targets, which exposes pairs taken from the
// wrong section. In Beta "z" is both a target and a key, which exposes a second conversion of the
// output.
const QStringList AlphaBeta{u"LNG Alpha"_s, u"Trsh=ш"_s, u"Trs=с"_s, u"Trshch=щ"_s,
                            u"LNG Beta"_s,  u"Trs=z"_s,  u"Trz=з"_s};

} // namespace

class TestSymbolsReaders : public QObject {
    Q_OBJECT
private slots:
    void init();

    void loadFileEntries_data();
    void loadFileEntries();
    void missingFileIsCreatedEmpty();
    void missingFileGetsTheExampleTables();
    void missingExamplesGiveTheEmptyFile();
    void readOnlyFolderGivesTruthfulMessage();
    void folderMissingGivesNoMessage_data();
    void folderMissingGivesNoMessage();
    void createReplacesExistingFile();

    void additionalTable_data();
    void additionalTable();
    void conversion_data();
    void conversion();
    void unreadableFileGivesEmptyTable();
    void eachLoadReadsItsDirection();
    void loadedPairsOutliveTheirFirstTable();

    void viewerFirstReadingAndSwitch();
    void viewerChoosingTableOnShowReadsNothing();
    void viewerEdgeFiles_data();
    void viewerEdgeFiles();
    void viewerMissingFile();
    void viewerScrollMaximum();

private:
    // Gives the path only. The file does not exist until a test writes it, and the missing-file
    // tests depend on that.
    QString symbols() const { return m_dir->filePath(QStringLiteral("Symbols.ini")); }
    // A failed QVERIFY returns from this helper, not from the test that called it.
    void writeLines(const QStringList& lines) { QVERIFY(writeBytes(symbols(), cp1251Lines(lines))); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and before each data row, so no row sees a file
// left by another. Replacing the pointer also deletes the previous folder with its contents.
void TestSymbolsReaders::init() {
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestSymbolsReaders::loadFileEntries_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("entries");

    // Each header gives two entries in file order: the plain name for forwards and the name with "
    // <-" for backwards.
    QTest::newRow("the format's example")
        << formatExampleLines()
        << QStringList{u"Украинский"_s, u"Украинский <-"_s, u"Знаки"_s, u"Знаки <-"_s};
    // The quoted form gives the same empty name as the bare one, so the quotes are not part of the
    // header. An empty name still gets both entries.
    QTest::newRow("LNG alone and of four characters give empty names")
        << QStringList{u"LNG"_s, u"LNG "_s, u"\"LNG \""_s}
        << QStringList{QString(), u" <-"_s, QString(), u" <-"_s, QString(), u" <-"_s};
    // Only one space separates LNG from the name; the second one belongs to the name.
    QTest::newRow("two spaces after LNG") << QStringList{u"LNG  A"_s} << QStringList{u" A"_s, u" A <-"_s};
    QTest::newRow("small letters make no header") << QStringList{u"lng A"_s, u"Lng B"_s} << QStringList{};
    // The entry list keeps repeats, unlike the viewer, which lists a name once.
    QTest::newRow("repeated name repeats its entries")
        << QStringList{u"LNG A"_s, u"LNG B"_s, u"LNG A"_s}
        << QStringList{u"A"_s, u"A <-"_s, u"B"_s, u"B <-"_s, u"A"_s, u"A <-"_s};
    // The commas split the line into "LNG Знаки", " прочие" and "LNG C". The first and last are
    // headers in their own right, so one line can open two tables.
    QTest::newRow("comma cuts the name, rest ignored unless a header")
        << QStringList{u"LNG Знаки, прочие,LNG C"_s}
        << QStringList{u"Знаки"_s, u"Знаки <-"_s, u"C"_s, u"C <-"_s};
    // The quote opened before Tr is never closed, yet the headers on later lines must still be
    // found.
    QTest::newRow("malformed pairs do not disturb")
        << QStringList{u"Trnothing"_s, u"\"Tr"_s, u"LNG A"_s, u"Tr"_s, u"LNG B"_s}
        << QStringList{u"A"_s, u"A <-"_s, u"B"_s, u"B <-"_s};
    QTest::newRow("empty file") << QStringList{} << QStringList{};
}

void TestSymbolsReaders::loadFileEntries() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, entries);
    // An empty list is written as zero bytes directly, so the row does not depend on what
    // cp1251Lines makes of no lines.
    QVERIFY(writeBytes(symbols(), lines.isEmpty() ? QByteArray() : cp1251Lines(lines)));
    const auto r = tables::LoadFile(symbols());
    QVERIFY(r.has_value());
    QCOMPARE(*r, entries);
}

void TestSymbolsReaders::missingFileIsCreatedEmpty() {
    const auto r = tables::LoadFile(symbols());
    QVERIFY(!r.has_value());
    // A missing file is reported as an error even when creating it worked; this flag tells the two
    // outcomes apart.
    QVERIFY(r.error().createdEmpty);
    QCOMPARE(r.error().path, symbols());
    const QFileInfo created(symbols());
    QVERIFY(created.isFile());
    QCOMPARE(created.size(), 0);
    // The next start finds it and says nothing.
    QVERIFY(tables::LoadFile(symbols()).has_value());
}

void TestSymbolsReaders::missingFileGetsTheExampleTables() {
    const QString examples = m_dir->filePath(QStringLiteral("examples.ini"));
    QVERIFY(writeBytes(examples, cp1251Lines(AlphaBeta)));
    // QFile::copy carries permissions over to the new file, so a plain copy of this one would fail
    // the WriteOwner check below.
    QFile::setPermissions(examples, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const auto r = tables::LoadFile(symbols(), examples);
    QVERIFY(r.has_value());
    // With examples at hand a missing file is no error: the same call copies them and returns
    // their entries.
    QCOMPARE(*r, (QStringList{u"Alpha"_s, u"Alpha <-"_s, u"Beta"_s, u"Beta <-"_s}));
    QFile copy(symbols());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), cp1251Lines(AlphaBeta));
    // The copy is the user's to edit, even when the shipped file is read-only.
    QVERIFY(copy.permissions() & QFileDevice::WriteOwner);
    // Once there, the file is the user's: the examples are not copied again.
    QVERIFY(writeBytes(symbols(), "LNG Mine\r\n"));
    QCOMPARE(tables::LoadFile(symbols(), examples).value(), (QStringList{u"Mine"_s, u"Mine <-"_s}));
}

void TestSymbolsReaders::missingExamplesGiveTheEmptyFile() {
    // An examples path that leads nowhere ends just like a call without one.
    const auto r = tables::LoadFile(symbols(), m_dir->filePath(QStringLiteral("gone.ini")));
    QVERIFY(!r.has_value());
    QVERIFY(r.error().createdEmpty);
    QCOMPARE(QFileInfo(symbols()).size(), 0);
}

void TestSymbolsReaders::readOnlyFolderGivesTruthfulMessage() {
    // Tests may run as root, for whom permissions do not stop a write; /proc refuses new files
    // even then.
    const QString inReadOnly = QStringLiteral("/proc/Symbols.ini");
    // An existing file of that name would be read instead of created, so the test is skipped then
    // as well.
    if (!QFileInfo(QStringLiteral("/proc")).isDir() || QFileInfo::exists(inReadOnly))
        QSKIP("needs a /proc folder");
    QVERIFY(!tables::CreateSFile(inReadOnly));
    const auto r = tables::LoadFile(inReadOnly);
    QVERIFY(!r.has_value());
    // The file could not be made, so the error must not claim that it was.
    QVERIFY(!r.error().createdEmpty);
    QVERIFY(!QFileInfo::exists(inReadOnly));
}

void TestSymbolsReaders::folderMissingGivesNoMessage_data() {
    QTest::addColumn<QString>("relativePath");
    QTest::newRow("folder missing") << QStringLiteral("gone/Symbols.ini");
    QTest::newRow("folder is a regular file") << QStringLiteral("plain/Symbols.ini");
    QTest::newRow("the path is a folder") << QStringLiteral("dir");
}

void TestSymbolsReaders::folderMissingGivesNoMessage() {
    QFETCH(QString, relativePath);
    QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("plain")), "LNG A\r\n"));
    // Both obstacles are set up for each row; the row's path decides which one, if either, is met.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("dir")));
    const QString path = m_dir->filePath(relativePath);
    const auto r = tables::LoadFile(path);
    // An unusable location gives an empty list and no error, whereas a folder that exists but
    // refuses the file gives an error.
    QVERIFY(r.has_value());
    QVERIFY(r->isEmpty());
    QVERIFY(!QFileInfo(path).isFile());
    // Creating in such a place fails without harm.
    QVERIFY(!tables::CreateSFile(path));
    // "LNG A" with its line end is 7 bytes, so the file standing in for a folder was not emptied.
    QCOMPARE(QFileInfo(m_dir->filePath(QStringLiteral("plain"))).size(), 7);
}

void TestSymbolsReaders::createReplacesExistingFile() {
    writeLines({u"LNG A"_s, u"Tra=b"_s});
    // An existing file loses its content here, so a caller that wants to keep it must check for it
    // first.
    QVERIFY(tables::CreateSFile(symbols()));
    QCOMPARE(QFileInfo(symbols()).size(), 0);
}

void TestSymbolsReaders::additionalTable_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("pairs");

    // Trsh=ш gives the key "sh" and the value "ш". Pairs stay in file order and are not sorted by
    // length.
    QTest::newRow("forward: source to target")
        << AlphaBeta << u"Alpha"_s << QStringList{u"sh|ш"_s, u"s|с"_s, u"shch|щ"_s};
    QTest::newRow("reverse: target to source")
        << AlphaBeta << u"Alpha <-"_s << QStringList{u"ш|sh"_s, u"с|s"_s, u"щ|shch"_s};
    QTest::newRow("other sections never contribute")
        << AlphaBeta << u"Beta"_s << QStringList{u"s|z"_s, u"z|з"_s};
    QTest::newRow("unknown entry loads nothing") << AlphaBeta << u"Gamma"_s << QStringList{};
    // This name has no section in the file, so it is treated like an unknown one.
    QTest::newRow("a fixed entry loads nothing") << AlphaBeta << u"Латиница - Русский"_s << QStringList{};
    // Both A sections feed one table, and the B section between them adds nothing.
    QTest::newRow("sections of one name in file order")
        << QStringList{u"LNG A"_s, u"Tra=1"_s, u"LNG B"_s, u"Tra=2"_s, u"LNG A"_s, u"Trb=3"_s} << u"A"_s
        << QStringList{u"a|1"_s, u"b|3"_s};
    QTest::newRow("pairs before the first header ignored")
        << QStringList{u"Trx=0"_s, u"LNG A"_s, u"Tra=1"_s} << u"A"_s << QStringList{u"a|1"_s};
    QTest::newRow("an empty name is a table too")
        << QStringList{u"LNG"_s, u"Tra=1"_s, u"LNG A"_s, u"Trb=2"_s} << u" <-"_s << QStringList{u"1|a"_s};
    // The entry "A <-" fits both sections: the plain A read backwards gives "1|a", and the header
    // "A <-" read forwards gives "b|2". The direction is thus settled for each section, not once
    // for the table.
    QTest::newRow("a header named with <- answers forwards, the plain one backwards")
        << QStringList{u"LNG A"_s, u"Tra=1"_s, u"LNG A <-"_s, u"Trb=2"_s} << u"A <-"_s
        << QStringList{u"1|a"_s, u"b|2"_s};
    QTest::newRow("pair without = skipped, the rest read")
        << QStringList{u"LNG A"_s, u"Trab"_s, u"Trc=d"_s} << u"A"_s << QStringList{u"c|d"_s};
    // Read backwards, an empty source becomes an empty value and an empty target becomes an empty
    // key; neither pair is dropped.
    QTest::newRow("empty source and target")
        << QStringList{u"LNG A"_s, u"Tr=x"_s, u"Try="_s} << u"A <-"_s << QStringList{u"x|"_s, u"|y"_s};
}

void TestSymbolsReaders::additionalTable() {
    QFETCH(QStringList, lines);
    QFETCH(QString, entry);
    QFETCH(QStringList, pairs);
    writeLines(lines);
    const engine::AdditionalTable t = tables::loadAdditionalTable(symbols(), entry);
    QCOMPARE(pairsOf(t), pairs);
    // pairsOf does not look at `count`, so a wrong one would otherwise go unnoticed.
    QCOMPARE(t.count, pairs.size());
}

void TestSymbolsReaders::conversion_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    QTest::newRow("longest group first") << AlphaBeta << u"Alpha"_s << u"shchs"_s << u"щс"_s;
    QTest::newRow("unmatched passes") << AlphaBeta << u"Alpha"_s << u"sha"_s << u"шa"_s;
    QTest::newRow("reverse entry") << AlphaBeta << u"Alpha <-"_s << u"щш"_s << u"shchsh"_s;
    // The "s" becomes "z" and "h" passes. The new "z" is not looked up again, or the result would
    // be "зh".
    QTest::newRow("only the chosen table") << AlphaBeta << u"Beta"_s << u"sh"_s << u"zh"_s;
    QTest::newRow("later tables unused") << AlphaBeta << u"Alpha"_s << u"z"_s << u"z"_s;
    QTest::newRow("case-sensitive keys") << AlphaBeta << u"Alpha"_s << u"Sh"_s << u"Sh"_s;
    QTest::newRow("first of two equal keys wins")
        << QStringList{u"LNG A"_s, u"Tra=1"_s, u"Tra=2"_s} << u"A"_s << u"aa"_s << u"11"_s;
    // The pair is turned into the key "x" with an empty value, so each "x" matches and leaves
    // nothing behind.
    QTest::newRow("empty source deletes in reverse")
        << QStringList{u"LNG A"_s, u"Tr=x"_s} << u"A <-"_s << u"axbx"_s << u"ab"_s;
    // The key is empty here and must be passed over; it would otherwise fit at each position.
    QTest::newRow("empty source never matches forwards")
        << QStringList{u"LNG A"_s, u"Tr=x"_s} << u"A"_s << u"ab"_s << u"ab"_s;
    // A step sees five characters at most, so a key of six can never be compared in full.
    QTest::newRow("six-character key never matches")
        << QStringList{u"LNG A"_s, u"Trabcdef=X"_s} << u"A"_s << u"abcdef"_s << u"abcdef"_s;
}

void TestSymbolsReaders::conversion() {
    QFETCH(QStringList, lines);
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(QString, result);
    writeLines(lines);
    // A new state for each row keeps progress through one text from leaking into the next.
    reference::ReferenceState state;
    state.loaded = tables::loadAdditionalTable(symbols(), entry);
    QCOMPARE(convert(text, state), result);
}

void TestSymbolsReaders::unreadableFileGivesEmptyTable() {
    reference::ReferenceState state;
    state.loaded = tables::loadAdditionalTable(symbols(), u"Alpha"_s);
    QCOMPARE(state.loaded.count, 0);
    QCOMPARE(convert(u"shch"_s, state), u"shch"_s);
    QVERIFY(!QFileInfo::exists(symbols())); // the run never creates the file
    // A folder of that name exists but cannot be read as a file; the result must be the same empty
    // table.
    QVERIFY(QDir(m_dir->path()).mkdir(u"Symbols.ini"_s));
    QCOMPARE(tables::loadAdditionalTable(symbols(), u"Alpha"_s).count, 0);
}

void TestSymbolsReaders::eachLoadReadsItsDirection() {
    writeLines(AlphaBeta);
    QCOMPARE(tables::loadAdditionalTable(symbols(), u"Alpha"_s).count, 3);
    const engine::AdditionalTable beta = tables::loadAdditionalTable(symbols(), u"Beta <-"_s);
    QCOMPARE(pairsOf(beta), (QStringList{u"z|s"_s, u"з|z"_s}));
    // The count is 2, not 5: a load starts afresh and does not add to the table loaded before it.
    QCOMPARE(beta.count, 2);
    QCOMPARE(beta.AddDirection, qint16(2));
}

// The loaded keys and values are views of one pool that every copy of the table keeps.
void TestSymbolsReaders::loadedPairsOutliveTheirFirstTable() {
    writeLines(AlphaBeta);
    engine::AdditionalTable copy;
    {
        // The inner block destroys the first table, so the copy has to keep the pool alive by
        // itself.
        const engine::AdditionalTable first = tables::loadAdditionalTable(symbols(), u"Beta <-"_s);
        copy = first;
    }
    QVERIFY(QFile::remove(symbols()));
    QCOMPARE(pairsOf(copy), (QStringList{u"z|s"_s, u"з|z"_s}));
    // Appending must give this key storage of its own, leaving the shared pool as it was.
    copy.keys[0] += u'!';
    QCOMPARE(copy.keys[0], u"z!"_s);
}

void TestSymbolsReaders::viewerFirstReadingAndSwitch() {
    writeLines({u"LNG A"_s, u"Tra=1"_s, u"LNG B"_s, u"Trb=2"_s, u"LNG A"_s, u"Trc=3"_s});
    tables::AddSymbolsModel m;
    QCOMPARE(m.LoadSymbols(symbols()), SymbolsReadStatus::Ok);
    QCOMPARE(m.names(), (QStringList{u"A"_s, u"B"_s}));
    QCOMPARE(m.CountLng(), 2);
    QVERIFY(m.StopLoad());
    QCOMPARE(m.LastIndex(), 0);
    QCOMPARE(m.NowLng(), u"A"_s);
    // The first reading stops taking pairs at the second distinct name.
    QCOMPARE(pairsOf(m), QStringList{u"a|1"_s});

    // Starts as Failed so that the later Ok proves chooseTable has set it.
    SymbolsReadStatus status = SymbolsReadStatus::Failed;
    QVERIFY(m.chooseTable(1, symbols(), status));
    QCOMPARE(status, SymbolsReadStatus::Ok);
    QCOMPARE(pairsOf(m), QStringList{u"b|2"_s});
    // Choosing a table reads the whole file again and gathers both A blocks, so "c|3" appears,
    // which the first reading had left out.
    QVERIFY(m.chooseTable(0, symbols(), status));
    QCOMPARE(pairsOf(m), (QStringList{u"a|1"_s, u"c|3"_s}));
}

void TestSymbolsReaders::viewerChoosingTableOnShowReadsNothing() {
    writeLines({u"LNG A"_s, u"Tra=1"_s, u"LNG B"_s, u"Trb=2"_s});
    tables::AddSymbolsModel m;
    m.LoadSymbols(symbols());
    writeLines({u"LNG A"_s, u"Tra=changed"_s, u"LNG B"_s, u"Trb=2"_s});
    SymbolsReadStatus status = SymbolsReadStatus::Ok;
    // Table 0 is already on show, so the call returns false without reading, and the changed file
    // goes unseen. An index out of range, such as 5 below, also returns false.
    QVERIFY(!m.chooseTable(0, symbols(), status));
    QCOMPARE(pairsOf(m), QStringList{u"a|1"_s});
    QVERIFY(!m.chooseTable(5, symbols(), status));
    // A switch reads the file as it is now.
    QVERIFY(m.chooseTable(1, symbols(), status));
    QVERIFY(m.chooseTable(0, symbols(), status));
    QCOMPARE(pairsOf(m), QStringList{u"a|changed"_s});
}

void TestSymbolsReaders::viewerEdgeFiles_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("firstPairs");
    QTest::addColumn<QStringList>("lastPairs");

    QTest::newRow("pairs but no header")
        << QStringList{u"Tra=1"_s, u"Trb=2"_s} << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("headers only") << QStringList{u"LNG A"_s, u"LNG B"_s} << QStringList{u"A"_s, u"B"_s}
                                  << QStringList{} << QStringList{};
    // The pair "x|0" belongs to no table and turns up neither in the first reading nor after the
    // switch.
    QTest::newRow("pairs before the first header shown with no table")
        << QStringList{u"Trx=0"_s, u"LNG A"_s, u"Tra=1"_s, u"LNG B"_s, u"Trb=2"_s, u"LNG A"_s}
        << QStringList{u"A"_s, u"B"_s} << QStringList{u"a|1"_s} << QStringList{u"b|2"_s};
    // A repeated name is not a second distinct one, so the first reading goes on through both A
    // blocks and stops at B.
    QTest::newRow("one name over two blocks, listed once")
        << QStringList{u"LNG A"_s, u"Tra=1"_s, u"LNG A"_s, u"Trb=2"_s, u"LNG B"_s}
        << QStringList{u"A"_s, u"B"_s} << QStringList{u"a|1"_s, u"b|2"_s} << QStringList{};
}

void TestSymbolsReaders::viewerEdgeFiles() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, names);
    QFETCH(QStringList, firstPairs);
    QFETCH(QStringList, lastPairs);
    writeLines(lines);
    tables::AddSymbolsModel m;
    m.LoadSymbols(symbols());
    QCOMPARE(m.names(), names);
    QCOMPARE(pairsOf(m), firstPairs);
    // With a single name the last index is 0, the table already on show, and chooseTable would
    // return false.
    if (names.size() > 1) {
        SymbolsReadStatus status = SymbolsReadStatus::Failed;
        QVERIFY(m.chooseTable(int(names.size() - 1), symbols(), status));
        QCOMPARE(pairsOf(m), lastPairs);
    }
}

void TestSymbolsReaders::viewerMissingFile() {
    tables::AddSymbolsModel m;
    QCOMPARE(m.LoadSymbols(symbols()), SymbolsReadStatus::Missing);
    QVERIFY(m.names().isEmpty());
    QVERIFY(!QFileInfo::exists(symbols())); // the viewer never creates the file

    writeLines({u"LNG A"_s, u"Tra=1"_s, u"LNG B"_s, u"Trb=2"_s});
    QCOMPARE(m.LoadSymbols(symbols()), SymbolsReadStatus::Ok);
    QVERIFY(QFile::remove(symbols()));
    SymbolsReadStatus status = SymbolsReadStatus::Ok;
    // The return value says that a switch took place; how the reading went is told by the status
    // alone. The pairs shown before are dropped, not kept.
    QVERIFY(m.chooseTable(1, symbols(), status));
    QCOMPARE(status, SymbolsReadStatus::Missing);
    QCOMPARE(m.CountSymbols(), 0);
}

void TestSymbolsReaders::viewerScrollMaximum() {
    QStringList lines{u"LNG A"_s};
    tables::AddSymbolsModel m;
    m.LoadSymbols(symbols()); // missing: nothing on show
    QCOMPARE(m.scrollMaximum(), 0);
    // Makes the keys 0 to 11. Twelve pairs still need no scrolling, and the thirteenth, added
    // below, raises the maximum to 1.
    for (int i = 0; i < 12; ++i)
        lines.append(u"Tr%1=x"_s.arg(i));
    writeLines(lines);
    m.LoadSymbols(symbols());
    QCOMPARE(m.scrollMaximum(), 0);
    lines.append(u"Trlast=y"_s);
    writeLines(lines);
    m.LoadSymbols(symbols());
    QCOMPARE(m.CountSymbols(), 13);
    QCOMPARE(m.scrollMaximum(), 1);
}

// Runs without a GUI application, so no display is needed. The moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSymbolsReaders)
#include "tst_symbolsreaders.moc"
