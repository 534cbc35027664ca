/*
 * Pulls the plain text out of an RTF document in one forward pass over its bytes. A loop hands
 * each brace, control item or text byte to its handler, and a stack of groups says which font
 * applies and whether text counts at that point. Bytes in a code page wait in a buffer and are
 * decoded together, while Unicode characters and tabs are appended directly. Paragraph ends wait
 * in a counter until more text follows. New output must therefore first release the held paragraph
 * ends, then flush the waiting bytes, or the text comes out in the wrong order.
 */
#include "files/RtfReader.h"

#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace files {

namespace {

enum class Word {
    ParagraphEnd, // \par, \sect: held back, so that the document's final one can be dropped
    LineBreak,
    Tab,
    Cell,
    Row,
    Character,
    Unicode,
    UnicodeSkip,
    Ansi,
    AnsiCodePage,
    Mac,
    Pc,
    Pca,
    DefaultFont,
    Font,
    FontCharset,
    FontCodePage,
    Plain,
    Hidden,
    FontTable,
    NoText, // a destination whose text nobody reads as part of the document
};

// `character` has a meaning only with Word::Character; the other words leave it 0.
struct WordInfo {
    Word word;
    char16_t character = 0;
};

// Built on first use and shared by later extractions. The keys view string literals, so they
// outlive the map. Lookup is case-sensitive.
const std::unordered_map<std::string_view, WordInfo>& controlWords() {
    static const std::unordered_map<std::string_view, WordInfo> words = [] {
        std::unordered_map<std::string_view, WordInfo> w{
            {"par", {Word::ParagraphEnd}},
            {"sect", {Word::ParagraphEnd}},
            {"line", {Word::LineBreak}},
            {"page", {Word::LineBreak}},
            {"row", {Word::Row}},
            {"nestrow", {Word::Row}},
            {"tab", {Word::Tab}},
            {"cell", {Word::Cell}},
            {"nestcell", {Word::Cell}},
            {"emdash", {Word::Character, u'\u2014'}},
            {"endash", {Word::Character, u'\u2013'}},
            {"emspace", {Word::Character, u'\u2003'}},
            {"enspace", {Word::Character, u'\u2002'}},
            {"qmspace", {Word::Character, u'\u2005'}},
            {"bullet", {Word::Character, u'\u2022'}},
            {"lquote", {Word::Character, u'\u2018'}},
            {"rquote", {Word::Character, u'\u2019'}},
            {"ldblquote", {Word::Character, u'\u201C'}},
            {"rdblquote", {Word::Character, u'\u201D'}},
            {"zwj", {Word::Character, u'\u200D'}},
            {"zwnj", {Word::Character, u'\u200C'}},
            {"zwbo", {Word::Character, u'\u200B'}},
            {"ltrmark", {Word::Character, u'\u200E'}},
            {"rtlmark", {Word::Character, u'\u200F'}},
            {"u", {Word::Unicode}},
            {"uc", {Word::UnicodeSkip}},
            {"ansi", {Word::Ansi}},
            {"ansicpg", {Word::AnsiCodePage}},
            {"mac", {Word::Mac}},
            {"pc", {Word::Pc}},
            {"pca", {Word::Pca}},
            {"deff", {Word::DefaultFont}},
            {"f", {Word::Font}},
            {"fcharset", {Word::FontCharset}},
            {"cpg", {Word::FontCodePage}},
            {"plain", {Word::Plain}},
            {"v", {Word::Hidden}},
            {"fonttbl", {Word::FontTable}},
        };
        // Destinations without document text. Every "\*" destination is skipped as well, so
        // this list only needs those that writers put down without the star.
        // clang-format off
        static constexpr std::string_view noText[] = {
            "colortbl", "stylesheet", "info", "pict", "nonshppict", "shprslt", "sp", "sn", "sv",
            "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf",
            "footnote", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "annotation",
            "atnid", "atnauthor", "atnref", "atntime", "atndate", "atnicn", "fldinst", "datafield",
            "xe", "tc", "txe", "rxe", "bkmkstart", "bkmkend", "objdata", "objclass", "objname",
            "pn", "pntxta", "pntxtb", "upr", "ud", "listtable", "listoverridetable", "revtbl",
            "rsidtbl", "filetbl", "generator", "template", "fchars", "lchars", "background",
            "mmath", "keywords", "title", "subject", "author", "operator", "comment", "doccomm",
        };
        // clang-format on
        for (const std::string_view name : noText)
            w.emplace(name, WordInfo{Word::NoText});
        // emplace leaves an existing key alone, so a name put in both lists would keep its meaning
        // from the first.
        return w;
    }();
    return words;
}

/// The code page of an \fcharset value; 0 means the document's own (ANSI and default
/// charsets follow \ansicpg, as the document was written on a system with that code page).
int codePageOfCharset(int charset) {
    // Example: charset 204 gives 1251, so byte 0xE6 in such a font decodes to U+0436; charset 0
    // reaches the default and gives 0.
    switch (charset) {
    case 2:
        return 1252; // symbol fonts: their byte values
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return 0;
    }
}

// Only Text reaches the output. A FontTable group is still read for its fonts' code pages, a
// NoText group for nothing but its nesting.
enum class Destination : unsigned char { Text, FontTable, NoText };

// The state a group inherits from its parent as a copy. Changes inside a group vanish at its
// closing brace, which uncovers the parent's own entry.
struct Group {
    int unicodeSkip = 1;
    int font = -1; // -1: the default font (\deff)
    Destination destination = Destination::Text;
    bool hidden = false;
};

/// Far beyond what a real document nests; deeper groups are read as holding no text, so the
/// stack stays small whatever the input.
constexpr std::size_t maxDepth = 1'000'000;

constexpr QStringView crLf = u"\r\n";

// Line breaks come from \par and \line only, so that the text's breaks are all CR LF; NUL is
// no text.
bool isCharacter(char16_t c) {
    return c != 0 && c != u'\r' && c != u'\n';
}
// ASCII only and independent of the locale, so a byte from 0x80 up ends a control word.
bool isLetter(uchar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(uchar c) {
    return c >= '0' && c <= '9';
}
int hexValue(uchar c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Good for one run(): the position, the stack and the output are not reset. The data is only
// viewed, so it must outlive the extractor.
class RtfTextExtractor {
public:
    explicit RtfTextExtractor(QByteArrayView data) : m_data(data) {}

    QString run() {
        const qsizetype size = m_data.size();
        while (m_pos < size && !m_finished) {
            const uchar c = static_cast<uchar>(m_data[m_pos++]);
            switch (c) {
            case '{':
                openGroup();
                break;
            case '}':
                closeGroup();
                break;
            case '\\':
                controlItem();
                break;
            // Bare line ends only lay out the source: they are no text and do not count as
            // fallback items either.
            case '\r':
            case '\n':
                break;
            default:
                textByte(c);
                break;
            }
        }
        // The last bytes have no later text that would push them out.
        flushBytes();
        // The document's final paragraph mark ends the last paragraph; it is no line break.
        for (int i = 1; i < m_pendingParagraphEnds; ++i)
            m_out += crLf;
        return m_out;
    }

private:
    Group& top() { return m_stack.back(); }

    // Groups beyond maxDepth have no entry of their own, so the top of the stack would describe an
    // outer group; the excess depth has to be checked as well.
    bool inText() const {
        return m_excessDepth == 0 && !m_stack.empty() && m_stack.back().destination == Destination::Text &&
               !m_stack.back().hidden;
    }

    // After \uN the next N items are the fallback for readers without Unicode.
    bool skippedAsFallback() {
        if (m_fallbackToSkip == 0)
            return false;
        --m_fallbackToSkip;
        return true;
    }

    void openGroup() {
        // A brace ends the fallback, even when fewer items than announced have come.
        m_fallbackToSkip = 0;
        if (m_excessDepth > 0 || m_stack.size() >= maxDepth) {
            // Past the limit only the depth is counted, so that closing braces still pair up and
            // the recorded groups stay as they are.
            ++m_excessDepth;
            return;
        }
        // Copying the parent also passes on its destination: a group nested in a skipped one is
        // skipped too.
        m_stack.push_back(m_stack.empty() ? Group{} : m_stack.back());
    }

    void closeGroup() {
        m_fallbackToSkip = 0;
        if (m_excessDepth > 0) {
            --m_excessDepth;
            return;
        }
        // The stack holds a group here: rtfPlainText() admits only data that begins with an
        // opening brace, and run() stops as soon as the stack is empty.
        m_stack.pop_back();
        // Whatever follows the document's outer group is not part of it.
        m_finished = m_stack.empty();
    }

    void controlItem() {
        const qsizetype size = m_data.size();
        if (m_pos >= size)
            return;
        const uchar first = static_cast<uchar>(m_data[m_pos]);
        if (!isLetter(first)) {
            ++m_pos;
            controlSymbol(first);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < size && isLetter(static_cast<uchar>(m_data[m_pos])))
            ++m_pos;
        const std::string_view name(m_data.data() + start, static_cast<std::size_t>(m_pos - start));
        bool negative = false;
        // The hyphen is a sign only when a digit follows; in \par-x it stays in place and is read
        // as text.
        if (m_pos + 1 < size && m_data[m_pos] == '-' && isDigit(static_cast<uchar>(m_data[m_pos + 1]))) {
            negative = true;
            ++m_pos;
        }
        bool hasParameter = false;
        qint64 value = 0;
        while (m_pos < size && isDigit(static_cast<uchar>(m_data[m_pos]))) {
            hasParameter = true;
            // Capped at every digit, so the product stays within 64 bits however long the number
            // is, and the result fits an int with either sign.
            value = std::min<qint64>(value * 10 + (m_data[m_pos] - '0'), INT_MAX);
            ++m_pos;
        }
        // One space belongs to the control word as its delimiter; a second one is text.
        if (m_pos < size && m_data[m_pos] == ' ')
            ++m_pos;
        controlWord(name, hasParameter, static_cast<int>(negative ? -value : value));
    }

    void controlWord(std::string_view name, bool hasParameter, int parameter) {
        // Comes before every test that skips words, because the raw bytes must be jumped over even
        // where text is dropped; a brace among them would upset the nesting.
        if (name == "bin") {
            // Binary data may hold any byte, braces and backslashes included.
            const qint64 length = hasParameter ? std::max(parameter, 0) : 0;
            // Clipped to the bytes that are left, so a length that is too large ends the run at
            // the end of the data.
            m_pos += std::min<qint64>(length, m_data.size() - m_pos);
            // The word and its data together are one fallback item.
            skippedAsFallback();
            return;
        }
        // The fallback test stands first because it must count the word, known or not.
        if (skippedAsFallback() || m_excessDepth > 0 || m_stack.empty())
            return;
        const auto& words = controlWords();
        const auto found = words.find(name);
        if (found == words.end())
            return;
        const WordInfo info = found->second;
        Group& group = top();

        // No word brings a group back from NoText; only its closing brace ends the skipping.
        if (group.destination == Destination::NoText)
            return;
        if (group.destination == Destination::FontTable) {
            // Example: {\f1\fcharset204 Name;} maps font 1 to 1251. A \cpg after the \fcharset
            // replaces that value. The name itself is dropped, since inText() is false here.
            if (info.word == Word::Font)
                m_fontBeingDefined = parameter;
            else if (info.word == Word::FontCharset)
                m_fontCodePages[m_fontBeingDefined] = codePageOfCharset(parameter);
            else if (info.word == Word::FontCodePage)
                m_fontCodePages[m_fontBeingDefined] = parameter;
            else if (info.word == Word::NoText)
                group.destination = Destination::NoText;
            return;
        }

        // These words change state and are obeyed in hidden text too; otherwise \v0 and \plain
        // could never end it.
        switch (info.word) {
        case Word::FontTable:
            group.destination = Destination::FontTable;
            return;
        case Word::NoText:
            group.destination = Destination::NoText;
            return;
        case Word::UnicodeSkip:
            group.unicodeSkip = hasParameter ? std::max(parameter, 0) : 1;
            return;
        case Word::Ansi:
            m_documentCodePage = 1252;
            return;
        case Word::AnsiCodePage:
            if (parameter > 0)
                m_documentCodePage = parameter;
            return;
        case Word::Mac:
            m_documentCodePage = 10000;
            return;
        case Word::Pc:
            m_documentCodePage = 437;
            return;
        case Word::Pca:
            m_documentCodePage = 850;
            return;
        case Word::DefaultFont:
            m_defaultFont = parameter;
            return;
        case Word::Font:
            // Nothing is flushed here: appendByte() does that once a byte arrives whose code page
            // really differs.
            group.font = parameter;
            return;
        case Word::Plain:
            group.font = -1;
            group.hidden = false;
            return;
        case Word::Hidden:
            group.hidden = !hasParameter || parameter != 0;
            return;
        case Word::FontCharset:
        case Word::FontCodePage:
            return;
        default:
            break;
        }

        // From here on the words produce output, so hidden text and skipped destinations stop
        // here.
        if (!inText())
            return;
        switch (info.word) {
        case Word::ParagraphEnd:
            // The waiting bytes belong before the break, and beginOutput() relies on the buffer
            // being empty while paragraph ends are held.
            flushBytes();
            ++m_pendingParagraphEnds;
            break;
        case Word::LineBreak:
            appendText(crLf);
            break;
        case Word::Tab:
            appendText(u"\t");
            break;
        case Word::Cell:
            appendText(u"\t");
            // appendText() has flushed the bytes, so this is the exact position behind the TAB,
            // which Row compares with the end of the output.
            m_cellEndAt = m_out.size();
            break;
        case Word::Row:
            // The row's last cell needs no TAB after it.
            beginOutput();
            // Must come before the comparison, so that text after the last cell end is seen and
            // its TAB kept. Example: a\cell b\cell\row gives a, TAB, b, TAB with size 4 and
            // m_cellEndAt 4; the last TAB goes and CR LF follows.
            flushBytes();
            if (m_cellEndAt == m_out.size() && m_out.endsWith(u'\t'))
                m_out.chop(1);
            m_out += crLf;
            break;
        case Word::Character:
            appendText(QStringView(&info.character, 1));
            break;
        case Word::Unicode: {
            const char16_t unit = static_cast<char16_t>(static_cast<unsigned>(parameter) & 0xFFFF);
            if (isCharacter(unit))
                appendText(QStringView(&unit, 1));
            // Set even when the unit was dropped, because its fallback follows all the same. It
            // comes after the output, so the word does not skip itself.
            m_fallbackToSkip = group.unicodeSkip;
            break;
        }
        default:
            break;
        }
    }

    void controlSymbol(uchar c) {
        int byte = -1;
        if (c == '\'') {
            const qsizetype size = m_data.size();
            int digits = 0;
            int value = 0;
            // The digits are taken before the fallback test, so that \'hh is skipped whole as one
            // item and its digits do not turn up as text.
            while (digits < 2 && m_pos < size && hexValue(static_cast<uchar>(m_data[m_pos])) >= 0) {
                value = value * 16 + hexValue(static_cast<uchar>(m_data[m_pos]));
                ++m_pos;
                ++digits;
            }
            if (digits > 0)
                byte = value;
        }
        if (skippedAsFallback())
            return;
        // The star marks the whole group before its destination word is read; controlWord() then
        // returns early for that word, known or not.
        if (c == '*') {
            if (m_excessDepth == 0 && !m_stack.empty())
                top().destination = Destination::NoText;
            return;
        }
        if (!inText())
            return;
        switch (c) {
        case '\'':
            // -1 means that no hex digit followed, and nothing is written.
            if (byte >= 0 && isCharacter(static_cast<char16_t>(byte)))
                appendByte(static_cast<uchar>(byte));
            break;
        case '\\':
        case '{':
        case '}':
            // Goes out as a byte, not as finished text, because it may be the second half of a
            // double-byte character.
            appendByte(c);
            break;
        case '~':
            appendText(u"\u00A0");
            break;
        case '_':
            appendText(u"\u2011");
            break;
        // A backslash before a line end acts as \par. Of a CR LF pair only the CR gets here; run()
        // drops the LF, so the pair counts once.
        case '\r':
        case '\n':
            flushBytes();
            ++m_pendingParagraphEnds;
            break;
        default: // \- optional hyphen, \: index subentry, \| formula: nothing to see
            break;
        }
    }

    void textByte(uchar c) {
        // The fallback test goes first, so that a byte is counted even if it would give no text,
        // such as a control byte.
        if (skippedAsFallback() || !inText())
            return;
        if (c == '\t')
            appendText(u"\t");
        else if (c >= 0x20)
            appendByte(c);
    }

    int currentCodePage() const {
        const int font = m_stack.back().font >= 0 ? m_stack.back().font : m_defaultFont;
        const auto found = m_fontCodePages.find(font);
        // A stored 0 stands for the document's own code page and is treated like a font that is
        // not in the table.
        return found != m_fontCodePages.end() && found->second > 0 ? found->second : m_documentCodePage;
    }

    // Bytes of one code page are collected and decoded together: a double-byte character may
    // come as \'hh followed by a plain ASCII byte.
    void appendByte(uchar b) {
        beginOutput();
        const int codePage = currentCodePage();
        // Bytes of two code pages must not share the buffer, since flushBytes() decodes all of it
        // with one decoder.
        if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
            flushBytes();
        m_bytesCodePage = codePage;
        m_bytes.append(static_cast<char>(b));
    }

    // For text that is already Unicode: the bytes waiting from before must be decoded first to
    // keep the order.
    void appendText(QStringView text) {
        beginOutput();
        flushBytes();
        m_out += text;
    }

    // Paragraph ends are held back until more text follows. No bytes wait while they do: the
    // paragraph end flushed them.
    void beginOutput() {
        // Example: with two ends held, as after \par\par, the next text is preceded by two CR LF,
        // one of them an empty line.
        for (; m_pendingParagraphEnds > 0; --m_pendingParagraphEnds)
            m_out += crLf;
    }

    void flushBytes() {
        if (m_bytes.isEmpty())
            return;
        // The decoder keeps no state between calls, so a character cut off at the end of one batch
        // cannot spoil the next.
        const QString text = decoderFor(m_bytesCodePage).decode(m_bytes);
        m_bytes.clear();
        // Some code pages have line ends or NUL at other bytes (EBCDIC's LF is 0x25).
        for (const QChar c : text)
            if (isCharacter(c.unicode()))
                m_out += c;
    }

    QStringDecoder& decoderFor(int codePage) {
        // Code page numbers are 16-bit; a document may name any number of them, so the unknown
        // ones share the fallback instead of each costing a decoder.
        if (codePage <= 0 || codePage > 0xFFFF)
            codePage = 1252;
        // A new code page starts as a null pointer. The reference stays valid while the recursive
        // call below adds an entry, because unordered_map does not move its values when it grows.
        QStringDecoder*& known = m_decoderOfCodePage[codePage];
        if (known)
            return *known;
        constexpr auto stateless = QStringDecoder::Flag::Stateless;
        if (codePage == 65001) {
            known = &addDecoder(std::make_unique<QStringDecoder>(QStringDecoder::Utf8, stateless));
            return *known;
        }
        const QByteArray number = QByteArray::number(codePage);
        // The same number under different converter names, tried in this order; the first valid
        // decoder wins.
        const QByteArray names[] = {QByteArray("windows-").append(number), QByteArray("cp").append(number),
                                    QByteArray("ibm-").append(number)};
        for (const QByteArray& name : names) {
            auto decoder = std::make_unique<QStringDecoder>(name.constData(), stateless);
            if (decoder->isValid()) {
                known = &addDecoder(std::move(decoder));
                return *known;
            }
        }
        // 1252 ends the recursion with the built-in Latin-1. Another page stores a pointer to the
        // 1252 decoder, so its next lookup returns at once.
        known = codePage == 1252
                    ? &addDecoder(std::make_unique<QStringDecoder>(QStringDecoder::Latin1, stateless))
                    : &decoderFor(1252);
        return *known;
    }

    QStringDecoder& addDecoder(std::unique_ptr<QStringDecoder> decoder) {
        // Each decoder has its own heap allocation, so the pointers in the map survive the growth
        // of this vector.
        m_decoders.push_back(std::move(decoder));
        return *m_decoders.back();
    }

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    bool m_finished = false;
    std::vector<Group> m_stack;
    // Open groups beyond maxDepth; while it is above 0, m_stack does not change.
    std::size_t m_excessDepth = 0;
    int m_fallbackToSkip = 0;
    int m_documentCodePage = 1252;
    int m_defaultFont = 0;
    int m_fontBeingDefined = 0;
    // Font number to code page. It belongs to the document, not to a group, so it outlasts the
    // font table's closing brace.
    std::unordered_map<int, int> m_fontCodePages;
    // Does not own the decoders; several code pages may point to the same one.
    std::unordered_map<int, QStringDecoder*> m_decoderOfCodePage;
    std::vector<std::unique_ptr<QStringDecoder>> m_decoders;
    QByteArray m_bytes;
    // The code page of the bytes now in m_bytes; without a meaning while that is empty.
    int m_bytesCodePage = 0;
    int m_pendingParagraphEnds = 0;
    // The size of m_out just after the latest cell's TAB, -1 before the first cell.
    qsizetype m_cellEndAt = -1;
    QString m_out;
};

} // namespace

// Returns nullopt when the data does not begin as RTF, which differs from an empty string: RTF
// without text. Nothing may precede the opening brace. The returned string is independent of
// `rtf`.
std::optional<QString> rtfPlainText(QByteArrayView rtf) {
    if (!rtf.startsWith("{\\rtf") && !rtf.startsWith("{\\urtf"))
        return std::nullopt;
    return RtfTextExtractor(rtf).run();
}

} // namespace files
