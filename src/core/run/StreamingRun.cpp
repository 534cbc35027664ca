#include "run/StreamingRun.h"

#include "dictionary/KeyboardLayout.h"
#include "dictionary/SchemeEstimate.h"
#include "dictionary/TokenSorter.h"
#include "dictionary/WordReader.h"
#include "run/TextBuffer.h"
#include "run/Walk.h"
#include "text/Composition.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace run {

namespace {

constexpr qsizetype StepsPerChunk = 4096;
// Output is handed to the sink when this much has gathered, and at the end of every slice.
constexpr qsizetype EmitUnits = 16384;

bool isSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' || c == 0xA0 ||
           c == 0x2028 || c == 0x2029 || (c >= 0x2000 && c <= 0x200A) || c == 0x3000;
}

bool endsSentence(QStringView token) {
    return !token.isEmpty() && dictionary::among(token.back(), u".!?…");
}

} // namespace

struct StreamingRun::State {
    State(const QString& direction, const engine::StandardTable& table,
          const engine::AdditionalTable& additional, bool withReport, const Clock& c, bool wordCapitals)
        : walker(walk::directionOf(direction, NaTranslateLR, NaTranslateRL), table, additional, wordCapitals),
          clock(c), start(c()), report(withReport) {
        w.complete = false;
        if (report)
            writer.emplace(log, walker.direction());
    }

    /// Walks the steps that begin before `end` in `pending` and drops the units they consumed.
    /// Steps that begin Hold units before pending's end read only units it has, so they are
    /// what the whole text gives; at the text's end `end` is pending's.
    void walkTo(qsizetype end, StreamSink& sink) {
        const qsizetype consumed = walk({pending.data(), qsizetype(pending.size())}, end, sink);
        pending.erase(pending.begin(), pending.begin() + consumed);
    }

    /// Walks the steps that begin before `end` in `text`; returns the units they consumed, from
    /// which the walk goes on in the text that follows them.
    qsizetype walk(const walk::Text& text, qsizetype end, StreamSink& sink) {
        if (words)
            return walkWords(text, end, sink);
        while (w.pos < end) {
            walker.chunk(w, std::min(end, w.pos + StepsPerChunk), text, result, writer ? &*writer : nullptr);
            if (result.size() >= EmitUnits || log.size() >= EmitUnits)
                flush(sink);
            if (w.waiting)
                break;
        }
        flush(sink);
        const qsizetype consumed = std::min(w.pos, text.length);
        w.pos -= consumed;
        w.last = 0;
        w.words.dropped(consumed);
        return consumed;
    }

    /// The steps that begin before `to`, without handing anything on. The kernels walk whole
    /// blocks where the text goes on far enough; the text they are shown ends where the last of
    /// these steps stops reading, so that they stop at `to` (a step that consumes past it still
    /// reads what the whole text gives).
    void steps(const walk::Text& text, qsizetype to) {
        const walk::Text near{text.s, std::min(text.length, to + walk::Hold)};
        while (w.pos < to)
            walker.chunk(w, std::min(to, w.pos + StepsPerChunk), near, result, writer ? &*writer : nullptr);
    }

    /// walk() with the dictionary: the text between words as the table says, each word by the
    /// reader, and with the tokens decided, each token as its kind says. A word (a token) is read
    /// only when all of it and the units its last steps may read are here (or the text ends), so
    /// a streaming walk stops before a word that may go on.
    qsizetype walkWords(const walk::Text& text, qsizetype end, StreamSink& sink) {
        const bool last = end >= text.length;
        if (tokens)
            walkTokens(text, end, last, sink);
        else
            wordsTo(text, end, last, sink);
        flush(sink);
        const char16_t* s = text.s;
        const qsizetype n = text.length;
        const qsizetype consumed = std::min(w.pos, n);
        if (consumed > 0) {
            afterWordUnit = dictionary::isWordUnit(s[consumed - 1]);
            inToken = !isSpace(s[consumed - 1]);
        }
        w.pos -= consumed;
        w.last = 0;
        return consumed;
    }

