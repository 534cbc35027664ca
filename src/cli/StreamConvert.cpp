#include "StreamConvert.h"

#include "kernels/Utf8Blocks.h"
#include "text/TextDecoding.h"

#include <QFileDevice>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cli {

using kernels::LosslessUtf8Decoder;
using kernels::Utf8Encoder;

namespace {

/// An allocator whose vectors leave new elements uninitialised: the buffers below are written
/// before they are read, and the pages of a buffer's room that are never written are never
/// touched (each first touch of a page costs more than the conversion of its bytes).
template <class T> struct Uninitialised : std::allocator<T> {
    Uninitialised() = default;
    template <class U> Uninitialised(const Uninitialised<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
template <class T> using Buffer = std::vector<T, Uninitialised<T>>;

/// Reads a device a block at a time. A file device is read through its descriptor, so that a
/// read from a pipe returns what has arrived instead of waiting for a whole block.
class BlockReader {
public:
    explicit BlockReader(QIODevice& device) : m_device(device) {
#ifdef Q_OS_UNIX
        auto* file = qobject_cast<QFileDevice*>(&device);
        if (file && file->handle() >= 0) {
            m_fd = file->handle();
            struct stat st {};
            m_pipe = ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode);
            if (!m_pipe) {
                m_start = ::lseek(m_fd, 0, SEEK_CUR);
                m_size = st.st_size;
            }
            return;
        }
#endif
        m_pipe = device.isSequential();
    }

    /// Whether the device is no regular file: its output is handed on after every block.
    bool isPipe() const {
        return m_pipe;
    }

    /// Up to `size` bytes; 0 at the end, -1 on a failure (reason() says why).
    qint64 read(char* to, qint64 size) {
#ifdef Q_OS_UNIX
        if (m_fd >= 0) {
            for (;;) {
                const ssize_t got = ::read(m_fd, to, size_t(size));
                if (got >= 0)
                    return got;
                if (errno != EINTR) {
                    m_reason = qt_error_string(errno);
                    return -1;
                }
            }
        }
#endif
        const qint64 got = m_device.read(to, size);
        if (got < 0)
            m_reason = m_device.errorString();
        return got;
    }

    /// Whether the producer has stalled: nothing more arrived within a few milliseconds.
    bool wouldWait() {
#ifdef Q_OS_UNIX
        if (m_fd >= 0) {
            pollfd p{m_fd, POLLIN, 0};
            return ::poll(&p, 1, 3) == 0;
        }
#endif
        return m_device.bytesAvailable() == 0;
    }

    QString reason() const {
        return m_reason;
    }

    /// Whether readAt() can read the file: a regular file, read through its descriptor.
    bool canReadAt() const {
        return m_start >= 0;
    }
    /// Where the bytes read so far began in the file, and where it ended when it was opened.
    qint64 start() const {
        return m_start;
    }
    qint64 size() const {
        return m_size;
    }

    /// Up to `size` bytes from `offset` of the file, fewer only at its end; -1 on a failure
    /// (`reason` says why). Safe on several threads at once.
    qint64 readAt(char* to, qint64 size, qint64 offset, QString& reason) const {
        qint64 got = 0;
#ifdef Q_OS_UNIX
        while (got < size) {
            const ssize_t n = ::pread(m_fd, to + got, size_t(size - got), off_t(offset + got));
            if (n == 0)
                break;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                reason = qt_error_string(errno);
                return -1;
            }
            got += n;
        }
#else
        Q_UNUSED(to);
        Q_UNUSED(size);
        Q_UNUSED(offset);
        Q_UNUSED(reason);
#endif
        return got;
    }

    /// Where the last line of the file's bytes from `from` to `end` starts: just past its last
    /// line end, looked for within `reach` bytes before `end`; `from` when there is none there.
    /// -1 on a failure (reason() says why).
    qint64 lastLineStart(qint64 from, qint64 end, qint64 reach) {
        Buffer<char> bytes(size_t(std::min<qint64>(StreamBlockBytes, std::max<qint64>(end - from, 0))));
        for (qint64 to = end; to > from && end - to < reach;) {
            const qint64 at = std::max(from, to - qint64(bytes.size()));
            const qint64 got = readAt(bytes.data(), to - at, at, m_reason);
            if (got < 0)
                return -1;
            using Back = std::reverse_iterator<const char*>;
            const char* data = bytes.data();
            const char* lineEnd = std::find(Back(data + got), Back(data), '\n').base();
            if (lineEnd != data)
                return at + (lineEnd - data);
            to = at;
        }
        return from;
    }

    /// Reads on from `offset` of the file.
    bool seek(qint64 offset) {
#ifdef Q_OS_UNIX
        if (::lseek(m_fd, off_t(offset), SEEK_SET) >= 0)
            return true;
        m_reason = qt_error_string(errno);
#else
        Q_UNUSED(offset);
#endif
        return false;
    }

private:
    QIODevice& m_device;
    int m_fd = -1;
    bool m_pipe = false;
    qint64 m_start = -1; // -1: no positioned reads
    qint64 m_size = 0;
    QString m_reason;
};

/// Encodes text pieces as UTF-8 into a reused buffer and hands it on when it is full or asked.
class Utf8Out {
public:
    Utf8Out(const ByteOut& out, qsizetype handOnAt) : m_out(out), m_handOnAt(handOnAt) {}

