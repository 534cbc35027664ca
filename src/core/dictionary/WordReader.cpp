#include "dictionary/WordReader.h"

#include "dictionary/BriefLock.h"
#include "dictionary/Speller.h"
#include "dictionary/Ways.h"
#include "engine/Alphabet.h"

#include <algorithm>
#include <atomic>

namespace dictionary {

namespace {

// Word counts of Russian prose, most frequent first: tools/make-russian-words.py.
struct WordCount {
    const char16_t* word;
    int count;
};
constexpr WordCount WordCounts[] = {
#include "dictionary/RussianWords.inc"
};

// log2(P(next | previous) * 34) in sixteenths of a bit, the sniffer's letter pairs
// (tools/make-russian-bigrams.py); order PairLetters, then the word boundary.
constexpr qint16 Pairs[34][34] = {
#include "text/RussianBigrams.inc"
};
constexpr char16_t PairLetters[] = u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
constexpr int Boundary = 33;

int pairIndex(char16_t c) {
    for (int i = 0; i < 33; ++i)
        if (PairLetters[i] == c)
            return i;
    return Boundary;
}

const QHash<QStringView, int>& wordCounts() {
    static const QHash<QStringView, int> counts = [] {
        QHash<QStringView, int> h;
        h.reserve(int(std::size(WordCounts)));
        for (const WordCount& w : WordCounts)
            h.insert(QStringView(w.word), w.count);
        return h;
    }();
    return counts;
}

int countOf(const QString& word) {
    return wordCounts().value(QStringView(word), 0);
}

// The consonants a dropped soft sign may follow.
bool takesSoftSign(char16_t c) {
    return QStringView(u"бвдзлмнпрстфчшщж").contains(c);
}

// A letter pair below this (in sixteenths of a bit) is as good as never seen in Russian: the
// dictionary is not asked about a reading that holds one (a check of a non-word costs hunspell
// about 10 microseconds).
constexpr int MinPair = -180;

bool plausible(const QString& s) {
    int last = Boundary;
    for (QChar u : s) {
        const int i = pairIndex(u.unicode());
        if (Pairs[last][i] < MinPair)
            return false;
        last = i;
    }
    return Pairs[last][Boundary] >= MinPair;
}

bool allCyrillic(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return engine::LetterIndex(c.unicode()) >= 0; });
}

enum class Capitals { None, First, All };

Capitals capitalsOf(QStringView word) {
    int letters = 0, upper = 0;
    bool firstUpper = false;
    for (QChar c : word) {
        if (!isLatinLetter(c.unicode()))
            continue;
        if (letters == 0)
            firstUpper = c.isUpper();
        ++letters;
        upper += c.isUpper();
    }
    if (letters >= 2 && upper == letters)
        return Capitals::All;
    return firstUpper ? Capitals::First : Capitals::None;
}

QString withCapitals(const QString& lower, Capitals capitals) {
    switch (capitals) {
    case Capitals::All:
        return engine::upperSimple(lower);
    case Capitals::First:
        return lower.isEmpty() ? lower : engine::upperSimple(lower.left(1)) + lower.mid(1);
    case Capitals::None:
        break;
    }
    return lower;
}

// Numbers the readers, for the threads' own caches.
std::atomic<quint64> readers{0};

constexpr int BeamWidth = 32;
constexpr int CostBits = 3;
// A valid reading replaces the table's valid one only when its word is this many times as frequent,
// and seen at least OverrideLeast times.
constexpr int OverrideRatio = 8;
constexpr int OverrideLeast = 20;
constexpr int OverrideCost = 2;
// Candidates checked after the first valid one that is not the table's.
constexpr int ChecksAfterValid = 3;

} // namespace

struct WordReader::Edge {
    int length; // source units consumed
    QString out;
    int cost;
    int first; // the pair indexes of its first and last letters
    int last;
    int inner; // its own letter pairs
};

struct WordReader::Candidate {
    QString out;
    int cost = 0;
    int score = 0; // letter pairs, sixteenths of a bit
    int last = Boundary;
};

