#pragma once

// The walk through a text in one of the three directions, as the whole-text run
// (TranslationRun), the streaming run (StreamingRun) and conversion as you type see it: the
// Walker, the text it reads, where it stands between chunks, and the report writer. The chunks'
// loops are in WalkChunks.h, their block kernels in kernels/. Internal to run/.

#include "engine/Compiled.h"
#include "run/Direction.h"
#include "run/ReportWriter.h"
#include "run/TextBuffer.h"
#include "run/WordCapitals.h"

#include <QStringView>

#include <memory>

namespace run::walk {

/// Units of the text a streaming walk holds back at the end of what it has: a step reads at
/// most five units, and one that begins this far from the end reads only units it has.
inline constexpr qsizetype Hold = engine::piece::MaxAdvance + 1;

/// Where a walk stands between chunks: its position in the text and what it carries from one
/// chunk to the next.
struct Position {
    qsizetype pos = 0;
    qsizetype last = 0; ///< where the last step began
    qint64 steps = 0;
    /// Whether the kernels look in the units they consume for a combining mark after a Cyrillic
    /// letter (a text with one was to be composed before the walk), and whether they met one.
    bool watchDecomposed = false;
    bool metDecomposed = false;
    /// Capitals by word (Walker's wordCapitals): the case of the words met, whether the text
    /// ends where the units given end, and whether the walk stopped to wait for more of it.
    WordCase words;
    bool complete = true;
    bool waiting = false;
};

/// The text a walk reads: `length` units at `s`. A streaming walk passes what it holds so far.
struct Text {
    const char16_t* s;
    qsizetype length;
};

/// The compiled table of one direction and the kernel that walks with it.
class Walker {
public:
    /// With `wordCapitals`, a capital Cyrillic letter that becomes several Latin letters is
    /// written by the case of its word (WordCase) in the Cyrillic-to-Latin and additional-table
    /// directions; those then walk one general step at a time.
    Walker(Direction direction, const engine::StandardTable& table, const engine::AdditionalTable& additional,
           bool wordCapitals = false);

    Direction direction() const { return m_direction; }

    /// One chunk of steps from w.pos, beginning before `chunkEnd` <= t.length, into `result` and,
    /// when `report` is given, into the report. With capitals by word and `w.complete` false, it
    /// may stop early, setting `w.waiting`, at a capital whose word goes on past t.length.
    void chunk(Position& w, qsizetype chunkEnd, Text t, TextBuffer& result, ReportWriter* report) const;

    /// The general step at `pos`: for the progress display.
    engine::Step step(Text t, qsizetype pos) const;

private:
    void wordCapitalsChunk(Position& w, qsizetype chunkEnd, Text t, TextBuffer& result,
                           ReportWriter* report) const;

    Direction m_direction;
    bool m_wordCapitals = false;
    std::shared_ptr<const engine::CompiledLatinTable> m_latin;
    std::shared_ptr<const engine::CompiledCyrillicTable> m_cyrillic;
    std::shared_ptr<const engine::CompiledAdditionalTable> m_additional;
};

} // namespace run::walk
