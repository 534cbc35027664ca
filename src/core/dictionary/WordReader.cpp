#include "dictionary/WordReader.h"

#include "dictionary/Speller.h"
#include "dictionary/Ways.h"
#include "engine/Alphabet.h"

#include <algorithm>
#include <atomic>
#include <limits>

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

constexpr int BeamWidth = 24;
constexpr int CostBits = 3;
// A sign put back where a way drops it: more than a letter written another way, which the source
// shows, so that the guesses do not crowd those out.
constexpr int SignCost = 3;
// A valid reading replaces the table's valid one only when its word is this many times as frequent,
// and seen at least OverrideLeast times.
constexpr int OverrideRatio = 8;
constexpr int OverrideLeast = 20;
constexpr int OverrideCost = SignCost;
// Candidates checked after the first valid one that is not the table's.
constexpr int ChecksAfterValid = 3;

constexpr quint8 TableBit = 1 << TableWay;
constexpr quint8 AllWaysBits = quint8((1 << WayCount) - 1) & ~TableBit;

quint8 wayBit(size_t way) {
    return quint8(1u << (way + 1));
}

// The words with ё whose е spelling is no other word (tools/make-russian-yo.py), sorted by that
// spelling.
constexpr const char16_t* YoWords[] = {
#include "dictionary/RussianYo.inc"
};

char16_t withoutDots(char16_t c) {
    return c == u'ё' ? u'е' : c;
}

// The word written with its ё, when `lower` is the е spelling of a word of YoWords.
QString withYo(const QString& lower) {
    if (!lower.contains(u'е'))
        return {};
    auto less = [](QStringView a, QStringView b) {
        const qsizetype n = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < n; ++i)
            if (withoutDots(a[i].unicode()) != withoutDots(b[i].unicode()))
                return withoutDots(a[i].unicode()) < withoutDots(b[i].unicode());
        return a.size() < b.size();
    };
    const auto* it = std::lower_bound(std::begin(YoWords), std::end(YoWords), QStringView(lower),
                                      [&](const char16_t* w, QStringView key) { return less(w, key); });
    if (it == std::end(YoWords) || less(lower, *it))
        return {};
    return QString::fromUtf16(*it);
}

// Word pairs of Russian prose (tools/make-russian-pairs.py): a word and the next, a word and the
// ending of the next ("-ть"), and ("", ending) for how often any word ends so; sorted.
struct PairCount {
    const char16_t* previous;
    const char16_t* next;
    int count;
};
constexpr PairCount PairCounts[] = {
#include "dictionary/RussianPairs.inc"
};

int pairCount(QStringView previous, QStringView next) {
    const auto* it = std::lower_bound(std::begin(PairCounts), std::end(PairCounts), std::pair(previous, next),
                                      [](const PairCount& p, const std::pair<QStringView, QStringView>& key) {
                                          const int c = QStringView(p.previous).compare(key.first);
                                          return c != 0 ? c < 0 : QStringView(p.next).compare(key.second) < 0;
                                      });
    return it != std::end(PairCounts) && QStringView(it->previous) == previous &&
                   QStringView(it->next) == next
               ? it->count
               : 0;
}

constexpr qsizetype EndingLetters = 2;

// A hash of a text that does not depend on how it was cut: hash(a + b) = hash(a) * shift(b) +
// hash(b), shift(b) being TextBase to the length of b, so that the partial readings' texts are
// told apart edge by edge.
constexpr quint64 TextBase = 0x100000001b3ull;

bool hasDigit(QStringView word) {
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

struct WordReader::Edge {
    int length; // source units consumed
    QString out;
    int cost;
    int first; // the pair indexes of its first and last letters
    int last;
    int inner;        // its own letter pairs
    quint8 ways;      // the ways that write it so
    quint64 spelling; // the bit of the spelling it reads by
    quint64 text;     // its text's hash, and the factor that shifts a hash past it (TextBase)
    quint64 shift;
};

struct WordReader::Candidate {
    QString out;
    int cost = 0;
    int score = 0; // letter pairs, sixteenths of a bit
    int last = Boundary;
    quint8 ways = 0;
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
        m_alternatives[e[0].unicode()].push_back({e, engine::GetLetter(i), 1, true, TableBit});
    }
    // One alternative for each spelling, with all the ways that have it.
    auto put = [&](const Spelling& sp, quint8 bits) {
        const QString latin = QString::fromUtf16(sp.latin), out = QString::fromUtf16(sp.cyrillic);
        std::vector<Alternative>& here = m_alternatives[sp.latin[0]];
        for (Alternative& a : here)
            if (a.latin == latin && a.out == out) {
                a.ways |= bits;
                return;
            }
        here.push_back({latin, out, 2, false, bits});
    };
    const std::span<const Way> ways = commonWays();
    for (size_t k = 0; k < ways.size(); ++k) {
        const Way& way = ways[k];
        m_softSignWays |= way.dropsSoftSign ? wayBit(k) : 0;
        m_hardSignWays |= way.dropsHardSign ? wayBit(k) : 0;
        for (const Spelling& sp : way.spellings)
            put(sp, wayBit(k));
    }
    for (const Spelling& sp : commonLetters())
        put(sp, AllWaysBits);
}

