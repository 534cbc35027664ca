#pragma once

#include "base/Expected.h"
#include "engine/Engine.h"
#include "engine/StandardTable.h"
#include "run/ReportText.h"

#include <QString>
#include <QTime>

#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dictionary {
class Dictionary;
} // namespace dictionary

namespace run {

/// The two fixed direction entries.
inline const QString NaTranslateLR = QStringLiteral("Латиница - Русский");
inline const QString NaTranslateRL = QStringLiteral("Русский - Латиница");

/// Where a run takes its standard table from.
enum class TableSource {
    Store,   ///< reloaded from the settings store at the start, as the program always does
    AsGiven, ///< RunInput::StandardTable as it stands (the console converter's default table)
};

/// Everything a run needs, copied when it starts: the run reads nothing else of the window, so
/// the window may change while it converts.
struct RunInput {
    QString srcText;             ///< whole text of the source box (line breaks as CR LF)
    QString selectedText;        ///< its selection, empty when nothing is selected
    bool transSelect = true;     ///< check mark of mnuTransSelect
    bool visibleProcess = false; ///< check mark of mnuVisibleProcess
    bool showLog = false;        ///< check mark of mnuShowLog
    /// Capitals by word (mnuWordCapitals): a capital Cyrillic letter that becomes several Latin
    /// letters is written "ZH" in a word of capitals and "Zh" in any other, by the standard
    /// table and by an additional table alike. Off, a capital's letters are as the table gives
    /// them.
    bool wordCapitals = false;
    QString direction; ///< text of cmbNa
    QString NaTranslateLR = run::NaTranslateLR;
    QString NaTranslateRL = run::NaTranslateRL;
    QString FullSymbFileName; ///< the additional tables file
    TableSource tableSource = TableSource::Store;
    engine::StandardTable StandardTable; ///< the table used with TableSource::AsGiven
    /// When given, Latin to Cyrillic reads words with the dictionary (StreamingRun::useDictionary).
    std::shared_ptr<dictionary::Dictionary> dictionary;
};

/// A result keeps the marks of this many words at most (a text of ten million unknown words
/// would otherwise hold more marks than text).
inline constexpr size_t MaxWordMarks = 100000;

/// A word of the result the dictionary did not know, or could have read more than one way; or,
/// in RunResult::tokens, a token that held a Latin letter (StreamSink::token).
struct WordMark {
    qsizetype position = 0; ///< in the result, in units
    qsizetype length = 0;
    bool known = false;       ///< false: no reading was a dictionary word
    QStringList alternatives; ///< the other valid readings, best first
    bool kept = false;        ///< the token was kept as written
    QString source;           ///< the token's core (dictionary::coreOf) as the source has it
    QString reading;          ///< of a kept token: the core of its Russian reading
};

enum class RunOutcome {
    EmptySource, ///< nothing converted; endText says so, nothing else changes
    Finished,
    Stopped,           ///< StopTrans was set: no result, no end line
    TooLargeForReport, ///< refused up front (RunError); the window signals a refusal with it
};

/// Sent once before the first step, so the window can show the progress bar and the report window.
struct RunStarted {
    int progressMinimum = 1;
    int progressMaximum = 2;
    bool showProgress = false; ///< the progress bar is visible during the run
    bool showLog = false;      ///< frmLog is shown
    QString reportHeader;      ///< the report text at the start ("" with the report off)
    QString status;            ///< panel 1 during the run
};

/// Sent at a steady rate (a few dozen times a second) while the progress display is on.
struct RunProgress {
    qint64 value = 0; ///< the progress bar's value (steps done)
    QString panel5;   ///< the character being converted, as the step left it
    QString panel6;   ///< its conversion
};

/// Receives what happens during a run. Called on the thread that runs the conversion.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void started(const RunStarted&) {}
    virtual void progress(const RunProgress&) {}
};

/// What the run leaves in the window.
struct RunResult {
    RunOutcome outcome = RunOutcome::EmptySource;
    QString endText;            ///< the result box's new text (empty after a stop)
    bool reportWritten = false; ///< false only for an empty source: txtLog keeps what it had
    QString txtLog;             ///< the report text box's text after the run
    bool showLog = false;       ///< frmLog is to be shown
    QString status; ///< panel 1 after the run ("" for an empty source: the change handler's text stays)
    int progressMaximum = 2;
    qsizetype sourceLength = 0;
    /// The standard table as the run reloaded it from the store; the window keeps it as its
    /// working table. Empty when the run did not reload it (an empty source, TableSource::AsGiven).
    std::optional<engine::StandardTable> StandardTable;
    /// With the dictionary: the words of endText to mark, in order; the first MaxWordMarks.
    std::vector<WordMark> marks;
    /// With the dictionary: the tokens of endText that held a Latin letter, in order; the first
    /// MaxWordMarks.
    std::vector<WordMark> tokens;
};

/// Why a run did not start; the window and the console program word it.
struct RunError {
    enum class Kind {
        TooLargeForReport, ///< the report was asked for a source longer than `limit`
    };
    Kind kind = Kind::TooLargeForReport;
    qsizetype sourceLength = 0;
    qsizetype limit = 0;
};

/// Sources above this length are not reported: a report costs up to about 50 characters per
/// source character, and beyond this it would not fit a window or sane memory.
inline constexpr qsizetype MaxReportedSourceLength = 8 * 1024 * 1024;

/// The time of day, whole seconds. Tests pass their own clock.
using Clock = std::function<QTime()>;
QTime systemTimeOfDay();

/// Converts the source of a run: reloads the standard table from the settings store (unless
/// input.tableSource is AsGiven), reads the additional table when the direction names one, walks
/// the source step by step and builds the result, the report text and the status texts. Reads
/// `engine.StopTrans` between steps and ends without a result when it is 1 (it leaves the flag as
/// it is; the window resets it); writes nothing else of `engine`. Safe to call from a worker
/// thread: it touches no window and shares nothing with the caller but the stop flag.
base::Expected<RunResult, RunError> RunTranslation(const RunInput& input, engine::EngineState& engine,
                                                   RunObserver* observer = nullptr,
                                                   const Clock& clock = systemTimeOfDay);

/// The run's conversion once its tables are loaded: picks the source, walks it and builds the
/// result, report and status texts, with `start` as the run's start time. RunTranslation calls
/// it; tests call it directly with tables of their own.
RunResult convertLoaded(const RunInput& input, const QTime& start, const engine::StandardTable& StandardTable,
                        const engine::AdditionalTable& additional, engine::EngineState& engine,
                        RunObserver* observer = nullptr, const Clock& clock = systemTimeOfDay);

} // namespace run
