#include "run/TranslationRun.h"

#include "engine/Compiled.h"
#include "run/TextBuffer.h"
#include "tables/StandardTableStore.h"
#include "tables/AdditionalTableLoader.h"

#include <QElapsedTimer>
#include <QLocale>

#include <cstring>
#include <vector>

namespace run {

namespace {

enum class Direction { LatinToCyrillic, CyrillicToLatin, Additional };

// The stop flag and the clock for progress are looked at once per chunk of steps rather than
// at every step: a chunk takes well under a millisecond, so a stop still ends the run at once.
constexpr qsizetype StepsPerChunk = 4096;
constexpr qint64 ProgressIntervalMs = 40;

constexpr char16_t OkTail[] = u"      -  OK\r\n";
constexpr char16_t Equals[] = u" = ";
constexpr char16_t SpaceLine[] = u"Пробел - далее\r\n";
constexpr char16_t NotFoundKept[] = u" - символ не найден, оставлен без перевода\r\n";
constexpr char16_t NotFound[] = u" - символ не найден\r\n";

struct Piece {
    const char16_t* p = nullptr;
    qsizetype n = 0;
    bool operator==(const Piece& o) const {
        return n == o.n && std::memcmp(p, o.p, size_t(n) * sizeof(char16_t)) == 0;
    }
};

Piece pieceOf(const QString& s) { return {units(s), s.size()}; }

/// The result and, when it is on, the report, built as the steps go.
class StepWriter {
public:
    StepWriter(Direction direction, qsizetype sourceLength, bool report, const QString& header)
        : m_latin(direction == Direction::LatinToCyrillic), m_report(report),
          m_result(m_latin ? sourceLength + 16 : sourceLength + sourceLength / 4 + 16),
          m_log(report ? header.size() + sourceLength * 20 + 64 : 0) {
        if (report)
            m_log.append(header);
    }

    /// One step: `group` is what the report names as consumed, `result` what the step gave.
    void step(Piece group, Piece result) {
        m_lastResult = m_result.size();
        m_result.append(result.p, result.n);
        if (!m_report)
            return;
        if (!(result == group)) {
            m_log.append(group.p, group.n);
            m_log.appendLiteral(Equals);
            m_log.append(result.p, result.n);
            m_log.appendLiteral(OkTail);
        } else if (!m_latin) {
            m_log.append(group.p, group.n);
            m_log.appendLiteral(NotFound);
        } else if (group.n == 1 && group.p[0] == u' ') {
            m_log.appendLiteral(SpaceLine);
        } else {
            m_log.append(group.p, group.n);
            m_log.appendLiteral(NotFoundKept);
        }
    }