    void put(QStringView text) {
        if (m_failed)
            return;
        // Made at the first text: with the work on worker threads this one may never be used.
        if (m_bytes.empty())
            m_bytes.resize(size_t(m_handOnAt + Utf8Encoder::requiredSpace(16384)));
        const qsizetype need = Utf8Encoder::requiredSpace(text.size());
        if (m_used + need > qsizetype(m_bytes.size())) {
            handOn();
            if (need > qsizetype(m_bytes.size()))
                m_bytes.resize(size_t(need));
        }
        m_used = m_encoder.encode(text, m_bytes.data() + m_used) - m_bytes.data();
        if (m_used >= m_handOnAt)
            handOn();
    }

    void finish() {
        if (m_bytes.size() < size_t(m_used + Utf8Encoder::requiredSpace(0)))
            m_bytes.resize(size_t(m_used + Utf8Encoder::requiredSpace(0)));
        m_used = m_encoder.finish(m_bytes.data() + m_used) - m_bytes.data();
        handOn();
    }

    void handOn() {
        if (m_used > 0 && !m_failed)
            m_failed = !m_out(QByteArrayView(m_bytes.data(), m_used));
        m_used = 0;
    }

    bool failed() const { return m_failed; }

private:
    const ByteOut& m_out;
    qsizetype m_handOnAt;
    Buffer<char> m_bytes;
    qsizetype m_used = 0;
    Utf8Encoder m_encoder;
    bool m_failed = false;
};

class Sink : public run::StreamSink {
public:
    Sink(Utf8Out& result, Utf8Out* report) : m_result(result), m_report(report) {}
    void result(QStringView units) override { m_result.put(units); }
    void report(QStringView units) override {
        if (m_report)
            m_report->put(units);
    }

private:
    Utf8Out& m_result;
    Utf8Out* m_report;
};

/// The runs over one input: one, or with line-wise output one per piece that ends a line.
class Runs {
public:
    Runs(const StreamSettings& settings, run::StreamSink& sink) : m_settings(settings), m_sink(sink) {
        // The first run's start and the last run's end time the whole conversion.
        m_clock = [this] {
            const QTime t = m_settings.clock();
            if (!m_started.isValid())
                m_started = t;
            m_lastTime = t;
            return t;
        };
    }

    void feed(QStringView text) {
        if (text.isEmpty())
            return;
        if (!m_run) {
            m_run = std::make_unique<run::StreamingRun>(m_settings.direction, *m_settings.table,
                                                        *m_settings.additional, m_settings.report, m_clock,
                                                        m_settings.wordCapitals);
            m_run->useDictionary(m_settings.words);
        }
        m_run->feed(text, m_sink);
        m_endsLine = text.back() == u'\n';
    }

    bool endsLine() const { return m_endsLine; }

    /// Ends the current run: all of its result goes to the sink.
    void cut() {
        if (!m_run)
            return;
        m_last = m_run->finish(m_sink);
        m_run.reset();
        ++m_runs;
        m_sourceLength += m_last.sourceLength;
        m_resultLength += m_last.resultLength;
    }

    /// Counts a run made elsewhere (on a worker), whose times are not its own.
    void add(const run::StreamTotals& totals) {
        ++m_runs;
        m_timedHere = true;
        m_sourceLength += totals.sourceLength;
        m_resultLength += totals.resultLength;
    }

    /// Reads the clock: the first read starts the conversion, the last ends it.
    void noteTime() { m_clock(); }

    run::StreamTotals finish() {
        cut();
        if (m_runs == 0 || (m_runs == 1 && !m_timedHere))
            return m_last;
        run::StreamTotals totals;
        totals.empty = false;
        totals.sourceLength = m_sourceLength;
        totals.resultLength = m_resultLength;
        totals.status = run::finishedStatus(m_sourceLength, m_resultLength, m_started, m_lastTime);
        return totals;
    }

private:
    const StreamSettings& m_settings;
    run::StreamSink& m_sink;
    run::Clock m_clock;
    std::unique_ptr<run::StreamingRun> m_run;
    run::StreamTotals m_last;
    int m_runs = 0;
    qsizetype m_sourceLength = 0;
    qsizetype m_resultLength = 0;
    QTime m_started;
    QTime m_lastTime;
    bool m_endsLine = false;
    bool m_timedHere = false;
};

/// Units a piece for a worker gathers before it is cut at its last line end.
constexpr qsizetype PieceUnits = 64 * 1024;

/// What of the text gathered for the workers goes to them: pieces of about PieceUnits that end
/// at line ends while a shorter rest stays (`Stays`), or also the rest up to its last line end
/// (`ToLineEnd`), or all of it (`All`).
enum class Rest { Stays, ToLineEnd, All };

/// How far past its chunk a worker reads a file for the end of its piece.
constexpr qint64 FileReach = 16 * 1024;
/// How far back from a file's end the start of its last line is looked for; a file whose last
/// line is longer goes the way of a stream.
constexpr qint64 LastLineReach = 1024 * 1024;

/// Converts on this thread a piece of UTF-8 given in parts, the last with `endsPiece`.
using SerialPiece = std::function<StreamEnd(QByteArrayView bytes, bool endsPiece)>;

/// Converts pieces that end at line ends on worker threads, each by a run of its own, and
/// writes their results in order. A run that starts after a line end converts what follows as
/// the run over the whole text does, so the output is the same bytes.
class ParallelRuns {
public:
    ParallelRuns(const StreamSettings& settings, const ByteOut& out, Runs& runs, int threads)
        : m_settings(settings), m_out(out), m_runs(runs), m_threadCount(threads), m_inFlight(2 * threads) {}
    ~ParallelRuns() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_work.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }

    /// Converts `text` (which ends a line, or the input) after the pieces given before.
    void submit(const char16_t* begin, const char16_t* end) {
        std::shared_ptr<Job> job = nextJob();
        job->utf8 = false;
        job->text.assign(begin, end);
        give(std::move(job));
    }

    // UTF-8 is gathered in the buffer of the piece it will be, read there in place, and decoded
    // by the worker as LosslessUtf8Decoder decodes it: only the part line that follows a cut is
    // copied, to the next piece.

    /// Room to read the next bytes into, at the end of the bytes gathered: what a piece of
    /// PieceUnits still lacks, or more for one without a line end in them.
    std::pair<char*, qsizetype> byteRoom() {
        Job& job = gathering();
        const qsizetype size = job.length < PieceUnits ? PieceUnits : job.length + PieceUnits;
        if (job.bytes.size() < size_t(size))
            job.bytes.resize(size_t(size));
        return {job.bytes.data() + job.length, size - job.length};
    }

    /// Gathers `bytes`, which follow the bytes gathered: read into byteRoom(), or from elsewhere.
    void addBytes(QByteArrayView bytes) {
        Job& job = gathering();
        if (bytes.data() != job.bytes.data() + job.length) {
            if (job.bytes.size() < size_t(job.length + bytes.size()))
                job.bytes.resize(size_t(job.length + bytes.size()));
            std::copy(bytes.begin(), bytes.end(), job.bytes.begin() + job.length);
        }
        job.length += bytes.size();
    }

    /// Gives the bytes gathered to a worker, as `rest` says, cut at their last line end.
    void giveBytes(Rest rest) {
        if (!m_gathering)
            return;
        const qsizetype length = m_gathering->length;
        const char* data = m_gathering->bytes.data();
        qsizetype cut = length;
        if (rest != Rest::All) {
            if (rest == Rest::Stays && length < PieceUnits)
                return;
            using Back = std::reverse_iterator<const char*>;
            cut = std::find(Back(data + length), Back(data), '\n').base() - data;
        }
        if (cut == 0)
            return;
        std::shared_ptr<Job> full = std::move(m_gathering);
        if (cut < length)
            addBytes(QByteArrayView(data + cut, length - cut));
        full->utf8 = true;
        full->length = cut;
        give(std::move(full));
    }

    /// Converts the bytes of a file from `from` to `end` in pieces that the workers read
    /// themselves, one for each chunk of FileChunkBytes: a piece runs from the first line start
    /// in its chunk (a byte after a line end, or `from`) to the first line start in the next
    /// chunk, or the end; so a worker needs no other worker's bytes, and a chunk without a line
    /// start has an empty piece. A piece that runs more than FileReach bytes past its chunk (a
    /// long line) is converted by `serial` on this thread, as it is read. `reason` says why
    /// reading failed.
    StreamEnd convertFile(const BlockReader& reader, qint64 from, qint64 end, const SerialPiece& serial,
                          QString& reason) {
        m_file = {&reader, from, end};
        m_runs.noteTime();
        const qint64 chunks = end > from ? (end - from + FileChunkBytes - 1) / FileChunkBytes : 0;
        qint64 given = 0;
        for (qint64 chunk = 0; chunk < chunks; ++chunk) {
            for (; given < chunks && qsizetype(m_order.size()) < m_inFlight; ++given) {
                std::shared_ptr<Job> job = freeJob();
                job->chunk = given;
                give(std::move(job));
            }
            std::shared_ptr<Job> job = takeOldest();
            StreamEnd outcome = StreamEnd::Finished;
            if (job->read == Job::Read::Failed) {
                reason = job->reason;
                outcome = StreamEnd::ReadFailed;
            } else if (job->read == Job::Read::LongLine) {
                outcome = convertLongPiece(*job, serial, reason);
            } else {
                write(*job);
            }
            recycle(std::move(job));
            if (outcome == StreamEnd::Finished && m_failed)
                outcome = StreamEnd::WriteFailed;
            if (outcome == StreamEnd::Finished && m_notText)
                outcome = StreamEnd::NotText;
            if (outcome != StreamEnd::Finished) {
                // The pieces after it are of the text past a failure: none is written.
                m_stopped = true;
                return outcome;
            }
        }
        m_runs.noteTime();
        return StreamEnd::Finished;
    }

