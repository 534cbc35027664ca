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

} // namespace dictionary
