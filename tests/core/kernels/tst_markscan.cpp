// The search for combining marks: every form this processor runs finds the first mark where the
// plain form finds it, with the mark at every place of a vector step and of the 32-unit groups.
#include "kernels/MarkScan.h"

#include <QTest>

#include <vector>

class TestMarkScan : public QObject {
    Q_OBJECT
private slots:
    void findsTheFirstMark_data();
    void findsTheFirstMark();
};

void TestMarkScan::findsTheFirstMark_data() {
    // Units around the block's bounds, and some that wrap in the signed comparison.
    QTest::addColumn<char16_t>("unit");
    QTest::addColumn<bool>("mark");
    QTest::newRow("U+0300, the first mark") << char16_t(0x300) << true;
    QTest::newRow("U+0306, the breve of й") << char16_t(0x306) << true;
    QTest::newRow("U+036F, the last mark") << char16_t(0x36F) << true;
    QTest::newRow("U+02FF, just before") << char16_t(0x2FF) << false;
    QTest::newRow("U+0370, just after") << char16_t(0x370) << false;
    QTest::newRow("U+8300, the same low bits") << char16_t(0x8300) << false;
    QTest::newRow("U+FFFF") << char16_t(0xFFFF) << false;
    QTest::newRow("NUL") << char16_t(0) << false;
}

void TestMarkScan::findsTheFirstMark() {
    QFETCH(char16_t, unit);
    QFETCH(bool, mark);
    const std::vector<kernels::Form> forms = {kernels::Form::Plain, kernels::Form::Sse2};
    for (qsizetype length = 0; length <= 80; ++length) {
        for (qsizetype at = 0; at < std::max<qsizetype>(length, 1); ++at) {
            // Cyrillic letters, the unit at `at`, and a mark further on that must not be found
            // first.
            std::vector<char16_t> text(size_t(length), u'и');
            if (at < length)
                text[size_t(at)] = unit;
            if (at + 9 < length)
                text[size_t(at + 9)] = 0x301;
            const qsizetype expected = at < length && mark ? at : at + 9 < length ? at + 9 : length;
            for (const kernels::Form form : forms)
                if (kernels::runs(form))
                    QCOMPARE(kernels::firstMarkAs(form, text.data(), length), expected);
            QCOMPARE(kernels::firstMark(text.data(), length), expected);
        }
    }
}

QTEST_GUILESS_MAIN(TestMarkScan)
#include "tst_markscan.moc"