    /// The words from w.pos to `end`; `last`: the text ends at its length. Inside a token
    /// (`inTokenWords`) nothing is handed on, so that the token may still be written otherwise.
    void wordsTo(const walk::Text& text, qsizetype end, bool last, StreamSink& sink) {
        const char16_t* s = text.s;
        const qsizetype n = text.length;
        while (w.pos < end) {
            const qsizetype p = w.pos;
            const bool inRun =
                dictionary::isWordUnit(s[p]) && (p == 0 ? afterWordUnit : dictionary::isWordUnit(s[p - 1]));
            qsizetype q = p;
            if (inRun) { // the rest of a run that is not read as a word
                while (q < n && dictionary::isWordUnit(s[q]))
                    ++q;
                steps(text, std::min(q, end));
                continue;
            }
            while (q < end && !dictionary::isWordUnit(s[q]))
                ++q;
            // Words are a pair when only spaces, commas or dashes stand between them.
            if (!previous.isEmpty() && std::any_of(s + p, s + q, [](char16_t c) {
                    return c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != u',' && c != u'-' &&
                           c != u'—';
                }))
                previous.clear();
            if (q > p) {
                steps(text, q);
                if (!inTokenWords && (result.size() >= EmitUnits || log.size() >= EmitUnits))
                    flush(sink);
                continue;
            }
            qsizetype r = q;
            while (r < n && dictionary::isWordUnit(s[r]) && r - q <= dictionary::MaxWordUnits)
                ++r;
            if (r - q > dictionary::MaxWordUnits) {
                unreadWord = true;
                steps(text, std::min(r, end));
                continue;
            }
            if (!last && r > end)
                break; // the word may go on in the next slice
            qsizetype a = q, b = r;
            // A * that closes the run marks emphasis (*slovo*); else a leading one is chat's ж.
            const bool emphasis = s[b - 1] == u'*';
            while (b > a && (s[b - 1] == u'"' || s[b - 1] == u'*'))
                --b;
            while (a < b && !dictionary::startsWord(s[a]) && (s[a] != u'*' || emphasis))
                ++a;
            if (a == b || std::none_of(s + a, s + b, dictionary::isLatinLetter)) {
                steps(text, r);
                continue;
            }
            steps(text, a);
            // At the text's end the walk may stand past it, as the last step's reading left it.
            if (std::min(w.pos, n) != a) {
                unreadWord = true;
                continue; // a step reached into the word: the rest goes by the table
            }
            const qsizetype from = result.size();
            steps(text, b);
            if (std::min(w.pos, n) == b)
                readWord(QStringView(s + a, b - a), from, sink);
            else
                unreadWord = true;
            if (w.pos < r)
                steps(text, r);
        }
    }

    /// The tokens from w.pos to `end`: spaces by the table, each token as a whole.
    void walkTokens(const walk::Text& text, qsizetype end, bool last, StreamSink& sink) {
        const char16_t* s = text.s;
        const qsizetype n = text.length;
        while (w.pos < end) {
            const qsizetype p = w.pos;
            if (isSpace(s[p])) {
                qsizetype q = p;
                while (q < end && isSpace(s[q])) {
                    context.sentenceStart |= s[q] == u'\n' || s[q] == u'\r';
                    ++q;
                }
                steps(text, q);
            } else {
                qsizetype t = p;
                while (t < n && !isSpace(s[t]) && t - p <= MaxTokenUnits)
                    ++t;
                if ((p == 0 && inToken) || (p > 0 && !isSpace(s[p - 1])) || t - p > MaxTokenUnits) {
                    // The rest of a token not decided as a whole (or begun by a step before it).
                    qsizetype q = p;
                    while (q < end && !isSpace(s[q]))
                        ++q;
                    wordsTo(text, q, last, sink);
                    if (w.pos < q)
                        break;
                    context.sentenceStart = false;
                    context.keptBefore = false;
                } else {
                    if (!last && t > end)
                        break; // the token may go on in the next slice
                    token(text, p, t, sink);
                }
            }
            if (result.size() >= EmitUnits || log.size() >= EmitUnits)
                flush(sink);
        }
    }