    /// Bytes gathered and not given.
    qsizetype gatheredBytes() const { return m_gathering ? m_gathering->length : 0; }

    /// Takes the bytes gathered away, to be converted elsewhere.
    Buffer<char> takeBytes() {
        if (!m_gathering)
            return {};
        Buffer<char> bytes = std::move(m_gathering->bytes);
        bytes.resize(size_t(m_gathering->length));
        m_gathering.reset();
        return bytes;
    }

    /// Whether a piece written held NUL: nothing of it or after it was written.
    bool notText() const { return m_notText; }

private:
    struct Job;

    Job& gathering() {
        if (!m_gathering)
            m_gathering = nextJob();
        return *m_gathering;
    }

    std::shared_ptr<Job> nextJob() {
        while (qsizetype(m_order.size()) >= m_inFlight)
            writeOldest();
        m_runs.noteTime();
        return freeJob();
    }

    std::shared_ptr<Job> freeJob() {
        // The pieces' buffers are used again, so their pages stay in place.
        if (m_free.empty())
            return std::make_shared<Job>();
        std::shared_ptr<Job> job = std::move(m_free.back());
        m_free.pop_back();
        return job;
    }

    void give(std::shared_ptr<Job> job) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_order.push_back(job);
            m_todo.push_back(std::move(job));
        }
        // A worker more for each piece given, up to the count: a short input starts few threads
        // (each costs a stack and a heap of its own).
        if (qsizetype(m_threads.size()) < m_threadCount)
            m_threads.emplace_back([this] { work(); });
        m_work.notify_one();
    }

public:
    /// Writes the results of the oldest pieces that are done, without waiting.
    void writeReady() {
        for (;;) {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (m_order.empty() || !m_order.front()->done)
                    return;
            }
            writeOldest();
        }
    }

    /// Waits for every piece given and writes their results.
    void drain() {
        while (!m_order.empty())
            writeOldest();
    }

    bool failed() const { return m_failed; }

