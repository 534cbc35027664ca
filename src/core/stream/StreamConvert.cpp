#include "stream/StreamConvert.h"

#include "engine/TableLineBreaks.h"
#include "kernels/Utf8Slices.h"
#include "platform/Platform.h"
#include "stream/SliceReader.h"
#include "stream/StreamRuns.h"
#include "stream/StreamWorkers.h"
#include "stream/UninitialisedBuffer.h"
#include "text/TextDecoding.h"

#include <QStringDecoder>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace stream {

using kernels::LosslessUtf8Decoder;
using kernels::Utf8Encoder;

namespace {

/// Encodes text given in slices as UTF-8 into a reused buffer and hands it on when it is full or asked.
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

/// Hands a run's result, and its report when there is one, to their outputs.
class Sink : public run::StreamSink {
public:
    Sink(Utf8Out& result, std::optional<Utf8Out>& report) : m_result(result), m_report(report) {}
    void result(QStringView units) override { m_result.put(units); }
    void report(QStringView units) override {
        if (m_report)
            m_report->put(units);
    }

private:
    Utf8Out& m_result;
    std::optional<Utf8Out>& m_report;
};

/// How far back from a file's end the start of its last line is looked for; a file whose last
/// line is longer goes the way of a stream.
constexpr qint64 LastLineReach = 1024 * 1024;

/// The decoder of the decided or forced encoding.
class SliceDecoder {
public:
    void useLossless() {
        m_qt.reset();
        m_lossless.emplace();
    }
    void use(QStringDecoder decoder, bool utf16 = false) {
        m_lossless.reset();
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
            // A character cut off by the end reads as U+FFFD, as the whole-file reader reads it.
            m_tally.add(bytes.size(), end - out);
            if (last && m_tally.endsCut())
                *end++ = QChar::ReplacementCharacter;
        }
        return end;
    }

private:
    std::optional<LosslessUtf8Decoder> m_lossless;
    std::optional<QStringDecoder> m_qt;
    bool m_utf16 = false;
    text::Utf16Tally m_tally;
};

/// Whether a key or value of the table in use holds a line break: a run that starts after a
/// line end then need not convert what follows as the run over the whole text does.
bool holdsLineBreak(const StreamSettings& settings) {
    if (settings.direction == run::NaTranslateLR || settings.direction == run::NaTranslateRL)
        return engine::holdsLineBreak(*settings.table);
    return engine::holdsLineBreak(*settings.additional);
}

/// The threads a conversion works on: one for each core the process may use, up to twelve (more
/// add memory and little speed).
int streamThreads() {
    return std::min(platform::usableCores(), 12);
}

/// The encoding of a regular file decided ahead, and the bytes of its byte-order mark.
struct Ahead {
    text::TextEncoding encoding = text::TextEncoding::Utf8;
    qsizetype mark = 0;
    /// All of the file was plain ASCII when it was opened: bytes added since decide.
    bool plain = false;
};

/// The encoding of a regular file decided on its window, read ahead with positioned reads (an
/// ASCII start of any length is passed over); nullopt when the file does not say its size or a
/// read fails, and the stream decides as it reads.
std::optional<Ahead> decideAhead(const SliceReader& reader) {
    if (!reader.canReadAt() || reader.size() <= reader.start())
        return std::nullopt;
    text::EncodingSniffer sniffer;
    const std::unique_ptr<char[]> slice(new char[size_t(ReadSliceBytes)]);
    QString reason;
    for (qint64 at = reader.start(); !sniffer.full();) {
        // Past the first slice, a plain ASCII stretch is looked through on every core, to the
        // plain byte before the first other one.
        if (at > reader.start() && sniffer.windowStart() < 0 && reader.size() - at > ReadSliceBytes) {
            const qint64 plainEnd = reader.plainAsciiEnd(at, reader.size(), streamThreads(), reason);
            if (plainEnd < 0)
                return std::nullopt;
            if (plainEnd - 1 > at) {
                sniffer.passPlainAscii(plainEnd - 1 - at);
                at = plainEnd - 1;
            }
        }
        const qint64 got = reader.readAt(slice.get(), ReadSliceBytes, at, reason);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        sniffer.feed(QByteArrayView(slice.get(), got));
        at += got;
    }
    return Ahead{sniffer.result(), sniffer.markLength(), sniffer.windowStart() < 0};
}

using Decided = std::function<void(std::optional<text::TextEncoding>)>;

