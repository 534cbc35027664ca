#pragma once

// What the candidate readings of a word (WordLattice.cpp) and their choice (WordReader.cpp) share.

#include "dictionary/Ways.h"
#include "dictionary/WordReader.h"

#include <QString>

namespace dictionary {

// log2(P(next | previous) * 34) in sixteenths of a bit, the sniffer's letter pairs
// (tools/make-russian-bigrams.py); order PairLetters, then the word boundary.
inline constexpr qint16 Pairs[34][34] = {
#include "text/RussianBigrams.inc"
};
inline constexpr char16_t PairLetters[] = u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
inline constexpr int Boundary = 33;

inline int pairIndex(char16_t c) {
    for (int i = 0; i < 33; ++i)
        if (PairLetters[i] == c)
            return i;
    return Boundary;
}

// A sign put back where a way drops it: more than a letter written another way, which the source
// shows, so that the guesses do not crowd those out.
inline constexpr int SignCost = 3;

inline constexpr quint8 TableBit = 1 << TableWay;
inline constexpr quint8 AllWaysBits = quint8((1 << WayCount) - 1) & ~TableBit;

struct WordReader::Candidate {
    QStringView out; // the calling thread's own text, until its next build()
    int cost = 0;
    int score = 0; // letter pairs, sixteenths of a bit
    int last = Boundary;
    quint8 ways = 0;
};

} // namespace dictionary
