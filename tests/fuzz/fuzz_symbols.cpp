// Every reader of Symbols.ini over any bytes: the item reader, the direction entries, the
// additional table of a run and the viewer. Each must agree with the items the file is read as;
// any disagreement aborts.
#include "tables/AddSymbolsModel.h"
#include "tables/AdditionalTableLoader.h"
#include "tables/DirectionEntries.h"
#include "tables/SymbolsFile.h"
#include "text/TextDecoding.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QString Reverse = QStringLiteral(" <-");

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

/// One file per process: libFuzzer runs many inputs in one process.
const QString& symbolsPath() {
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("Symbols.ini"));
    return path;
}

bool writeFile(const QString& path, const uint8_t* data, size_t size) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

/// The header and pair items of decoded text, the text fed to the splitter in slices whose
/// lengths come from `lengths` (cycled; none feeds the whole text at once).
QList<tables::SymbolsItem> splitInPieces(const QString& text, QByteArrayView lengths,
                                         tables::SymbolsItemSplitter::Items kept) {
    QList<tables::SymbolsItem> items;
    tables::SymbolsItemSplitter splitter(
        [&items](const QString& item) {
            const tables::SymbolsItem c = tables::classifySymbolsItem(item);
            if (c.kind != tables::SymbolsItemKind::Other)
                items.append(c);
        },
        kept);
    if (lengths.isEmpty()) {
        splitter.feed(text);
    } else {
        qsizetype at = 0;
        for (qsizetype k = 0; at < text.size(); ++k) {
            const qsizetype n =
                std::min<qsizetype>(1 + uchar(lengths[k % lengths.size()]) % 9, text.size() - at);
            splitter.feed(QStringView(text).sliced(at, n));
            at += n;
        }
    }
    splitter.finish();
    return items;
}

bool sameItems(const QList<tables::SymbolsItem>& a, const QList<tables::SymbolsItem>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].name != b[i].name || a[i].source != b[i].source ||
            a[i].target != b[i].target)
            return false;
    }
    return true;
}

void checkItem(const tables::SymbolsItem& item) {
    for (const QString* s : {&item.name, &item.source, &item.target})
        check(!s->contains(u'\r') && !s->contains(u'\n'), "an item holds a line end");
    if (item.kind == tables::SymbolsItemKind::Pair)
        check(!item.source.contains(u'='), "a pair's source holds an =");
    else
        check(item.source.isEmpty() && item.target.isEmpty(), "a header has a pair");
}

/// The table a run converts with, worked out from the items alone.
engine::AdditionalTable expectedTable(const QList<tables::SymbolsItem>& items, const QString& entry) {
    engine::AdditionalTable t;
    for (const tables::SymbolsItem& item : items) {
        if (item.kind == tables::SymbolsItemKind::Header) {
            t.AddDirection = item.name == entry ? 1 : item.name + Reverse == entry ? 2 : 0;
        } else if (t.AddDirection != 0) {
            t.keys.append(t.AddDirection == 1 ? item.source : item.target);
            t.values.append(t.AddDirection == 1 ? item.target : item.source);
            ++t.count;
        }
    }
    return t;
}

/// The pairs the viewer shows after choosing `name`: those under every header of that name.
QStringList expectedViewerSources(const QList<tables::SymbolsItem>& items, const QString& name) {
    QStringList sources;
    bool under = false;
    for (const tables::SymbolsItem& item : items) {
        if (item.kind == tables::SymbolsItemKind::Header)
            under = item.name == name;
        else if (under)
            sources.append(item.source);
    }
    return sources;
}