WordReader::~WordReader() = default;

std::vector<WordReader::Candidate> WordReader::build(QStringView w) const {
    const qsizetype n = w.size();
    // The edges that leave each position; a thread's own, kept from word to word.
    thread_local std::vector<std::vector<Edge>> edges;
    if (edges.size() < size_t(n))
        edges.resize(size_t(n));
    for (qsizetype p = 0; p < n; ++p)
        edges[size_t(p)].clear();
    auto add = [&](qsizetype p, int length, const QString& out, int cost, quint8 ways, quint64 spelling) {
        quint64 text = 0, shift = 1;
        for (QChar u : out) {
            text = text * TextBase + u.unicode();
            shift *= TextBase;
        }
        for (Edge& e : edges[size_t(p)])
            if (e.length == length && e.text == text && e.out == out) {
                e.cost = std::min(e.cost, cost);
                e.ways |= ways;
                return;
            }
        Edge e{length, out, cost, Boundary, Boundary, 0, ways, spelling, text, shift};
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
                0, TableBit, 0);
        } else {
            const Alternative* best = nullptr;
            if (here)
                for (const Alternative& e : *here)
                    if (e.fromTable && (!best || e.latin.size() > best->latin.size()) &&
                        rest.startsWith(e.latin))
                        best = &e;
            if (best)
                add(p, int(best->latin.size()), best->out, 0, TableBit, 0);
            else
                add(p, 1, QString(QChar(c)), 0, TableBit, 0);
        }
        if (!here)
            continue;
        for (size_t k = 0; k < here->size(); ++k) {
            const Alternative& e = (*here)[k];
            if (rest.startsWith(e.latin))
                add(p, int(e.latin.size()), e.out, e.cost, e.ways, quint64(1) << ((c * 7 + k) % 64));
        }
        // The signs a way drops, put back after a consonant: ь where one may stand, ъ before a
        // vowel written with y, j or e.
        const size_t count = edges[size_t(p)].size();
        for (size_t k = 0; k < count; ++k) {
            const Edge e = edges[size_t(p)][k];
            if (e.out.isEmpty() || (p + e.length < n && w[p + e.length] == u'\''))
                continue;
            const char16_t end = e.out.back().unicode();
            if (const quint8 soft = e.ways & m_softSignWays; soft && takesSoftSign(end))
                add(p, e.length, e.out + QStringLiteral("ь"), e.cost + SignCost, soft, 0);
            if (const quint8 hard = e.ways & m_hardSignWays; hard && p + e.length < n &&
                                                             QStringView(u"бвдзнпрстф").contains(end) &&
                                                             QStringView(u"yje").contains(w[p + e.length]))
                add(p, e.length, e.out + QStringLiteral("ъ"), e.cost + SignCost, hard, 0);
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
        quint8 ways;  // the ways that write it so: those of all its edges, of any path to its text
        quint64 used; // the spellings of other ways it reads by: the same one again costs less
        int key() const { return cost * CostBits * 16 - score; }
    };
    auto better = [](const Partial& a, const Partial& b) {
        return a.key() != b.key() ? a.key() < b.key() : a.cost < b.cost;
    };
    thread_local std::vector<std::vector<Partial>> at;
    if (at.size() < size_t(n + 1))
        at.resize(size_t(n + 1));
    for (qsizetype p = 0; p <= n; ++p)
        at[size_t(p)].clear();
    // Where each text that reaches a position stands in its partials: one partial per text, the best.
    constexpr size_t Slots = 1024;
    thread_local std::vector<std::vector<int>> seen;
    if (seen.size() < size_t(n + 1))
        seen.resize(size_t(n + 1));
    for (qsizetype p = 0; p <= n; ++p)
        seen[size_t(p)].clear();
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
                const quint8 ways = old.ways | next.ways;
                if (better(next, old))
                    old = next;
                old.ways = ways;
                return;
            }
        }
    };
    auto prune = [&](std::vector<Partial>& here) {
        if (here.size() > size_t(BeamWidth)) {
            std::nth_element(here.begin(), here.begin() + BeamWidth, here.end(), better);
            here.resize(BeamWidth);
        }
    };
    at[0].push_back({-1, -1, nullptr, 0, 0, Boundary, 0, quint8(TableBit | AllWaysBits), 0});
    for (qsizetype p = 0; p < n; ++p) {
        auto& here = at[size_t(p)];
        prune(here);
        for (int k = 0; k < int(here.size()); ++k) {
            const Partial& c = here[size_t(k)];
            for (const Edge& e : edges[size_t(p)]) {
                // A word written in another way writes its letters so each time: "assotsiatsii".
                const int cost = e.cost == 2 && (c.used & e.spelling) ? 0 : e.cost;
                Partial next{k,
                             int(p),
                             &e,
                             c.cost + cost,
                             c.score + Pairs[c.last][e.first] + e.inner,
                             e.last,
                             c.hash,
                             quint8(c.ways & e.ways),
                             c.used | (e.cost == 2 ? e.spelling : 0)};
                next.hash = c.hash * e.shift + e.text;
                put(size_t(p + e.length), next);
            }
        }
    }
    auto& done = at[size_t(n)];
    for (Partial& c : done)
        c.score += Pairs[c.last][Boundary];
    prune(done);
    std::sort(done.begin(), done.end(), better);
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
        out.push_back({text, done[k].cost, done[k].score, done[k].last, done[k].ways});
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

