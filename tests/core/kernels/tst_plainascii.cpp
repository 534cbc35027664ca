// The search for the first byte that is not plain ASCII: every form this processor runs finds
// it where the plain form does, with the byte at every place of a vector step and in the tail.
#include "kernels/PlainAscii.h"

#include <QTest>

#include <vector>

class TestPlainAscii : public QObject {
    Q_OBJECT
private slots:
    void findsTheFirstOtherByte_data();
    void findsTheFirstOtherByte();
};

void TestPlainAscii::findsTheFirstOtherByte_data() {
    // Bytes at the edges of the printable range and the controls let through, and those whose
    // signed value a compare could take for them.
    QTest::addColumn<int>("byte");
    QTest::addColumn<bool>("plain");
    QTest::newRow("space, the first printable") << 0x20 << true;
    QTest::newRow("tilde, the last printable") << 0x7E << true;
    QTest::newRow("tab") << 0x09 << true;
    QTest::newRow("line feed") << 0x0A << true;
    QTest::newRow("form feed") << 0x0C << true;
    QTest::newRow("carriage return") << 0x0D << true;
    QTest::newRow("NUL") << 0x00 << false;
    QTest::newRow("vertical tab, between the controls let through") << 0x0B << false;
    QTest::newRow("unit separator, just below space") << 0x1F << false;
    QTest::newRow("DEL") << 0x7F << false;
    QTest::newRow("0x80, the first non-ASCII") << 0x80 << false;
    QTest::newRow("0x89, a tab with its top bit") << 0x89 << false;
    QTest::newRow("0xA0, a space with its top bit") << 0xA0 << false;
    QTest::newRow("0xD0, a Cyrillic lead byte") << 0xD0 << false;
    QTest::newRow("0xFF") << 0xFF << false;
}

void TestPlainAscii::findsTheFirstOtherByte() {
    QFETCH(int, byte);
    QFETCH(bool, plain);
    QCOMPARE(kernels::isPlainAscii((unsigned char)byte), plain);
    const std::vector<kernels::Form> forms = {kernels::Form::Plain, kernels::Form::Sse2};
    for (qsizetype length = 0; length <= 70; ++length) {
        for (qsizetype at = 0; at < std::max<qsizetype>(length, 1); ++at) {
            // Letters and line ends, the byte at `at`, and a byte further on that must not be
            // found first.
            std::vector<unsigned char> text(static_cast<size_t>(length));
            for (qsizetype k = 0; k < length; ++k)
                text[size_t(k)] = k % 11 == 10 ? '\n' : (unsigned char)('a' + k % 26);
            if (at < length)
                text[size_t(at)] = (unsigned char)byte;
            if (at + 3 < length)
                text[size_t(at + 3)] = 0x80;
            const qsizetype expected = at < length && !plain ? at : at + 3 < length ? at + 3 : length;
            for (const kernels::Form form : forms)
                QCOMPARE(kernels::plainAsciiLengthAs(form, text.data(), length), expected);
            QCOMPARE(kernels::plainAsciiLength(text.data(), length), expected);
        }
    }
}

QTEST_GUILESS_MAIN(TestPlainAscii)
#include "tst_plainascii.moc"