WordReader::WordReader(std::shared_ptr<const Speller> speller, const engine::StandardTable& table)
    : m_speller(std::move(speller)), m_id(++readers) {
    for (int i = 0; i < engine::LetterCount; ++i) {
        const QString& e = table[size_t(i)];
        // As the table's step: w, x and q are read by their fixed rule, and only lower-case
        // entries of one to three units ever match; words are ASCII, so only ASCII entries can.
        const bool ascii = std::all_of(e.begin(), e.end(), [](QChar u) { return u.unicode() < 128; });
        if (e.isEmpty() || e.size() > 3 || !ascii || e != e.toLower() || e.startsWith(u'w') ||
            e.startsWith(u'x') || e.startsWith(u'q'))
            continue;
        m_alternatives[e[0].unicode()].push_back({e, engine::GetLetter(i), 1, true});
    }
    for (const Way& way : commonWays()) {
        m_softSigns |= way.dropsSoftSign;
        for (const Spelling& sp : way.spellings)
            m_alternatives[sp.latin[0]].push_back(
                {QString::fromUtf16(sp.latin), QString::fromUtf16(sp.cyrillic), 2, false});
    }
}

WordReader::~WordReader() = default;

std::vector<WordReader::Candidate> WordReader::build(QStringView w) const {
    const qsizetype n = w.size();
    // The edges that leave each position.
    std::vector<std::vector<Edge>> edges{size_t(n)};
    auto add = [&](qsizetype p, int length, const QString& out, int cost) {
        for (Edge& e : edges[size_t(p)])
            if (e.length == length && e.out == out) {
                e.cost = std::min(e.cost, cost);
                return;
            }
        Edge e{length, out, cost, Boundary, Boundary, 0};
        for (QChar u : out) {
            const int i = pairIndex(u.unicode());
            if (e.first == Boundary)
                e.first = i;
            else
                e.inner += Pairs[e.last][i];
            e.last = i;
        }
        edges[size_t(p)].push_back(std::move(e));
    };
    for (qsizetype p = 0; p < n; ++p) {
        const char16_t c = w[p].unicode();
        const QStringView rest = w.sliced(p);
        const std::vector<Alternative>* here = c < 128 ? &m_alternatives[c] : nullptr;
        // The table's own step first: its fixed rules, else the longest entry, lowest index first
        // (the alternatives list a letter's table entries first, in index order).
        if (c == u'w' || c == u'x' || c == u'q') {
            add(p, 1,
                c == u'w'   ? QStringLiteral("в")
                : c == u'x' ? QStringLiteral("кс")
                            : QStringLiteral("кв"),
                0);
        } else {
            const Alternative* best = nullptr;
            if (here)
                for (const Alternative& e : *here)
                    if (e.fromTable && (!best || e.latin.size() > best->latin.size()) &&
                        rest.startsWith(e.latin))
                        best = &e;
            add(p, best ? int(best->latin.size()) : 1, best ? best->out : QString(QChar(c)), 0);
        }
        if (!here)
            continue;
        for (const Alternative& e : *here)
            if (rest.startsWith(e.latin))
                add(p, int(e.latin.size()), e.out, e.cost);
        if (m_softSigns) {
            const size_t count = edges[size_t(p)].size();
            for (size_t k = 0; k < count; ++k) {
                const Edge e = edges[size_t(p)][k];
                if (!e.out.isEmpty() && takesSoftSign(e.out.back().unicode()) &&
                    (p + e.length == n || w[p + e.length] != u'\''))
                    add(p, e.length, e.out + QStringLiteral("ь"), e.cost + 2);
            }
        }
    }

    // The beam keeps readings by distance and letter pairs together, a unit of distance weighing
    // as much as CostBits bits of pairs, so that a reading far from the table but likely as Russian
    // is not crowded out by near ones made of unlikely pairs. A partial reading is a step back to
    // the one it grew from, its text told apart from others by a hash of it.
    struct Partial {
        int parent; // index in the partials of the position the edge starts at
        int from;   // that position
        const Edge* edge;
        int cost;
        int score;
        int last;
        quint64 hash;
        int key() const { return cost * CostBits * 16 - score; }
    };
    auto better = [](const Partial& a, const Partial& b) {
        return a.key() != b.key() ? a.key() < b.key() : a.cost < b.cost;
    };
    std::vector<std::vector<Partial>> at{size_t(n + 1)};
    // Where each text that reaches a position stands in its partials: one partial per text, the best.
    constexpr size_t Slots = 1024;
    std::vector<std::vector<int>> seen{size_t(n + 1)};
    auto put = [&](size_t to, const Partial& next) {
        std::vector<int>& table = seen[to];
        if (table.empty())
            table.assign(Slots, -1);
        for (size_t h = size_t(next.hash) & (Slots - 1);; h = (h + 1) & (Slots - 1)) {
            if (table[h] < 0) {
                if (at[to].size() >= Slots / 2)
                    return; // more than a beam ever needs
                table[h] = int(at[to].size());
                at[to].push_back(next);
                return;
            }
            Partial& old = at[to][size_t(table[h])];
            if (old.hash == next.hash) {
                if (better(next, old))
                    old = next;
                return;
            }
        }
    };
    auto prune = [&](std::vector<Partial>& here) {
        if (here.size() > size_t(BeamWidth)) {
            std::nth_element(here.begin(), here.begin() + BeamWidth, here.end(), better);
            here.resize(BeamWidth);
        }
        std::sort(here.begin(), here.end(), better);
    };
    at[0].push_back({-1, -1, nullptr, 0, 0, Boundary, 0});
    for (qsizetype p = 0; p < n; ++p) {
        auto& here = at[size_t(p)];
        prune(here);
        seen[size_t(p)] = {};
        for (int k = 0; k < int(here.size()); ++k) {
            const Partial& c = here[size_t(k)];
            for (const Edge& e : edges[size_t(p)]) {
                Partial next{k,      int(p), &e, c.cost + e.cost, c.score + Pairs[c.last][e.first] + e.inner,
                             e.last, c.hash};
                for (QChar u : e.out)
                    next.hash = (next.hash ^ u.unicode()) * 0x100000001b3ull;
                put(size_t(p + e.length), next);
            }
        }
    }
    auto& done = at[size_t(n)];
    for (Partial& c : done)
        c.score += Pairs[c.last][Boundary];
    prune(done);
    std::vector<Candidate> out;
    for (size_t k = 0; k < done.size() && k < size_t(MaxCandidates); ++k) {
        const Edge* path[MaxWordUnits + 1];
        int steps = 0;
        for (const Partial* c = &done[k]; c->edge && steps <= MaxWordUnits;
             c = &at[size_t(c->from)][size_t(c->parent)])
            path[steps++] = c->edge;
        QString text;
        text.reserve(2 * steps);
        while (steps > 0)
            text += path[--steps]->out;
        out.push_back({text, done[k].cost, done[k].score, done[k].last});
    }
    return out;
}

