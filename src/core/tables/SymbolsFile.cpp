#include "tables/SymbolsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace tables {

namespace {

constexpr qint64 ChunkBytes = 64 * 1024;

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}
bool isLineEnd(QChar c) {
    return c == u'\r' || c == u'\n';
}

/// Feeds bytes through a decoder for its error state only. decode() is lazy: the bytes are
/// looked at only when its result is taken as text.
void runDecoder(QStringDecoder& decoder, QByteArrayView bytes) {
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
}

enum class FileEncoding { Utf8WithBom, Utf8, Windows1251, Utf16LE, Utf16BE };

/// First pass: the encoding rule of text::decodeText, decided without holding the file.
/// Returns false when a read fails.
bool detectEncoding(QFile& file, FileEncoding& encoding) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    bool first = true;
    bool nonAscii = false;
    while (true) {
        const QByteArray chunk = file.read(ChunkBytes);
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                return false;
            break;
        }
        if (first && chunk.startsWith("\xEF\xBB\xBF")) {
            encoding = FileEncoding::Utf8WithBom;
            return true;
        }
        // Notepad's "Unicode" and "Unicode big endian".
        if (first && (chunk.startsWith("\xFF\xFE") || chunk.startsWith("\xFE\xFF"))) {
            encoding = chunk.startsWith("\xFF\xFE") ? FileEncoding::Utf16LE : FileEncoding::Utf16BE;
            return true;
        }
        first = false;
        for (qsizetype i = 0; !nonAscii && i < chunk.size(); ++i)
            nonAscii = static_cast<unsigned char>(chunk[i]) >= 0x80;
        if (nonAscii)
            runDecoder(utf8, chunk);
        if (utf8.hasError()) {
            encoding = FileEncoding::Windows1251;
            return true;
        }
    }
    if (!nonAscii) {
        encoding = FileEncoding::Utf8; // plain ASCII reads the same either way
        return true;
    }
    // A sequence cut off by the end of the file is held back by the stateful decoder rather
    // than reported; one more plain byte turns it into an error.
    runDecoder(utf8, "\n");
    encoding = utf8.hasError() ? FileEncoding::Windows1251 : FileEncoding::Utf8;
    return true;
}

qint64 markBytes(FileEncoding encoding) {
    switch (encoding) {
    case FileEncoding::Utf8WithBom:
        return 3;
    case FileEncoding::Utf16LE:
    case FileEncoding::Utf16BE:
        return 2;
    case FileEncoding::Utf8:
    case FileEncoding::Windows1251:
        break;
    }
    return 0;
}

/// Decodes the bytes after the byte-order mark as text::decodeText does.
QStringDecoder decoderFor(FileEncoding encoding) {
    switch (encoding) {
    case FileEncoding::Utf16LE:
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::ConvertInitialBom);
    case FileEncoding::Utf16BE:
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::ConvertInitialBom);
    case FileEncoding::Windows1251:
        return QStringDecoder("windows-1251");
    case FileEncoding::Utf8WithBom:
    case FileEncoding::Utf8:
        break;
    }
    return QStringDecoder(QStringDecoder::Utf8);
}

} // namespace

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

    FileEncoding encoding = FileEncoding::Windows1251;
    if (!detectEncoding(file, encoding) || !file.seek(markBytes(encoding)))
        return SymbolsReadStatus::Failed;

    QStringDecoder decoder = decoderFor(encoding);
    if (!decoder.isValid())
        return SymbolsReadStatus::Failed;

    SymbolsItemSplitter splitter(
        [&onItem](const QString& item) {
            const SymbolsItem classified = classifySymbolsItem(item);
            if (classified.kind != SymbolsItemKind::Other)
                onItem(classified);
        },
        SymbolsItemSplitter::Items::TablesOnly);
    while (true) {
        const QByteArray chunk = file.read(ChunkBytes);
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                return SymbolsReadStatus::Failed;
            break;
        }
        const QString text = decoder.decode(chunk);
        splitter.feed(text);
    }
    splitter.finish();
    return SymbolsReadStatus::Ok;
}

} // namespace tables