    QString lastResult() const {
        return QString::fromUtf16(m_result.data() + m_lastResult, m_result.size() - m_lastResult);
    }
    TextBuffer& result() { return m_result; }
    TextBuffer& log() { return m_log; }

private:
    bool m_latin;
    bool m_report;
    TextBuffer m_result;
    TextBuffer m_log;
    qsizetype m_lastResult = 0;
};

/// Walks the source chunk by chunk, calling `step(pos)` (which returns how far the position
/// moves on) and serving the stop flag and the progress display between chunks.
template <class Step, class Panel5>
bool walk(qsizetype length, Step step, Panel5 panel5, StepWriter& writer, engine::EngineState& engine,
          RunObserver* observer) {
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    qsizetype pos = 0;
    qsizetype lastPos = 0;
    qint64 steps = 0;
    while (pos < length) {
        if (engine.StopTrans.load(std::memory_order_relaxed) == 1)
            return false;
        const qsizetype chunkEnd = std::min(length, pos + StepsPerChunk);
        while (pos < chunkEnd) {
            lastPos = pos;
            pos += step(pos);
            ++steps;
        }
        if (observer && sinceProgress.elapsed() >= ProgressIntervalMs) {
            sinceProgress.restart();
            observer->progress({steps, panel5(lastPos), writer.lastResult()});
        }
    }
    if (observer)
        observer->progress({steps, panel5(lastPos), writer.lastResult()});
    return true;
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString elapsedText(const QTime& start, const QTime& end) {
    int seconds = end.msecsSinceStartOfDay() / 1000 - start.msecsSinceStartOfDay() / 1000;
    // A run that starts before midnight and ends after it.
    if (seconds < 0)
        seconds += 24 * 60 * 60;
    return twoDigits(seconds / 3600) + u':' + twoDigits(seconds / 60 % 60) + u':' + twoDigits(seconds % 60);
}

bool walkLatin(const QString& source, const engine::StandardTable& table, StepWriter& writer,
               engine::EngineState& engine, RunObserver* observer) {
    const engine::CompiledLatinTable compiled(table);
    std::array<char16_t, engine::LetterCount> lower{};
    std::array<char16_t, engine::LetterCount> upper{};
    for (int i = 0; i < engine::LetterCount; ++i) {
        lower[size_t(i)] = engine::Letters[size_t(i)];
        upper[size_t(i)] = engine::upperUnit(engine::Letters[size_t(i)]);
    }
    static constexpr char16_t fixed[2][3][3] = {{u"в", u"кс", u"кв"}, {u"В", u"КС", u"КВ"}};
    const char16_t* lowerOf = engine::lowerTable();
    const char16_t* upperOf = engine::upperTable();
    const char16_t* s = units(source);
    const qsizetype length = source.size();

    auto step = [&](qsizetype pos) -> qsizetype {
        const char16_t c = s[pos];
        char16_t a = lowerOf[c];
        // The grave accent and the apostrophe stand for ъ and ь and are never capitals.
        const bool capital = c != u'`' && c != u'\'' && upperOf[c] == c;
        Piece group{&a, 1};
        if (a == u'w' || a == u'x' || a == u'q') {
            const int rule = a == u'w' ? 0 : a == u'x' ? 1 : 2;
            writer.step(group, {fixed[capital][rule], rule == 0 ? 1 : 2});
            return 1;
        }
        const engine::Match m = compiled.find(s, length, pos);
        if (m.index < 0) {
            char16_t same = capital ? upperOf[a] : a;
            writer.step(group, {&same, 1});
            return 1;
        }
        if (m.nominal > 1)
            group = {s + pos, std::min<qsizetype>(m.nominal, length - pos)};
        writer.step(group, {capital ? &upper[size_t(m.index)] : &lower[size_t(m.index)], 1});
        return m.nominal;
    };
    auto panel5 = [&](qsizetype pos) { return QString(QChar(engine::lowerUnit(s[pos]))); };
    return walk(length, step, panel5, writer, engine, observer);
}

bool walkCyrillic(const QString& source, const engine::StandardTable& table, StepWriter& writer,
                  engine::EngineState& engine, RunObserver* observer) {
    std::array<QString, engine::LetterCount> upperEntries;
    std::array<Piece, engine::LetterCount> entry;
    std::array<Piece, engine::LetterCount> upperEntry;
    for (int i = 0; i < engine::LetterCount; ++i) {
        upperEntries[size_t(i)] = engine::upperSimple(table[size_t(i)]);
        entry[size_t(i)] = pieceOf(table[size_t(i)]);
        upperEntry[size_t(i)] = pieceOf(upperEntries[size_t(i)]);
    }
    const char16_t* lowerOf = engine::lowerTable();
    const char16_t* upperOf = engine::upperTable();
    // а .. я, ѐ, ё: the 33 letters lie in this range.
    std::array<std::int8_t, 0x22> indexOf;
    indexOf.fill(-1);
    for (int i = 0; i < engine::LetterCount; ++i)
        indexOf[size_t(engine::Letters[size_t(i)] - u'а')] = static_cast<std::int8_t>(i);
    const char16_t* s = units(source);
    const qsizetype length = source.size();

    auto step = [&](qsizetype pos) -> qsizetype {
        const char16_t c = s[pos];
        char16_t a = lowerOf[c];
        const bool capital = upperOf[c] == c;
        const unsigned offset = unsigned(a) - u'а';
        const int i = offset < indexOf.size() ? indexOf[offset] : -1;
        if (i < 0) {
            char16_t same = capital ? upperOf[a] : a;
            writer.step({&a, 1}, {&same, 1});
        } else {
            writer.step({&a, 1}, capital ? upperEntry[size_t(i)] : entry[size_t(i)]);
        }
        return 1;
    };
    auto panel5 = [&](qsizetype pos) { return QString(QChar(engine::lowerUnit(s[pos]))); };
    return walk(length, step, panel5, writer, engine, observer);
}

bool walkAdditional(const QString& source, const engine::AdditionalTable& table, StepWriter& writer,
                    engine::EngineState& engine, RunObserver* observer) {
    const engine::CompiledAdditionalTable compiled(table);
    std::vector<Piece> values;
    values.reserve(size_t(table.values.size()));
    for (const QString& v : table.values)
        values.push_back(pieceOf(v));
    const char16_t* s = units(source);
    const qsizetype length = source.size();

    auto step = [&](qsizetype pos) -> qsizetype {
        const engine::Match m = compiled.find(s, length, pos);
        if (m.index < 0) {
            writer.step({s + pos, 1}, {s + pos, 1});
            return 1;
        }
        writer.step({s + pos, std::min<qsizetype>(m.nominal, length - pos)}, values[size_t(m.index)]);
        return m.nominal;
    };
    auto panel5 = [&](qsizetype pos) { return QString(QChar(s[pos])); };
    return walk(length, step, panel5, writer, engine, observer);
}

const QString& sourceOf(const RunInput& input) {
    return (!input.selectedText.isEmpty() && input.transSelect) ? input.selectedText : input.srcText;
}

Direction directionOf(const RunInput& input) {
    return input.direction == input.NaTranslateLR   ? Direction::LatinToCyrillic
           : input.direction == input.NaTranslateRL ? Direction::CyrillicToLatin
                                                    : Direction::Additional;
}

} // namespace

QTime systemTimeOfDay() { return QTime::currentTime(); }

QString timeText(const QTime& t) {
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::LongFormat);
    // The long format may name the time zone; a time of day has none.
    format.remove(QLatin1Char('t'));
    return locale.toString(t, format.trimmed());
}

RunResult RunTranslation(const RunInput& input, engine::StandardTable& StandardTable, engine::EngineState& engine,
                         RunObserver* observer, const Clock& clock, TableSource tableSource) {
    if (input.srcText.isEmpty()) {
        RunResult result;
        result.outcome = RunOutcome::EmptySource;
        result.endText = QStringLiteral("Нет текста для перевода...");
        return result;
    }
    const qsizetype length = sourceOf(input).size();
    if (input.showLog && length > MaxReportedSourceLength) {
        RunResult result;
        result.outcome = RunOutcome::TooLargeForReport;
        result.sourceLength = length;
        result.message = QStringLiteral("Текст слишком велик для отчета о переводе: %1 символов, отчет строится "
                                        "не более чем для %2. Отключите отчет о переводе или переведите текст "
                                        "по частям.")
                             .arg(length)
                             .arg(MaxReportedSourceLength);
        return result;
    }
    const QTime start = clock();
    if (tableSource == TableSource::Store)
        tables::LoadStandartSymbols(StandardTable);
    engine::AdditionalTable additional;
    // The additional table is read once, at the start of the run.
    if (directionOf(input) == Direction::Additional)
        additional = tables::loadAdditionalTable(input.FullSymbFileName, input.direction);
    return convertLoaded(input, start, StandardTable, additional, engine, observer, clock);
}

RunResult convertLoaded(const RunInput& input, const QTime& start, const engine::StandardTable& StandardTable,
                        const engine::AdditionalTable& additional, engine::EngineState& engine,
                        RunObserver* observer, const Clock& clock) {
    RunResult result;
    const QString& source = sourceOf(input);
    const qsizetype length = source.size();
    result.sourceLength = length;
    result.progressMaximum = length == 1 ? 2 : int(std::min<qsizetype>(length, std::numeric_limits<int>::max()));
    result.showLog = input.showLog;

    RunStarted started;
    started.progressMaximum = result.progressMaximum;
    started.showProgress = input.visibleProcess;
    started.showLog = input.showLog;
    if (input.showLog)
        started.reportHeader = QStringLiteral("Отчет о переводе!\r\nНачало: ") + timeText(start) + QStringLiteral("\r\n");
    started.status = QStringLiteral("Идет кодирование/декодирование, подождите...");
    if (observer)
        observer->started(started);

    const Direction direction = directionOf(input);
    StepWriter writer(direction, length, input.showLog, started.reportHeader);
    RunObserver* progress = input.visibleProcess ? observer : nullptr;
    bool finished = false;
    switch (direction) {
    case Direction::LatinToCyrillic:
        finished = walkLatin(source, StandardTable, writer, engine, progress);
        break;
    case Direction::CyrillicToLatin:
        finished = walkCyrillic(source, StandardTable, writer, engine, progress);
        break;
    case Direction::Additional:
        finished = walkAdditional(source, additional, writer, engine, progress);
        break;
    }

    result.reportWritten = true;
    if (!finished) {
        result.outcome = RunOutcome::Stopped;
        result.txtLog = writer.log().take();
        result.status = QStringLiteral("Перевод остановлен.");
        return result;
    }
    const QTime end = clock();
    writer.log().append(QStringView(u"Окончание: "));
    writer.log().append(timeText(end));
    result.outcome = RunOutcome::Finished;
    result.txtLog = writer.log().take();
    result.endText = writer.result().take();
    result.status = QStringLiteral("Завершено. Исх. симв: ") + QString::number(length) +
                    QStringLiteral(", кон. символов: ") + QString::number(result.endText.size()) +
                    QStringLiteral(" за ") + elapsedText(start, end) + QStringLiteral(" сек.");
    return result;
}

} // namespace run
