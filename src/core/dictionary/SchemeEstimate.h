#pragma once

#include "dictionary/Ways.h"

#include <QStringView>
#include <QtGlobal>

#include <array>

namespace dictionary {

/// What a run knows of the words around the one being read.
struct WordContext {
    /// The way the rest of the text is written in (SchemeEstimate::way()): its readings are
    /// preferred, and a word no dictionary knows is read by it.
    int way = TableWay;
    /// Whether ё is put back where the text writes e (it does not spell ё out).
    bool restoreYo = false;
    /// The word before, in the same sentence, as read; empty when there is none.
    QStringView previous;
};

/// The way a text is written in, estimated from the words read so far that only some ways write
/// as they stand (Reading::ways): "iavliaiutsia" tells passport spelling, "4to" chat, "ja" the
/// table. A run holds one and asks it before each word (WordContext::way).
class SchemeEstimate {
public:
    /// A word read, with the ways that write it so, and whether its source spells a ё out.
    void add(quint8 ways, bool spelledYo) {
        m_spelledYo |= spelledYo;
        if (ways == 0 || ways == AllWays)
            return;
        ++m_words;
        for (int k = 0; k < WayCount; ++k)
            m_votes[size_t(k)] += (ways >> k) & 1;
    }

    /// The way most of those words are written in; the table's until enough of them are seen,
    /// and on a tie.
    int way() const {
        if (m_words < LeastWords)
            return TableWay;
        int best = TableWay;
        for (int k = 1; k < WayCount; ++k)
            if (m_votes[size_t(k)] > m_votes[size_t(best)])
                best = k;
        return best;
    }

    /// The context of the next word: the way, and ё put back in a text of another way than the
    /// table's that has not spelled one out.
    WordContext context() const {
        const int w = way();
        return {w, w != TableWay && !m_spelledYo, {}};
    }

    static constexpr quint8 AllWays = (1 << WayCount) - 1;

private:
    static constexpr int LeastWords = 2;
    std::array<int, WayCount> m_votes{};
    int m_words = 0;
    bool m_spelledYo = false;
};

} // namespace dictionary