QStringList WordReader::candidates(QStringView lowerWord) const {
    QStringList out;
    for (const Candidate& c : build(lowerWord))
        out << c.out;
    return out;
}

namespace {

quint64 wordHash(QStringView word) {
    quint64 h = 0xcbf29ce484222325ull;
    for (QChar u : word)
        h = (h ^ u.unicode()) * 0x100000001b3ull;
    return h;
}

// Each thread keeps the words it read last without a lock; the reader's shared cache is behind them.
constexpr qsizetype LocalWords = 2048;
struct LocalCache {
    quint64 owner = 0;
    QHash<quint64, WordReader::Entry> words;
};
thread_local LocalCache local;

} // namespace

Reading WordReader::read(QStringView word, QStringView tableReading) const {
    const quint64 hash = wordHash(word);
    if (local.owner != m_id) {
        local.owner = m_id;
        local.words.clear();
    }
    if (const auto it = local.words.constFind(hash); it != local.words.constEnd() && it->word == word)
        return it->reading;
    auto keep = [&](const Reading& reading) {
        if (local.words.size() >= LocalWords)
            local.words.clear();
        local.words.insert(hash, {word.toString(), reading, true});
    };
    Shard& shard = m_cache[size_t(hash % ShardCount)];
    auto lock = lockBriefly(shard.mutex);
    for (;;) {
        const auto it = shard.words.constFind(hash);
        if (it == shard.words.constEnd() || it->word != word)
            break;
        if (it->ready) {
            const Reading r = it->reading;
            lock.unlock();
            keep(r);
            return r;
        }
        // Another thread is reading the word (the workers meet the same new words at once).
        shard.done.wait(lock);
    }
    // Bounded: a shard that fills up starts again (about 12 MiB for all of them); a thread that
    // waited for a word then gone reads it itself.
    if (shard.words.size() >= 4096)
        shard.words.clear();
    shard.words.insert(hash, {word.toString(), {}, false});
    lock.unlock();
    const Reading r = readUncached(word, tableReading);
    keep(r);
    lock = lockBriefly(shard.mutex);
    if (const auto it = shard.words.find(hash); it != shard.words.end() && it->word == word) {
        it->reading = r;
        it->ready = true;
    }
    lock.unlock();
    shard.done.notify_all();
    return r;
}

