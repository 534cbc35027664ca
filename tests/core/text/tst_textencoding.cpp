#include "text/EncodingSniffer.h"
#include "text/TextDecoding.h"

#include <QStringEncoder>
#include <QTest>

using text::TextEncoding;

Q_DECLARE_METATYPE(text::TextEncoding)

namespace {

// A letter of the kind the old code pages carried: every character fits each of them.
const QString paragraph = QStringLiteral(
    "Дорогой друг! Пишу тебе из Вологды, где мы провели всю прошлую неделю. Погода стояла тёплая, "
    "хотя по утрам над рекой поднимался густой туман. Мы ходили в старый монастырь, смотрели фрески "
    "и слушали, как звонят колокола. Вечерами сидели у печки, пили чай с вареньем и читали вслух "
    "письма, которые ты присылал нам прошлой зимой. Передай привет всем нашим знакомым и напиши, "
    "когда собираешься приехать. Обнимаю, твой Алексей.\r\n");

struct Named {
    const char* name;
    TextEncoding encoding;
    const char* codec;
};

const Named encodings[] = {
    {"UTF-8", TextEncoding::Utf8, "UTF-8"},
    {"UTF-16LE", TextEncoding::Utf16LE, "UTF-16LE"},
    {"UTF-16BE", TextEncoding::Utf16BE, "UTF-16BE"},
    {"Windows-1251", TextEncoding::Windows1251, "windows-1251"},
    {"KOI8-R", TextEncoding::Koi8R, "KOI8-R"},
    {"CP866", TextEncoding::Cp866, "IBM866"},
    {"ISO 8859-5", TextEncoding::Iso8859_5, "ISO-8859-5"},
    {"Mac Cyrillic", TextEncoding::MacCyrillic, "x-mac-cyrillic"},
};

QByteArray encoded(const QString& text, const char* codec) {
    QStringEncoder encoder(codec, QStringEncoder::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    return encoder.hasError() ? QByteArray() : bytes;
}

/// How the program read a file before the sniffer: valid UTF-8 as UTF-8, else Windows-1251.
TextEncoding oldRule(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? TextEncoding::Windows1251 : TextEncoding::Utf8;
}

} // namespace

class TestTextEncoding : public QObject {
    Q_OBJECT
private slots:
    void paragraphInEachEncoding_data();
    void paragraphInEachEncoding();
    void piecesDecideAsTheWhole();
    void shortTexts_data();
    void shortTexts();
    void validUtf8ThatReadsAsMojibake();
    void utf8JudgedPerCharacter_data();
    void utf8JudgedPerCharacter();
    void decidedOnOneWindow();
    void decidedOnWhatHasArrived_data();
    void decidedOnWhatHasArrived();
    void piecesDecodeAsTheWhole();
    void noCyrillicKeepsTheOldRule_data();
    void noCyrillicKeepsTheOldRule();
    void byteOrderMarks_data();
    void byteOrderMarks();
};

void TestTextEncoding::paragraphInEachEncoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("expected");
    for (const Named& e : encodings) {
        const QByteArray bytes = encoded(paragraph, e.codec);
        QVERIFY2(!bytes.isEmpty(), e.name);
        QTest::newRow(e.name) << bytes << e.encoding;
    }
}

void TestTextEncoding::paragraphInEachEncoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, expected);
    TextEncoding used = TextEncoding::Utf8;
    QCOMPARE(text::decodeText(bytes, &used), paragraph);
    QCOMPARE(used, expected);
}

void TestTextEncoding::piecesDecideAsTheWhole() {
    // Fed a byte at a time, as a reader of a big file feeds chunks: UTF-8 sequences cut between
    // slices stay valid, and the 8-bit statistics are the same.
    for (const Named& e : encodings) {
        const QByteArray bytes = encoded(paragraph, e.codec);
        text::EncodingSniffer sniffer;
        for (const char c : bytes)
            sniffer.feed(QByteArrayView(&c, 1));
        QCOMPARE(sniffer.result(), text::sniffEncoding(bytes));
    }
    // A sequence cut off by the end of a one-letter text keeps it UTF-8.
    QCOMPARE(text::sniffEncoding("\xD0\xB6\xD0"), TextEncoding::Utf8);
}

