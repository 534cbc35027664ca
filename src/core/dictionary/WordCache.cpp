// The words a reader has read: each thread's own, and the reader's shared cache behind them.

#include "dictionary/WordReader.h"

#include <mutex>
#include <shared_mutex>

namespace dictionary {

namespace {

quint64 wordHash(QStringView word) {
    quint64 h = 0xcbf29ce484222325ull;
    for (QChar u : word)
        h = (h ^ u.unicode()) * 0x100000001b3ull;
    return h;
}

// Each thread keeps the words it has read, without a lock, as long as it reads for the same
// reader (bounded: it starts again past LocalWords); the reader's shared cache is behind them.
constexpr qsizetype LocalWords = 32768;
// A shard of the shared cache starts again past this: about 0.5 KiB a word, for all shards
// together about 64 MiB at most.
constexpr qsizetype ShardWords = 8192;
struct LocalCache {
    quint64 owner = 0;
    QHash<quint64, std::shared_ptr<const WordReader::Entry>> words;
};
thread_local LocalCache local;

size_t contextIndex(const WordContext& context) {
    const int way = context.way >= 0 && context.way < WayCount ? context.way : TableWay;
    return 2 * size_t(way) + (context.restoreYo ? 1 : 0);
}

} // namespace

const Reading& WordReader::Entry::in(const WordContext& context) const {
    return readings[inContext[contextIndex(context)]];
}

Reading WordReader::read(QStringView word, QStringView tableReading, const WordContext& context) const {
    // The reading in the text's way, then by the word before where that way leaves several.
    auto inSentence = [&](const Entry& entry) {
        const Reading& r = entry.in(context);
        if (context.way <= TableWay || context.way >= WayCount || context.previous.isEmpty() ||
            entry.options.size() < 2)
            return r;
        return afterPrevious(entry, r, word, context);
    };
    const quint64 hash = wordHash(word);
    LocalCache& mine = local;
    if (mine.owner != m_id) {
        mine.owner = m_id;
        mine.words.clear();
    }
    if (const auto it = mine.words.constFind(hash); it != mine.words.constEnd() && (*it)->word == word)
        return inSentence(**it);
    Shard& shard = m_cache[size_t(hash % ShardCount)];
    std::shared_ptr<const Entry> entry;
    {
        const std::shared_lock lock(shard.mutex);
        if (const auto it = shard.words.constFind(hash); it != shard.words.constEnd() && (*it)->word == word)
            entry = *it;
    }
    if (!entry) {
        entry = readUncached(word, tableReading);
        const std::unique_lock lock(shard.mutex);
        if (shard.words.size() >= ShardWords)
            shard.words.clear();
        shard.words.insert(hash, entry);
    }
    if (mine.words.size() >= LocalWords)
        mine.words.clear();
    mine.words.insert(hash, entry);
    return inSentence(*entry);
}

} // namespace dictionary
