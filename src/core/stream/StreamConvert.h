#pragma once

#include "dictionary/TokenSorter.h"
#include "dictionary/WordReader.h"
#include "engine/Engine.h"
#include "engine/StandardTable.h"
#include "run/StreamingRun.h"
#include "text/EncodingSniffer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace stream {

/// Bytes of a slice, read at once from a file or a stream.
inline constexpr qsizetype ReadSliceBytes = 256 * 1024;
/// Bytes of a chunk of a UTF-8 file, from the start of its text: the worker threads read and
/// convert a part for each. Large enough that handing parts on costs little (about 800 parts for
/// 100 MB), small enough that twelve threads' parts in flight stay within 32 MiB.
inline constexpr qint64 FileChunkBytes = 128 * 1024;

/// Takes the next bytes of the result or of the report; returns false to stop (the caller keeps
/// the reason).
using ByteOut = std::function<bool(QByteArrayView)>;

struct StreamSettings {
    QString direction; ///< a direction entry, as run::StreamingRun takes it
    const engine::StandardTable* table = nullptr;
    const engine::AdditionalTable* additional = nullptr;
    bool report = false;
    bool wordCapitals = false; ///< as run::RunInput::wordCapitals
    /// Latin to Cyrillic reads words with it when given; the workers share it and its words.
    std::shared_ptr<const dictionary::WordReader> words;
    /// With `words`: decides each token's kind (run::StreamingRun::useTokens); null: none.
    std::shared_ptr<const dictionary::TokenSorter> tokens;
    QByteArray encoding; ///< forced encoding (a name QStringDecoder knows); empty: detected
    run::Clock clock = run::systemTimeOfDay;
};

enum class StreamEnd {
    Finished,    ///< all of the input converted (totals.empty when it held nothing)
    NotText,     ///< a NUL character arrived: stopped before the slice that held it
    ReadFailed,  ///< reading failed, with `reason`
    WriteFailed, ///< an output refused its bytes
};

struct StreamOutcome {
    StreamEnd end = StreamEnd::Finished;
    QString reason;
    run::StreamTotals totals;
};

/// Converts plain text read from `in` in slices, as it arrives, in memory that does not grow
/// with the input: decodes each slice, runs it through run::StreamingRun and hands the UTF-8 of
/// the result to `result` (and of the report to `report`) as it goes.
///
/// Without a forced encoding the encoding is decided by text::EncodingSniffer on the same window
/// as the whole-file reader's: text::DecisionBytes from the first byte that is not plain ASCII
/// (or from the start, for a byte-order mark or UTF-16), or all of a shorter input; its
/// byte-order mark is dropped. A regular file is looked ahead in with positioned reads. From a
/// pipe, the plain ASCII before the window is converted as it arrives, and when the producer
/// stalls before the window is full, what has arrived decides. Once UTF-8 is decided, a byte
/// that begins no well-formed sequence later on becomes its Windows-1251 character
/// (LosslessUtf8Decoder): nothing is lost or replaced.
///
/// From a device that is no regular file (a pipe, a FIFO, a terminal) the output is handed on
/// at the end of every slice read, and with the report off a slice that ends a line ends a run
/// there and the next begins after it, so that all of a line's result goes out with it; the
/// status in `totals` counts all of them, from the first run's start to the last's end. A
/// regular file is one run, and its output goes out in slices of about ReadSliceBytes. Where a
/// key or value of the table in use holds a line break, the input is one run whatever it is
/// read from, and the workers below are not used.
///
/// With the report off, the two standard directions convert on a worker thread for each core the
/// process may use (platform::usableCores(), up to twelve; on this thread with one core), in
/// parts of about 64 Ki units (UTF-8 bytes, decoded by the worker) cut at line ends, their
/// results written in order; a text without line ends goes on in one run. A regular file in
/// UTF-8 longer than text::DecisionBytes, whose size holds what was read by then (a file of /proc
/// says 0), is read by the workers themselves up to the start of its last line: each reads the
/// part of a chunk of FileChunkBytes, from the first line start in the chunk to the first in the
/// next; a line that runs far past its chunk is converted on this thread as it is read. The last
/// line is read on to the end of the file, with what was added to it meanwhile, as one text with
/// it. The output is the same bytes either way.
///
/// A NUL character stops the conversion (StreamEnd::NotText): what was handed on by then is
/// the result of the slices before the one that held it, less the few characters the run still
/// held back.
StreamOutcome streamText(QIODevice& in, const StreamSettings& settings, const ByteOut& result,
                         const ByteOut& report,
                         const std::function<void(std::optional<text::TextEncoding>)>& decided);

} // namespace stream
