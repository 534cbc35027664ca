#include "stream/StreamWorkers.h"

#include "kernels/Utf8Slices.h"
#include "stream/SliceReader.h"
#include "stream/StreamRuns.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace stream {

using kernels::LosslessUtf8Decoder;
using kernels::Utf8Encoder;

namespace {

/// How far past its chunk a worker reads a file for the end of its part.
constexpr qint64 FileReach = 16 * 1024;

} // namespace

struct StreamWorkers::Job {
    // The part: the file chunk's, read by the worker; else UTF-8 gathered here, or text.
    qint64 chunk = -1;
    bool utf8 = false;
    Buffer<char> bytes; ///< UTF-8, `length` of them
    qsizetype length = 0;
    Buffer<char16_t> text;
    enum class Read { Part, Empty, LongLine, Failed } read = Read::Part;
    qint64 start = 0; ///< where a LongLine part begins in the file
    QString reason;   ///< why reading Failed
    Buffer<char> out; ///< the result, `used` bytes of UTF-8
    qsizetype used = 0;
    run::StreamTotals totals;
    bool notText = false;
    bool done = false;
};

namespace {

/// Encodes a worker's result as UTF-8 into its job's buffer: `used` bytes of `out`.
class JobSink : public run::StreamSink {
public:
    JobSink(Buffer<char>& out, qsizetype& used) : m_out(out), m_used(used) {}
    void result(QStringView units) override {
        const size_t need = size_t(m_used + Utf8Encoder::requiredSpace(units.size()));
        if (m_out.size() < need)
            m_out.resize(std::max(need, m_out.size() * 2));
        m_used = m_encoder.encode(units, m_out.data() + m_used) - m_out.data();
    }
    void finish() {
        if (m_out.size() < size_t(m_used + 4))
            m_out.resize(size_t(m_used + 4));
        m_used = m_encoder.finish(m_out.data() + m_used) - m_out.data();
    }

private:
    Buffer<char>& m_out;
    qsizetype& m_used;
    Utf8Encoder m_encoder;
};

} // namespace

StreamWorkers::StreamWorkers(const StreamSettings& settings, const ByteOut& out, StreamRuns& runs,
                             int threads)
    : m_settings(settings), m_out(out), m_runs(runs), m_threadCount(threads), m_inFlight(threads + 2) {}

StreamWorkers::~StreamWorkers() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void StreamWorkers::submit(const char16_t* begin, const char16_t* end) {
    std::shared_ptr<Job> job = nextJob();
    job->utf8 = false;
    job->text.assign(begin, end);
    give(std::move(job));
}

void StreamWorkers::giveText(std::vector<char16_t>& text, Rest rest) {
    using Back = std::reverse_iterator<const char16_t*>;
    constexpr char16_t lineEnd = u'\n';
    const char16_t* const data = text.data();
    const qsizetype size = qsizetype(text.size());
    qsizetype from = 0;
    while (size - from >= PartUnits) {
        // The last line end within PartUnits, else the first one after them.
        const char16_t* cut = std::find(Back(data + from + PartUnits), Back(data + from), lineEnd).base();
        if (cut == data + from) {
            cut = std::find(data + from + PartUnits, data + size, lineEnd);
            if (cut == data + size)
                break;
            ++cut;
        }
        submit(data + from, cut);
        from = cut - data;
    }
    qsizetype to = from;
    if (rest == Rest::All)
        to = size;
    else if (rest == Rest::ToLineEnd)
        to = std::find(Back(data + size), Back(data + from), lineEnd).base() - data;
    if (to > from)
        submit(data + from, data + to);
    text.erase(text.begin(), text.begin() + to);
}

std::pair<char*, qsizetype> StreamWorkers::byteRoom() {
    Job& job = gathering();
    const qsizetype size = job.length < PartUnits ? PartUnits : job.length + PartUnits;
    if (job.bytes.size() < size_t(size))
        job.bytes.resize(size_t(size));
    return {job.bytes.data() + job.length, size - job.length};
}

void StreamWorkers::addBytes(QByteArrayView bytes) {
    Job& job = gathering();
    if (bytes.data() != job.bytes.data() + job.length) {
        if (job.bytes.size() < size_t(job.length + bytes.size()))
            job.bytes.resize(size_t(job.length + bytes.size()));
        std::copy(bytes.begin(), bytes.end(), job.bytes.begin() + job.length);
    }
    job.length += bytes.size();
}

void StreamWorkers::giveBytes(Rest rest) {
    if (!m_gathering)
        return;
    const qsizetype length = m_gathering->length;
    const char* data = m_gathering->bytes.data();
    qsizetype cut = length;
    if (rest != Rest::All) {
        if (rest == Rest::Stays && length < PartUnits)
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

qsizetype StreamWorkers::gatheredBytes() const {
    return m_gathering ? m_gathering->length : 0;
}

Buffer<char> StreamWorkers::takeBytes() {
    if (!m_gathering)
        return {};
    Buffer<char> bytes = std::move(m_gathering->bytes);
    bytes.resize(size_t(m_gathering->length));
    m_gathering.reset();
    return bytes;
}

StreamEnd StreamWorkers::convertFile(const SliceReader& reader, qint64 from, qint64 end,
                                     const SerialPart& serial, QString& reason) {
    // The loop below takes the file's parts as the oldest: none given before may be left.
    drain();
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
            outcome = convertLongPart(*job, serial, reason);
        } else {
            write(*job);
        }
        recycle(std::move(job));
        if (outcome == StreamEnd::Finished && m_failed)
            outcome = StreamEnd::WriteFailed;
        if (outcome == StreamEnd::Finished && m_notText)
            outcome = StreamEnd::NotText;
        if (outcome != StreamEnd::Finished) {
            // The parts after it are of the text past a failure: none is written.
            m_stopped = true;
            return outcome;
        }
    }
    m_runs.noteTime();
    return StreamEnd::Finished;
}

