#pragma once

#include "text/Windows1251.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

/// Files whose encoding the readers must decide, each with the text it holds: what every path
/// (Open, the console program by name and on standard input, the Symbols.ini reader) must read.
namespace encodingfixtures {

/// A letter of the kind the old code pages carried: every character fits each of them, and its
/// capitals tell Mac Cyrillic from Windows-1251.
inline const QString paragraph = QStringLiteral(
    "Дорогой друг! Пишу тебе из Вологды, где мы провели всю прошлую неделю. Погода стояла тёплая, "
    "хотя по утрам над рекой поднимался густой туман. Мы ходили в старый монастырь, смотрели фрески "
    "и слушали, как звонят колокола. Вечерами сидели у печки, пили чай с вареньем и читали вслух "
    "письма, которые ты присылал нам прошлой зимой. Передай привет всем нашим знакомым и напиши, "
    "когда собираешься приехать. Обнимаю, твой Алексей.\r\n");

struct Codec {
    const char* name;
    const char* qtName; ///< as QStringEncoder takes it
};

inline const Codec eightBit[] = {
    {"Windows-1251", "windows-1251"},
    {"KOI8-R", "KOI8-R"},
    {"CP866", "IBM866"},
    {"ISO 8859-5", "ISO-8859-5"},
    {"Mac Cyrillic", "x-mac-cyrillic"},
    {"KOI8-U", "KOI8-U"},
};

inline QByteArray encoded(const QString& text, const char* qtName) {
    QStringEncoder encoder(qtName, QStringEncoder::Flag::Stateless);
    return encoder.encode(text);
}

/// The character a byte that begins no well-formed UTF-8 sequence stands for.
inline QString windows1251Letter(char byte) {
    QStringDecoder decoder("windows-1251");
    return decoder.decode(QByteArray(1, byte));
}

/// Latin-letter text (Russian in Latin letters) in UTF-8 with punctuation of every kind, of at
/// least `bytes` bytes; its first line shows the mojibake a Windows-1251 reading makes.
inline QString latinWithPunctuation(qsizetype bytes) {
    const QString lines[] = {
        QStringLiteral("drug – eto tot, kto znaet o tebe vsjo… i vsjo ravno ljubit.\n"),
        QStringLiteral("«Kniga» — luchshij podarok;\u00A0„citata“ i ‘eshchjo’ “odna”.\n"),
        QStringLiteral("© 2024 Izdatel'stvo, 5 € za shtuku, 20 °C, № 7, § 3 • ™\n"),
        QStringLiteral("╔══╕ ramka ╘══╝ i chto-to eshchjo, prosto tekst bez znakov\n"),
        QStringLiteral("prosto stroka latinskimi bukvami, kakih v knige bol'shinstvo\n"),
    };
    QString text;
    for (qsizetype i = 0; text.size() < bytes; ++i)
        text += lines[i % 5 == 0 ? 0 : i % 97 == 0 ? 1 : i % 101 == 0 ? 2 : i % 103 == 0 ? 3 : 4];
    return text;
}

struct Fixture {
    QString name;
    QByteArray bytes;
    QString text; ///< what the file holds
};

/// The fixtures that show each fault of the decision, and mixes; `big` adds those of megabytes.
inline QList<Fixture> fixtures(bool big) {
    QList<Fixture> list;
    const auto add = [&list](const QString& name, const QByteArray& bytes, const QString& text) {
        list.append({name, bytes, text});
    };
    const QString greeting = QStringLiteral("Привет, мир ");
    add(QStringLiteral("UTF-8 with a stray byte"), greeting.toUtf8() + "\xAB\n",
        greeting + windows1251Letter('\xAB') + u'\n');
    const QByteArray russian = paragraph.toUtf8().repeated(100);
    // Cut inside a letter: the last byte is a lead byte.
    qsizetype cut = 3001;
    while (uchar(russian[cut - 1]) < 0xC0)
        ++cut;
    add(QStringLiteral("UTF-8 cut inside its last letter"), russian.left(cut),
        QString::fromUtf8(russian.left(cut - 1)) + windows1251Letter(russian[cut - 1]));
    // A stray byte inside the window the encoding is decided on, and past it.
    for (qsizetype at : {qsizetype(100), qsizetype(70'000)}) {
        while ((uchar(russian[at]) & 0xC0) == 0x80)
            ++at;
        add(QStringLiteral("UTF-8 with a stray byte at %1").arg(at),
            russian.left(at) + '\xAB' + russian.mid(at),
            QString::fromUtf8(russian.left(at)) + windows1251Letter('\xAB') +
                QString::fromUtf8(russian.mid(at)));
    }
    // Past the window, a stretch of Windows-1251 small letters: bytes that begin no UTF-8
    // sequence, each read as its Windows-1251 letter.
    const QString small = QStringLiteral("\nнабор символов, съешь же ещё этих мягких булок\n");
    add(QStringLiteral("UTF-8, then Windows-1251 past the window"), russian + text::encodeWindows1251(small),
        QString::fromUtf8(russian) + small);
    add(QStringLiteral("one letter ё in UTF-8"), QStringLiteral("ё").toUtf8(), QStringLiteral("ё"));
    add(QStringLiteral("German in UTF-8"), QStringLiteral("Größe, Straße: Äpfel über Öfen.\n").toUtf8(),
        QStringLiteral("Größe, Straße: Äpfel über Öfen.\n"));
    add(QStringLiteral("French in UTF-8"),
        QStringLiteral("Café crème ? Ça va très bien, où est l'hôtel « Noël » ?\n").toUtf8(),
        QStringLiteral("Café crème ? Ça va très bien, où est l'hôtel « Noël » ?\n"));
    add(QStringLiteral("Polish in UTF-8"), QStringLiteral("Zażółć gęślą jaźń w Łodzi.\n").toUtf8(),
        QStringLiteral("Zażółć gęślą jaźń w Łodzi.\n"));
    const QString emoji = QStringLiteral("Привет 😀 мир 👍🏽, ёлка 🎄\n");
    add(QStringLiteral("Russian with emoji"), emoji.toUtf8(), emoji);
    for (const qsizetype size :
         {qsizetype(300), qsizetype(100'000), qsizetype(3'000'000), qsizetype(10'000'000)}) {
        if (size > 100'000 && !big)
            continue;
        const QString latin = latinWithPunctuation(size);
        add(QStringLiteral("Latin with UTF-8 punctuation, %1 bytes").arg(size), latin.toUtf8(), latin);
    }

    // An ASCII start, then Russian in each 8-bit encoding, with capitals whose Windows-1251 pairs
    // are valid UTF-8 ("ВЁ").
    const QString ascii = QStringLiteral("privet mir, kak dela\n").repeated(5000);
    const QString tail = QStringLiteral("ВЁРТАЯ набор символов. ") + paragraph;
    for (const Codec& c : eightBit) {
        add(QStringLiteral("100 KB of ASCII, then %1").arg(QLatin1StringView(c.name)),
            ascii.toLatin1() + encoded(tail, c.qtName), ascii + tail);
        // An 8-bit text cut anywhere is cut between characters.
        const QByteArray bytes = encoded(paragraph, c.qtName);
        add(QStringLiteral("%1 cut short").arg(QLatin1StringView(c.name)), bytes.chopped(7),
            paragraph.chopped(7));
    }
    // Short texts and texts in capitals, where the letters tell the readings apart.
    const QString capitals = QStringLiteral("ВНИМАНИЕ! СРОЧНО ПРОЧИТАЙТЕ ЭТО СООБЩЕНИЕ.\n");
    const QString shortTexts[] = {
        capitals,
        capitals.repeated(48), // 2,016 characters
        QStringLiteral("ёлка и ёж"),
        QStringLiteral("ёлка и ёж\n"),
        QStringLiteral("Жду ответа."),
        QStringLiteral("Что нового?\n"),
        QStringLiteral("ПРИВЕТ\n"),
    };
    for (const QString& t : shortTexts)
        for (const Codec& c : eightBit)
            add(QStringLiteral("\"%1\" in %2").arg(t.left(24).trimmed(), QLatin1StringView(c.name)),
                encoded(t, c.qtName), t);
    const QString menu = QStringLiteral("╔══════════════════╗\r\n"
                                        "║  1. Открыть файл ║\r\n"
                                        "║  2. Сохранить    ║\r\n"
                                        "╟──────────────────╢\r\n"
                                        "║  3. Выход        ║\r\n"
                                        "╚══════════════════╝\r\n");
    add(QStringLiteral("a DOS menu in CP866"), encoded(menu, "IBM866"), menu);
    const QString menus[] = {
        QStringLiteral("╔════╗\n║ Меню ║\n╚════╝\n"),
        QStringLiteral("┌────┐\n│Файл│\n└────┘\n"),
        QStringLiteral("│Файл│Правка│Вид│Справка│\n"),
        QStringLiteral("░░▒▒▓▓ Загрузка ▓▓▒▒░░\n"),
    };
    for (const QString& m : menus)
        add(QStringLiteral("CP866 frames: %1").arg(m.section(u'\n', 0, 1)), encoded(m, "IBM866"), m);
    const QString ukrainian =
        QStringLiteral("Київ - столиця України. Їжак їсть яблука, а ґава сидить на гілці.\n");
    const QString belarusian = QStringLiteral("Мінск - сталіца Беларусі. Дзе ты жывеш? Я тут жыву.\n");
    add(QStringLiteral("Ukrainian in KOI8-U"), encoded(ukrainian, "KOI8-U"), ukrainian);
    add(QStringLiteral("Belarusian in KOI8-U"), encoded(belarusian, "KOI8-U"), belarusian);
    // UTF-8 of up to eight letters, its last letter cut or one stray byte among them.
    const QString word = QStringLiteral("Приветствую");
    for (qsizetype letters = 1; letters <= 8; ++letters) {
        const QString w = word.left(letters);
        const QByteArray bytes = w.toUtf8();
        add(QStringLiteral("UTF-8 \"%1\", its last letter cut").arg(w), bytes.chopped(1),
            w.chopped(1) + windows1251Letter(bytes[bytes.size() - 2]));
        add(QStringLiteral("UTF-8 \"%1\" and a stray byte").arg(w), bytes + '\xAB',
            w + windows1251Letter('\xAB'));
    }
    for (const char* utf16 : {"UTF-16LE", "UTF-16BE"}) {
        const QByteArray bytes = encoded(paragraph, utf16);
        add(QStringLiteral("%1 cut inside its last character").arg(QLatin1StringView(utf16)),
            bytes.chopped(1), paragraph.chopped(1) + QChar(QChar::ReplacementCharacter));
        const QString smile = paragraph + QStringLiteral("😀");
        add(QStringLiteral("%1 ending in a lone high surrogate").arg(QLatin1StringView(utf16)),
            encoded(smile, utf16).chopped(2), paragraph + QChar(QChar::ReplacementCharacter));
    }
    // Big-endian UTF-16 whose 32,768th character has a low byte of 0xC0 or more.
    const QString latin = QStringLiteral("privet ").repeated(5000).left(32767) + QStringLiteral("é mir\n");
    add(QStringLiteral("UTF-16BE without a mark, é at character 32768"), encoded(latin, "UTF-16BE"), latin);
    return list;
}

} // namespace encodingfixtures
