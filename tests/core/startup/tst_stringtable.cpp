/*
 * Compares what LoadResString returns for an id and a language with texts written out here. One
 * test walks the whole id range in both languages. The rest check chosen texts, the title's
 * layout, two lines shared by both languages, and ids outside the range. The tests share no state
 * and need no order; the slots ending in _data only supply rows to the slot of the same name.
 */
#include "startup/StringTable.h"

#include <QTest>

using startup::Language;

class TestStringTable : public QObject {
    Q_OBJECT
private slots:
    void everyIdInBothLanguages();
    void textsNoStepLoads_data();
    void textsNoStepLoads();
    void title_data();
    void title();
    void makerLinesAreTheSameInBothLanguages();
    void idOutsideTheTable();
};

void TestStringTable::everyIdInBothLanguages() {
    QList<int> expected;
    for (int id = startup::FirstStringId; id <= startup::LastStringId; ++id)
        expected << id;
    // Comparing whole lists also fixes the ascending order and rules out gaps, duplicates and
    // extra ids.
    QCOMPARE(startup::stringIds(), expected);
    for (const int id : expected) {
        // isEmpty() is true for a null string too, so an id missing from one language fails here,
        // with the id as the message.
        QVERIFY2(!startup::LoadResString(id, Language::English).isEmpty(), qPrintable(QString::number(id)));
        QVERIFY2(!startup::LoadResString(id, Language::Russian).isEmpty(), qPrintable(QString::number(id)));
    }
}

void TestStringTable::textsNoStepLoads_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");
    QTest::newRow("119") << 119 << QStringLiteral("Table of symbols") << QStringLiteral("Таблица символов");
    QTest::newRow("120") << 120 << QStringLiteral("Table of symbols (Latin - Russian)")
                         << QStringLiteral("Таблица символов (Латиница - Русский)");
    // The backslashes belong to the C++ literal; the expected text holds plain quote characters.
    QTest::newRow("121 with inner quotes")
        << 121 << QStringLiteral("Not see")
        << QStringLiteral("Для тех кто смотрит ресурсы этого файла: \"НИЧЕГО ИНТЕРЕСНОГО НЕЕЕЕЕЕЕЕЕЕТ\"");
    QTest::newRow("122") << 122 << QStringLiteral("Close") << QStringLiteral("Закрыть");
    QTest::newRow("123") << 123 << QStringLiteral("Additional symbols")
                         << QStringLiteral("Дополнительные символы");
    QTest::newRow("129") << 129 << QStringLiteral("Latin - Russian") << QStringLiteral("Латиница - Русский");
    QTest::newRow("130") << 130 << QStringLiteral("Russian - Latin") << QStringLiteral("Русский - Латиница");
}

void TestStringTable::textsNoStepLoads() {
    QFETCH(int, id);
    QFETCH(QString, english);
    QFETCH(QString, russian);
    QCOMPARE(startup::LoadResString(id, Language::English), english);
    QCOMPARE(startup::LoadResString(id, Language::Russian), russian);
}

void TestStringTable::title_data() {
    QTest::addColumn<Language>("language");
    QTest::newRow("english") << Language::English;
    QTest::newRow("russian") << Language::Russian;
}

void TestStringTable::title() {
    QFETCH(Language, language);
    const QString title = startup::LoadResString(101, language);
    if (language == Language::English) {
        // The English title is the bare name, so its row ends here and the layout checks below
        // apply to Russian alone.
        QCOMPARE(title, QStringLiteral("Tavrolin"));
        return;
    }
    // The name, a gap of exactly 13 spaces, then a subtitle.
    const QString gap(13, u' ');
    QVERIFY2(title.startsWith(QStringLiteral("Tavrolin") + gap), qPrintable(title));
    // The name has 8 characters and the gap 13, so the subtitle starts at index 21.
    const QString subtitle = title.mid(8 + 13);
    QVERIFY(!subtitle.isEmpty());
    // startsWith() would also accept 14 spaces; a non-space at index 21 makes the gap exactly 13.
    // The emptiness check has to come first, as indexing needs a character.
    QVERIFY(subtitle[0] != u' ');
}

void TestStringTable::makerLinesAreTheSameInBothLanguages() {
    for (const int id : {124, 125}) {
        const QString english = startup::LoadResString(id, Language::English);
        QCOMPARE(startup::LoadResString(id, Language::Russian), english);
        QVERIFY(english.contains(QStringLiteral("Kestrovar soft")));
        QVERIFY2(!english.contains(u'@'), "no invented address");
    }
}

void TestStringTable::idOutsideTheTable() {
    // isNull() asks for more than isEmpty(): an empty but non-null string would fail.
    QVERIFY(startup::LoadResString(100, Language::English).isNull());
    QVERIFY(startup::LoadResString(startup::LastStringId + 1, Language::Russian).isNull());
}

QTEST_GUILESS_MAIN(TestStringTable)
#include "tst_stringtable.moc"
