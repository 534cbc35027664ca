#include "tables/SymbolsFile.h"

#include "text/EncodingSniffer.h"
#include "text/LineEnds.h"
#include "text/TextDecoding.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace tables {

using text::isLineEnd;

namespace {

constexpr qint64 ChunkBytes = 64 * 1024;

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

/// The bytes of a tables file without the markers "Tr" and "LNG" that begin its items: the
/// encoding is judged by the keys, values and names, and a Latin marker glued to every Cyrillic
/// key would weigh against each reading alike.
class ItemBytes {
public:
    QByteArray withoutMarkers(QByteArrayView bytes) {
        QByteArray out;
        out.reserve(bytes.size() + m_start.size());
        for (const char c : bytes) {
            if (m_atItemStart) {
                m_start += c;
                if (m_start == "Tr" || m_start == "LNG") {
                    m_start.clear();
                    m_atItemStart = false;
                    continue;
                }
                if (QByteArrayView("Tr").startsWith(m_start) || QByteArrayView("LNG").startsWith(m_start))
                    continue;
                out += m_start;
                m_start.clear();
            } else {
                out += c;
            }
            // Items begin after line ends, blanks, commas and quotes.
            m_atItemStart = c == '\n' || c == '\r' || c == ' ' || c == '\t' || c == ',' || c == '"';
        }
        return out;
    }

private:
    QByteArray m_start;
    bool m_atItemStart = true;
};

/// First pass: the encoding, decided without holding the file. Reads at most `limit` bytes.
/// Returns nullopt when a read fails.
std::optional<SymbolsEncoding> detectEncoding(QFile& file, qint64 limit) {
    SymbolsEncodingSniffer sniffer;
    for (qint64 done = 0; done < limit && !sniffer.full();) {
        const QByteArray chunk = file.read(std::min(ChunkBytes, limit - done));
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                return std::nullopt;
            break;
        }
        sniffer.feed(chunk);
        done += chunk.size();
    }
    return sniffer.result();
}

} // namespace

struct SymbolsEncodingSniffer::State {
    text::EncodingSniffer bytes;
    text::EncodingSniffer items{text::EncodingSniffer::Judged::AsTableItems};
    ItemBytes markersOut;
};

SymbolsEncodingSniffer::SymbolsEncodingSniffer() : m(std::make_unique<State>()) {}
SymbolsEncodingSniffer::~SymbolsEncodingSniffer() = default;

void SymbolsEncodingSniffer::feed(QByteArrayView bytes) {
    m->bytes.feed(bytes);
    if (!m->items.full())
        m->items.feed(m->markersOut.withoutMarkers(bytes));
}

bool SymbolsEncodingSniffer::full() const {
    return m->bytes.full() && m->items.full();
}

SymbolsEncoding SymbolsEncodingSniffer::result() const {
    const text::TextEncoding encoding = m->bytes.result();
    const qsizetype mark = m->bytes.markLength();
    if (mark > 0 || encoding == text::TextEncoding::Utf16LE || encoding == text::TextEncoding::Utf16BE)
        return {encoding, mark};
    return {m->items.result(), 0};
}

SymbolsEncoding symbolsEncoding(QByteArrayView bytes) {
    SymbolsEncodingSniffer sniffer;
    sniffer.feed(bytes);
    return sniffer.result();
}

SymbolsItem classifySymbolsItem(QStringView item) {
    SymbolsItem result;
    if (item.startsWith(u"LNG")) {
        result.kind = SymbolsItemKind::Header;
        result.name = item.size() > 4 ? item.sliced(4).toString() : QString();
        return result;
    }
    if (item.startsWith(u"Tr")) {
        const qsizetype p = item.indexOf(u'=', 2);
        if (p < 0)
            return result;
        result.kind = SymbolsItemKind::Pair;
        result.source = item.sliced(2, p - 2).toString();
        result.target = item.sliced(p + 1).toString();
    }
    return result;
}

SymbolsItemSplitter::SymbolsItemSplitter(Sink sink, Items items)
    : m_sink(std::move(sink)), m_tablesOnly(items == Items::TablesOnly) {}

void SymbolsItemSplitter::append(QStringView text) {
    if (m_dropping)
        return;
    m_item.append(text);
    // Decided by the first three characters; trailing blanks dropped later never change them.
    const QStringView head = QStringView(m_item).first(std::min<qsizetype>(m_item.size(), 3));
    if (m_tablesOnly && !QStringView(u"LNG").startsWith(head) && !head.startsWith(u"Tr") &&
        !QStringView(u"Tr").startsWith(head)) {
        m_dropping = true;
        m_item.clear();
    }
}

