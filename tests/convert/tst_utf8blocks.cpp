// The console program's block converters against Qt's: on random text cut at random points,
// the pieces decode and encode to what the whole gives at once.
#include "Utf8Blocks.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include <vector>

namespace {

/// Decodes `bytes` in the pieces that `cuts` (ascending offsets) make.
QString decodeInPieces(const QByteArray& bytes, const std::vector<qsizetype>& cuts) {
    cli::LosslessUtf8Decoder decoder;
    std::vector<char16_t> out(size_t(cli::LosslessUtf8Decoder::requiredSpace(bytes.size())) + 16);
    char16_t* at = out.data();
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        at = decoder.decode(QByteArrayView(bytes).sliced(from, cut - from), at, false);
        from = cut;
    }
    at = decoder.decode(QByteArrayView(bytes).sliced(from), at, true);
    return QString(reinterpret_cast<const QChar*>(out.data()), at - out.data());
}

QByteArray encodeInPieces(const QString& text, const std::vector<qsizetype>& cuts) {
    cli::Utf8Encoder encoder;
    QByteArray out(cli::Utf8Encoder::requiredSpace(text.size()) + 16, Qt::Uninitialized);
    char* at = out.data();
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        at = encoder.encode(QStringView(text).sliced(from, cut - from), at);
        from = cut;
    }
    at = encoder.encode(QStringView(text).sliced(from), at);
    at = encoder.finish(at);
    out.truncate(at - out.data());
    return out;
}

std::vector<qsizetype> randomCuts(QRandomGenerator& random, qsizetype size) {
    std::vector<qsizetype> cuts;
    for (qsizetype at = 0; size > 0;) {
        at += 1 + random.bounded(int(std::min<qsizetype>(size, 40)));
        if (at >= size)
            break;
        cuts.push_back(at);
    }
    return cuts;
}

/// Random units: ASCII, Cyrillic, other BMP letters, surrogate pairs and lone surrogates.
QString randomText(QRandomGenerator& random, int length, bool lone) {
    QString text;
    while (text.size() < length) {
        switch (random.bounded(6)) {
        case 0:
        case 1:
            text += QChar(char16_t(0x20 + random.bounded(0x5F)));
            break;
        case 2:
            text += QChar(char16_t(0x410 + random.bounded(0x40)));
            break;
        case 3:
            text += QChar(char16_t(0x800 + random.bounded(0xD000)));
            break;
        case 4:
            text += QString::fromUcs4(U"\U0001F600\U00010348");
            break;
        default:
            if (lone)
                text += QChar(char16_t(0xD800 + random.bounded(0x800)));
            break;
        }
    }
    return text;
}

} // namespace

class TestUtf8Blocks : public QObject {
    Q_OBJECT
private slots:
    void decodesValidUtf8AsQtDoes();
    void decodesAnyBytesByteForByte();
    void encodesAsQtDoes_data();
    void encodesAsQtDoes();
};

void TestUtf8Blocks::decodesValidUtf8AsQtDoes() {
    QRandomGenerator random(1);
    for (int round = 0; round < 300; ++round) {
        const QString text = randomText(random, 1 + random.bounded(300), false);
        const QByteArray bytes = text.toUtf8();
        QCOMPARE(decodeInPieces(bytes, randomCuts(random, bytes.size())), text);
    }
}

void TestUtf8Blocks::decodesAnyBytesByteForByte() {
    // Valid sequences as UTF-8; every byte of the others (overlong, surrogate, above U+10FFFF,
    // stray continuation, impossible, cut) as its Windows-1251 letter; however the bytes are cut.
    QRandomGenerator random(2);
    QStringDecoder cp1251("windows-1251", QStringDecoder::Flag::Stateless);
    struct Seed {
        const char* bytes;
        bool valid;
    };
    const Seed seeds[] = {{"\xD0\xB6", true},
                          {"\xE2\x82\xAC", true},
                          {"\xF0\x9F\x98\x80", true},
                          {"\n", true},
                          {"\xE0\x80\x80", false},
                          {"\xED\xA0\x80", false},
                          {"\xF4\x90\x80\x80", false},
                          {"\xC0\xAF", false},
                          {"\x80", false},
                          {"\xBF", false},
                          {"\xFE", false},
                          {"\xF0\x9F", false}};
    for (int round = 0; round < 500; ++round) {
        QByteArray bytes;
        QString expected;
        const int parts = 1 + random.bounded(60);
        for (int i = 0; i < parts; ++i) {
            // An invalid seed is closed by an ASCII letter, so that it joins no next seed.
            const Seed& seed = seeds[random.bounded(int(std::size(seeds)))];
            bytes += seed.bytes;
            expected += seed.valid ? QString::fromUtf8(seed.bytes) : QString(cp1251.decode(seed.bytes));
            if (!seed.valid || random.bounded(2) == 0) {
                bytes += 'a';
                expected += u'a';
            }
        }
        QCOMPARE(decodeInPieces(bytes, {}), expected);
        QCOMPARE(decodeInPieces(bytes, randomCuts(random, bytes.size())), expected);
    }
    // A sequence cut by the end of the input: its bytes too.
    QCOMPARE(decodeInPieces("ab\xE2\x82", {3}), QStringLiteral("abв‚"));
}

void TestUtf8Blocks::encodesAsQtDoes_data() {
    QTest::addColumn<bool>("prose");
    QTest::newRow("any units") << false;
    // ASCII and letters below U+0800 in long runs (eight at a time go through one shuffle),
    // with the edges of the one- and two-byte forms and now and then a unit above them.
    QTest::newRow("Russian prose") << true;
}

void TestUtf8Blocks::encodesAsQtDoes() {
    QFETCH(bool, prose);
    static constexpr char16_t Edges[] = {0x00, 0x7F, 0x80, 0xFF, 0x100, 0x7FF, 0x800, 0x401, 0x451, u' '};
    QRandomGenerator random(3);
    for (int round = 0; round < 300; ++round) {
        QString text;
        if (!prose)
            text = randomText(random, 1 + random.bounded(300), true);
        for (int i = prose ? 1 + random.bounded(200) : 0; i > 0; --i) {
            const int pick = random.bounded(20);
            if (pick < 9)
                text += QChar(char16_t(0x430 + random.bounded(0x20)));
            else if (pick < 17)
                text += QChar(char16_t(0x20 + random.bounded(0x5F)));
            else
                text += QChar(Edges[random.bounded(int(std::size(Edges)))]);
        }
        QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        const QByteArray expected = utf8.encode(text);
        QCOMPARE(encodeInPieces(text, randomCuts(random, text.size())), expected);
        QCOMPARE(encodeInPieces(text, {}), expected);
    }
}

QTEST_GUILESS_MAIN(TestUtf8Blocks)
#include "tst_utf8blocks.moc"
