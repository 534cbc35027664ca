#pragma once

// Random texts and tables for the tests that hold the real run to the plain one (ReferenceRun).

#include "engine/StandardTable.h"
#include "run/TranslationRun.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

namespace randomcases {

/// Characters that make the tables and texts interesting: letters that start digraphs, the
/// fixed-rule letters in both cases, the signs for ъ and ь, Cyrillic in both cases, line breaks,
/// a surrogate pair, a character whose full upper case is longer than itself, and characters
/// whose lower case is a plain letter (the Kelvin sign, dotted capital I) or ß (capital sharp s).
extern const QString Pool;
/// ASCII only, so that whole blocks of text are ASCII: the run then tests each block's units by
/// class before it resolves them. The letters begin and continue the default table's digraphs
/// in both cases.
extern const QString AsciiPool;

/// How many random cases a test gets: `usual` at the test scale (TestScale.h), or
/// TAVROLIN_DIFFERENTIAL_CASES when it is set, which raises it for a long run.
int caseCount(int usual);

QString randomString(QRandomGenerator& rng, int minLen, int maxLen, const QString& pool = Pool);
/// The default table with up to 33 random changes of units of `pool`.
engine::StandardTable randomTable(QRandomGenerator& rng, const QString& pool = Pool);
/// Up to 39 random pairs of units of `pool`.
engine::AdditionalTable randomAdditional(QRandomGenerator& rng, const QString& pool = Pool);

/// Compares the real run of `in` with the plain one: text, report, status, progress and steps.
void compareRun(const run::RunInput& in, const engine::StandardTable& table,
                const engine::AdditionalTable& additional, const QByteArray& what);
/// `cases` random texts of `textPool` in `direction`, with random tables of `tablePool`, the
/// report on or off; stops at the first that differs.
void compareRuns(const QString& direction, QRandomGenerator& rng, int cases, int minLength, int maxLength,
                 const QString& textPool = Pool, const QString& tablePool = Pool);

} // namespace randomcases
