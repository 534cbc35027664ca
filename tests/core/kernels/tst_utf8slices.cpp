// The console program's slice converters, in every form this processor runs, against Qt's and
// against the plain form: on random text cut at random points, and on every sequence cut at a
// slice's end at every place of a vector step, the slices decode and encode to what the whole
// gives at once. The whole-file reader's lossless UTF-8 (text::TextDecoder) reads every byte as
// the console program does.
#include "kernels/Utf8Slices.h"
#include "text/TextDecoding.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include <vector>

namespace {

using kernels::Form;
using Cuts = std::vector<qsizetype>;

/// The forms to check: the plain one, the reference, first.
std::vector<Form> forms() {
    std::vector<Form> all;
    for (const Form form : {Form::Plain, Form::Sse2, Form::Ssse3})
        if (kernels::runs(form))
            all.push_back(form);
    return all;
}

/// Decodes `bytes` in the slices that `cuts` (ascending offsets) make.
QString decodeInPieces(Form form, const QByteArray& bytes, const Cuts& cuts) {
    kernels::LosslessUtf8Decoder decoder(form);
    // No more room than the decoder asks for, so that the sanitizers see a write beyond it.
    std::vector<char16_t> out(size_t(kernels::LosslessUtf8Decoder::requiredSpace(bytes.size())));
    char16_t* at = out.data();
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        at = decoder.decode(QByteArrayView(bytes).sliced(from, cut - from), at, false);
        from = cut;
    }
    at = decoder.decode(QByteArrayView(bytes).sliced(from), at, true);
    return QString(reinterpret_cast<const QChar*>(out.data()), at - out.data());
}

/// The same by the whole-file reader's decoder.
QString decodeInPiecesAsFiles(const QByteArray& bytes, const Cuts& cuts) {
    text::TextDecoder decoder(text::TextEncoding::Utf8);
    QString text;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        text += decoder.decode(QByteArrayView(bytes).sliced(from, cut - from));
        from = cut;
    }
    text += decoder.decode(QByteArrayView(bytes).sliced(from));
    return text + decoder.finish();
}

