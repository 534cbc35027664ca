#pragma once

#include "stream/StreamConvert.h"
#include "stream/UninitialisedBuffer.h"

#include <QByteArrayView>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace stream {

class SliceReader;
class StreamRuns;

/// Units a part for a worker gathers before it is cut at its last line end.
inline constexpr qsizetype PartUnits = 64 * 1024;

/// What of the text gathered for the workers goes to them: parts of about PartUnits that end
/// at line ends while a shorter rest stays (`Stays`), or also the rest up to its last line end
/// (`ToLineEnd`), or all of it (`All`).
enum class Rest { Stays, ToLineEnd, All };

/// Converts on the caller's thread a part of UTF-8 given in slices, the last with `endsPart`.
using SerialPart = std::function<StreamEnd(QByteArrayView bytes, bool endsPart)>;

/// Converts parts that end at line ends on worker threads, each by a run of its own, and
/// writes their results to `out` in the order they were given, whatever order the workers end
/// them in. A run that starts after a line end converts what follows as the run over the whole
/// text does, so the output is the same bytes. At most two parts more than threads are in
/// flight (each holds its result): giving one more first writes the oldest. Each run made is
/// counted in `runs`, which also notes the time as parts are given. A part that holds NUL, or
/// an output that refuses its bytes, stops the writing: nothing of it or after it is written.
///
/// Everything but the workers' own reading and converting runs on the thread that made it. With
/// one thread there are no workers: each part is converted on that thread as it is given.
class StreamWorkers {
public:
    StreamWorkers(const StreamSettings& settings, const ByteOut& out, StreamRuns& runs, int threads);
    /// Lets the workers end the parts they hold, without writing them, and joins them.
    ~StreamWorkers();
    StreamWorkers(const StreamWorkers&) = delete;
    StreamWorkers& operator=(const StreamWorkers&) = delete;

    /// Converts `text` (which ends a line, or the input) after the parts given before.
    void submit(const char16_t* begin, const char16_t* end);

    /// Gives of `text` parts of about PartUnits that end at line ends, and of the rest what
    /// `rest` says; what is given is taken from the front of `text`.
    void giveText(std::vector<char16_t>& text, Rest rest);

    // UTF-8 is gathered in the buffer of the part it will be, read there in place, and decoded
    // by the worker as LosslessUtf8Decoder decodes it: only the partial line that follows a cut is
    // copied, to the next part.

    /// Room to read the next bytes into, at the end of the bytes gathered: what a part of
    /// PartUnits still lacks, or more for one without a line end in them.
    std::pair<char*, qsizetype> byteRoom();

    /// Gathers `bytes`, which follow the bytes gathered: read into byteRoom(), or from elsewhere.
    void addBytes(QByteArrayView bytes);

    /// Gives the bytes gathered to a worker, as `rest` says, cut at their last line end.
    void giveBytes(Rest rest);

    /// Bytes gathered and not given.
    qsizetype gatheredBytes() const;

    /// Takes the bytes gathered away, to be converted elsewhere.
    Buffer<char> takeBytes();

    /// Converts the bytes of a file from `from` to `end` in parts that the workers read
    /// themselves, one for each chunk of FileChunkBytes: a part runs from the first line start
    /// in its chunk (a byte after a line end, or `from`) to the first line start in the next
    /// chunk, or the end; so a worker needs no other worker's bytes, and a chunk without a line
    /// start has an empty part. A part that runs far past its chunk (a long line) is converted
    /// by `serial` on this thread, as it is read. `reason` says why reading failed. The parts
    /// given before are written first.
    StreamEnd convertFile(const SliceReader& reader, qint64 from, qint64 end, const SerialPart& serial,
                          QString& reason);

    /// Writes the results of the oldest parts that are done, without waiting.
    void writeReady();

    /// Waits for every part given and writes their results.
    void drain();

    /// Whether `out` refused bytes.
    bool failed() const { return m_failed; }

    /// Whether a part written held NUL: nothing of it or after it was written.
    bool notText() const { return m_notText; }

private:
    struct Job;
    /// What a thread reads a file's part and decodes it into.
    struct WorkerBuffers {
        Buffer<char> chunk;
        Buffer<char16_t> decoded;
    };

    Job& gathering();
    std::shared_ptr<Job> nextJob();
    std::shared_ptr<Job> freeJob();
    void give(std::shared_ptr<Job> job);
    void work();
    void convertJob(Job& job, WorkerBuffers& buffers) const;
    QByteArrayView readChunk(Job& job, Buffer<char>& buffer) const;
    StreamEnd convertLongPart(Job& job, const SerialPart& serial, QString& reason);
    std::shared_ptr<Job> takeOldest();
    void write(const Job& job);
    void recycle(std::shared_ptr<Job> job);
    void writeOldest();

    const StreamSettings& m_settings;
    const ByteOut& m_out;
    StreamRuns& m_runs;
    const qsizetype m_threadCount;
    const qsizetype m_inFlight;
    std::vector<std::thread> m_threads;
    WorkerBuffers m_ownBuffers; // with one thread
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<std::shared_ptr<Job>> m_todo;  // not yet taken by a worker
    std::deque<std::shared_ptr<Job>> m_order; // given and not yet written, in order
    std::vector<std::shared_ptr<Job>> m_free; // written, to be used again
    std::shared_ptr<Job> m_gathering;         // UTF-8 gathered for the next part
    struct {
        const SliceReader* reader = nullptr;
        qint64 from = 0;
        qint64 end = 0;
    } m_file;               // read by the workers, with convertFile()
    bool m_stopped = false; // nothing more is written
    bool m_stop = false;
    bool m_failed = false;
    bool m_notText = false;
};

} // namespace stream