void SymbolsItemSplitter::endItem() {
    if (m_state == State::Unquoted)
        m_item.truncate(m_kept);
    if (!m_dropping && !m_item.isEmpty())
        m_sink(m_item);
    m_item.truncate(0);
    m_kept = 0;
    m_dropping = false;
    m_state = State::BeforeItem;
}

void SymbolsItemSplitter::feed(QStringView text) {
    // Works a run of ordinary characters at a time: one character at a time was the slow part
    // of reading a big file.
    const qsizetype n = text.size();
    const auto scanTo = [&text, n](qsizetype from, auto stop) {
        while (from < n && !stop(text[from]) && !isLineEnd(text[from]))
            ++from;
        return from;
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (m_afterCr) {
            m_afterCr = false;
            if (c == u'\n') {
                ++i;
                continue;
            }
        }
        if (isLineEnd(c)) {
            m_afterCr = c == u'\r';
            if (m_state == State::AfterQuote)
                m_state = State::BeforeItem;
            else if (m_state != State::BeforeItem)
                endItem();
            ++i;
            continue;
        }
        switch (m_state) {
        case State::BeforeItem:
            if (c == u'"') {
                m_state = State::Quoted;
                ++i;
            } else if (isBlank(c) || c == u',') {
                ++i;
            } else {
                m_state = State::Unquoted;
            }
            break;
        case State::Unquoted: {
            const qsizetype j = scanTo(i, [](QChar x) { return x == u','; });
            qsizetype last = j;
            while (last > i && isBlank(text[last - 1]))
                --last;
            const qsizetype before = m_item.size();
            append(text.sliced(i, j - i));
            if (last > i)
                m_kept = before + (last - i);
            if (j < n && text[j] == u',') {
                endItem();
                i = j + 1;
            } else {
                i = j;
            }
            break;
        }
        case State::Quoted: {
            const qsizetype j = scanTo(i, [](QChar x) { return x == u'"'; });
            append(text.sliced(i, j - i));
            if (j < n && text[j] == u'"') {
                endItem();
                m_state = State::AfterQuote;
                i = j + 1;
            } else {
                i = j;
            }
            break;
        }
        case State::AfterQuote: {
            const qsizetype j = scanTo(i, [](QChar x) { return x == u','; });
            if (j < n && text[j] == u',') {
                m_state = State::BeforeItem;
                i = j + 1;
            } else {
                i = j;
            }
            break;
        }
        }
    }
}

void SymbolsItemSplitter::finish() {
    if (m_state == State::Unquoted || m_state == State::Quoted)
        endItem();
    m_state = State::BeforeItem;
    m_afterCr = false;
}

SymbolsReadStatus readSymbolsFile(const QString& fileName,
                                  const std::function<void(const SymbolsItem&)>& onItem) {
    const QFileInfo info(fileName);
    if (!info.exists()) {
        // Only a missing file in a folder that is there counts as missing: with the folder gone
        // the file could not be created either.
        return QFileInfo(info.absolutePath()).isDir() ? SymbolsReadStatus::Missing
                                                      : SymbolsReadStatus::Failed;
    }
    // Folders, devices and pipes are no tables file; a pipe could block the reader for good.
    if (!info.isFile())
        return SymbolsReadStatus::Failed;

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return SymbolsReadStatus::Failed;

    // A file that grows while it is read (a log written into it, /proc-like files) is read as
    // far as it reached when opened: it would otherwise be read without end.
    const qint64 limit = file.size();
    const std::optional<SymbolsEncoding> encoding = detectEncoding(file, limit);
    if (!encoding || !file.seek(encoding->mark))
        return SymbolsReadStatus::Failed;
    text::TextDecoder decoder(encoding->encoding);

    SymbolsItemSplitter splitter(
        [&onItem](const QString& item) {
            const SymbolsItem classified = classifySymbolsItem(item);
            if (classified.kind != SymbolsItemKind::Other)
                onItem(classified);
        },
        SymbolsItemSplitter::Items::TablesOnly);
    for (qint64 done = encoding->mark; done < limit;) {
        const QByteArray chunk = file.read(std::min(ChunkBytes, limit - done));
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                return SymbolsReadStatus::Failed;
            break;
        }
        done += chunk.size();
        splitter.feed(decoder.decode(chunk));
    }
    splitter.feed(decoder.finish());
    splitter.finish();
    return SymbolsReadStatus::Ok;
}

} // namespace tables