QByteArray encodeInPieces(Form form, const QString& text, const Cuts& cuts) {
    kernels::Utf8Encoder encoder(form);
    QByteArray out(kernels::Utf8Encoder::requiredSpace(text.size()) + 16, Qt::Uninitialized);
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

const char* formName(Form form) {
    switch (form) {
    case Form::Sse2:
        return "SSE2";
    case Form::Ssse3:
        return "SSSE3";
    case Form::Avx2:
        return "AVX2";
    case Form::Plain:
        break;
    }
    return "plain";
}

QString cutsText(const Cuts& cuts) {
    QStringList list;
    for (const qsizetype cut : cuts)
        list << QString::number(cut);
    return list.join(u',');
}

/// Empty when the plain form decodes the slices to `expected` and every other form to what the
/// plain one gives; else what went wrong.
QString decodingFault(const QByteArray& bytes, const Cuts& cuts, const QString& expected) {
    const QString plain = decodeInPieces(Form::Plain, bytes, cuts);
    QString reference = expected;
    for (const Form form : forms()) {
        const QString text = form == Form::Plain ? plain : decodeInPieces(form, bytes, cuts);
        if (text != reference)
            return QStringLiteral("%1 form, bytes %2 cut at {%3}: \"%4\", not \"%5\"")
                .arg(QLatin1StringView(formName(form)), QString::fromLatin1(bytes.toHex(' ')), cutsText(cuts),
                     text, reference);
        reference = plain;
    }
    return {};
}

/// The same for the encoder.
QString encodingFault(const QString& text, const Cuts& cuts, const QByteArray& expected) {
    const QByteArray plain = encodeInPieces(Form::Plain, text, cuts);
    QByteArray reference = expected;
    for (const Form form : forms()) {
        const QByteArray bytes = form == Form::Plain ? plain : encodeInPieces(form, text, cuts);
        if (bytes != reference) {
            QStringList units;
            for (const QChar c : text)
                units << QString::number(c.unicode(), 16);
            return QStringLiteral("%1 form, units %2 cut at {%3}: %4, not %5")
                .arg(QLatin1StringView(formName(form)), units.join(u' '), cutsText(cuts),
                     QString::fromLatin1(bytes.toHex(' ')), QString::fromLatin1(reference.toHex(' ')));
        }
        reference = plain;
    }
    return {};
}

// Each form gives what is expected, or the test fails with what it gave instead.
#define CHECK_DECODING(bytes, cuts, expected)                                                                \
    do {                                                                                                     \
        const QString fault = decodingFault(bytes, cuts, expected);                                          \
        QVERIFY2(fault.isEmpty(), qPrintable(fault));                                                        \
    } while (false)
#define CHECK_ENCODING(text, cuts, expected)                                                                 \
    do {                                                                                                     \
        const QString fault = encodingFault(text, cuts, expected);                                           \
        QVERIFY2(fault.isEmpty(), qPrintable(fault));                                                        \
    } while (false)

/// Ascending offsets in (0, `size`), at most `longest` apart.
Cuts randomCuts(QRandomGenerator& random, qsizetype size, int longest = 40) {
    Cuts cuts;
    for (qsizetype at = 0; size > 0;) {
        at += 1 + random.bounded(int(std::min<qsizetype>(size, longest)));
        if (at >= size)
            break;
        cuts.push_back(at);
    }
    return cuts;
}

/// The decoder's rule byte by byte, with Qt as the judge of UTF-8: the sequence at a byte is the
/// one of one to four bytes that Qt decodes to one code point and encodes back to those bytes; a
/// byte that begins none stands for its Windows-1251 letter.
QString decodeByteByByte(const QByteArray& bytes) {
    QStringDecoder cp1251("windows-1251", QStringDecoder::Flag::Stateless);
    QString text;
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype length = 0;
        for (qsizetype n = 1; n <= 4 && at + n <= bytes.size() && length == 0; ++n) {
            const QByteArray sequence = bytes.sliced(at, n);
            const QString letter = QString::fromUtf8(sequence);
            if (letter.toUcs4().size() == 1 && letter.toUtf8() == sequence)
                length = n;
        }
        if (length > 0) {
            text += QString::fromUtf8(bytes.sliced(at, length));
            at += length;
        } else {
            text += QString(cp1251.decode(bytes.sliced(at, 1)));
            ++at;
        }
    }
    return text;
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

class TestUtf8Slices : public QObject {
    Q_OBJECT
private slots:
    void decodesValidUtf8AsQtDoes();
    void decodesAnyBytesByteForByte();
    void decodesProseWithBadBytes_data();
    void decodesProseWithBadBytes();
    void decodesSequencesCutAtSliceEnds_data();
    void decodesSequencesCutAtSliceEnds();
    void encodesAsQtDoes_data();
    void encodesAsQtDoes();
    void encodesUnitsCutAtSliceEnds_data();
    void encodesUnitsCutAtSliceEnds();
};

void TestUtf8Slices::decodesValidUtf8AsQtDoes() {
    QRandomGenerator random(1);
    for (int round = 0; round < 300; ++round) {
        const QString text = randomText(random, 1 + random.bounded(300), false);
        const QByteArray bytes = text.toUtf8();
        CHECK_DECODING(bytes, randomCuts(random, bytes.size()), text);
    }
}

void TestUtf8Slices::decodesAnyBytesByteForByte() {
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
        const int seedCount = 1 + random.bounded(60);
        for (int i = 0; i < seedCount; ++i) {
            // An invalid seed is closed by an ASCII letter, so that it joins no next seed.
            const Seed& seed = seeds[random.bounded(int(std::size(seeds)))];
            bytes += seed.bytes;
            expected += seed.valid ? QString::fromUtf8(seed.bytes) : QString(cp1251.decode(seed.bytes));
            if (!seed.valid || random.bounded(2) == 0) {
                bytes += 'a';
                expected += u'a';
            }
        }
        CHECK_DECODING(bytes, Cuts{}, expected);
        const Cuts cuts = randomCuts(random, bytes.size());
        CHECK_DECODING(bytes, cuts, expected);
        QCOMPARE(text::decodeLosslessUtf8(bytes), expected);
        QCOMPARE(decodeInPiecesAsFiles(bytes, cuts), expected);
    }
    // A sequence cut by the end of the input: its bytes too.
    CHECK_DECODING("ab\xE2\x82", Cuts{3}, QStringLiteral("abв‚"));
    QCOMPARE(decodeInPiecesAsFiles("ab\xE2\x82", {3}), QStringLiteral("abв‚"));
}

