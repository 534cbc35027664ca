#include "run/LiveConversion.h"

#include "tables/AdditionalTableLoader.h"
#include "tables/StandardTableStore.h"

#include <algorithm>

namespace run {

namespace {

bool holdsLineBreak(const QString& s) {
    return s.contains(u'\r') || s.contains(u'\n');
}

bool anyHoldsLineBreak(const QStringList& list) {
    return std::any_of(list.cbegin(), list.cend(), holdsLineBreak);
}

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

LiveTables loadLiveTables(const QString& direction, const QString& FullSymbFileName, const QString& lr,
                          const QString& rl) {
    LiveTables tables;
    tables.direction = direction;
    tables.NaTranslateLR = lr;
    tables.NaTranslateRL = rl;
    tables::LoadStandartSymbols(tables.standard);
    if (direction != lr && direction != rl)
        tables.additional = tables::loadAdditionalTable(FullSymbFileName, direction);
    return tables;
}

bool linesConvertAlone(const LiveTables& tables) {
    if (tables.direction == tables.NaTranslateLR || tables.direction == tables.NaTranslateRL)
        // Keys of one direction are the values of the other; the letters never hold a line break.
        return std::none_of(tables.standard.cbegin(), tables.standard.cend(), holdsLineBreak);
    return !anyHoldsLineBreak(tables.additional.keys) && !anyHoldsLineBreak(tables.additional.values);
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
    RunResult run = convertLoaded(input, clock(), tables.standard, tables.additional, engine, nullptr, clock);
    LiveResult result;
    result.finished = run.outcome == RunOutcome::Finished;
    result.endText = std::move(run.endText);
    result.status = std::move(run.status);
    return result;
}

QString finishedStatus(qsizetype sourceLength, qsizetype resultLength, const QTime& start, const QTime& end) {
    int seconds = end.msecsSinceStartOfDay() / 1000 - start.msecsSinceStartOfDay() / 1000;
    if (seconds < 0)
        seconds += 24 * 60 * 60;
    return QStringLiteral("Завершено. Исх. симв: ") + QString::number(sourceLength) +
           QStringLiteral(", кон. символов: ") + QString::number(resultLength) + QStringLiteral(" за ") +
           twoDigits(seconds / 3600) + u':' + twoDigits(seconds / 60 % 60) + u':' + twoDigits(seconds % 60) +
           QStringLiteral(" сек.");
}

} // namespace run
