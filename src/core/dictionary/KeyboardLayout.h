#pragma once

#include <QString>
#include <QStringView>

namespace dictionary {

/// Russian typed with the US keyboard layout on: each key read as the key of the Russian layout
/// in the same place, shifted keys included (the "Раскладка" table of the shipped Symbols.ini).
namespace layout {

/// What the Russian layout gives for the US key `c`: a letter for the letter keys and for
/// ` [ ] ; ' , . and their shifted ~ { } : " < >; the Russian layout's signs for / ? @ # $ ^ & |
/// (. , " № ; : ? /); 0 for a key that is the same in both layouts.
char16_t russianKey(char16_t c);

/// `text` read key by key; units that are the same in both layouts are kept.
QString fromUsLayout(QStringView text);

/// Whether `text` holds a key that gives a Russian letter but is no letter of the US layout
/// ([ ] ; , . < > { } :) between two letters: a sign Russian in Latin letters never puts inside
/// a word.
bool hasLetterSigns(QStringView text);

} // namespace layout

} // namespace dictionary
