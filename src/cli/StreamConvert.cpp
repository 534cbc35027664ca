#include "StreamConvert.h"

#include "Utf8Blocks.h"
#include "run/Walk.h"

#include <QFileDevice>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cli {

namespace {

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

    QString reason() const {
        return m_reason;
    }

private:
    QIODevice& m_device;
    int m_fd = -1;
    bool m_pipe = false;
    QString m_reason;
};

/// Encodes text pieces as UTF-8 into a reused buffer and hands it on when it is full or asked.
class Utf8Out {
public:
    Utf8Out(const ByteOut& out, qsizetype handOnAt) : m_out(out), m_handOnAt(handOnAt) {
        m_bytes.resize(size_t(handOnAt + Utf8Encoder::requiredSpace(16384)));
    }

    void put(QStringView text) {
        if (m_failed)
            return;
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
    std::vector<char> m_bytes;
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
        if (!m_run)
            m_run = std::make_unique<run::StreamingRun>(m_settings.direction, *m_settings.table,
                                                        *m_settings.additional, m_settings.report, m_clock);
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

    run::StreamTotals finish() {
        cut();
        if (m_runs <= 1)
            return m_last;
        run::StreamTotals totals;
        totals.empty = false;
        totals.sourceLength = m_sourceLength;
        totals.resultLength = m_resultLength;
        totals.status = run::walk::finishedStatus(m_sourceLength, m_resultLength, m_started, m_lastTime);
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
};

/// The decoder of the decided or forced encoding.
class BlockDecoder {
public:
    void useLossless() { m_lossless.emplace(); }
    void use(QStringDecoder decoder) { m_qt.emplace(std::move(decoder)); }

    qsizetype requiredSpace(qsizetype bytes) const {
        return m_lossless ? LosslessUtf8Decoder::requiredSpace(bytes) : m_qt->requiredSpace(bytes);
    }
    char16_t* decode(QByteArrayView bytes, char16_t* out, bool last) {
        if (m_lossless)
            return m_lossless->decode(bytes, out, last);
        return reinterpret_cast<char16_t*>(m_qt->appendToBuffer(reinterpret_cast<QChar*>(out), bytes));
    }

private:
    std::optional<LosslessUtf8Decoder> m_lossless;
    std::optional<QStringDecoder> m_qt;
};

} // namespace

StreamOutcome streamText(QIODevice& in, const StreamSettings& settings, const ByteOut& result,
                         const ByteOut& report,
                         const std::function<void(std::optional<text::TextEncoding>)>& decided) {
    BlockReader reader(in);
    std::vector<char> block(static_cast<size_t>(StreamBlockBytes));
    std::vector<char16_t> units;
    Utf8Out resultOut(result, StreamBlockBytes);
    std::optional<Utf8Out> reportOut;
    if (settings.report)
        reportOut.emplace(report, StreamBlockBytes);
    Sink sink(resultOut, reportOut ? &*reportOut : nullptr);
    Runs runs(settings, sink);
    const auto failedWrite = [&] { return resultOut.failed() || (reportOut && reportOut->failed()); };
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
    QByteArray head;       // the start of the input until the encoding is decided
    qsizetype passed = 0;  // bytes of it converted already, as ASCII
    bool asciiHead = true; // whether it is all ASCII, without NUL

    // Decodes and converts; false when the text holds NUL.
    const auto convert = [&](QByteArrayView bytes, bool last) {
        const size_t need = size_t(decoder.requiredSpace(bytes.size()));
        if (units.size() < need)
            units.resize(need);
        const char16_t* end = decoder.decode(bytes, units.data(), last);
        const QStringView text(units.data(), end - units.data());
        if (std::find(text.utf16(), text.utf16() + text.size(), u'\0') != text.utf16() + text.size())
            return false;
        runs.feed(text);
        return true;
    };

    StreamOutcome outcome;
    for (;;) {
        const qint64 got = reader.read(block.data(), qint64(block.size()));
        if (got < 0) {
            outcome.end = StreamEnd::ReadFailed;
            outcome.reason = reader.reason();
            break;
        }
        const bool last = got == 0;
        const QByteArrayView bytes(block.data(), got);
        bool text = true;
        if (isDecided) {
            text = convert(bytes, last);
        } else {
            head.append(bytes);
            if (head.size() >= SniffBytes || last) {
                // On the first SniffBytes, however the reads fell; when they are all of the
                // input, a sequence cut at its end is invalid.
                const QByteArrayView sniffed = QByteArrayView(head).first(std::min(head.size(), SniffBytes));
                text::EncodingSniffer sniffer;
                sniffer.feed(sniffed);
                const text::TextEncoding encoding =
                    last && head.size() <= SniffBytes ? text::sniffEncoding(sniffed) : sniffer.result();
                if (encoding == text::TextEncoding::Utf8)
                    decoder.useLossless();
                else
                    decoder.use(text::decoderFor(encoding));
                isDecided = true;
                decided(encoding);
                text = convert(QByteArrayView(head).sliced(std::max(passed, sniffer.markLength())), last);
                head = QByteArray();
            } else if (asciiHead) {
                asciiHead = std::all_of(bytes.begin(), bytes.end(),
                                        [](char c) { return c > 0; }); // no NUL, nothing above 0x7F
                const qsizetype lineEnd = head.lastIndexOf('\n') + 1;
                if (asciiHead && lineEnd > passed) {
                    if (units.size() < size_t(lineEnd - passed))
                        units.resize(size_t(lineEnd - passed));
                    std::copy(head.cbegin() + passed, head.cbegin() + lineEnd, units.begin());
                    runs.feed(QStringView(units.data(), lineEnd - passed));
                    passed = lineEnd;
                }
            }
        }
        if (!text) {
            outcome.end = StreamEnd::NotText;
            break;
        }
        if (last || failedWrite())
            break;
        if (reader.isPipe()) {
            if (!settings.report && runs.endsLine())
                runs.cut();
            handOn();
        }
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