Reading WordReader::readUncached(QStringView word, QStringView tableReading) const {
    const Capitals capitals = capitalsOf(word);
    const QString table = engine::lowerSimple(tableReading);
    std::vector<Candidate> all = build(engine::lowerSimple(word));
    // The table's reading is the nearest, whatever the lattice made of an unusual table.
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Candidate& c) { return c.out == table; }),
              all.end());
    all.insert(all.begin(), Candidate{table, 0, 0, Boundary});

    struct Valid {
        QString out;
        int cost;
        int count;
        int score;
    };
    std::vector<Valid> valid;
    // Asked as the source writes it: hunspell takes a word with a capital first letter or in
    // capitals as well as in lower case, and a proper name only with its capital.
    auto isWord = [&](const QString& out) {
        return allCyrillic(out) && plausible(out) &&
               m_speller->check(capitals == Capitals::None ? out : withCapitals(out, capitals));
    };
    // The dictionary is the cost of a word: the candidates are checked best first, and only as far
    // as a choice can still change. A valid table reading is weighed only against frequent words;
    // otherwise the search ends a few candidates after the first valid one.
    const bool tableIsWord = isWord(table);
    if (tableIsWord)
        valid.push_back({table, 0, countOf(table), 0});
    int after = -1;
    for (size_t k = 1; k < all.size() && after < ChecksAfterValid; ++k) {
        const Candidate& c = all[k];
        const int count = countOf(c.out);
        if (tableIsWord && count < OverrideLeast)
            continue;
        if (isWord(c.out)) {
            valid.push_back({c.out, c.cost, count, c.score});
            after = std::max(after, 0);
        } else if (after >= 0) {
            ++after;
        }
    }

    Reading r;
    if (valid.empty()) {
        r.chosen = tableReading.toString();
        return r;
    }
    const bool tableValid = tableIsWord;
    std::stable_sort(valid.begin(), valid.end(), [](const Valid& a, const Valid& b) {
        if (a.cost != b.cost)
            return a.cost < b.cost;
        if (a.count != b.count)
            return a.count > b.count;
        return a.score > b.score;
    });
    size_t chosen = 0;
    if (tableValid) {
        // Kept, unless another reading one letter away is a far more frequent word (passport i
        // for й).
        for (size_t k = 1; k < valid.size(); ++k)
            if (valid[k].cost <= OverrideCost && valid[k].count >= OverrideLeast &&
                valid[k].count >= OverrideRatio * (valid[0].count + 1) &&
                valid[k].count > valid[chosen].count)
                chosen = k;
    }
    if (chosen == 0 && tableValid) {
        r.kind = Reading::Kind::Table;
        r.chosen = tableReading.toString();
    } else {
        r.kind = Reading::Kind::Changed;
        r.chosen = withCapitals(valid[chosen].out, capitals);
    }
    for (size_t k = 0; k < valid.size(); ++k)
        if (k != chosen)
            r.alternatives << withCapitals(valid[k].out, capitals);
    return r;
}

} // namespace dictionary
