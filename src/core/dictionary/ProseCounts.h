#pragma once

#include <QString>
#include <QStringView>

namespace dictionary {

/// How often `word` (lower case) stands in the project's word counts of Russian prose
/// (RussianWords.inc); 0 for a word they do not hold.
int countOf(QStringView word);

/// The word written with its ё, when `lower` is the е spelling of a word with ё whose е spelling
/// is no other word (RussianYo.inc); empty otherwise.
QString withYo(const QString& lower);

/// How often `next` follows `previous` in the word pairs of Russian prose (RussianPairs.inc): a
/// word and the next, a word and the ending of the next ("-ть"), and ("", ending) for how often any
/// word ends so.
int pairCount(QStringView previous, QStringView next);

} // namespace dictionary
