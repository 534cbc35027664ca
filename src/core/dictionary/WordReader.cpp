#include "dictionary/WordReader.h"

#include "dictionary/ProseCounts.h"
#include "dictionary/Speller.h"
#include "dictionary/Ways.h"
#include "dictionary/WordLattice.h"
#include "engine/Alphabet.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace dictionary {

namespace {

// A letter pair below this (in sixteenths of a bit) is as good as never seen in Russian: the
// dictionary is not asked about a reading that holds one (a check of a non-word costs hunspell
// about 10 microseconds).
constexpr int MinPair = -180;

bool plausible(QStringView s) {
    int last = Boundary;
    for (QChar u : s) {
        const int i = pairIndex(u.unicode());
        if (Pairs[last][i] < MinPair)
            return false;
        last = i;
    }
    return Pairs[last][Boundary] >= MinPair;
}

bool allCyrillic(QStringView s) {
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

QString withCapitals(QStringView lower, Capitals capitals) {
    switch (capitals) {
    case Capitals::All:
        return engine::upperSimple(lower);
    case Capitals::First:
        return lower.isEmpty() ? QString() : engine::upperSimple(lower.first(1)) + lower.sliced(1);
    case Capitals::None:
        break;
    }
    return lower.toString();
}

// Numbers the readers, for the threads' own caches.
std::atomic<quint64> readers{0};

// A valid reading replaces the table's valid one only when its word is this many times as frequent,
// and seen at least OverrideLeast times.
constexpr int OverrideRatio = 8;
constexpr int OverrideLeast = 20;
constexpr int OverrideCost = SignCost;
// Candidates checked after the first valid one that is not the table's.
constexpr int ChecksAfterValid = 3;

quint8 wayBit(size_t way) {
    return quint8(1u << (way + 1));
}

constexpr qsizetype EndingLetters = 2;

bool hasDigit(QStringView word) {
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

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
    auto isWord = [&](QStringView out) {
        return allCyrillic(out) && plausible(out) &&
               (capitals == Capitals::None ? m_speller->check(out)
                                           : m_speller->check(withCapitals(out, capitals)));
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
            valid.push_back({c.out.toString(), c.cost, count, c.score, c.ways});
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
                    unknown[size_t(way)] = best->out.toString();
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
