#pragma once

#include "dictionary/Ways.h"

#include <QtGlobal>

#include <array>

namespace dictionary {

/// The way a text is written in, estimated from the words read so far that only some ways write
/// as they stand (Reading::ways): "iavliaiutsia" tells passport spelling, "4to" chat, "ja" the
/// table. A run holds one and asks it before each word (WordContext::way).
class SchemeEstimate {
public:
    /// A word read, with the ways that write it so.
    void add(quint8 ways) {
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

    static constexpr quint8 AllWays = (1 << WayCount) - 1;

private:
    static constexpr int LeastWords = 3;
    std::array<int, WayCount> m_votes{};
    int m_words = 0;
};

} // namespace dictionary