struct WordReader::Option {
    QString out; // lower case
    int count;   // in the word counts
    quint8 ways; // the ways that write it so
};

// Of the valid readings the text's way writes so, the likeliest after the word before: by how
// often the pair is seen, and how often a word of that ending follows it (P(word) times
// P(previous | ending)); unchanged where the pairs know none of them.
Reading WordReader::afterPrevious(const Entry& entry, const Reading& reading, QStringView word,
                                  const WordContext& context) const {
    const QString previous = engine::lowerSimple(context.previous);
    double bestScore = -1;
    const Option* best = nullptr;
    bool known = false;
    for (const Option& o : entry.options) {
        if (!((o.ways >> context.way) & 1))
            continue;
        const QString ending = u'-' + o.out.right(EndingLetters);
        const int pair = pairCount(previous, o.out);
        const int afterEnding = pairCount(previous, ending);
        known |= pair > 0 || afterEnding > 0;
        const double score =
            0.5 * pair + 0.5 * (o.count + 1) * (afterEnding + 0.1) / (pairCount(u"", ending) + 1);
        if (score > bestScore) {
            bestScore = score;
            best = &o;
        }
    }
    if (!known || !best)
        return reading;
    QString lower = best->out;
    if (context.restoreYo)
        if (QString yo = withYo(lower); !yo.isEmpty())
            lower = yo;
    const Capitals capitals = capitalsOf(word);
    const QString chosen = withCapitals(lower, capitals);
    if (chosen == reading.chosen)
        return reading;
    Reading r;
    r.kind = lower == entry.table ? Reading::Kind::Table : Reading::Kind::Changed;
    r.chosen = chosen;
    r.ways = best->ways;
    r.spelledYo = reading.spelledYo;
    for (const Option& o : entry.options)
        if (o.out != lower)
            r.alternatives << withCapitals(o.out, capitals);
    return r;
}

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