    /// Writes the token from `p` to `t` as its kind says.
    void token(const walk::Text& text, qsizetype p, qsizetype t, StreamSink& sink) {
        using dictionary::TokenChoice;
        const char16_t* s = text.s;
        const QStringView source(s + p, t - p);
        const qsizetype from = result.size();
        if (std::none_of(s + p, s + t, dictionary::isLatinLetter)) {
            wordsTo(text, t, true, sink);
            context.sentenceStart = endsSentence(source);
            context.keptBefore = false;
            return;
        }
        const dictionary::TokenCore c = dictionary::coreOf(source);
        const QStringView core = source.sliced(c.from, c.to - c.from);
        TokenChoice choice;
        QString reading; // what the reader made of it
        if (const std::optional<dictionary::KeepReason> reason = tokens->byForm(core)) {
            choice = {TokenChoice::Kind::Keep, *reason};
            context.keptBefore = true;
        } else {
            const walk::Position before = w;
            const qsizetype logFrom = log.size();
            // What the words of a token kept as written tell of the text's way is forgotten, and
            // the word after it has no word before.
            const dictionary::SchemeEstimate schemeBefore = scheme;
            tokenWords.clear();
            inTokenWords = true;
            wordsRead = 0;
            unreadWord = false;
            wordsTo(text, t, true, sink);
            inTokenWords = false;
            const bool known = !unreadWord && wordsRead > 0;
            const QStringView readingView(result.data() + from, result.size() - from);
            choice = tokens->byWords(source, core, known, readingView, context);
            context.layoutBefore = dictionary::TokenSorter::layoutAfter(choice, context.layoutBefore);
            context.keptBefore = choice.kind == TokenChoice::Kind::Keep;
            if (choice.kind == TokenChoice::Kind::Russian) {
                for (const TokenWord& r : tokenWords)
                    sink.word(resultLength + r.position, r.reading);
                sink.token(resultLength + from, readingView.size(), choice, source, readingView);
                context.sentenceStart = endsSentence(source);
                return;
            }
            reading = readingView.toString();
            scheme = schemeBefore;
            previous.clear();
            // Walked again by the table alone, for the report.
            w = before;
            result.setEnd(result.end() - (result.size() - from));
            log.setEnd(log.end() - (log.size() - logFrom));
        }
        steps(text, t);
        if (reading.isNull())
            reading = QStringView(result.data() + from, result.size() - from).toString();
        if (std::min(w.pos, text.length) != t) { // a step read past the token: it goes as the table has it
            context.sentenceStart = false;
            context.keptBefore = false;
            return;
        }
        const QString written = choice.kind == TokenChoice::Kind::Layout
                                    ? dictionary::layout::fromUsLayout(source)
                                    : source.toString();
        result.setEnd(result.end() - (result.size() - from));
        result.append(QStringView(written));
        if (writer)
            log.append(choice.kind == TokenChoice::Kind::Layout ? layoutLine(source, written)
                                                                : keptLine(core, choice.reason));
        sink.token(resultLength + from, written.size(), choice, source, reading);
        context.sentenceStart = endsSentence(written);
    }

    /// Puts the reader's choice for `word` in place of the table's reading, which the steps
    /// wrote into the result from `from` on.
    void readWord(QStringView word, qsizetype from, StreamSink& sink) {
        const QStringView table(result.data() + from, result.size() - from);
        dictionary::WordContext around = scheme.context();
        around.previous = previous;
        const dictionary::Reading reading = words->read(word, table, around);
        scheme.add(reading.ways, reading.spelledYo);
        // Only a text of another way than the table's reads a word by the one before.
        if (around.way != dictionary::TableWay)
            previous = reading.chosen;
        else if (!previous.isEmpty())
            previous.clear();
        if (reading.chosen != table) {
            const QString tableText = table.toString();
            result.setEnd(result.end() - (result.size() - from));
            result.append(QStringView(reading.chosen));
            if (writer)
                log.append(dictionaryLine(tableText, reading.chosen, reading.alternatives));
        }
        const bool marked =
            reading.kind != dictionary::Reading::Kind::Table || !reading.alternatives.isEmpty();
        if (!inTokenWords) {
            if (marked)
                sink.word(resultLength + from, reading);
            return;
        }
        ++wordsRead;
        unreadWord |= reading.kind == dictionary::Reading::Kind::Unknown;
        if (marked)
            tokenWords.push_back({from, reading});
    }

    void begin(StreamSink& sink) {
        started = true;
        if (report)
            sink.report(reportHeader(start));
    }

    /// The run converts the source with its decomposed Cyrillic letters composed, as the
    /// whole-text run does; the counts are those of the composed text.
    void append(QStringView composed) {
        sourceLength += composed.size();
        const auto* units = reinterpret_cast<const char16_t*>(composed.utf16());
        pending.insert(pending.end(), units, units + composed.size());
    }