private:
    struct Job {
        // The piece: the file chunk's, read by the worker; else UTF-8 gathered here, or text.
        qint64 chunk = -1;
        bool utf8 = false;
        Buffer<char> bytes; ///< UTF-8, `length` of them
        qsizetype length = 0;
        Buffer<char16_t> text;
        enum class Read { Piece, Empty, LongLine, Failed } read = Read::Piece;
        qint64 start = 0; ///< where a LongLine piece begins in the file
        QString reason;   ///< why reading Failed
        Buffer<char> out; ///< the result, `used` bytes of UTF-8
        qsizetype used = 0;
        run::StreamTotals totals;
        bool notText = false;
        bool done = false;
    };

    class JobSink : public run::StreamSink {
    public:
        explicit JobSink(Job& job) : m_job(job) {}
        void result(QStringView units) override {
            const size_t need = size_t(m_job.used + Utf8Encoder::requiredSpace(units.size()));
            if (m_job.out.size() < need)
                m_job.out.resize(std::max(need, m_job.out.size() * 2));
            m_job.used = m_encoder.encode(units, m_job.out.data() + m_job.used) - m_job.out.data();
        }
        void finish() {
            if (m_job.out.size() < size_t(m_job.used + 4))
                m_job.out.resize(size_t(m_job.used + 4));
            m_job.used = m_encoder.finish(m_job.out.data() + m_job.used) - m_job.out.data();
        }

    private:
        Job& m_job;
        Utf8Encoder m_encoder;
    };

    void work() {
        // The workers' runs are timed by the caller's clock, on its thread.
        const run::Clock untimed = [] { return QTime(0, 0); };
        // What a piece is read and decoded into is the worker's: only its result waits for the
        // main thread, so many pieces can be in flight in little memory.
        Buffer<char> chunk;
        Buffer<char16_t> decoded;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_work.wait(lock, [this] { return m_stop || !m_todo.empty(); });
                if (m_todo.empty())
                    return;
                job = m_todo.front();
                m_todo.pop_front();
            }
            QStringView text;
            if (job->chunk >= 0 || job->utf8) {
                QByteArrayView bytes(job->bytes.data(), job->length);
                if (job->chunk >= 0)
                    bytes = readChunk(*job, chunk);
                if (!bytes.isEmpty()) {
                    // In UTF-8 the byte 0 is NUL and nothing else.
                    job->notText = std::memchr(bytes.data(), 0, size_t(bytes.size())) != nullptr;
                    const size_t need = size_t(LosslessUtf8Decoder::requiredSpace(bytes.size()));
                    if (decoded.size() < need)
                        decoded.resize(need);
                    LosslessUtf8Decoder decoder;
                    text = QStringView(decoded.data(), decoder.decode(bytes, decoded.data(), true));
                }
            } else {
                text = QStringView(job->text.data(), qsizetype(job->text.size()));
                job->notText = text.contains(u'\0');
            }
            JobSink sink(*job);
            if (!job->notText && !text.isEmpty()) {
                run::StreamingRun run(m_settings.direction, *m_settings.table, *m_settings.additional, false,
                                      untimed, m_settings.wordCapitals);
                run.useDictionary(m_settings.words);
                job->totals = run.convert(text, sink);
            }
            sink.finish();
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                job->done = true;
            }
            m_done.notify_all();
        }
    }

    /// Reads the piece of the job's chunk of the file into `buffer`, as convertFile() cuts them;
    /// none when the job says it has none.
    QByteArrayView readChunk(Job& job, Buffer<char>& buffer) const {
        const qint64 chunkStart = m_file.from + job.chunk * FileChunkBytes;
        const qint64 nextChunk = chunkStart + FileChunkBytes;
        // From the byte before the chunk: whether the chunk's first byte starts a line.
        const qint64 readFrom = job.chunk == 0 ? m_file.from : chunkStart - 1;
        const qint64 readTo = std::min(m_file.end, nextChunk - 1 + FileReach);
        if (buffer.size() < size_t(FileChunkBytes + FileReach))
            buffer.resize(size_t(FileChunkBytes + FileReach));
        const char* p = buffer.data();
        const qint64 n = m_file.reader->readAt(buffer.data(), readTo - readFrom, readFrom, job.reason);
        if (n < 0) {
            job.read = Job::Read::Failed;
            return {};
        }
        const auto lineEnd = [&](qint64 from, qint64 to) { // in p, between these
            return from < to ? static_cast<const char*>(std::memchr(p + from, '\n', size_t(to - from)))
                             : nullptr;
        };
        qsizetype begin = 0;
        if (job.chunk > 0) {
            const char* first = lineEnd(0, std::min(n, FileChunkBytes));
            if (!first) {
                job.read = Job::Read::Empty;
                return {};
            }
            begin = first - p + 1;
        }
        // The end: past the first line end from the byte before the next chunk on.
        qsizetype end = qsizetype(n);
        if (const char* last = lineEnd(nextChunk - 1 - readFrom, n)) {
            end = last - p + 1;
        } else if (readFrom + n < m_file.end && nextChunk - 1 < m_file.end) {
            job.read = Job::Read::LongLine;
            job.start = readFrom + begin;
            return {};
        }
        job.read = Job::Read::Piece;
        return QByteArrayView(p + begin, end - begin);
    }

    /// Converts the piece of a LongLine job through `serial`, reading it a buffer at a time.
    StreamEnd convertLongPiece(Job& job, const SerialPiece& serial, QString& reason) {
        const qint64 endFrom =
            m_file.from + (job.chunk + 1) * FileChunkBytes - 1; // its end's line end is here or later
        Buffer<char> bytes(static_cast<size_t>(StreamBlockBytes));
        char* buffer = bytes.data();
        for (qint64 at = job.start;;) {
            const qint64 n = m_file.reader->readAt(
                buffer, std::min<qint64>(StreamBlockBytes, m_file.end - at), at, reason);
            if (n < 0)
                return StreamEnd::ReadFailed;
            qint64 cut = n;
            bool ends = at + n >= m_file.end || n == 0;
            if (at + n > endFrom) {
                const qint64 from = std::max<qint64>(0, endFrom - at);
                if (const void* last = std::memchr(buffer + from, '\n', size_t(n - from))) {
                    cut = static_cast<const char*>(last) - buffer + 1;
                    ends = true;
                }
            }
            const StreamEnd outcome = serial(QByteArrayView(buffer, cut), ends);
            if (outcome != StreamEnd::Finished || ends)
                return outcome;
            at += cut;
        }
    }

    /// Waits for the oldest piece given and takes it.
    std::shared_ptr<Job> takeOldest() {
        std::shared_ptr<Job> job = m_order.front();
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_done.wait(lock, [&] { return job->done; });
        }
        m_order.pop_front();
        return job;
    }

    /// Writes the result of a piece and counts its run.
    void write(const Job& job) {
        if (m_stopped)
            return;
        m_notText = m_notText || job.notText;
        if (!m_failed && !m_notText && job.used > 0)
            m_failed = !m_out(QByteArrayView(job.out.data(), job.used));
        if (!job.totals.empty && !m_notText)
            m_runs.add(job.totals);
    }

    void recycle(std::shared_ptr<Job> job) {
        job->used = 0;
        job->length = 0;
        job->chunk = -1;
        job->read = Job::Read::Piece;
        job->totals = run::StreamTotals();
        job->notText = false;
        job->done = false;
        m_free.push_back(std::move(job));
    }

    void writeOldest() {
        std::shared_ptr<Job> job = takeOldest();
        write(*job);
        recycle(std::move(job));
    }

    const StreamSettings& m_settings;
    const ByteOut& m_out;
    Runs& m_runs;
    const qsizetype m_threadCount;
    const qsizetype m_inFlight;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<std::shared_ptr<Job>> m_todo;  // not yet taken by a worker
    std::deque<std::shared_ptr<Job>> m_order; // given and not yet written, in order
    std::vector<std::shared_ptr<Job>> m_free; // written, to be used again
    std::shared_ptr<Job> m_gathering;         // UTF-8 gathered for the next piece
    struct {
        const BlockReader* reader = nullptr;
        qint64 from = 0;
        qint64 end = 0;
    } m_file;               // read by the workers, with convertFile()
    bool m_stopped = false; // nothing more is written
    bool m_stop = false;
    bool m_failed = false;
    bool m_notText = false;
};

