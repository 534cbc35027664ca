#include "dictionary/ProseCounts.h"

#include <QHash>

#include <algorithm>
#include <iterator>
#include <utility>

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

// The words with ё whose е spelling is no other word (tools/make-russian-yo.py), sorted by that
// spelling.
constexpr const char16_t* YoWords[] = {
#include "dictionary/RussianYo.inc"
};

char16_t withoutDots(char16_t c) {
    return c == u'ё' ? u'е' : c;
}

// A table's word (up to its 0) against `key`, unit by unit, `fold` applied to both: below 0 when
// the word comes first, as QStringView::compare() orders them. Without measuring the word first,
// which a search would do at every step.
template <typename Fold> int compareTo(const char16_t* word, QStringView key, Fold fold) {
    qsizetype i = 0;
    for (; word[i] != 0 && i < key.size(); ++i)
        if (const char16_t a = fold(word[i]), b = fold(key[i].unicode()); a != b)
            return a < b ? -1 : 1;
    if (word[i] != 0)
        return 1;
    return i < key.size() ? -1 : 0;
}
char16_t asIs(char16_t c) {
    return c;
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

} // namespace

int countOf(QStringView word) {
    return wordCounts().value(word, 0);
}

// The word written with its ё, when `lower` is the е spelling of a word of YoWords.
QString withYo(const QString& lower) {
    if (!lower.contains(u'е'))
        return {};
    const auto* it = std::lower_bound(
        std::begin(YoWords), std::end(YoWords), QStringView(lower),
        [](const char16_t* w, QStringView key) { return compareTo(w, key, withoutDots) < 0; });
    if (it == std::end(YoWords) || compareTo(*it, lower, withoutDots) != 0)
        return {};
    return QString::fromUtf16(*it);
}

int pairCount(QStringView previous, QStringView next) {
    const auto* it = std::lower_bound(std::begin(PairCounts), std::end(PairCounts), std::pair(previous, next),
                                      [](const PairCount& p, const std::pair<QStringView, QStringView>& key) {
                                          const int c = compareTo(p.previous, key.first, asIs);
                                          return c != 0 ? c < 0 : compareTo(p.next, key.second, asIs) < 0;
                                      });
    return it != std::end(PairCounts) && compareTo(it->previous, previous, asIs) == 0 &&
                   compareTo(it->next, next, asIs) == 0
               ? it->count
               : 0;
}

} // namespace dictionary