/// One conversion by streamText(), in its phases: the encoding is decided (forced, read ahead
/// in a file or sniffed as the bytes arrive, the plain ASCII start converted meanwhile), the
/// text is converted on this thread or by the workers (handed text or UTF-8, or reading a
/// file themselves), and the conversion finishes.
class TextStream {
public:
    TextStream(QIODevice& in, const StreamSettings& settings, const ByteOut& result, const ByteOut& report,
               const Decided& decided)
        : m_settings(settings), m_decidedNow(decided), m_reader(in), m_resultOut(result, ReadSliceBytes),
          m_sink(m_resultOut, m_reportOut), m_runs(settings, m_sink),
          m_cutsAtLineEnds(!holdsLineBreak(settings)) {
        if (settings.report)
            m_reportOut.emplace(report, ReadSliceBytes);
        // With the report off, the standard directions convert on several threads, in parts cut
        // at line ends; a text without line ends goes on in one run. So do the line-wise runs
        // of a pipe. Neither cuts where an entry of the table may match across a line end.
        // The threads follow the cores the process may use: one core, no thread of its own.
        const int threads = streamThreads();
        if (!settings.report && m_cutsAtLineEnds &&
            (settings.direction == run::NaTranslateLR || settings.direction == run::NaTranslateRL))
            m_workers.emplace(settings, result, m_runs, threads);
    }

    StreamOutcome run() {
        if (!m_settings.encoding.isEmpty())
            useForcedEncoding();
        else
            m_ahead = decideAhead(m_reader);
        StreamEnd end = StreamEnd::Finished;
        for (;;) {
            // UTF-8 for the workers is read straight into their parts.
            char* to = m_slice.get();
            qsizetype room = ReadSliceBytes;
            if (m_bytesToWorkers)
                std::tie(to, room) = m_workers->byteRoom();
            const qint64 got = m_reader.read(to, room);
            if (got < 0) {
                end = readFailed();
                break;
            }
            const bool last = got == 0;
            const QByteArrayView bytes(to, got);
            end = m_isDecided ? convert(bytes, last) : takeUndecided(bytes, last);
            if (end != StreamEnd::Finished || last || failedWrite())
                break;
            end = handOnSlice();
            if (end != StreamEnd::Finished)
                break;
        }
        return finish(end);
    }

private:
    // Deciding the encoding.

    void useForcedEncoding() {
        m_decoder.use(QStringDecoder(m_settings.encoding.constData()));
        m_isDecided = true;
        m_decidedNow(std::nullopt);
    }

    /// Takes bytes that arrive while the encoding is undecided. It is decided by
    /// text::EncodingSniffer on the window that starts at the first byte that is not plain
    /// ASCII, as the whole-file reader decides it. A regular file is looked ahead in; from a
    /// pipe the bytes are gathered in `m_head`, the plain ASCII before the window converted at
    /// once, until the window is full, the input ends or the producer stalls (then what has
    /// arrived decides, so a line comes out as it arrives).
    StreamEnd takeUndecided(QByteArrayView bytes, bool last) {
        m_head.append(bytes);
        if (!m_ahead) {
            m_sniffer.feed(bytes);
            convertAsciiStart();
        }
        const bool stalled = !m_ahead && !last && !m_sniffer.full() && m_reader.isPipe() &&
                             m_sniffer.canDecide() && m_reader.wouldWait();
        // A file decided ahead is decided once a window's worth is read: a shorter one is
        // converted here, a longer one in UTF-8 by the workers.
        if (!((m_ahead && m_head.size() >= text::DecisionBytes) || m_sniffer.full() || last || stalled))
            return StreamEnd::Finished;
        decide(m_ahead ? m_ahead->encoding : m_sniffer.result(stalled));
        return convertHead(last);
    }

    /// Converts the plain ASCII gathered before the sniffer's window, which reads the same in
    /// every candidate; UTF-16 shows in the first two bytes.
    void convertAsciiStart() {
        const qint64 arrived = m_passed + m_head.size();
        const qint64 plainEnd = m_sniffer.windowStart() < 0 ? arrived : m_sniffer.windowStart();
        if (arrived < 2 || plainEnd <= m_passed)
            return;
        const qsizetype n = qsizetype(plainEnd - m_passed);
        if (m_units.size() < size_t(n))
            m_units.resize(size_t(n));
        std::copy(m_head.cbegin(), m_head.cbegin() + n, m_units.begin());
        feed(QStringView(m_units.data(), n));
        m_head.remove(0, n);
        m_passed = plainEnd;
    }

    /// A file that was plain ASCII when it was opened has bytes of another kind added: it was
    /// read as UTF-8 so far, which its plain ASCII is in every candidate, and these decide as
    /// the bytes of a pipe do. What the workers gathered goes to them as text.
    StreamEnd undecide(QByteArrayView bytes, bool last) {
        const QByteArray added = bytes.toByteArray();
        if (m_bytesToWorkers) {
            const Buffer<char> gathered = m_workers->takeBytes();
            m_bytesToWorkers = false;
            m_units.resize(std::max(m_units.size(), gathered.size()));
            std::copy(gathered.begin(), gathered.end(), m_units.begin());
            feed(QStringView(m_units.data(), qsizetype(gathered.size())));
        }
        m_undecidedFrom = m_reader.position() - m_reader.start() - added.size();
        m_ahead.reset();
        m_isDecided = false;
        m_sniffer.continuesText();
        return takeUndecided(added, last);
    }

