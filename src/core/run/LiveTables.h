#pragma once

#include "engine/Engine.h"
#include "engine/StandardTable.h"
#include "run/TranslationRun.h"

#include <QString>

namespace run {

/// The tables a conversion as you type works with, loaded once and kept until they change,
/// rather than read from the store and the tables file at every keystroke.
struct LiveTables {
    QString direction; ///< the direction entry the tables were loaded for
    QString NaTranslateLR = run::NaTranslateLR;
    QString NaTranslateRL = run::NaTranslateRL;
    engine::StandardTable standard;
    engine::AdditionalTable additional; ///< empty unless the direction names an additional table
    bool wordCapitals = false;          ///< as RunInput::wordCapitals
    /// When given, Latin to Cyrillic reads words with the dictionary, as RunInput::dictionary.
    std::shared_ptr<dictionary::Dictionary> dictionary;
};

/// Loads the tables for `direction` as a run would at its start: the standard table from the
/// settings store, the additional table of that name from `FullSymbFileName`.
LiveTables loadLiveTables(const QString& direction, const QString& FullSymbFileName,
                          const QString& lr = NaTranslateLR, const QString& rl = NaTranslateRL);

/// Whether, with these tables, every line of a text converts on its own exactly as it converts
/// within the whole text, and the result has the same line breaks at the same line numbers.
/// True when no key and no value of the direction holds a CR or an LF (engine::holdsLineBreak,
/// the rule the streaming cuts its runs by too): then no step reaches
/// across a line break (a step matches at most five characters, all of one key), and CR and
/// LF come through as steps of their own, unchanged. A result can then be kept up to date by
/// converting only the lines an edit touched.
bool linesConvertAlone(const LiveTables& tables);

/// What a conversion as you type leaves: the result and the status text of panel 1.
struct LiveResult {
    bool finished = false; ///< false when engine.StopTrans ended the conversion first
    QString endText;
    QString status;               ///< as a run writes it at its end
    std::vector<WordMark> marks;  ///< with the dictionary, as RunResult::marks
    std::vector<WordMark> tokens; ///< with the dictionary, as RunResult::tokens
};

/// Converts `source` with the tables as a run without report and progress display would, and
/// builds the run's closing status text. Reads engine.StopTrans between chunks of steps and ends
/// unfinished when it is 1. Safe on a worker thread with an EngineState of its own.
LiveResult convertLive(const QString& source, const LiveTables& tables, engine::EngineState& engine,
                       const Clock& clock = systemTimeOfDay);

} // namespace run
