#include "run/Walk.h"

#include "run/TranslationRun.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#endif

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

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

bool haveAsciiBlocks() {
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}

// Sixteen units at a time: their low bytes, each looked up by nibble in the four tables.
__attribute__((target("ssse3"))) bool asciiCandidates(const char16_t* s, const engine::AsciiClasses& classes,
                                                      std::uint64_t& candidates) {
    static_assert(bounds::BlockUnits == 64 && bounds::BlockReach >= 1);
    auto load = [](const char16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto table = [](const std::uint8_t* t) { return _mm_load_si128(reinterpret_cast<const __m128i*>(t)); };
    const __m128i firstLo = table(classes.firstLo);
    const __m128i firstHi = table(classes.firstHi);
    const __m128i nextLo = table(classes.nextLo);
    const __m128i nextHi = table(classes.nextHi);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    __m128i any = _mm_setzero_si128();
    std::uint64_t marked = 0;
    for (int k = 0; k < bounds::BlockUnits; k += 16) {
        const __m128i a0 = load(s + k);
        const __m128i a1 = load(s + k + 8);
        const __m128i b0 = load(s + k + 1);
        const __m128i b1 = load(s + k + 9);
        any = _mm_or_si128(any, _mm_or_si128(_mm_or_si128(a0, a1), b1));
        const __m128i a = _mm_packus_epi16(a0, a1);
        const __m128i b = _mm_packus_epi16(b0, b1);
        const __m128i first =
            _mm_and_si128(_mm_shuffle_epi8(firstLo, _mm_and_si128(a, nibble)),
                          _mm_shuffle_epi8(firstHi, _mm_and_si128(_mm_srli_epi16(a, 4), nibble)));
        const __m128i next =
            _mm_and_si128(_mm_shuffle_epi8(nextLo, _mm_and_si128(b, nibble)),
                          _mm_shuffle_epi8(nextHi, _mm_and_si128(_mm_srli_epi16(b, 4), nibble)));
        const __m128i none = _mm_cmpeq_epi8(_mm_and_si128(first, next), _mm_setzero_si128());
        marked |= std::uint64_t(std::uint32_t(~_mm_movemask_epi8(none) & 0xFFFF)) << k;
    }
    const __m128i high = _mm_and_si128(any, _mm_set1_epi16(short(0xFF80)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
        return false;
    candidates = marked;
    return true;
}

#else

bool haveAsciiBlocks() {
    return false;
}

bool asciiCandidates(const char16_t*, const engine::AsciiClasses&, std::uint64_t&) {
    return false;
}

#endif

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

namespace run {

QString finishedStatus(qsizetype sourceLength, qsizetype resultLength, const QTime& start, const QTime& end) {
    return QStringLiteral("Завершено. Исх. симв: ") + QString::number(sourceLength) +
           QStringLiteral(", кон. символов: ") + QString::number(resultLength) + QStringLiteral(" за ") +
           walk::elapsedText(start, end) + QStringLiteral(" сек.");
}

} // namespace run
