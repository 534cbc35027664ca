#pragma once

#include <QString>

namespace bench {

/// Russian prose of about `characters` UTF-16 units, drawn reproducibly from a word list of
/// everyday letter-writing vocabulary with punctuation, capitals and CR LF line breaks.
QString russianText(qsizetype characters);

/// The same text written in Latin letters by the default table (what the program reads back).
QString latinText(qsizetype characters);

} // namespace bench
