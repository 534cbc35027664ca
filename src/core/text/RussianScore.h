#pragma once

#include <QStringView>
#include <QtGlobal>

#include <array>
#include <memory>
#include <vector>

namespace text {

/// How Russian a decoded text reads: the score EncodingSniffer gives a decoding, in bits;
/// positive for plausible Russian, negative for mojibake, near zero for text without Cyrillic.
double russianScore(QStringView text);

/// The scoring of texts by their letter pairs, in sixteenths of a bit: what the encoding sniffer
/// weighs its readings by.
namespace score {

/// What a character is, for scoring. 0..32: a small Russian letter (the table's order), 64..96:
/// the capital of one; the rest: kinds of other characters.
using Symbol = quint8;
constexpr Symbol Boundary = 33; // anything between words: spaces, digits, punctuation
constexpr Symbol Latin = 34;    // a letter of another script
constexpr Symbol Minor = 35;    // Ukrainian and Belarusian letters: rare in Russian, but real
constexpr Symbol Rare = 36;     // other Cyrillic letters (Ѹ, Ђ, Џ...): mojibake mostly
constexpr Symbol Sign = 37;     // symbols a text may hold now and then (§, ©, °, ¶)
constexpr Symbol Unusual = 38;  // controls, box drawing, math operators: no text holds these
constexpr Symbol Closing = 39;  // punctuation that never stands right before a word (… — ”)
constexpr Symbol Glued = 40;    // signs that never touch a word (€ ™ † •)
constexpr Symbol Frame = 41;    // box drawing of a code page that draws frames with it (CP866)
constexpr Symbol CapitalBit = 64;

/// The symbol of one character.
Symbol classify(char16_t c);

/// The symbols of the code units, classified a page of 256 at a time as they are first looked
/// up: a text touches a few pages (ASCII, Cyrillic, punctuation), and classifying all 65,536
/// takes longer than scoring the bytes a decision is made on.
class SymbolPages {
public:
    Symbol operator[](char16_t c) {
        std::unique_ptr<Symbol[]>& page = m_pages[c >> 8];
        if (!page) [[unlikely]] {
            page = std::make_unique_for_overwrite<Symbol[]>(256);
            for (int i = 0; i < 256; ++i)
                page[i] = classify(char16_t((c & 0xFF00) | i));
        }
        return page[c & 0xFF];
    }

private:
    std::array<std::unique_ptr<Symbol[]>, 256> m_pages;
};

/// Whether the symbol is a letter of the Russian alphabet, small or capital.
constexpr bool isRussian(Symbol s) {
    return (s & ~CapitalBit) < 33;
}

/// Whether b is a capital right after a small letter a.
constexpr bool isCapitalAfterSmall(Symbol a, Symbol b) {
    return isRussian(a) && isRussian(b) && !(a & CapitalBit) && (b & CapitalBit);
}

/// The score of the pair of symbols a, b.
int pairScore(Symbol a, Symbol b);

/// pairScore() of every two symbols (a * 128 + b), looked up in the hot loops.
const std::vector<qint16>& pairTable();

} // namespace score

} // namespace text
