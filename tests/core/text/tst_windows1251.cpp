// Windows-1251: which characters it holds, their bytes, and texts past what ICU takes at once.
#include "text/Windows1251.h"

#include <QTest>

class TestWindows1251 : public QObject {
    Q_OBJECT
private slots:
    void windows1251();
    void windows1251PastHalfAGigabyte();
};

void TestWindows1251::windows1251() {
    QVERIFY(text::fitsWindows1251(u"Ёлка — 5 € «ура» №1 \u00A0"));
    QVERIFY(!text::fitsWindows1251(u"ā"));
    QVERIFY(!text::fitsWindows1251(u"a\U0001F600"));
    QCOMPARE(text::windows1251Byte(u'ё'), std::optional<uchar>(0xB8));
    QCOMPARE(text::windows1251Byte(u'€'), std::optional<uchar>(0x88));
    QCOMPARE(text::windows1251Byte(u'z'), std::optional<uchar>('z'));
    QCOMPARE(text::windows1251Byte(u'ā'), std::nullopt);
    QCOMPARE(text::encodeWindows1251(u"Ёж z"), QByteArray("\xA8\xE6 z"));
}

void TestWindows1251::windows1251PastHalfAGigabyte() {
    // ICU decodes at most 2^29 Windows-1251 bytes at once, and the check of whether a text fits
    // once decoded its own encoding back: past about 5.4e8 characters a save went to UTF-8.
    // Needs about 2 GB of memory: run with TAVROLIN_LARGE_TESTS=1.
    if (qEnvironmentVariableIsEmpty("TAVROLIN_LARGE_TESTS"))
        QSKIP("needs about 2 GB; set TAVROLIN_LARGE_TESTS=1");
    const qsizetype n = (qsizetype(1) << 29) + 64;
    const QString big(n, QChar(u'ж'));
    QVERIFY(text::fitsWindows1251(big));
    const QByteArray bytes = text::encodeWindows1251(big);
    QCOMPARE(bytes.size(), n);
    QCOMPARE(uchar(bytes.back()), uchar(0xE6));
}

QTEST_GUILESS_MAIN(TestWindows1251)
#include "tst_windows1251.moc"
