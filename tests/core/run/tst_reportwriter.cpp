/*
 * Checks report lines unit for unit. Each row goes first through the general appendLine and is
 * compared with its literal text. The same row then goes twice through a ReportWriter over one
 * buffer: by the fast calls where the result fits a piece, otherwise by anyLine. Sentinel units
 * beyond each fast line show whether it wrote past its bound, and the closed buffer must hold the
 * line twice. Dictionary lines are compared directly with their text.
 */
#include "engine/Piece.h"
#include "run/ReportWriter.h"

#include <QTest>

#include <algorithm>

using run::walk::Direction;
namespace bounds = run::walk::bounds;

namespace {

// U+FFFF is a noncharacter and occurs in none of the expected lines, so a unit that still holds it
// was not written.
constexpr char16_t Sentinel = 0xFFFF;
// Units past the room of a line that are looked at for writes that should not be there.
constexpr qsizetype Guard = 64;

// The span refers to the string's own units, so the string must stay alive and unchanged while the
// span is in use.
run::walk::Span spanOf(const QString& s) {
    return {run::units(s), s.size()};
}

} // namespace

class TestReportWriter : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void dictionaryLines_data();
    void dictionaryLines();
};

// The exact units of every kind of line, written the general way and, where the kernels write
// them so, the fast ways: a unit's kept line, a block step's group line.
void TestReportWriter::lines_data() {
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("line");
    const Direction lr = Direction::LatinToCyrillic;
    const Direction rl = Direction::CyrillicToLatin;
    const Direction add = Direction::Additional;
    QTest::newRow("a unit converted") << lr << "a"
                                      << "а"
                                      << "a = а      -  OK\r\n";
    QTest::newRow("a unit to three units") << rl << "щ"
                                           << "SCH"
                                           << "щ = SCH      -  OK\r\n";
    QTest::newRow("a space of Latin text") << lr << " "
                                           << " "
                                           << "Пробел - далее\r\n";
    // This line takes 45 units: 4 up to the first word, 39 for the words with their comma, and 2
    // for the line end.
    QTest::newRow("a unit of Latin text left as it is: the longest unit line")
        << lr << "ж"
        << "ж"
        << "ж - символ не найден, оставлен без перевода\r\n";
    QTest::newRow("a space of Cyrillic text") << rl << " "
                                              << " "
                                              << "  - символ не найден\r\n";
    QTest::newRow("a unit the additional table leaves") << add << "q"
                                                        << "q"
                                                        << "q - символ не найден\r\n";
    QTest::newRow("a group of two") << lr << "Zh"
                                    << "Ж"
                                    << "Zh = Ж      -  OK\r\n";
    QTest::newRow("a group of three") << lr << "Sch"
                                      << "Щ"
                                      << "Sch = Щ      -  OK\r\n";
    // This line takes 24 units: 5 for the group, 3 around the equals sign, 3 for the result, 11
    // for the tail and 2 for the line end.
    QTest::newRow("a group of five to three units: the longest group line") << add << "abcde"
                                                                            << "xyz"
                                                                            << "abcde = xyz      -  OK\r\n";
    QTest::newRow("a group the additional table leaves") << add << "ab"
                                                         << "ab"
                                                         << "ab - символ не найден\r\n";
    QTest::newRow("a result longer than a piece, the general way only") << add << "w"
                                                                        << "wxyz"
                                                                        << "w = wxyz      -  OK\r\n";
}

void TestReportWriter::lines() {
    QFETCH(Direction, direction);
    QFETCH(QString, group);
    QFETCH(QString, result);
    QFETCH(QString, line);
    const run::walk::Span g = spanOf(group);
    const run::walk::Span r = spanOf(result);

    QString general;
    // The sink appends whatever stretch it is given, so the text may arrive in several parts.
    run::walk::appendLine([&](const char16_t* p, qsizetype n) { general.append(QStringView(p, n)); },
                          direction, g, r);
    QCOMPARE(general, line);

    // The kernels' fast paths: lines of steps whose result is a stored piece.
    const bool unit = group.size() == 1;
    // A group whose result equals it, such as ab to ab, has no fast group line, and wxyz with its
    // four units does not fit a piece. Both take anyLine below.
    const bool piece = result.size() <= engine::piece::MaxInline && (unit || result != group);
    if (piece) {
        QVERIFY(line.size() <= bounds::LineKept);
        if (unit) {
            run::walk::LineCache cache;
            QVERIFY2(cache.get(g.p[0], direction, g, r).length != run::walk::LineCache::Long,
                     "every line of a one-unit step on the fast paths is kept");
        }
    }
    // Twice: a kept line is built the first time and copied from the cache the second.
    run::TextBuffer log;
    run::walk::ReportWriter writer(log, direction);
    char16_t* out = writer.open(bounds::report(2) + Guard);
    for (int k = 0; k < 2; ++k) {
        char16_t* const at = out;
        // Refilled on each pass from where the previous line ended, so that leftovers of the first
        // line cannot pass for stray writes of the second.
        std::fill(at, at + bounds::LineKept + Guard, Sentinel);
        if (!piece) {
            out = writer.anyLine(out, g, r, bounds::report(2) + Guard);
            continue;
        }
        // A fast line may write past its own end as long as it stays within reach; only units from
        // reach onward must keep the sentinel.
        qsizetype reach = bounds::LineKept;
        if (unit) {
            out = writer.unitLine(out, g.p[0], g.p[0], r, bounds::report(2));
        } else {
            // The zeroed array gives groupLine GroupCopy readable units, although the group itself
            // has only two to five.
            char16_t readable[bounds::GroupCopy] = {};
            std::copy(g.p, g.p + g.n, readable);
            out = run::walk::ReportWriter::groupLine(out, {readable, g.n}, engine::piece::pack(r.p, r.n));
            reach = bounds::GroupLineReach;
        }
        QVERIFY(reach <= bounds::LineKept);
        QVERIFY2(
            std::all_of(at + reach, at + bounds::LineKept + Guard, [](char16_t c) { return c == Sentinel; }),
            "a fast line writes within its bound");
    }
    writer.close(out);
    // Equality with the doubled line also shows that the position returned for the first line is
    // exactly its end.
    QCOMPARE(log.view().toString(), line + line);
}

void TestReportWriter::dictionaryLines_data() {
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<QString>("line");
    QTest::newRow("no other reading") << QStringList() << "Словарь: ето -> это\r\n";
    QTest::newRow("two other readings") << QStringList{QStringLiteral("ето"), QStringLiteral("эта")}
                                        << "Словарь: ето -> это, другие: ето, эта\r\n";
}

void TestReportWriter::dictionaryLines() {
    QFETCH(QStringList, others);
    QFETCH(QString, line);
    QCOMPARE(run::dictionaryLine(u"ето", u"это", others), line);
}

// No application object is created, as nothing here needs one. The moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestReportWriter)
#include "tst_reportwriter.moc"