    void decide(text::TextEncoding encoding) {
        if (encoding == text::TextEncoding::Utf8) {
            m_decoder.useLossless();
            if (m_workers) {
                // What went ahead as ASCII ends a line: its parts go first.
                m_workers->giveText(m_text, Rest::All);
                m_bytesToWorkers = true;
            }
        } else {
            m_decoder.use(text::decoderFor(encoding),
                          encoding == text::TextEncoding::Utf16LE || encoding == text::TextEncoding::Utf16BE);
        }
        m_isDecided = true;
        m_decidedNow(encoding);
    }

    /// Converts what was gathered while the encoding was undecided, less its byte-order mark:
    /// here, or by the workers reading the rest of a file themselves, from the start of the
    /// text to the start of its last line, when its size holds what was read (a file of /proc
    /// says 0). The last line is read on from there to the file's end, with whatever was added
    /// to it since it was opened, as one text with it (as `cat` reads it).
    StreamEnd convertHead(bool last) {
        const qsizetype skip = m_passed > 0 ? 0 : m_ahead ? m_ahead->mark : m_sniffer.markLength();
        const qint64 begin = m_reader.start() + m_undecidedFrom + m_passed + skip;
        qint64 lastLine = -1;
        if (m_bytesToWorkers && !last && m_reader.canReadAt() &&
            m_reader.size() >= begin - skip + m_head.size()) {
            lastLine = m_reader.lastLineStart(begin, m_reader.size(), LastLineReach);
            if (lastLine < 0)
                return readFailed();
        }
        const QByteArray head = std::exchange(m_head, QByteArray());
        if (lastLine > begin)
            return workersReadFile(begin, lastLine);
        return convert(QByteArrayView(head).sliced(std::min(skip, head.size())), last);
    }

    // Converting, here or on the workers.

    /// The text of the bytes, in `m_units` until the next call; none when it holds NUL.
    std::optional<QStringView> decode(QByteArrayView bytes, bool last) {
        const size_t need = size_t(m_decoder.requiredSpace(bytes.size()));
        if (m_units.size() < need)
            m_units.resize(need);
        const char16_t* end = m_decoder.decode(bytes, m_units.data(), last);
        const QStringView text(m_units.data(), end - m_units.data());
        if (std::find(text.utf16(), text.utf16() + text.size(), u'\0') != text.utf16() + text.size())
            return std::nullopt;
        return text;
    }

    /// Decodes and converts the bytes; UTF-8 goes to the workers undecoded, where a byte 0x0A
    /// ends a line, until a text without line ends is gathered.
    StreamEnd convert(QByteArrayView bytes, bool last) {
        if (m_ahead && m_ahead->plain && text::plainAsciiLength(bytes) < bytes.size())
            return undecide(bytes, last);
        if (m_bytesToWorkers) {
            m_workers->addBytes(bytes);
            m_workers->giveBytes(Rest::Stays);
            if (m_workers->gatheredBytes() < 4 * PartUnits)
                return StreamEnd::Finished;
            // No line ends: decoded here from now on.
            m_bytesToWorkers = false;
            const Buffer<char> rest = m_workers->takeBytes();
            m_workers->drain();
            m_workersFailed = m_workers->failed();
            if (m_workers->notText())
                return StreamEnd::NotText;
            m_workers.reset();
            bytes = QByteArrayView(rest.data(), qsizetype(rest.size()));
            const std::optional<QStringView> text = decode(bytes, last);
            if (!text)
                return StreamEnd::NotText;
            m_runs.feed(*text);
            return StreamEnd::Finished;
        }
        const std::optional<QStringView> text = decode(bytes, last);
        if (!text)
            return StreamEnd::NotText;
        feed(*text);
        return StreamEnd::Finished;
    }

    /// Converts decoded text here, or gathers it for the workers, which are given its parts
    /// that end lines; a text without line ends goes on in one run, on this thread.
    void feed(QStringView text) {
        if (!m_workers) {
            m_runs.feed(text);
            return;
        }
        m_text.insert(m_text.end(), text.utf16(), text.utf16() + text.size());
        m_workers->giveText(m_text, Rest::Stays);
        if (qsizetype(m_text.size()) < 4 * PartUnits)
            return;
        m_workers->drain();
        m_workersFailed = m_workers->failed();
        m_workers.reset();
        m_runs.feed(QStringView(m_text.data(), qsizetype(m_text.size())));
        m_text = std::vector<char16_t>();
    }