/// The decoder of the decided or forced encoding.
class BlockDecoder {
public:
    void useLossless() { m_lossless.emplace(); }
    void use(QStringDecoder decoder, bool utf16 = false) {
        m_qt.emplace(std::move(decoder));
        m_utf16 = utf16;
    }

    qsizetype requiredSpace(qsizetype bytes) const {
        return m_lossless ? LosslessUtf8Decoder::requiredSpace(bytes) : m_qt->requiredSpace(bytes) + 1;
    }
    char16_t* decode(QByteArrayView bytes, char16_t* out, bool last) {
        if (m_lossless)
            return m_lossless->decode(bytes, out, last);
        auto* end = reinterpret_cast<char16_t*>(m_qt->appendToBuffer(reinterpret_cast<QChar*>(out), bytes));
        if (m_utf16) {
            // A high surrogate or an odd byte that ends the input is a character that cannot be
            // told: U+FFFD, as the whole-file reader reads it.
            m_bytes += bytes.size();
            m_units += end - out;
            if (last && m_units * 2 < m_bytes)
                *end++ = QChar::ReplacementCharacter;
        }
        return end;
    }

private:
    std::optional<LosslessUtf8Decoder> m_lossless;
    std::optional<QStringDecoder> m_qt;
    bool m_utf16 = false;
    qint64 m_bytes = 0;
    qint64 m_units = 0;
};

/// Whether a key or value of the table in use holds a line break: a run that starts after a
/// line end then need not convert what follows as the run over the whole text does.
bool holdsLineBreak(const StreamSettings& settings) {
    const auto breaks = [](const QString& entry) { return entry.contains(u'\n'); };
    if (settings.direction == run::NaTranslateLR || settings.direction == run::NaTranslateRL)
        return std::any_of(settings.table->begin(), settings.table->end(), breaks);
    return std::any_of(settings.additional->keys.begin(), settings.additional->keys.end(), breaks) ||
           std::any_of(settings.additional->values.begin(), settings.additional->values.end(), breaks);
}

/// The encoding of a regular file decided on its window, read ahead with positioned reads (an
/// ASCII start of any length is passed over); nullopt when the file does not say its size or a
/// read fails, and the stream decides as it reads.
std::optional<std::pair<text::TextEncoding, qsizetype>> decideAhead(const BlockReader& reader) {
    if (!reader.canReadAt() || reader.size() <= reader.start())
        return std::nullopt;
    text::EncodingSniffer sniffer;
    const std::unique_ptr<char[]> block(new char[size_t(StreamBlockBytes)]);
    QString reason;
    for (qint64 at = reader.start(); !sniffer.full();) {
        const qint64 got = reader.readAt(block.get(), StreamBlockBytes, at, reason);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        sniffer.feed(QByteArrayView(block.get(), got));
        at += got;
    }
    return std::pair(sniffer.result(), sniffer.markLength());
}

} // namespace