void TestUtf8Slices::decodesProseWithBadBytes_data() {
    // Russian prose goes 16 bytes at a time; each row's bytes are put in at 32 places in a row,
    // so at every place of such a step, and sprinkled at random.
    QTest::addColumn<QByteArrayList>("insertions");
    QTest::newRow("stray continuations")
        << QByteArrayList{"\x80", "\x98", "\xA0", "\xB6", "\xBF", "\x80\x80"};
    QTest::newRow("C0 and C1 leads") << QByteArrayList{"\xC0", "\xC1", "\xC0\xAF", "\xC1\xBF", "\xC1\x81"};
    // Before a continuation of the prose such a lead begins a letter; before ASCII, a lead or
    // the end of a slice or of the input, none.
    QTest::newRow("two-byte leads alone") << QByteArrayList{"\xC2", "\xD0", "\xD1", "\xDF"};
    QTest::newRow("two-byte leads before ASCII") << QByteArrayList{"\xD0z", "\xD1 ", "\xC2.", "\xDF\r\n"};
    QTest::newRow("three- and four-byte letters")
        << QByteArrayList{"\xE2\x80\x94", "\xEF\xBF\xBD", "\xF0\x9F\x98\x80", "\xE0\xA0\x80"};
    QTest::newRow("broken longer sequences")
        << QByteArrayList{"\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x9F", "\xE2\x82",
                          "\xFE",         "\xFF",         "\xF5\x80"};
    QTest::newRow("ASCII runs") << QByteArrayList{"Privet, kak dela?", "0123456789abcdef", " "};
}

void TestUtf8Slices::decodesProseWithBadBytes() {
    QFETCH(QByteArrayList, insertions);
    const QByteArray prose = QStringLiteral(u"Здравствуй, дорогая мама! Пишу тебе из дома: у нас всё хорошо, "
                                            u"щука в пруду, цыплёнок подрос. Твой сын.\r\n")
                                 .toUtf8();
    QRandomGenerator random(4);
    for (const QByteArray& insertion : insertions) {
        for (qsizetype at = 40; at < 40 + 32; ++at) {
            const QByteArray bytes = prose.left(at) + insertion + prose.mid(at);
            const QByteArray upTo = bytes.left(at + insertion.size());
            const QString expected = decodeByteByByte(bytes);
            CHECK_DECODING(bytes, Cuts{}, expected);
            // A slice that ends with the insertion, then one that begins with it.
            CHECK_DECODING(bytes, Cuts{upTo.size()}, expected);
            CHECK_DECODING(bytes, Cuts{at}, expected);
            // The input that ends with it.
            CHECK_DECODING(upTo, Cuts{}, decodeByteByByte(upTo));
            CHECK_DECODING(bytes, randomCuts(random, bytes.size(), 100), expected);
        }
    }
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes = prose + prose + prose;
        for (int i = 1 + random.bounded(8); i > 0; --i)
            bytes.insert(random.bounded(int(bytes.size()) + 1),
                         insertions[random.bounded(int(insertions.size()))]);
        const QString expected = decodeByteByByte(bytes);
        CHECK_DECODING(bytes, Cuts{}, expected);
        const Cuts cuts = randomCuts(random, bytes.size(), 100);
        CHECK_DECODING(bytes, cuts, expected);
        QCOMPARE(decodeInPiecesAsFiles(bytes, cuts), expected);
    }
}

