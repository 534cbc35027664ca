#include "run/Walk.h"

#include "run/TranslationRun.h"

namespace run::walk {

namespace {

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString elapsedText(const QTime& start, const QTime& end) {
    int seconds = end.msecsSinceStartOfDay() / 1000 - start.msecsSinceStartOfDay() / 1000;
    // A run that starts before midnight and ends after it.
    if (seconds < 0)
        seconds += 24 * 60 * 60;
    return twoDigits(seconds / 3600) + u':' + twoDigits(seconds / 60 % 60) + u':' + twoDigits(seconds % 60);
}

} // namespace

Direction directionOf(const QString& entry, const QString& latinToCyrillic, const QString& cyrillicToLatin) {
    return entry == latinToCyrillic   ? Direction::LatinToCyrillic
           : entry == cyrillicToLatin ? Direction::CyrillicToLatin
                                      : Direction::Additional;
}

QString reportHeader(const QTime& start) {
    return QStringLiteral("Отчет о переводе!\r\nНачало: ") + timeText(start) + QStringLiteral("\r\n");
}

QString reportEnd(const QTime& end) {
    return QStringLiteral("Окончание: ") + timeText(end);
}

QString finishedStatus(qsizetype sourceLength, qsizetype resultLength, const QTime& start, const QTime& end) {
    return QStringLiteral("Завершено. Исх. симв: ") + QString::number(sourceLength) +
           QStringLiteral(", кон. символов: ") + QString::number(resultLength) + QStringLiteral(" за ") +
           elapsedText(start, end) + QStringLiteral(" сек.");
}

Walker::Walker(Direction direction, const engine::StandardTable& table,
               const engine::AdditionalTable& additional)
    : m_direction(direction) {
    switch (direction) {
    case Direction::LatinToCyrillic:
        m_latin = engine::compiledLatin(table);
        break;
    case Direction::CyrillicToLatin:
        m_cyrillic = engine::compiledCyrillic(table);
        break;
    case Direction::Additional:
        m_additional = engine::compiledAdditional(additional);
        break;
    }
}

void Walker::chunk(Walk& w, qsizetype chunkEnd, Text t, TextBuffer& result, ReportWriter* report) const {
    switch (m_direction) {
    case Direction::LatinToCyrillic:
        if (report)
            blockChunk<Direction::LatinToCyrillic, true>(w, chunkEnd, t, *m_latin, result, report);
        else
            blockChunk<Direction::LatinToCyrillic, false>(w, chunkEnd, t, *m_latin, result, nullptr);
        return;
    case Direction::CyrillicToLatin:
        if (report)
            cyrillicChunk<true>(w, chunkEnd, t, *m_cyrillic, result, report);
        else
            cyrillicChunk<false>(w, chunkEnd, t, *m_cyrillic, result, nullptr);
        return;
    case Direction::Additional:
        if (report)
            blockChunk<Direction::Additional, true>(w, chunkEnd, t, *m_additional, result, report);
        else
            blockChunk<Direction::Additional, false>(w, chunkEnd, t, *m_additional, result, nullptr);
        return;
    }
}

engine::Step Walker::step(Text t, qsizetype pos) const {
    switch (m_direction) {
    case Direction::LatinToCyrillic:
        return m_latin->step(t.s, t.length, pos);
    case Direction::CyrillicToLatin:
        return m_cyrillic->step(t.s, pos);
    case Direction::Additional:
        break;
    }
    return m_additional->step(t.s, t.length, pos);
}

} // namespace run::walk