std::shared_ptr<const WordReader::Entry> WordReader::readUncached(QStringView word,
                                                                  QStringView tableReading) const {
    auto entry = std::make_shared<Entry>();
    entry->word = word.toString();
    const Capitals capitals = capitalsOf(word);
    const QString table = engine::lowerSimple(tableReading);
    std::vector<Candidate> all = build(engine::lowerSimple(word));
    // The table's reading is the nearest, whatever the lattice made of an unusual table.
    Candidate first{table, 0, std::numeric_limits<int>::min() / 2, Boundary, TableBit};
    all.erase(std::remove_if(all.begin(), all.end(),
                             [&](const Candidate& c) {
                                 if (c.out != table)
                                     return false;
                                 first.ways |= c.ways;
                                 first.score = c.score;
                                 return true;
                             }),
              all.end());
    all.insert(all.begin(), first);
    const quint8 tableWays = first.ways;

    struct Valid {
        QString out;
        int cost;
        int count;
        int score;
        quint8 ways;
    };
    std::vector<Valid> valid;
    // Asked as the source writes it: hunspell takes a word with a capital first letter or in
    // capitals as well as in lower case, and a proper name only with its capital. (The word counts
    // are no substitute: they hold words hunspell does not, such as "виндовс", which would then
    // read "Windows" as Russian.)
    auto isWord = [&](const QString& out) {
        return allCyrillic(out) && plausible(out) &&
               m_speller->check(capitals == Capitals::None ? out : withCapitals(out, capitals));
    };
    // The dictionary is the cost of a word: the candidates are checked best first, and only as far
    // as a choice can still change. A valid table reading is weighed only against frequent words
    // and words of the counts one letter or one sign away (which a text of another way may want);
    // otherwise the search ends a few candidates after the first valid one.
    const bool tableIsWord = isWord(table);
    if (tableIsWord)
        valid.push_back({table, 0, countOf(table), 0, tableWays});
    int after = -1;
    for (size_t k = 1; k < all.size() && after < ChecksAfterValid; ++k) {
        const Candidate& c = all[k];
        const int count = countOf(c.out);
        if (tableIsWord && count < OverrideLeast &&
            (c.cost > OverrideCost || (count == 0 && c.cost != SignCost)))
            continue;
        if (isWord(c.out)) {
            valid.push_back({c.out, c.cost, count, c.score, c.ways});
            after = std::max(after, 0);
        } else if (after >= 0) {
            ++after;
        }
    }

    Reading r;
    std::vector<Option> options;
    std::array<QString, WayCount> unknown;
    entry->table = table;
    auto done = [&] {
        if (options.size() >= 2)
            entry->options = options;
        r.spelledYo = r.chosen.contains(u'ё') || r.chosen.contains(u'Ё');
        for (int way = 0; way < WayCount; ++way)
            for (const bool restoreYo : {false, true}) {
                Reading in = inWay(r, options, unknown[size_t(way)], word, way, restoreYo);
                size_t k = 0;
                auto same = [&](const Reading& o) {
                    return o.kind == in.kind && o.chosen == in.chosen && o.alternatives == in.alternatives &&
                           o.ways == in.ways && o.spelledYo == in.spelledYo;
                };
                while (k < entry->readings.size() && !same(entry->readings[k]))
                    ++k;
                if (k == entry->readings.size())
                    entry->readings.push_back(std::move(in));
                entry->inContext[2 * size_t(way) + (restoreYo ? 1 : 0)] = quint8(k);
            }
        return entry;
    };
    if (valid.empty()) {
        r.chosen = tableReading.toString();
        // Read by each way, for a text written in it: the reading it writes that is likeliest as
        // Russian.
        if (!hasDigit(word))
            for (int way = 1; way < WayCount; ++way) {
                const Candidate* best = nullptr;
                for (const Candidate& c : all)
                    if (((c.ways >> way) & 1) && (!best || c.score > best->score))
                        best = &c;
                if (best && best->out != table && allCyrillic(best->out))
                    unknown[size_t(way)] = best->out;
            }
        return done();
    }
    std::stable_sort(valid.begin(), valid.end(), [](const Valid& a, const Valid& b) {
        if (a.cost != b.cost)
            return a.cost < b.cost;
        if (a.count != b.count)
            return a.count > b.count;
        return a.score > b.score;
    });
    size_t chosen = 0;
    if (tableIsWord) {
        // Kept, unless another reading one letter away is a far more frequent word (passport i
        // for й).
        for (size_t k = 1; k < valid.size(); ++k)
            if (valid[k].cost <= OverrideCost && valid[k].count >= OverrideLeast &&
                valid[k].count >= OverrideRatio * (valid[0].count + 1) &&
                valid[k].count > valid[chosen].count)
                chosen = k;
    }
    if (chosen == 0 && tableIsWord) {
        r.kind = Reading::Kind::Table;
        r.chosen = tableReading.toString();
    } else {
        r.kind = Reading::Kind::Changed;
        r.chosen = withCapitals(valid[chosen].out, capitals);
    }
    r.ways = valid[chosen].ways;
    for (size_t k = 0; k < valid.size(); ++k) {
        if (k != chosen)
            r.alternatives << withCapitals(valid[k].out, capitals);
        options.push_back({valid[k].out, valid[k].count, valid[k].ways});
    }
    return done();
}

// The reading in a text written in `way`: of the readings it writes so, the most frequent word,
// with its ё put back when `restoreYo`; a word no dictionary knows as the way reads it (`unknown`,
// empty for the table's reading).
Reading WordReader::inWay(const Reading& reading, const std::vector<Option>& options, const QString& unknown,
                          QStringView word, int way, bool restoreYo) const {
    if (way == TableWay && !restoreYo)
        return reading;
    const Capitals capitals = capitalsOf(word);
    Reading r = reading;
    if (options.empty()) {
        if (!unknown.isEmpty())
            r.chosen = withCapitals(unknown, capitals);
        return r;
    }
    const Option* best = nullptr;
    if (way != TableWay)
        for (const Option& o : options)
            if (((o.ways >> way) & 1) && (!best || o.count > best->count))
                best = &o;
    QString lower = best ? best->out : engine::lowerSimple(r.chosen);
    if (restoreYo)
        if (QString yo = withYo(lower); !yo.isEmpty())
            lower = yo;
    const QString chosen = withCapitals(lower, capitals);
    if (chosen == r.chosen)
        return r;
    r.kind = Reading::Kind::Changed;
    r.alternatives.clear();
    for (const Option& o : options)
        if (o.out != lower)
            r.alternatives << withCapitals(o.out, capitals);
    r.chosen = chosen;
    if (best)
        r.ways = best->ways;
    return r;
}

} // namespace dictionary
