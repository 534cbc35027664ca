/*
 * Loads the tables of one direction and converts whole texts with them, returning marks and tokens
 * beside the text and status. One LiveTables goes from loadLiveTables to linesConvertAlone and
 * convertLive, which only read it; the engine state belongs to the caller and is handed on to the
 * run.
 */
#include "run/LiveTables.h"

#include "engine/TableLineBreaks.h"
#include "tables/AdditionalTableLoader.h"
#include "tables/StandardTableStore.h"

#include <utility>

namespace run {

LiveTables loadLiveTables(const QString& direction, const QString& FullSymbFileName, const QString& lr,
                          const QString& rl) {
    LiveTables tables;
    tables.direction = direction;
    tables.NaTranslateLR = lr;
    tables.NaTranslateRL = rl;
    tables::LoadStandartSymbols(tables.standard);
    // For lr and rl additional stays as constructed, since the standard table serves both.
    if (direction != lr && direction != rl)
        tables.additional = tables::loadAdditionalTable(FullSymbFileName, direction);
    return tables;
}

bool linesConvertAlone(const LiveTables& tables) {
    if (tables.direction == tables.NaTranslateLR || tables.direction == tables.NaTranslateRL)
        // Keys of one direction are the values of the other; the letters never hold a line break.
        return !engine::holdsLineBreak(tables.standard);
    return !engine::holdsLineBreak(tables.additional);
}

LiveResult convertLive(const QString& source, const LiveTables& tables, engine::EngineState& engine,
                       const Clock& clock) {
    RunInput input;
    input.srcText = source;
    input.transSelect = false;
    input.visibleProcess = false;
    input.showLog = false;
    input.direction = tables.direction;
    input.NaTranslateLR = tables.NaTranslateLR;
    input.NaTranslateRL = tables.NaTranslateRL;
    // loadLiveTables does not set wordCapitals or dictionary, so a caller that wants other than
    // their defaults sets them before converting.
    input.wordCapitals = tables.wordCapitals;
    input.dictionary = tables.dictionary;
    RunResult run = convertLoaded(input, clock(), tables.standard, tables.additional, engine, nullptr, clock);
    LiveResult result;
    // The fields below are filled whatever the outcome; only finished tells whether the run
    // completed.
    result.finished = run.outcome == RunOutcome::Finished;
    result.endText = std::move(run.endText);
    result.status = std::move(run.status);
    result.marks = std::move(run.marks);
    result.tokens = std::move(run.tokens);
    return result;
}

} // namespace run