void StreamWorkers::writeReady() {
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_order.empty() || !m_order.front()->done)
                return;
        }
        writeOldest();
    }
}

void StreamWorkers::drain() {
    while (!m_order.empty())
        writeOldest();
}

StreamWorkers::Job& StreamWorkers::gathering() {
    if (!m_gathering)
        m_gathering = nextJob();
    return *m_gathering;
}

std::shared_ptr<StreamWorkers::Job> StreamWorkers::nextJob() {
    while (qsizetype(m_order.size()) >= m_inFlight)
        writeOldest();
    m_runs.noteTime();
    return freeJob();
}

std::shared_ptr<StreamWorkers::Job> StreamWorkers::freeJob() {
    // The parts' buffers are used again, so their pages stay in place.
    if (m_free.empty())
        return std::make_shared<Job>();
    std::shared_ptr<Job> job = std::move(m_free.back());
    m_free.pop_back();
    return job;
}

void StreamWorkers::give(std::shared_ptr<Job> job) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_order.push_back(job);
        m_todo.push_back(std::move(job));
    }
    if (m_threadCount == 1) {
        // One core: the part is converted here, as it is given, and no thread is started.
        Job& now = *m_todo.back();
        m_todo.pop_back();
        convertJob(now, m_ownBuffers);
        now.done = true;
        return;
    }
    // A worker more for each part given, up to the count: a short input starts few threads
    // (each costs a stack and a heap of its own).
    if (qsizetype(m_threads.size()) < m_threadCount)
        m_threads.emplace_back([this] { work(); });
    m_work.notify_one();
}

void StreamWorkers::work() {
    // What a part is read and decoded into is the worker's: only its result waits for the
    // caller's thread, so many parts can be in flight in little memory.
    WorkerBuffers buffers;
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
        convertJob(*job, buffers);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            job->done = true;
        }
        m_done.notify_all();
    }
}

void StreamWorkers::convertJob(Job& job, WorkerBuffers& buffers) const {
    // The workers' runs are timed by the caller's clock, on its thread.
    const run::Clock untimed = [] { return QTime(0, 0); };
    QStringView text;
    if (job.chunk >= 0 || job.utf8) {
        QByteArrayView bytes(job.bytes.data(), job.length);
        if (job.chunk >= 0)
            bytes = readChunk(job, buffers.chunk);
        if (!bytes.isEmpty()) {
            // In UTF-8 the byte 0 is NUL and nothing else.
            job.notText = std::memchr(bytes.data(), 0, size_t(bytes.size())) != nullptr;
            const size_t need = size_t(LosslessUtf8Decoder::requiredSpace(bytes.size()));
            if (buffers.decoded.size() < need)
                buffers.decoded.resize(need);
            LosslessUtf8Decoder decoder;
            text = QStringView(buffers.decoded.data(), decoder.decode(bytes, buffers.decoded.data(), true));
        }
    } else {
        text = QStringView(job.text.data(), qsizetype(job.text.size()));
        job.notText = text.contains(u'\0');
    }
    JobSink sink(job.out, job.used);
    if (!job.notText && !text.isEmpty()) {
        run::StreamingRun run(m_settings.direction, *m_settings.table, *m_settings.additional, false, untimed,
                              m_settings.wordCapitals);
        run.useDictionary(m_settings.words);
        run.useTokens(m_settings.tokens);
        job.totals = run.convert(text, sink);
    }
    sink.finish();
}

/// Reads the part of the job's chunk of the file into `buffer`, as convertFile() cuts them;
/// none when the job says it has none.
QByteArrayView StreamWorkers::readChunk(Job& job, Buffer<char>& buffer) const {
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
        return from < to ? static_cast<const char*>(std::memchr(p + from, '\n', size_t(to - from))) : nullptr;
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
    job.read = Job::Read::Part;
    return QByteArrayView(p + begin, end - begin);
}

/// Converts the part of a LongLine job through `serial`, reading it a buffer at a time.
StreamEnd StreamWorkers::convertLongPart(Job& job, const SerialPart& serial, QString& reason) {
    const qint64 endFrom =
        m_file.from + (job.chunk + 1) * FileChunkBytes - 1; // its end's line end is here or later
    Buffer<char> bytes(static_cast<size_t>(ReadSliceBytes));
    char* buffer = bytes.data();
    for (qint64 at = job.start;;) {
        const qint64 n =
            m_file.reader->readAt(buffer, std::min<qint64>(ReadSliceBytes, m_file.end - at), at, reason);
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

/// Waits for the oldest part given and takes it.
std::shared_ptr<StreamWorkers::Job> StreamWorkers::takeOldest() {
    std::shared_ptr<Job> job = m_order.front();
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [&] { return job->done; });
    }
    m_order.pop_front();
    return job;
}

/// Writes the result of a part and counts its run.
void StreamWorkers::write(const Job& job) {
    if (m_stopped)
        return;
    m_notText = m_notText || job.notText;
    if (!m_failed && !m_notText && job.used > 0)
        m_failed = !m_out(QByteArrayView(job.out.data(), job.used));
    if (!job.totals.empty && !m_notText)
        m_runs.add(job.totals);
}

void StreamWorkers::recycle(std::shared_ptr<Job> job) {
    job->used = 0;
    job->length = 0;
    job->chunk = -1;
    job->read = Job::Read::Part;
    job->totals = run::StreamTotals();
    job->notText = false;
    job->done = false;
    m_free.push_back(std::move(job));
}

void StreamWorkers::writeOldest() {
    std::shared_ptr<Job> job = takeOldest();
    write(*job);
    recycle(std::move(job));
}

} // namespace stream