void TestTextEncoding::shortTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("mustBeRight");
    const QString texts[] = {
        QStringLiteral("я"),
        QStringLiteral("Ёж"),
        QStringLiteral("Её"),
        QStringLiteral("мир"),
        QStringLiteral("Привет"),
        QStringLiteral("LNG Знаки"),
        QStringLiteral("Trja=я"),
        QStringLiteral("съешь же ещё этих мягких французских булок, да выпей чаю"),
        QStringLiteral("ВЕСЬ ТЕКСТ ЗАГЛАВНЫМИ"),
    };
    for (const QString& t : texts)
        for (const Named& e : encodings) {
            const QByteArray bytes = encoded(t, e.codec);
            if (bytes.isEmpty())
                continue;
            const bool mustBeRight = e.encoding == TextEncoding::Utf8;
            QTest::addRow("%s in %s", qPrintable(t), e.name) << t << bytes << mustBeRight;
        }
}

void TestTextEncoding::shortTexts() {
    // A short text may be too short to tell; it is then read as it always was, never as a third
    // encoding. UTF-8 is always read right. ("Её" in Windows-1251 is valid UTF-8 for "Ÿ", a
    // plausible Latin letter, and stays UTF-8 as it always did.)
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, mustBeRight);
    TextEncoding used = TextEncoding::Utf8;
    const QString read = text::decodeText(bytes, &used);
    if (mustBeRight || read != text)
        QVERIFY2(read == text || (!mustBeRight && used == oldRule(bytes)), qPrintable(read));
}

void TestTextEncoding::validUtf8ThatReadsAsMojibake() {
    // "LNG Сё" in Windows-1251 is valid UTF-8 for "LNG Ѹ": the rare letter gives it away.
    const QByteArray bytes = "LNG \xD1\xB8\r\nTra=b\r\n";
    TextEncoding used = TextEncoding::Utf8;
    QCOMPARE(text::decodeText(bytes, &used), QStringLiteral("LNG Сё\r\nTra=b\r\n"));
    QCOMPARE(used, TextEncoding::Windows1251);
    // The real "Ѹ" among Russian words stays UTF-8.
    QCOMPARE(text::sniffEncoding(QStringLiteral("Буква Ѹ (ук) в старых книгах").toUtf8()),
             TextEncoding::Utf8);
}

void TestTextEncoding::utf8JudgedPerCharacter_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("expected");
    const QByteArray russian = paragraph.toUtf8();
    QTest::newRow("a stray byte among letters")
        << QByteArray("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, "
                      "\xD0\xBC\xD0\xB8\xD1\x80 \xAB\n")
        << TextEncoding::Utf8;
    qsizetype cut = 301;
    while (uchar(russian[cut - 1]) < 0xC0)
        ++cut;
    QTest::newRow("cut inside its last letter") << russian.left(cut) << TextEncoding::Utf8;
    QTest::newRow("one letter ё") << QStringLiteral("ё").toUtf8() << TextEncoding::Utf8;
    QTest::newRow("one letter ё, cut") << QByteArray("\xD1") << TextEncoding::Windows1251;
    // Latin text with punctuation: its 8-bit readings glue Cyrillic letters to signs ("вЂ“").
    QTest::newRow("dashes, quotes, NO-BREAK SPACE, ©, box drawing")
        << QStringLiteral("drug – eto «on»\u00A0— © 2024 ╕ „da“ … ").toUtf8().repeated(3)
        << TextEncoding::Utf8;
    QTest::newRow("NO-BREAK SPACEs alone")
        << QStringLiteral("a\u00A0b ").toUtf8().repeated(500) + QByteArray("x").repeated(60'000)
        << TextEncoding::Utf8;
    // One byte in four that begins no sequence: no UTF-8 text.
    QTest::newRow("invalid bytes throughout")
        << QByteArray("\xD0\xB6\xD0\xB6\xD0\xB6\xE6 ").repeated(50) << TextEncoding::Windows1251;
}

void TestTextEncoding::utf8JudgedPerCharacter() {
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, expected);
    QCOMPARE(text::sniffEncoding(bytes), expected);
}

