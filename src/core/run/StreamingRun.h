#pragma once

#include "engine/Engine.h"
#include "engine/StandardTable.h"
#include "run/TranslationRun.h"

#include <QString>
#include <QStringView>

#include <memory>

namespace dictionary {
class TokenSorter;
class WordReader;
struct Reading;
struct TokenChoice;
} // namespace dictionary

namespace run {

/// Receives what a streaming run emits, in order. The views are valid only during the call.
class StreamSink {
public:
    virtual ~StreamSink() = default;
    /// The next slice of the result.
    virtual void result(QStringView units) = 0;
    /// The next slice of the report, only with the report on: its header, the steps' lines and,
    /// from finish(), its end line.
    virtual void report(QStringView units) { (void)units; }
    /// With the dictionary on: a word the dictionary did not know, changed, or could have read
    /// another way, its reading starting `position` units into the result (the units sent so
    /// far and those still to come in the slice being sent count alike).
    virtual void word(qsizetype position, const dictionary::Reading& reading) {
        (void)position;
        (void)reading;
    }
    /// With the tokens decided (StreamingRun::useTokens): a token holding a Latin letter,
    /// `length` units of the result from `position` (counted as for word()), decided as
    /// `choice`; `source` is the token as the source has it, `reading` what the reader made of it
    /// (its Russian reading, for a token kept as written).
    virtual void token(qsizetype position, qsizetype length, const dictionary::TokenChoice& choice,
                       QStringView source, QStringView reading) {
        (void)position;
        (void)length;
        (void)choice;
        (void)source;
        (void)reading;
    }
};

/// What a streaming run gives when it finishes.
struct StreamTotals {
    /// True when no unit was fed: nothing was emitted, and the whole-text run would have
    /// given RunOutcome::EmptySource.
    bool empty = true;
    qsizetype sourceLength = 0;
    qsizetype resultLength = 0;
    QString status; ///< the status line, as RunResult::status of the whole-text run
};

/// A translation run over a text given in slices, for inputs of any size in bounded memory.
///
/// For any split of a text into slices (inside a surrogate pair or a CR LF included), the
/// result slices put together equal RunResult::endText of the whole-text run (convertLoaded)
/// over that text with the same tables and direction, the report slices equal its txtLog, and
/// finish() gives its status and counts, the clock giving the same start and end. Both runs walk
/// with the same kernels. A step reads at most five units ahead, so each feed() converts what is
/// decided and carries the last few units into the next slice; finish() converts them.
///
/// Memory: the compiled table, the slice being fed and the output of one slice (emitted about
/// 16,000 units at a time). The report has no size limit: lines go to the sink as they are
/// written. Not for use from several threads at once.
///
///     StreamingRun run(run::NaTranslateLR, table, {}, false);
///     while (reading) run.feed(slice, sink);
///     const StreamTotals totals = run.finish(sink);
class StreamingRun {
public:
    /// `direction` is a direction entry as RunInput::direction takes it (NaTranslateLR,
    /// NaTranslateRL, or an additional table's entry, converted with `additional`). The start
    /// time is read from `clock` here, the end time in finish(). `wordCapitals` as
    /// RunInput::wordCapitals; the run then also holds back a capital whose case is not known
    /// yet, up to the end of its word (of the next word, for a word of one letter; never past
    /// its line's end).
    StreamingRun(const QString& direction, const engine::StandardTable& table,
                 const engine::AdditionalTable& additional, bool report, const Clock& clock = systemTimeOfDay,
                 bool wordCapitals = false);
    ~StreamingRun();
    StreamingRun(const StreamingRun&) = delete;
    StreamingRun& operator=(const StreamingRun&) = delete;

    /// Reads the Latin words of a Latin-to-Cyrillic run with `reader` (see dictionary::WordReader):
    /// a word is the table's steps over a run of dictionary::isWordUnit units holding a letter
    /// (signs at its start, and a " at its end, left out), and its result is the reader's choice.
    /// All else, and every word whose steps reach past it, converts as without. The report gets
    /// one line more after the steps of each word the dictionary changed. Call before the first
    /// slice; other directions ignore it.
    void useDictionary(std::shared_ptr<const dictionary::WordReader> reader);

    /// With the dictionary on, decides each whitespace-delimited token of up to MaxTokenUnits
    /// units on its own (dictionary::TokenSorter): Russian in Latin letters goes on to the reader
    /// as above, a token typed with the US layout on is converted key by key, and one to keep
    /// (an address, a path, a name, an English word, a word of the user's list) is written as it
    /// stands. The steps of such a token stay in the report, with one line more that says what
    /// became of it. A longer token is read as without. Call before the first slice; null: none.
    void useTokens(std::shared_ptr<const dictionary::TokenSorter> tokens);

    /// Tokens longer than this are not decided as a whole.
    static constexpr qsizetype MaxTokenUnits = 256;

    /// Converts the next slice of the text, emitting what is decided.
    void feed(QStringView slice, StreamSink& sink);

    /// Converts the rest, emits the report's end line and returns the totals. Call once, after
    /// the last feed(); the run takes no more slices afterwards.
    StreamTotals finish(StreamSink& sink);

    /// feed(text) and finish() in one, for a text given whole: it is walked where it lies,
    /// without the copy that feed() makes of each slice.
    StreamTotals convert(QStringView text, StreamSink& sink);

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace run
