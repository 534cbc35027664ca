#pragma once

#include "text/TextEncoding.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>

namespace tables {

/// What one item of Symbols.ini is. Tested in this order, case-sensitively.
enum class SymbolsItemKind {
    /// Begins with "LNG"; the table name is the item from its 5th character on.
    Header,
    /// Begins with "Tr" and holds an "=": source from the 3rd character up to the first "=",
    /// target after it.
    Pair,
    /// Anything else, a "Tr" item without "=" among them. Every reader passes these over.
    Other,
};

struct SymbolsItem {
    SymbolsItemKind kind = SymbolsItemKind::Other;
    /// Header: the table name, possibly empty.
    QString name;
    /// Pair: source and target, both possibly empty.
    QString source;
    QString target;
};

/// Sorts one item (as the splitter gives it) into header, pair or other.
/// classifySymbolsItem(u"LNG Знаки") is a header named "Знаки"; u"Tr:-==тире" a pair with
/// source ":-" and target "=тире"; u"Trx" and u"lng x" are other items.
SymbolsItem classifySymbolsItem(QStringView item);

/// Cuts decoded text into the items of Symbols.ini. Text may be fed in slices of any size
/// (a CR at the end of one slice and an LF at the start of the next are one line end); call
/// finish() after the last slice. Holds nothing but the item being read, so memory stays
/// within the longest line (within the longest header or pair item with Items::TablesOnly).
///
/// How an item is read:
/// - Spaces and tabs in front of an item are skipped.
/// - CR LF, a lone CR and a lone LF each end a line (files saved on any system read alike).
/// - An item that begins with a double quote runs to the next double quote, commas included;
///   the quotes are not part of it. Text after the closing quote up to the next comma or line
///   end is dropped. A quote that is never closed ends at the line end, so one stray quote
///   cannot swallow the tables below it.
/// - Any other item runs to the next comma or line end. Spaces and tabs at its end are dropped:
///   they are invisible in an editor and almost always left by accident; quote the item to
///   keep them. A double quote inside such an item is an ordinary character.
/// - Empty items (blank lines, ",,") are not passed on: they are ignored anyway.
class SymbolsItemSplitter {
public:
    using Sink = std::function<void(const QString& item)>;

    enum class Items {
        All,
        /// Only items that begin with "LNG" or "Tr" are passed on; others are not even held, so
        /// an ignored line of any length (a binary file without line ends) costs no memory.
        TablesOnly,
    };

    explicit SymbolsItemSplitter(Sink sink, Items items = Items::All);

    void feed(QStringView text);
    /// Passes on the item the text ended in, if any. The splitter can then be fed anew.
    void finish();

private:
    enum class State { BeforeItem, Unquoted, Quoted, AfterQuote };

    void append(QStringView text);
    void endItem();

    Sink m_sink;
    QString m_item;
    /// Length of m_item without trailing spaces and tabs (unquoted items only).
    qsizetype m_kept = 0;
    State m_state = State::BeforeItem;
    bool m_afterCr = false;
    bool m_tablesOnly = false;
    /// The item being read can be no header or pair item and is not held (TablesOnly).
    bool m_dropping = false;
};

/// The encoding of a tables file and the bytes of its byte-order mark.
struct SymbolsEncoding {
    text::TextEncoding encoding = text::TextEncoding::Utf8;
    qsizetype mark = 0;
};

/// Decides the encoding of a tables file from its bytes, fed in slices of any size: a
/// byte-order mark and UTF-16 by the file's own bytes, else by its items without the markers
/// "Tr" and "LNG" that begin them (text::EncodingSniffer::Judged::AsTableItems): a Latin marker
/// glued to every Cyrillic key would weigh against each reading alike.
class SymbolsEncodingSniffer {
public:
    SymbolsEncodingSniffer();
    ~SymbolsEncodingSniffer();
    SymbolsEncodingSniffer(const SymbolsEncodingSniffer&) = delete;
    SymbolsEncodingSniffer& operator=(const SymbolsEncodingSniffer&) = delete;

    void feed(QByteArrayView bytes);
    /// Whether more bytes change nothing.
    bool full() const;
    SymbolsEncoding result() const;

private:
    struct State;
    std::unique_ptr<State> m;
};

/// The encoding readSymbolsFile() reads a file of these bytes in.
SymbolsEncoding symbolsEncoding(QByteArrayView bytes);

/// How reading Symbols.ini ended. Callers follow their own rules for each.
enum class SymbolsReadStatus {
    Ok,
    /// The file does not exist in an existing folder.
    Missing,
    /// Anything else: the folder is missing, the path is a folder or no regular file, the file
    /// cannot be opened or a read failed part-way (the items read before it were passed on).
    Failed,
};

/// Reads Symbols.ini front to back and calls onItem for every header and pair item, in file
/// order; other items are not passed on. Every reader of the file goes through here.
///
/// Encoding: decided by text::EncodingSniffer, as for every text file the program reads. The
/// file is read twice in chunks, once to decide the encoding and once to cut it into items, so
/// time is linear and memory stays within a chunk and the longest header or pair item. Only the
/// bytes the file held when it was opened are read: one that keeps growing ends all the same.
SymbolsReadStatus readSymbolsFile(const QString& fileName,
                                  const std::function<void(const SymbolsItem&)>& onItem);

} // namespace tables