void TestTextEncoding::decidedOnOneWindow() {
    // However long the text, and however long its ASCII start: the same window decides.
    for (const Named& e : encodings) {
        if (e.encoding == TextEncoding::Utf16LE || e.encoding == TextEncoding::Utf16BE)
            continue;
        const QByteArray window = encoded(paragraph, e.codec).repeated(200).left(text::DecisionBytes);
        for (const QByteArray& start :
             {QByteArray(), QByteArray("ab"), QByteArray("abc\n").repeated(100'000)}) {
            // Past the window the text may hold anything: it decides nothing.
            for (const QByteArray& rest : {QByteArray(), QByteArray("\xFF\xFE\x00\x80").repeated(100'000)}) {
                text::EncodingSniffer sniffer;
                sniffer.feed(QByteArray(start + window + rest));
                QVERIFY(sniffer.full());
                QCOMPARE(sniffer.windowStart(), start.size());
                QCOMPARE(sniffer.result(), e.encoding);
            }
        }
    }
    // Bytes that continue a text (added to a file that was plain ASCII): a mark there is none.
    text::EncodingSniffer added;
    added.continuesText();
    added.feed(QByteArray("\xFF\xFE"
                          "a\0b\0",
                          6));
    QCOMPARE(added.windowStart(), 0);
    QVERIFY(added.result() != TextEncoding::Utf16LE);
    QCOMPARE(added.markLength(), 0);
    // A byte-order mark and UTF-16 show in the first two bytes: the window starts at the first.
    text::EncodingSniffer sniffer;
    sniffer.feed("a");
    QCOMPARE(sniffer.windowStart(), -1);
    sniffer.feed(QByteArray("\0b\0", 3));
    QCOMPARE(sniffer.windowStart(), 0);
    QCOMPARE(sniffer.result(), TextEncoding::Utf16LE);
}

void TestTextEncoding::decidedOnWhatHasArrived_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    const QString line = QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю");
    for (const Named& e : encodings)
        if (e.encoding != TextEncoding::Utf16LE && e.encoding != TextEncoding::Utf16BE)
            QTest::newRow(e.name) << encoded(line, e.codec) << e.encoding;
    QTest::newRow("KOI8-U") << encoded(QStringLiteral("Київ, Мінськ і Львів: її пісні та вірші"), "KOI8-U")
                            << TextEncoding::Koi8U;
}

void TestTextEncoding::decidedOnWhatHasArrived() {
    // A pipe that stalls: what has arrived decides once it holds a line end or enough letters,
    // never one byte; a letter cut by the end of what arrived waits.
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    text::EncodingSniffer sniffer;
    sniffer.feed("privet ");
    qsizetype above = 0;
    for (const char c : bytes) {
        QVERIFY(!sniffer.canDecide());
        sniffer.feed(QByteArrayView(&c, 1));
        above += uchar(c) >= 0x80;
        if (above >= text::StallDecisionBytes && (encoding != TextEncoding::Utf8 || uchar(c) < 0xC0))
            break;
    }
    QVERIFY(sniffer.canDecide());
    QCOMPARE(sniffer.result(true), encoding);
    // A line end decides a shorter text.
    text::EncodingSniffer line;
    line.feed(bytes.first(4));
    QCOMPARE(line.canDecide(), false);
    line.feed("\n");
    QVERIFY(line.canDecide());
    // A letter cut by the end of what arrived waits: with more to come it is no invalid byte,
    // and a text that ends inside it is UTF-8 all the same.
    text::EncodingSniffer cut;
    cut.feed("privet \xD0");
    QVERIFY(!cut.canDecide());
    cut.feed(QByteArray("\xB6\xD0").repeated(12));
    QVERIFY(cut.canDecide());
    QCOMPARE(cut.result(true), TextEncoding::Utf8);
    QCOMPARE(cut.result(), TextEncoding::Utf8);
}

void TestTextEncoding::piecesDecodeAsTheWhole() {
    // TextDecoder in slices of every size gives decodeTextIn's text, and UTF-16 surrogates that
    // are no half of a pair read as U+FFFD.
    const QString text = paragraph + QStringLiteral("😀 ё");
    for (const Named& e : encodings) {
        const QByteArray bytes =
            encoded(text, e.codec).isEmpty() ? encoded(paragraph, e.codec) : encoded(text, e.codec);
        const QString whole = text::decodeTextIn(bytes, e.encoding);
        for (const qsizetype slice : {1, 2, 3, 7, 64}) {
            text::TextDecoder decoder(e.encoding);
            QString read;
            for (qsizetype at = 0; at < bytes.size(); at += slice)
                read += decoder.decode(QByteArrayView(bytes).sliced(at, std::min(slice, bytes.size() - at)));
            read += decoder.finish();
            QCOMPARE(read, whole);
        }
    }
    QCOMPARE(text::decodeTextIn(QByteArray("a\0\x3D\xD8"
                                           "b\0\x00\xDC"
                                           "c\0",
                                           10),
                                TextEncoding::Utf16LE),
             QStringLiteral("a\uFFFDb\uFFFDc"));
}

void TestTextEncoding::noCyrillicKeepsTheOldRule_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("expected");
    QTest::newRow("ASCII") << QByteArray("plain text, 100%") << TextEncoding::Utf8;
    QTest::newRow("empty") << QByteArray() << TextEncoding::Utf8;
    QTest::newRow("French in UTF-8") << QStringLiteral("café crème").toUtf8() << TextEncoding::Utf8;
    QTest::newRow("German in UTF-8") << QStringLiteral("Größe").toUtf8() << TextEncoding::Utf8;
    QTest::newRow("signs in UTF-8") << QStringLiteral("€ 5 — 20 °C").toUtf8() << TextEncoding::Utf8;
    QTest::newRow("Chinese in UTF-8") << QStringLiteral("你好，世界").toUtf8() << TextEncoding::Utf8;
    QTest::newRow("binary junk") << QByteArray("\xA4\xA6\xA7\xB5", 4) << TextEncoding::Windows1251;
    QTest::newRow("Latin-1 bytes") << QByteArray("caf\xE9", 4) << TextEncoding::Windows1251;
}

void TestTextEncoding::noCyrillicKeepsTheOldRule() {
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, expected);
    QCOMPARE(text::sniffEncoding(bytes), expected);
}

void TestTextEncoding::byteOrderMarks_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("expected");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBFz\xD0\xB6") << TextEncoding::Utf8
                                << QStringLiteral("zж");
    QTest::newRow("UTF-8 mark twice keeps the second") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                                     "a")
                                                       << TextEncoding::Utf8 << QStringLiteral("\uFEFFa");
    QTest::newRow("UTF-16LE mark") << QByteArray("\xFF\xFE\x36\x04", 4) << TextEncoding::Utf16LE
                                   << QStringLiteral("ж");
    QTest::newRow("UTF-16BE mark") << QByteArray("\xFE\xFF\x04\x36", 4) << TextEncoding::Utf16BE
                                   << QStringLiteral("ж");
    QTest::newRow("UTF-16LE ASCII without a mark")
        << QByteArray("a\0b\0c\0", 6) << TextEncoding::Utf16LE << QStringLiteral("abc");
    QTest::newRow("UTF-16BE ASCII without a mark")
        << QByteArray("\0a\0b", 4) << TextEncoding::Utf16BE << QStringLiteral("ab");
    QTest::newRow("UTF-16LE Cyrillic without a mark")
        << QByteArray("\x1F\x04\x40\x04\x38\x04", 6) << TextEncoding::Utf16LE << QStringLiteral("При");
    // Little-endian numbers are no UTF-16 text: controls, and Open refuses them for their NULs.
    QTest::newRow("16-bit numbers") << QByteArray("\x01\0\x02\0\x03\0\x05\0", 8) << TextEncoding::Utf8
                                    << QString::fromLatin1("\x01\0\x02\0\x03\0\x05\0", 8);
    // NUL bytes in no pattern: an 8-bit file that Open refuses for its NUL characters.
    QTest::newRow("NUL in 8-bit text")
        << QByteArray("ab\0c\n", 5) << TextEncoding::Utf8 << QString::fromLatin1("ab\0c\n", 5);
}

void TestTextEncoding::byteOrderMarks() {
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, expected);
    QFETCH(QString, text);
    TextEncoding used = TextEncoding::Windows1251;
    QCOMPARE(text::decodeText(bytes, &used), text);
    QCOMPARE(used, expected);
}

QTEST_GUILESS_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
