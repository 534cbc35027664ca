/*
 * Walks a text step by step with the compiled table of one direction, appending to the result and,
 * on request, to the report. The constructor compiles that single table, and each chunk resumes at
 * the position the previous one left in the Position. Ordinary chunks go to the block kernels,
 * while capitals by word take a slower loop that settles each affected capital through the
 * WordCase carried in the Position.
 */
#include "run/Walk.h"

#include "kernels/WalkDispatch.h"
#include "run/WalkChunks.h"

namespace run::walk {

using kernels::walk::PlainBlocks;
using kernels::walk::withBlocks;

Walker::Walker(Direction direction, const engine::StandardTable& table,
               const engine::AdditionalTable& additional, bool wordCapitals)
    : m_direction(direction), m_wordCapitals(wordCapitals && direction != Direction::LatinToCyrillic) {
    // Just one of the three table pointers is set, so later code must pick its table by
    // m_direction; the other two stay null.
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

void Walker::chunk(Position& w, qsizetype chunkEnd, Text t, TextBuffer& result, ReportWriter* report) const {
    w.waiting = false;
    if (m_wordCapitals) {
        wordCapitalsChunk(w, chunkEnd, t, result, report);
        return;
    }
    switch (m_direction) {
    case Direction::LatinToCyrillic:
        // The reporting loops use nothing from Blocks, so one instantiation with PlainBlocks
        // serves them; withBlocks is needed only without a report.
        if (report)
            blockChunk<Direction::LatinToCyrillic, true, PlainBlocks>(w, chunkEnd, t, *m_latin, result,
                                                                      report);
        else
            withBlocks([&]<class Blocks>(Blocks) {
                blockChunk<Direction::LatinToCyrillic, false, Blocks>(w, chunkEnd, t, *m_latin, result,
                                                                      nullptr);
            });
        return;
    case Direction::CyrillicToLatin:
        if (report)
            cyrillicChunk<true, PlainBlocks>(w, chunkEnd, t, *m_cyrillic, result, report);
        else
            withBlocks([&]<class Blocks>(Blocks) {
                cyrillicChunk<false, Blocks>(w, chunkEnd, t, *m_cyrillic, result, nullptr);
            });
        return;
    case Direction::Additional:
        if (report)
            blockChunk<Direction::Additional, true, PlainBlocks>(w, chunkEnd, t, *m_additional, result,
                                                                 report);
        else
            withBlocks([&]<class Blocks>(Blocks) {
                blockChunk<Direction::Additional, false, Blocks>(w, chunkEnd, t, *m_additional, result,
                                                                 nullptr);
            });
        return;
    }
}

void Walker::wordCapitalsChunk(Position& w, qsizetype chunkEnd, Text t, TextBuffer& result,
                               ReportWriter* report) const {
    char16_t* logOut = report ? report->open(0) : nullptr;
    qsizetype i = w.pos;
    while (i < chunkEnd) {
        const engine::Step st = step(t, i);
        // Near the text's end a step's nominal length runs past it.
        const qsizetype used = std::min(i + st.nominal, t.length) - i;
        QStringView r = st.result();
        // Declared outside the branch below because r may view it until the report line is
        // written.
        QString written;
        if (used == 1 && takesWordCapitals(t.s[i], r)) {
            const std::optional<bool> capitals = w.words.ofCapitalAt(t.s, t.length, i, w.complete);
            if (!capitals) {
                // Stops before anything is written or consumed, so w.pos ends at this capital and
                // the next call decides it again with more text.
                w.waiting = true;
                break;
            }
            written = writtenByWord(r, *capitals);
            r = written;
        }
        result.append(r);
        if (report) {
            const Span group = st.group ? Span{t.s + i, st.group} : Span{&st.unit, 1};
            logOut = report->anyLine(logOut, group, {r.utf16(), r.size()}, 0);
        }
        // Must follow the decision above: WordCase counts the letters before the current position.
        // The clipped length keeps it from reading past the text.
        w.words.consumed(t.s, i, i + used);
        w.last = i;
        ++w.steps;
        // Advances by the unclipped length: a step of 2 at position 9 of 10 units has used 1, yet
        // leaves w.pos at 11.
        i += st.nominal;
    }
    if (report)
        report->close(logOut);
    // Needs the old w.pos as the start of the consumed range, so it runs before the update.
    watchDecomposed(w, t, w.pos, i);
    w.pos = i;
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