void TestUtf8Slices::decodesSequencesCutAtSliceEnds_data() {
    // Each row's bytes stand after 0 to 40 bytes of ASCII or of Cyrillic, so at every place of a
    // 16-byte step and across two of them; a slice ends before each of its bytes and after the
    // last, and so does the input.
    QTest::addColumn<QByteArray>("sequence");
    QTest::newRow("two-byte letter") << QByteArray("\xD0\xB6");
    QTest::newRow("three-byte sign") << QByteArray("\xE2\x82\xAC");
    QTest::newRow("four-byte letter") << QByteArray("\xF0\x9F\x98\x80");
    QTest::newRow("two-byte letters in a row") << QByteArray("\xD1\x8F\xD0\x81\xC2\xA0");
    QTest::newRow("surrogate, invalid") << QByteArray("\xED\xA0\x80");
    QTest::newRow("overlong, invalid") << QByteArray("\xE0\x80\x80");
    QTest::newRow("above U+10FFFF, invalid") << QByteArray("\xF4\x90\x80\x80");
    QTest::newRow("stray continuations") << QByteArray("\x80\xBF");
    QTest::newRow("C0 and C1 leads") << QByteArray("\xC0\xAF\xC1");
    QTest::newRow("lead before ASCII") << QByteArray("\xD0z");
    QTest::newRow("four-byte sequence without its last byte") << QByteArray("\xF0\x9F\x98");
    QTest::newRow("bytes UTF-8 never holds") << QByteArray("\xF5\xFE\xFF");
}

void TestUtf8Slices::decodesSequencesCutAtSliceEnds() {
    QFETCH(QByteArray, sequence);
    const QByteArray ascii(48, 'a');
    const QByteArray cyrillic = QString(24, QChar(u'ж')).toUtf8();
    for (const QByteArray& filler : {ascii, cyrillic}) {
        for (qsizetype at = 0; at <= 40; ++at) {
            // `at` bytes before the sequence; an odd count ends the Cyrillic with an ASCII letter.
            const QByteArray before = filler.left(at & ~1) + (at & 1 ? "a" : "");
            const QByteArray bytes = before + sequence + filler.left(40);
            const QString expected = decodeByteByByte(bytes);
            for (qsizetype cut = at; cut <= at + sequence.size(); ++cut) {
                CHECK_DECODING(bytes, Cuts{cut}, expected);
                const QByteArray upTo = bytes.left(cut);
                CHECK_DECODING(upTo, Cuts{}, decodeByteByByte(upTo));
            }
        }
    }
}

void TestUtf8Slices::encodesAsQtDoes_data() {
    QTest::addColumn<bool>("prose");
    QTest::newRow("any units") << false;
    // ASCII and letters below U+0800 in long runs (eight at a time go through one shuffle),
    // with the edges of the one- and two-byte forms and now and then a unit above them.
    QTest::newRow("Russian prose") << true;
}

void TestUtf8Slices::encodesAsQtDoes() {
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
        CHECK_ENCODING(text, randomCuts(random, text.size()), expected);
        CHECK_ENCODING(text, Cuts{}, expected);
    }
}

void TestUtf8Slices::encodesUnitsCutAtSliceEnds_data() {
    // As the decoder's: each row's units after 0 to 40 units of ASCII or of Cyrillic, a slice
    // ending before each of them and after the last.
    QTest::addColumn<QString>("units");
    QTest::newRow("surrogate pair") << QString::fromUcs4(U"\U0001F600");
    QTest::newRow("lone high surrogate") << QString(QChar(char16_t(0xD800)));
    QTest::newRow("lone low surrogate") << QString(QChar(char16_t(0xDFFF)));
    QTest::newRow("two high surrogates") << (QString(QChar(char16_t(0xD83D))) + QChar(char16_t(0xD83D)));
    QTest::newRow("low before high") << (QString(QChar(char16_t(0xDC00))) + QChar(char16_t(0xD800)));
    QTest::newRow("edges of one and two bytes") << QStringLiteral(u"\u007F\u0080\u07FF");
    QTest::newRow("edges of three bytes") << QStringLiteral(u"\u0800\uFFFF\uE000");
}

void TestUtf8Slices::encodesUnitsCutAtSliceEnds() {
    QFETCH(QString, units);
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    for (const QChar letter : {QChar(u'a'), QChar(u'ж')}) {
        for (qsizetype at = 0; at <= 40; ++at) {
            const QString text = QString(at, letter) + units + QString(40, letter);
            const QByteArray expected = utf8.encode(text);
            for (qsizetype cut = at; cut <= at + units.size(); ++cut) {
                CHECK_ENCODING(text, Cuts{cut}, expected);
                const QString upTo = text.left(cut);
                CHECK_ENCODING(upTo, Cuts{}, utf8.encode(upTo));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestUtf8Slices)
#include "tst_utf8slices.moc"