void checkTable(const QString& path, const QList<tables::SymbolsItem>& items, const QString& entry) {
    const engine::AdditionalTable t = tables::loadAdditionalTable(path, entry);
    check(t.keys.size() == t.values.size() && t.keys.size() == t.count, "keys, values and count differ");
    const engine::AdditionalTable e = expectedTable(items, entry);
    check(t.keys == e.keys && t.values == e.values && t.AddDirection == e.AddDirection,
          "the loaded table is not the pairs of its sections");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString& path = symbolsPath();
    check(!path.isEmpty() && writeFile(path, data, size), "cannot write the file");
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // The item reader, and the same text cut up whole and in small slices.
    QList<tables::SymbolsItem> items;
    const tables::SymbolsReadStatus status =
        tables::readSymbolsFile(path, [&items](const tables::SymbolsItem& item) { items.append(item); });
    check(status == tables::SymbolsReadStatus::Ok, "an existing file did not read");
    for (const tables::SymbolsItem& item : items)
        checkItem(item);
    // The file reader holds header and pair items only; splitting everything must agree. A
    // tables file is judged by its items, so its text is decoded as the tables reader decides.
    const tables::SymbolsEncoding encoding = tables::symbolsEncoding(bytes);
    const QString text = text::decodeTextIn(QByteArrayView(bytes).sliced(encoding.mark), encoding.encoding);
    using Items = tables::SymbolsItemSplitter::Items;
    check(sameItems(items, splitInPieces(text, {}, Items::All)), "the file reads other than its whole text");
    const QByteArrayView lengths = QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 16));
    check(sameItems(items, splitInPieces(text, lengths, Items::All)), "the text reads differently in slices");
    check(sameItems(items, splitInPieces(text, lengths, Items::TablesOnly)),
          "keeping table items only reads differently in slices");

    QStringList headers;
    for (const tables::SymbolsItem& item : items)
        if (item.kind == tables::SymbolsItemKind::Header)
            headers.append(item.name);

    // Direction entries: name, name + " <-", per header in file order.
    const auto loaded = tables::LoadFile(path);
    check(loaded.has_value(), "an existing file reported missing");
    const QStringList& entries = loaded.value();
    check(entries.size() == 2 * headers.size(), "not two entries per header");
    for (qsizetype i = 0; i < headers.size(); ++i)
        check(entries[2 * i] == headers[i] && entries[2 * i + 1] == headers[i] + Reverse,
              "entries are not name / name <- pairs");

    // The run's table for the first, a middle and the last entry both ways, and for none.
    if (!headers.isEmpty()) {
        for (const qsizetype i : {qsizetype(0), headers.size() / 2, headers.size() - 1}) {
            checkTable(path, items, entries[2 * i]);
            checkTable(path, items, entries[2 * i + 1]);
        }
    }
    check(tables::loadAdditionalTable(path, QStringLiteral("\u0001 no such table")).count == 0,
          "a table for an entry the file does not name");

    // The viewer: distinct names in order of first appearance, then a switch and back.
    tables::AddSymbolsModel viewer;
    check(viewer.LoadSymbols(path) == tables::SymbolsReadStatus::Ok, "the viewer did not read");
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& name : headers) {
        if (!seen.contains(name)) {
            seen.insert(name);
            distinct.append(name);
        }
    }
    check(viewer.names() == distinct, "the viewer's list is not the distinct names");
    check(viewer.SrcSymbols().size() == viewer.EndSymbols().size(), "sources and targets differ in number");
    check(viewer.scrollMaximum() >= 0 &&
              viewer.scrollMaximum() + tables::AddSymbolsModel::RowCount >= viewer.CountSymbols(),
          "the scroll range misses pairs");
    tables::SymbolsReadStatus chosen = tables::SymbolsReadStatus::Failed;
    check(!viewer.chooseTable(0, path, chosen), "choosing the table on show read the file");
    if (distinct.size() > 1) {
        const int last = int(distinct.size() - 1);
        check(viewer.chooseTable(last, path, chosen) && chosen == tables::SymbolsReadStatus::Ok,
              "a switch did not read");
        check(viewer.SrcSymbols() == expectedViewerSources(items, distinct[last]),
              "a switch shows other pairs");
        check(viewer.chooseTable(0, path, chosen), "switching back did not read");
        check(viewer.SrcSymbols() == expectedViewerSources(items, distinct[0]),
              "switching back shows other pairs");
    }
    return 0;
}
