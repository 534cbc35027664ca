#include "dictionary/WordLattice.h"

#include <algorithm>
#include <deque>
#include <limits>

namespace dictionary {

namespace {

// The consonants a dropped soft sign may follow.
bool takesSoftSign(char16_t c) {
    return QStringView(u"бвдзлмнпрстфчшщж").contains(c);
}

constexpr int BeamWidth = 24;
constexpr int CostBits = 3;

// A hash of a text that does not depend on how it was cut: hash(a + b) = hash(a) * shift(b) +
// hash(b), shift(b) being TextBase to the length of b, so that the partial readings' texts are
// told apart edge by edge.
constexpr quint64 TextBase = 0x100000001b3ull;

} // namespace

struct WordReader::Edge {
    int length;      // source units consumed
    QStringView out; // the reader's own text, a literal or this thread's (never shared refcounts)
    int cost;
    int first; // the pair indexes of its first and last letters
    int last;
    int inner;        // its own letter pairs
    quint8 ways;      // the ways that write it so
    quint64 spelling; // the bit of the spelling it reads by
    quint64 text;     // its text's hash, and the factor that shifts a hash past it (TextBase)
    quint64 shift;
};

std::vector<WordReader::Candidate> WordReader::build(QStringView w) const {
    const qsizetype n = w.size();
    // The edges that leave each position; a thread's own, kept from word to word.
    thread_local std::vector<std::vector<Edge>> edges;
    if (edges.size() < size_t(n))
        edges.resize(size_t(n));
    for (qsizetype p = 0; p < n; ++p)
        edges[size_t(p)].clear();
    // The texts an edge may need beside the reader's: a letter kept as it is, a sign put back.
    // A thread's own, so that no count of a text shared by the threads is written for each edge.
    thread_local std::deque<QString> made;
    made.clear();
    auto keepText = [&](QString t) -> QStringView { return made.emplace_back(std::move(t)); };
    auto add = [&](qsizetype p, int length, QStringView out, int cost, quint8 ways, quint64 spelling) {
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
        edges[size_t(p)].push_back(e);
    };
    for (qsizetype p = 0; p < n; ++p) {
        const char16_t c = w[p].unicode();
        const QStringView rest = w.sliced(p);
        const std::vector<Alternative>* here = c < 128 ? &m_alternatives[c] : nullptr;
        // The table's own step first: its fixed rules, else the longest entry, lowest index first
        // (the alternatives list a letter's table entries first, in index order).
        if (c == u'w' || c == u'x' || c == u'q') {
            add(p, 1,
                c == u'w'   ? QStringView(u"в")
                : c == u'x' ? QStringView(u"кс")
                            : QStringView(u"кв"),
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
                add(p, 1, w.sliced(p, 1), 0, TableBit, 0);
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
                add(p, e.length, keepText(e.out.toString() + u'ь'), e.cost + SignCost, soft, 0);
            if (const quint8 hard = e.ways & m_hardSignWays; hard && p + e.length < n &&
                                                             QStringView(u"бвдзнпрстф").contains(end) &&
                                                             QStringView(u"yje").contains(w[p + e.length]))
                add(p, e.length, keepText(e.out.toString() + u'ъ'), e.cost + SignCost, hard, 0);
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
    // Where each text that reaches a position stands in its partials: one partial per text, the
    // best. A slot belongs to this word's position when it holds the position's stamp, so that the
    // tables are never cleared.
    constexpr size_t Slots = 1024;
    struct Slot {
        quint32 stamp = 0;
        int index = 0;
    };
    thread_local std::vector<std::vector<Slot>> seen;
    thread_local quint32 stamps = 0;
    if (seen.size() < size_t(n + 1))
        seen.resize(size_t(n + 1));
    if (stamps > std::numeric_limits<quint32>::max() - quint32(n + 1)) {
        for (std::vector<Slot>& table : seen)
            std::fill(table.begin(), table.end(), Slot{});
        stamps = 0;
    }
    const quint32 stamp = stamps + 1; // position p's is stamp + p
    stamps += quint32(n + 1);
    auto put = [&](size_t to, const Partial& next) {
        std::vector<Slot>& table = seen[to];
        if (table.empty())
            table.resize(Slots);
        const quint32 mine = stamp + quint32(to);
        for (size_t h = size_t(next.hash) & (Slots - 1);; h = (h + 1) & (Slots - 1)) {
            if (table[h].stamp != mine) {
                if (at[to].size() >= Slots / 2)
                    return; // more than a beam ever needs
                table[h] = {mine, int(at[to].size())};
                at[to].push_back(next);
                return;
            }
            Partial& old = at[to][size_t(table[h].index)];
            if (old.hash == next.hash) {
                const quint8 ways = old.ways | next.ways;
                if (better(next, old))
                    old = next;
                old.ways = ways;
                return;
            }
        }
    };
    // Keeps the `count` best partials, best first: in the order better() gives, ties by their
    // index, by one packed key each. The keys are kept in order, the worst last, which most
    // partials are no better than, at the cost of one comparison that is nearly always the same
    // (a partition of them all branched at random on every key).
    thread_local std::vector<qint64> order;
    thread_local std::vector<Partial> kept;
    auto keep = [&](std::vector<Partial>& here, size_t count) {
        order.clear();
        for (size_t k = 0; k < here.size(); ++k) {
            const qint64 key =
                qint64(here[k].key()) * (qint64(1) << 32) | qint64(here[k].cost) << 16 | qint64(k);
            if (order.size() == count) {
                if (key >= order.back())
                    continue;
                order.pop_back();
            }
            order.insert(std::upper_bound(order.begin(), order.end(), key), key);
        }
        kept.clear();
        for (const qint64 o : order)
            kept.push_back(here[size_t(o & 0xffff)]);
        here.swap(kept);
    };
    auto prune = [&](std::vector<Partial>& here) {
        if (here.size() > size_t(BeamWidth))
            keep(here, BeamWidth);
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
    keep(done, BeamWidth);
    // The candidates' texts one after the other in one buffer of the thread's, sized first, so
    // that their views stay put.
    const size_t count = std::min(done.size(), size_t(MaxCandidates));
    thread_local std::vector<const Edge*> paths;
    thread_local std::vector<int> steps;
    paths.clear();
    steps.clear();
    size_t length = 0;
    for (size_t k = 0; k < count; ++k) {
        const size_t from = paths.size();
        for (const Partial* c = &done[k]; c->edge && paths.size() - from <= size_t(MaxWordUnits);
             c = &at[size_t(c->from)][size_t(c->parent)]) {
            paths.push_back(c->edge);
            length += size_t(c->edge->out.size());
        }
        steps.push_back(int(paths.size() - from));
    }
    thread_local std::vector<char16_t> texts;
    texts.resize(length);
    std::vector<Candidate> out;
    out.reserve(count);
    char16_t* to = texts.data();
    for (size_t k = 0, from = 0; k < count; from += size_t(steps[k]), ++k) {
        const char16_t* start = to;
        for (size_t e = from + size_t(steps[k]); e > from; --e) {
            const QStringView piece = paths[e - 1]->out;
            to = std::copy(piece.utf16(), piece.utf16() + piece.size(), to);
        }
        out.push_back(
            {QStringView(start, to - start), done[k].cost, done[k].score, done[k].last, done[k].ways});
    }
    return out;
}

QStringList WordReader::candidates(QStringView lowerWord) const {
    QStringList out;
    for (const Candidate& c : build(lowerWord))
        out << c.out.toString();
    return out;
}

} // namespace dictionary