    void flush(StreamSink& sink) {
        if (result.size()) {
            resultLength += result.size();
            sink.result(result.view());
            result.clear();
        }
        if (log.size()) {
            sink.report(log.view());
            log.clear();
        }
    }

    walk::Walker walker;
    Clock clock;
    QTime start;
    bool report;
    bool started = false;
    bool finished = false;
    std::shared_ptr<const dictionary::WordReader> words;   // with the dictionary on
    std::shared_ptr<const dictionary::TokenSorter> tokens; // with the tokens decided
    /// A word read inside a token, handed on once the token is decided.
    struct TokenWord {
        qsizetype position;
        dictionary::Reading reading;
    };
    std::vector<TokenWord> tokenWords; // the marked words of the token being read
    bool inTokenWords = false;         // while a token's words are read
    int wordsRead = 0;                 // ... how many the reader read
    bool unreadWord = false;           // ... whether one went by the table alone or was unknown
    dictionary::TokenSorter::Context context;
    dictionary::SchemeEstimate scheme; // the way the words read so far are written in
    QString previous;                  // the word before as read, when in the same sentence
    bool afterWordUnit = false;        // the unit before pending's start is a word unit
    bool inToken = false;              // ... and is no space
    std::vector<char16_t> pending;     // the undecided tail, then the slice being walked
    walk::Position w;                  // positions in `pending`
    TextBuffer result;
    TextBuffer log;
    std::optional<walk::ReportWriter> writer;
    text::CyrillicComposer composer;
    qsizetype sourceLength = 0;
    qsizetype resultLength = 0;
};

StreamingRun::StreamingRun(const QString& direction, const engine::StandardTable& table,
                           const engine::AdditionalTable& additional, bool report, const Clock& clock,
                           bool wordCapitals)
    : m(std::make_unique<State>(direction, table, additional, report, clock, wordCapitals)) {}

StreamingRun::~StreamingRun() = default;

void StreamingRun::useDictionary(std::shared_ptr<const dictionary::WordReader> reader) {
    if (m->walker.direction() == walk::Direction::LatinToCyrillic)
        m->words = std::move(reader);
}

void StreamingRun::useTokens(std::shared_ptr<const dictionary::TokenSorter> tokens) {
    if (m->words)
        m->tokens = std::move(tokens);
}

void StreamingRun::feed(QStringView slice, StreamSink& sink) {
    if (slice.isEmpty() || m->finished)
        return;
    if (!m->started)
        m->begin(sink);
    m->composer.feed(slice, [this](QStringView composed) { m->append(composed); });
    m->walkTo(qsizetype(m->pending.size()) - walk::Hold, sink);
}

StreamTotals StreamingRun::convert(QStringView text, StreamSink& sink) {
    if (m->started || text.isEmpty()) {
        feed(text, sink);
        return finish(sink);
    }
    m->begin(sink);
    // The composer passes the text on as it stands unless it composes a letter: then it is
    // walked where it lies, and only the units held back at its end are copied, with the few
    // before them that the last steps read.
    QStringView inPlace;
    m->composer.feed(text, [&](QStringView composed) {
        if (m->pending.empty() && inPlace.isNull() && composed.utf16() == text.utf16())
            inPlace = composed;
        else
            m->append(composed);
    });
    if (!inPlace.isNull()) {
        m->sourceLength += inPlace.size();
        const auto* units = reinterpret_cast<const char16_t*>(inPlace.utf16());
        const qsizetype consumed = m->walk({units, inPlace.size()}, inPlace.size() - walk::Hold, sink);
        m->pending.insert(m->pending.begin(), units + consumed, units + inPlace.size());
    }
    return finish(sink);
}

StreamTotals StreamingRun::finish(StreamSink& sink) {
    StreamTotals totals;
    if (m->finished || !m->started)
        return totals;
    m->finished = true;
    m->composer.finish([this](QStringView composed) { m->append(composed); });
    m->w.complete = true;
    m->walkTo(qsizetype(m->pending.size()), sink);
    const QTime end = m->clock();
    if (m->report)
        sink.report(reportEnd(end));
    totals.empty = false;
    totals.sourceLength = m->sourceLength;
    totals.resultLength = m->resultLength;
    totals.status = finishedStatus(totals.sourceLength, totals.resultLength, m->start, end);
    return totals;
}

} // namespace run
