// How well text::EncodingSniffer tells the encodings apart on real Russian paragraphs.
//   sniff_accuracy FILE...   (UTF-8 text files; paragraphs are separated by empty lines)
// Each paragraph that is mostly Cyrillic is cut to several lengths, written in each encoding
// and sniffed. "right" counts readings whose text equals the paragraph (Mac Cyrillic and
// Windows-1251 share their small letters, so a Mac paragraph of small letters read as
// Windows-1251 is still read right); "label" counts the exact encoding.
// tools/sniffer-accuracy.sh runs it on the Russian documentation of Debian packages.
#include "text/EncodingSniffer.h"
#include "text/TextDecoding.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringEncoder>

#include <cstdio>
#include <map>

namespace {

struct Case {
    const char* name;
    text::TextEncoding encoding;
    const char* icu; // nullptr: UTF-16 or UTF-8 through Qt's own codecs
};

const Case cases[] = {
    {"UTF-8", text::TextEncoding::Utf8, "UTF-8"},
    {"UTF-16LE", text::TextEncoding::Utf16LE, "UTF-16LE"},
    {"UTF-16BE", text::TextEncoding::Utf16BE, "UTF-16BE"},
    {"Windows-1251", text::TextEncoding::Windows1251, "windows-1251"},
    {"KOI8-R", text::TextEncoding::Koi8R, "KOI8-R"},
    {"CP866", text::TextEncoding::Cp866, "IBM866"},
    {"ISO-8859-5", text::TextEncoding::Iso8859_5, "ISO-8859-5"},
    {"Mac Cyrillic", text::TextEncoding::MacCyrillic, "x-mac-cyrillic"},
};

bool fits(const QString& s, const char* icu) {
    QStringEncoder e(icu, QStringEncoder::Flag::Stateless);
    const QByteArray b = e.encode(s);
    QStringDecoder d(icu, QStringDecoder::Flag::Stateless);
    return !e.hasError() && QString(d.decode(b)) == s;
}

QString plainPunctuation(QString s) {
    s.replace(u'«', u'"').replace(u'»', u'"').replace(u'„', u'"').replace(u'“', u'"').replace(u'”', u'"');
    s.replace(u'—', u'-').replace(u'–', u'-').replace(u'’', u'\'').replace(u'…', QStringLiteral("..."));
    s.replace(QChar(0xA0), u' ');
    return s;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList paragraphs;
    for (int i = 1; i < argc; ++i) {
        QFile f(QString::fromLocal8Bit(argv[i]));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString all = QString::fromUtf8(f.readAll());
        for (QString p : all.split(QRegularExpression(QStringLiteral("\\n\\s*\\n")))) {
            p = plainPunctuation(p.simplified());
            qsizetype cyr = 0, letters = 0;
            for (const QChar c : p)
                if (c.isLetter()) {
                    ++letters;
                    cyr += c.unicode() >= 0x400 && c.unicode() <= 0x4FF;
                }
            if (letters < 20 || cyr * 2 < letters)
                continue;
            bool ok = true;
            for (const Case& c : cases)
                ok = ok && fits(p, c.icu);
            if (ok)
                paragraphs << p;
        }
    }
    std::printf("%lld paragraphs (mostly Cyrillic, fitting every encoding)\n", (long long)paragraphs.size());

    const int lengths[] = {8, 12, 16, 24, 32, 48, 64, 100, 150, 200, 300, 500, 1000, 2000};
    std::printf("%-13s", "length");
    for (const int l : lengths)
        std::printf("%7d", l);
    std::printf("\n");
    std::map<int, double> worst;
    for (const int l : lengths)
        worst[l] = 1.0;
    qint64 bytesTimed = 0;
    qint64 nsTimed = 0;
    for (const Case& c : cases) {
        std::printf("%-13s", c.name);
        for (const int l : lengths) {
            int n = 0, right = 0, label = 0;
            for (const QString& p : paragraphs) {
                if (p.size() < l)
                    continue;
                QString cut = p.left(l);
                ++n;
                QStringEncoder e(c.icu, QStringEncoder::Flag::Stateless);
                const QByteArray bytes = e.encode(cut);
                QElapsedTimer t;
                t.start();
                text::TextEncoding used;
                const QString back = text::decodeText(bytes, &used);
                nsTimed += t.nsecsElapsed();
                bytesTimed += bytes.size();
                right += back == cut;
                label += used == c.encoding;
            }
            const double r = n ? double(right) / n : 0;
            worst[l] = std::min(worst[l], r);
            std::printf(n ? "%6.1f%%" : "      -", 100 * r);
            Q_UNUSED(label);
        }
        std::printf("\n");
    }
    std::printf("%-13s", "paragraphs");
    for (const int l : lengths) {
        int n = 0;
        for (const QString& p : paragraphs)
            n += p.size() >= l;
        std::printf("%7d", n);
    }
    std::printf("\n");
    for (const int l : lengths)
        if (worst[l] >= 0.99) {
            std::printf("shortest length read right in >= 99%% of paragraphs in every encoding: %d\n", l);
            break;
        }
    // Single words, as short texts: in UTF-8 and Windows-1251 they must always read right; in the
    // other encodings a word that is not read right must be read as the program has always read
    // it (valid UTF-8 as UTF-8, else Windows-1251), never as a third encoding.
    QSet<QString> words;
    for (const QString& p : paragraphs)
        for (const QString& w : p.split(u' ', Qt::SkipEmptyParts))
            words.insert(w);
    std::printf("%lld distinct words:", (long long)words.size());
    for (const Case& c : cases) {
        int right = 0, third = 0;
        for (const QString& w : words) {
            QStringEncoder e(c.icu, QStringEncoder::Flag::Stateless);
            text::TextEncoding used;
            const QString back = text::decodeText(e.encode(w), &used);
            right += back == w;
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString asUtf8 = utf8.decode(e.encode(w));
            const text::TextEncoding old =
                utf8.hasError() ? text::TextEncoding::Windows1251 : text::TextEncoding::Utf8;
            third += back != w && used != old;
        }
        std::printf("\n  %-13s %5.1f%% right, %d read neither right nor as before", c.name,
                    100.0 * right / words.size(), third);
    }
    std::printf("\n");
    std::printf("decodeText on these paragraphs: %.1f ms per MB\n",
                bytesTimed ? nsTimed / 1e6 / (bytesTimed / 1048576.0) : 0.0);
    return 0;
}