    /// Gives the workers what is gathered for them, as `rest` says.
    void giveToWorkers(Rest rest) {
        m_workers->giveText(m_text, rest);
        m_workers->giveBytes(rest);
    }

    /// The workers read the file from `begin` to `lastLine` themselves; a long line of it is
    /// converted here as it is read. Reading goes on at the last line.
    StreamEnd workersReadFile(qint64 begin, qint64 lastLine) {
        const SerialPart longLine = [this](QByteArrayView bytes, bool endsPart) {
            const std::optional<QStringView> text = decode(bytes, endsPart);
            if (!text)
                return StreamEnd::NotText;
            m_runs.feed(*text);
            if (endsPart) {
                m_runs.cut();
                m_resultOut.handOn();
            }
            return m_resultOut.failed() ? StreamEnd::WriteFailed : StreamEnd::Finished;
        };
        const StreamEnd end = m_workers->convertFile(m_reader, begin, lastLine, longLine, m_reason);
        if (end == StreamEnd::ReadFailed || end == StreamEnd::NotText)
            return end;
        if (end == StreamEnd::Finished && !m_reader.seek(lastLine))
            return readFailed();
        // An output that refused its bytes ends the reading by failedWrite().
        return StreamEnd::Finished;
    }

    /// After a slice has been converted: what the workers have done is written, and from a
    /// pipe what has been converted goes out (with the producer slower than the conversion,
    /// all that ends a line).
    StreamEnd handOnSlice() {
        if (m_workers) {
            m_workers->writeReady();
            if (m_workers->notText())
                return StreamEnd::NotText;
        }
        if (!m_reader.isPipe())
            return StreamEnd::Finished;
        if (!m_workers) {
            if (!m_settings.report && m_cutsAtLineEnds && m_runs.endsLine())
                m_runs.cut();
        } else if (m_reader.wouldWait()) {
            giveToWorkers(Rest::ToLineEnd);
            m_workers->drain();
        }
        handOn();
        return StreamEnd::Finished;
    }

    // Finishing.

    StreamOutcome finish(StreamEnd end) {
        if (m_workers) {
            if (end == StreamEnd::Finished)
                giveToWorkers(Rest::All);
            // Parts given before a failure are of the text before it.
            m_workers->drain();
            m_workersFailed = m_workersFailed || m_workers->failed();
            if (m_workers->notText())
                end = StreamEnd::NotText;
            m_runs.noteTime();
        }
        StreamOutcome outcome;
        outcome.end = end;
        outcome.reason = m_reason;
        if (end == StreamEnd::Finished) {
            outcome.totals = m_runs.finish();
            m_resultOut.finish();
            if (m_reportOut)
                m_reportOut->finish();
        } else {
            // What is converted by then goes out: the result of the input before the failure.
            handOn();
        }
        if (failedWrite())
            outcome.end = StreamEnd::WriteFailed;
        return outcome;
    }

    StreamEnd readFailed() {
        m_reason = m_reader.reason();
        return StreamEnd::ReadFailed;
    }

    bool failedWrite() const {
        return m_workersFailed || (m_workers && m_workers->failed()) || m_resultOut.failed() ||
               (m_reportOut && m_reportOut->failed());
    }

    void handOn() {
        m_resultOut.handOn();
        if (m_reportOut)
            m_reportOut->handOn();
    }

    const StreamSettings& m_settings;
    const Decided& m_decidedNow;
    SliceReader m_reader;
    // Left uncleared: only the pages a read fills are touched.
    const std::unique_ptr<char[]> m_slice{new char[size_t(ReadSliceBytes)]};
    Buffer<char16_t> m_units; // decoded text
    Utf8Out m_resultOut;
    std::optional<Utf8Out> m_reportOut;
    Sink m_sink;
    StreamRuns m_runs;
    const bool m_cutsAtLineEnds;
    std::optional<StreamWorkers> m_workers;
    std::vector<char16_t> m_text;  // text gathered for the workers' next part
    bool m_bytesToWorkers = false; // UTF-8 goes to the workers undecoded
    bool m_workersFailed = false;  // the workers, ended, had an output refuse its bytes

    SliceDecoder m_decoder;
    bool m_isDecided = false;
    std::optional<Ahead> m_ahead; // the encoding of a file read ahead
    text::EncodingSniffer m_sniffer;
    QByteArray m_head;          // the bytes not yet converted while the encoding is undecided
    qint64 m_passed = 0;        // bytes of the start converted already, as plain ASCII
    qint64 m_undecidedFrom = 0; // where in the text the bytes decided on began
    QString m_reason;           // why reading failed
};

} // namespace

StreamOutcome streamText(QIODevice& in, const StreamSettings& settings, const ByteOut& result,
                         const ByteOut& report, const Decided& decided) {
    return TextStream(in, settings, result, report, decided).run();
}

} // namespace stream
