#pragma once

#include "engine/Engine.h"

#include <QString>

namespace bench {

/// Russian prose of about `characters` UTF-16 units, drawn reproducibly from a word list of
/// everyday letter-writing vocabulary with punctuation, capitals and CR LF line breaks.
QString russianText(qsizetype characters);

/// The same text written in Latin letters by the default table (what the program reads back).
QString latinText(qsizetype characters);

/// An additional table of `pairs` pairs drawn reproducibly, as a large Symbols.ini holds them:
/// keys of one to five Latin letters (with `distinct`, every key of five letters and different),
/// values of one to three Cyrillic letters.
engine::AdditionalTable largeAdditionalTable(qsizetype pairs, bool distinct = false);

} // namespace bench