StreamOutcome streamText(QIODevice& in, const StreamSettings& settings, const ByteOut& result,
                         const ByteOut& report,
                         const std::function<void(std::optional<text::TextEncoding>)>& decided) {
    BlockReader reader(in);
    // Left uncleared: only the pages a read fills are touched.
    const std::unique_ptr<char[]> block(new char[size_t(StreamBlockBytes)]);
    Buffer<char16_t> units;
    Utf8Out resultOut(result, StreamBlockBytes);
    std::optional<Utf8Out> reportOut;
    if (settings.report)
        reportOut.emplace(report, StreamBlockBytes);
    Sink sink(resultOut, reportOut ? &*reportOut : nullptr);
    Runs runs(settings, sink);
    // With the report off, the standard directions convert on several threads, in pieces cut
    // at line ends; a text without line ends goes on in one run. So do the line-wise runs of a
    // pipe. Neither cuts where an entry of the table may match across a line end.
    const bool cutsAtLineEnds = !holdsLineBreak(settings);
    std::optional<ParallelRuns> parallel;
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 12);
    if (!settings.report && threads > 1 && cutsAtLineEnds &&
        (settings.direction == run::NaTranslateLR || settings.direction == run::NaTranslateRL))
        parallel.emplace(settings, result, runs, threads);
    std::vector<char16_t> piece; // text for the next worker's piece
    bool bytesToWorkers = false; // UTF-8 goes to the workers undecoded: a byte 0x0A ends a line there
    bool parallelFailed = false;
    // Gives what `piece` gathered to the workers in pieces of about PieceUnits that end at line
    // ends, and of the rest what `rest` says.
    const auto cutAndGive = [&](std::vector<char16_t>& buffer, Rest rest) {
        using Back = std::reverse_iterator<const char16_t*>;
        constexpr char16_t lineEnd = u'\n';
        const char16_t* const data = buffer.data();
        const qsizetype size = qsizetype(buffer.size());
        qsizetype from = 0;
        while (size - from >= PieceUnits) {
            // The last line end within PieceUnits, else the first one after them.
            const char16_t* cut =
                std::find(Back(data + from + PieceUnits), Back(data + from), lineEnd).base();
            if (cut == data + from) {
                cut = std::find(data + from + PieceUnits, data + size, lineEnd);
                if (cut == data + size)
                    break;
                ++cut;
            }
            parallel->submit(data + from, cut);
            from = cut - data;
        }
        qsizetype to = from;
        if (rest == Rest::All)
            to = size;
        else if (rest == Rest::ToLineEnd)
            to = std::find(Back(data + size), Back(data + from), lineEnd).base() - data;
        if (to > from)
            parallel->submit(data + from, data + to);
        buffer.erase(buffer.begin(), buffer.begin() + to);
    };
    const auto submit = [&](Rest rest) {
        cutAndGive(piece, rest);
        parallel->giveBytes(rest);
    };
    // A text without line ends goes on in one run, on this thread.
    const auto toSerial = [&] {
        parallel->drain();
        parallelFailed = parallel->failed();
        parallel.reset();
        runs.feed(QStringView(piece.data(), qsizetype(piece.size())));
        piece = std::vector<char16_t>();
    };
    const auto feed = [&](QStringView text) {
        if (!parallel) {
            runs.feed(text);
            return;
        }
        piece.insert(piece.end(), text.utf16(), text.utf16() + text.size());
        cutAndGive(piece, Rest::Stays);
        if (qsizetype(piece.size()) >= 4 * PieceUnits)
            toSerial();
    };
    const auto failedWrite = [&] {
        return parallelFailed || (parallel && parallel->failed()) || resultOut.failed() ||
               (reportOut && reportOut->failed());
    };
    const auto handOn = [&] {
        resultOut.handOn();
        if (reportOut)
            reportOut->handOn();
    };

    BlockDecoder decoder;
    bool isDecided = false;
    if (!settings.encoding.isEmpty()) {
        decoder.use(QStringDecoder(settings.encoding.constData()));
        isDecided = true;
        decided(std::nullopt);
    }
    // The encoding is decided by text::EncodingSniffer on the window that starts at the first
    // byte that is not plain ASCII, as the whole-file reader decides it. A regular file is
    // looked ahead in; from a pipe the bytes are gathered in `head`, the plain ASCII before the
    // window converted at once, until the window is full, the input ends or the producer stalls
    // (then what has arrived decides, so a line comes out as it arrives).
    const std::optional<std::pair<text::TextEncoding, qsizetype>> ahead =
        isDecided ? std::nullopt : decideAhead(reader);
    text::EncodingSniffer sniffer;
    QByteArray head;   // the bytes not yet converted while the encoding is undecided
    qint64 passed = 0; // bytes of the start converted already, as plain ASCII

    // The text of the bytes, in `units` until the next call; none when it holds NUL.
    const auto decode = [&](QByteArrayView bytes, bool last) -> std::optional<QStringView> {
        const size_t need = size_t(decoder.requiredSpace(bytes.size()));
        if (units.size() < need)
            units.resize(need);
        const char16_t* end = decoder.decode(bytes, units.data(), last);
        const QStringView text(units.data(), end - units.data());
        if (std::find(text.utf16(), text.utf16() + text.size(), u'\0') != text.utf16() + text.size())
            return std::nullopt;
        return text;
    };
    // Decodes and converts; false when the text holds NUL.
    const auto convert = [&](QByteArrayView bytes, bool last) {
        if (bytesToWorkers) {
            parallel->addBytes(bytes);
            parallel->giveBytes(Rest::Stays);
            if (parallel->gatheredBytes() < 4 * PieceUnits)
                return true;
            // No line ends: decoded here from now on.
            bytesToWorkers = false;
            const Buffer<char> rest = parallel->takeBytes();
            parallel->drain();
            parallelFailed = parallel->failed();
            if (parallel->notText())
                return false;
            parallel.reset();
            const std::optional<QStringView> text =
                decode(QByteArrayView(rest.data(), qsizetype(rest.size())), last);
            if (text)
                runs.feed(*text);
            return text.has_value();
        }
        const std::optional<QStringView> text = decode(bytes, last);
        if (text)
            feed(*text);
        return text.has_value();
    };

    // A long line of a file that the workers read themselves, converted here as it is read.
    const SerialPiece serialPiece = [&](QByteArrayView bytes, bool endsPiece) {
        const std::optional<QStringView> text = decode(bytes, endsPiece);
        if (!text)
            return StreamEnd::NotText;
        runs.feed(*text);
        if (endsPiece) {
            runs.cut();
            resultOut.handOn();
        }
        return resultOut.failed() ? StreamEnd::WriteFailed : StreamEnd::Finished;
    };

    StreamOutcome outcome;
    for (;;) {
        // UTF-8 for the workers is read straight into their pieces.
        char* to = block.get();
        qsizetype room = StreamBlockBytes;
        if (bytesToWorkers)
            std::tie(to, room) = parallel->byteRoom();
        const qint64 got = reader.read(to, room);
        if (got < 0) {
            outcome.end = StreamEnd::ReadFailed;
            outcome.reason = reader.reason();
            break;
        }
        const bool last = got == 0;
        const QByteArrayView bytes(to, got);
        bool text = true;
        if (isDecided) {
            text = convert(bytes, last);
        } else {
            head.append(bytes);
            if (!ahead)
                sniffer.feed(bytes);
            // Plain ASCII reads the same in every candidate; UTF-16 shows in the first two bytes.
            const qint64 arrived = passed + head.size();
            const qint64 plainEnd = sniffer.windowStart() < 0 ? arrived : sniffer.windowStart();
            if (!ahead && arrived >= 2 && plainEnd > passed) {
                const qsizetype n = qsizetype(plainEnd - passed);
                if (units.size() < size_t(n))
                    units.resize(size_t(n));
                std::copy(head.cbegin(), head.cbegin() + n, units.begin());
                feed(QStringView(units.data(), n));
                head.remove(0, n);
                passed = plainEnd;
            }
            const bool stalled = !ahead && !last && !sniffer.full() && reader.isPipe() &&
                                 sniffer.canDecide() && reader.wouldWait();
            // A file decided ahead is decided once a window's worth is read: a shorter one is
            // converted here, a longer one in UTF-8 by the workers.
            if ((ahead && head.size() >= text::DecisionBytes) || sniffer.full() || last || stalled) {
                const text::TextEncoding encoding = ahead ? ahead->first : sniffer.result(stalled);
                if (encoding == text::TextEncoding::Utf8) {
                    decoder.useLossless();
                    if (parallel) {
                        // What went ahead as ASCII ends a line: its pieces go first.
                        cutAndGive(piece, Rest::All);
                        bytesToWorkers = true;
                    }
                } else {
                    decoder.use(text::decoderFor(encoding), encoding == text::TextEncoding::Utf16LE ||
                                                                encoding == text::TextEncoding::Utf16BE);
                }
                isDecided = true;
                decided(encoding);
                const qsizetype skip = passed > 0 ? 0 : ahead ? ahead->second : sniffer.markLength();
                const qint64 begin = reader.start() + passed + skip;
                // The workers read the rest of a file themselves, from the start of the text to
                // the start of its last line, when its size holds what was read (a file of /proc
                // says 0). The last line is read on from there to the file's end, with whatever
                // was added to it since it was opened, as one text with it (as `cat` reads it).
                qint64 lastLine = -1;
                if (bytesToWorkers && !last && reader.canReadAt() &&
                    reader.size() >= reader.start() + passed + head.size()) {
                    lastLine = reader.lastLineStart(begin, reader.size(), LastLineReach);
                    if (lastLine < 0) {
                        outcome.end = StreamEnd::ReadFailed;
                        outcome.reason = reader.reason();
                        break;
                    }
                }
                if (lastLine > begin) {
                    const StreamEnd end =
                        parallel->convertFile(reader, begin, lastLine, serialPiece, outcome.reason);
                    if (end == StreamEnd::ReadFailed) {
                        outcome.end = end;
                        break;
                    }
                    text = end != StreamEnd::NotText;
                    if (end == StreamEnd::Finished && !reader.seek(lastLine)) {
                        outcome.end = StreamEnd::ReadFailed;
                        outcome.reason = reader.reason();
                        break;
                    }
                } else {
                    text = convert(QByteArrayView(head).sliced(std::min(skip, head.size())), last);
                }
                head = QByteArray();
            }
        }
        if (!text) {
            outcome.end = StreamEnd::NotText;
            break;
        }
        if (last || failedWrite())
            break;
        if (parallel) {
            parallel->writeReady();
            if (parallel->notText()) {
                outcome.end = StreamEnd::NotText;
                break;
            }
        }
        if (reader.isPipe()) {
            if (!parallel) {
                if (!settings.report && cutsAtLineEnds && runs.endsLine())
                    runs.cut();
            } else if (reader.wouldWait()) {
                // The producer is slower than the conversion: what ends a line goes out now.
                submit(Rest::ToLineEnd);
                parallel->drain();
            }
            handOn();
        }
    }
    if (parallel) {
        if (outcome.end == StreamEnd::Finished)
            submit(Rest::All);
        // Pieces given before a failure are of the text before it.
        parallel->drain();
        parallelFailed = parallelFailed || parallel->failed();
        if (parallel->notText())
            outcome.end = StreamEnd::NotText;
        runs.noteTime();
    }
    if (outcome.end == StreamEnd::Finished) {
        outcome.totals = runs.finish();
        resultOut.finish();
        if (reportOut)
            reportOut->finish();
    } else {
        // What is converted by then goes out: the result of the input before the failure.
        handOn();
    }
    if (failedWrite())
        outcome.end = StreamEnd::WriteFailed;
    return outcome;
}

} // namespace cli
