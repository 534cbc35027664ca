#include "dictionary/WordReader.h"

#include "dictionary/Speller.h"
#include "dictionary/Ways.h"
#include "engine/Alphabet.h"

#include <algorithm>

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

constexpr int BeamWidth = 64;
constexpr int CostBits = 3;
// A valid reading replaces the table's valid one only when its word is this many times as frequent,
// and seen at least OverrideLeast times.
constexpr int OverrideRatio = 8;
constexpr int OverrideLeast = 20;
// Candidates checked after the first valid one that is not the table's.
constexpr int ChecksAfterValid = 6;

} // namespace

struct WordReader::Edge {
    int length; // source units consumed
    QString out;
    int cost;
};

struct WordReader::Candidate {
    QString out;
    int cost = 0;
    int score = 0; // letter pairs, sixteenths of a bit
    int last = Boundary;
};

WordReader::WordReader(std::shared_ptr<const Speller> speller, const engine::StandardTable& table)
    : m_speller(std::move(speller)) {
    for (int i = 0; i < engine::LetterCount; ++i) {
        const QString& e = table[size_t(i)];
        // As the table's step: w, x and q are read by their fixed rule, and only lower-case
        // entries of one to three units ever match.
        if (e.isEmpty() || e.size() > 3 || e != e.toLower() || e.startsWith(u'w') || e.startsWith(u'x') ||
            e.startsWith(u'q'))
            continue;
        m_tableEntries.emplace_back(e, i);
    }
}

WordReader::~WordReader() = default;

std::vector<WordReader::Candidate> WordReader::build(QStringView w) const {
    const qsizetype n = w.size();
    // The edges that leave each position.
    std::vector<std::vector<Edge>> edges{size_t(n)};
    auto add = [&](qsizetype p, int length, QString out, int cost) {
        for (Edge& e : edges[size_t(p)])
            if (e.length == length && e.out == out) {
                e.cost = std::min(e.cost, cost);
                return;
            }
        edges[size_t(p)].push_back({length, std::move(out), cost});
    };
    bool softSigns = false;
    for (const Way& way : commonWays())
        softSigns |= way.dropsSoftSign;
    for (qsizetype p = 0; p < n; ++p) {
        const char16_t c = w[p].unicode();
        // The table's own step first: its fixed rules, else the longest entry, lowest index first.
        if (c == u'w' || c == u'x' || c == u'q') {
            add(p, 1,
                c == u'w'   ? QStringLiteral("в")
                : c == u'x' ? QStringLiteral("кс")
                            : QStringLiteral("кв"),
                0);
        } else {
            int best = -1, bestLength = 0;
            for (size_t k = 0; k < m_tableEntries.size(); ++k) {
                const QString& e = m_tableEntries[k].first;
                if (e.size() > bestLength && w.sliced(p).startsWith(e))
                    best = int(k), bestLength = int(e.size());
            }
            if (best >= 0)
                add(p, bestLength, engine::GetLetter(m_tableEntries[size_t(best)].second), 0);
            else
                add(p, 1, QString(QChar(c)), 0);
        }
        for (const auto& [e, letter] : m_tableEntries)
            if (w.sliced(p).startsWith(e))
                add(p, int(e.size()), engine::GetLetter(letter), 1);
        for (const Way& way : commonWays())
            for (const Spelling& s : way.spellings)
                if (w.sliced(p).startsWith(QStringView(s.latin)))
                    add(p, int(QStringView(s.latin).size()), QString::fromUtf16(s.cyrillic), 2);
        if (softSigns) {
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
    std::vector<std::vector<Partial>> at{size_t(n + 1)};
    at[0].push_back({-1, -1, nullptr, 0, 0, Boundary, 0});
    auto prune = [](std::vector<Partial>& here) {
        // One partial per text, the best; then the best BeamWidth.
        std::sort(here.begin(), here.end(), [](const Partial& a, const Partial& b) {
            return a.hash != b.hash ? a.hash < b.hash : a.key() < b.key();
        });
        here.erase(std::unique(here.begin(), here.end(),
                               [](const Partial& a, const Partial& b) { return a.hash == b.hash; }),
                   here.end());
        auto better = [](const Partial& a, const Partial& b) {
            return a.key() != b.key() ? a.key() < b.key() : a.cost < b.cost;
        };
        if (here.size() > size_t(BeamWidth)) {
            std::nth_element(here.begin(), here.begin() + BeamWidth, here.end(), better);
            here.resize(BeamWidth);
        }
        std::sort(here.begin(), here.end(), better);
    };
    for (qsizetype p = 0; p < n; ++p) {
        auto& here = at[size_t(p)];
        if (p > 0)
            prune(here);
        for (int k = 0; k < int(here.size()); ++k) {
            const Partial c = here[size_t(k)];
            for (const Edge& e : edges[size_t(p)]) {
                Partial next{k, int(p), &e, c.cost + e.cost, c.score, c.last, c.hash};
                for (QChar u : e.out) {
                    const int i = pairIndex(u.unicode());
                    next.score += Pairs[next.last][i];
                    next.last = i;
                    next.hash = (next.hash ^ u.unicode()) * 0x100000001b3ull;
                }
                at[size_t(p + e.length)].push_back(next);
            }
        }
    }
    auto& done = at[size_t(n)];
    for (Partial& c : done)
        c.score += Pairs[c.last][Boundary];
    prune(done);
    std::vector<Candidate> out;
    for (size_t k = 0; k < done.size() && k < size_t(MaxCandidates); ++k) {
        QString text;
        for (const Partial* c = &done[k]; c->edge; c = &at[size_t(c->from)][size_t(c->parent)])
            text.prepend(c->edge->out);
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

Reading WordReader::read(QStringView word, QStringView tableReading) const {
    const size_t shard = size_t(qHash(word)) % ShardCount;
    {
        std::lock_guard lock(m_cache[shard].mutex);
        const auto it = m_cache[shard].words.constFind(word.toString());
        if (it != m_cache[shard].words.constEnd())
            return *it;
    }
    Reading r = readUncached(word, tableReading);
    std::lock_guard lock(m_cache[shard].mutex);
    // Bounded: a shard that fills up starts again (about 12 MiB for all of them).
    if (m_cache[shard].words.size() >= 4096)
        m_cache[shard].words.clear();
    m_cache[shard].words.insert(word.toString(), r);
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
    // A proper name is in the dictionary with its capital: a word written with one may be it.
    auto isWord = [&](const QString& out) {
        return allCyrillic(out) &&
               (m_speller->check(out) ||
                (capitals != Capitals::None && m_speller->check(withCapitals(out, Capitals::First))));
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
        // Kept, unless another reading is a far more frequent word (passport i for й).
        for (size_t k = 1; k < valid.size(); ++k)
            if (valid[k].count >= OverrideLeast && valid[k].count >= OverrideRatio * (valid[0].count + 1) &&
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
