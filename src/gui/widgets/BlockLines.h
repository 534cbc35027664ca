#pragma once

#include <QString>
#include <QTextBlock>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QTextDocument;

namespace widgets {

/// The lines of a TextBox's document, which keeps a text's lines as line separators inside
/// blocks: how many separators each block holds (kept with the block, recounted for the blocks an
/// edit touches), the separators before each block, counted on as far as needed, and a count of
/// the caller's kept the same way.
class BlockLines {
public:
    using Count = std::function<qsizetype(const QString&)>;

    explicit BlockLines(QTextDocument& document) : m_doc(document) {}

    /// The line separators in the whole document.
    qsizetype lineSeparators() const { return m_total->lineSeparators; }
    qsizetype kept() const { return m_total->kept; }
    /// Keeps the sum of what `count` finds in each block from now on (an empty function keeps
    /// none); counts the whole document now.
    void keepCount(Count count);
    /// The document changed at `position`, `added` characters now standing there.
    void changed(int position, int added);

    /// The line that holds a document position; a position past the end gives the last line.
    qsizetype lineAt(int position) const;
    /// Where a line starts and ends (before its line break) in the document; a line past the
    /// last one gives the last line's.
    std::pair<int, int> lineSpan(qsizetype line) const;
    qsizetype separatorsBefore(const QTextBlock& block) const;

    /// The scroll bar counts lines: a block not laid out yet counts as the lines it holds, not
    /// as the one line the document's layout gives it until it lays the block out.
    void countLinesOfBlocksNotLaidOut();

private:
    struct Counts {
        qsizetype lineSeparators = 0;
        qsizetype kept = 0; ///< what m_count counts
    };
    class BlockCounts;

    static qsizetype separatorsOf(const QTextBlock& block);
    /// Counts a block's share again.
    void recount(QTextBlock block);
    /// Counts on the line separators before the blocks up to `block`.
    void countBefore(int block) const;
    /// The block that holds `line`, and the number of the block's first line.
    QTextBlock blockOfLine(qsizetype line, qsizetype& firstLine) const;

    QTextDocument& m_doc;
    /// The counts over the document; each block's BlockCounts keeps its share.
    std::shared_ptr<Counts> m_total = std::make_shared<Counts>();
    Count m_count;
    /// The line separators before each block, for the blocks from the first up to where they
    /// were last needed: an edit drops the counts after the block it starts in.
    mutable std::vector<qsizetype> m_before{0};
    bool m_countingLines = false;
};

} // namespace widgets
