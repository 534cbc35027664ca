#include "widgets/BlockLines.h"

#include "widgets/DocumentText.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace widgets {

using documenttext::countLineSeparators;
using documenttext::LineBreak;

/// A block's share of the document's counts; the document deletes it with its block.
class BlockLines::BlockCounts : public QTextBlockUserData {
public:
    explicit BlockCounts(std::shared_ptr<Counts> total) : m_total(std::move(total)) {}
    ~BlockCounts() override { set({}); }
    void set(const Counts& counts) {
        m_total->lineSeparators += counts.lineSeparators - m_counts.lineSeparators;
        m_total->kept += counts.kept - m_counts.kept;
        m_counts = counts;
    }
    const Counts& counts() const { return m_counts; }

private:
    std::shared_ptr<Counts> m_total;
    Counts m_counts;
};

qsizetype BlockLines::separatorsOf(const QTextBlock& block) {
    const auto* data = static_cast<const BlockCounts*>(block.userData());
    return data ? data->counts().lineSeparators : 0;
}

void BlockLines::changed(int position, int added) {
    // Recount the blocks the change has left or made; removed blocks took their count along.
    // The counts before the first of them still hold.
    const int end = position + added;
    if (const QTextBlock first = m_doc.findBlock(position); first.isValid())
        m_before.resize(std::min(m_before.size(), size_t(first.blockNumber()) + 1));
    for (QTextBlock b = m_doc.findBlock(position); b.isValid() && b.position() <= end; b = b.next())
        recount(b);
}

void BlockLines::recount(QTextBlock block) {
    const QString text = block.text();
    const Counts counts{countLineSeparators(text), m_count ? m_count(text) : 0};
    auto* kept = static_cast<BlockCounts*>(block.userData());
    if (!kept && counts.lineSeparators == 0 && counts.kept == 0)
        return;
    if (!kept) {
        kept = new BlockCounts(m_total);
        block.setUserData(kept);
    }
    kept->set(counts);
}

void BlockLines::keepCount(Count count) {
    m_count = std::move(count);
    for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next())
        recount(b);
}

void BlockLines::countBefore(int block) const {
    std::vector<qsizetype>& before = m_before;
    if (qsizetype(before.size()) > block)
        return;
    QTextBlock b = m_doc.findBlockByNumber(int(before.size()) - 1);
    qsizetype sum = before.back();
    for (; b.isValid() && qsizetype(before.size()) <= block; b = b.next()) {
        sum += separatorsOf(b);
        before.push_back(sum);
    }
}

qsizetype BlockLines::separatorsBefore(const QTextBlock& block) const {
    const int number = block.blockNumber();
    countBefore(number);
    return m_before[size_t(number)];
}

qsizetype BlockLines::lineAt(int position) const {
    const QTextBlock block = m_doc.findBlock(position);
    if (!block.isValid())
        return m_doc.blockCount() + lineSeparators() - 1;
    const QString text = block.text();
    const qsizetype inBlock = std::count(
        text.cbegin(), text.cbegin() + std::min<qsizetype>(position - block.position(), text.size()),
        QChar(LineBreak));
    return block.blockNumber() + separatorsBefore(block) + inBlock;
}

QTextBlock BlockLines::blockOfLine(qsizetype line, qsizetype& firstLine) const {
    // Block i starts at line i + (line separators before it): the last block that starts at or
    // before `line`, counted on only as far as needed.
    const std::vector<qsizetype>& before = m_before;
    const int blocks = m_doc.blockCount();
    auto firstLineOf = [&before](int block) { return block + before[size_t(block)]; };
    // Each block holds at least one line: the block sought is at most as many blocks on as
    // there are lines between.
    while (int(before.size()) < blocks && firstLineOf(int(before.size()) - 1) <= line) {
        const int last = int(before.size()) - 1;
        countBefore(int(std::min<qsizetype>(blocks - 1, last + (line - firstLineOf(last)) + 1)));
    }
    int lo = 0;
    int hi = std::min(blocks, int(before.size())) - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (firstLineOf(mid) <= line)
            lo = mid;
        else
            hi = mid - 1;
    }
    firstLine = firstLineOf(lo);
    return m_doc.findBlockByNumber(lo);
}

std::pair<int, int> BlockLines::lineSpan(qsizetype line) const {
    qsizetype first = 0;
    const QTextBlock block = blockOfLine(line, first);
    const QString text = block.text();
    qsizetype start = 0;
    qsizetype end = text.indexOf(QChar(LineBreak));
    for (; first < line && end >= 0; ++first) {
        start = end + 1;
        end = text.indexOf(QChar(LineBreak), start);
    }
    if (end < 0)
        end = text.size();
    return {block.position() + int(start), block.position() + int(end)};
}

void BlockLines::countLinesOfBlocksNotLaidOut() {
    // A block laid out has at least one line for each of its line breaks: fewer lines in all
    // than that means some block was given one line for all of its own.
    if (m_countingLines || m_doc.lineCount() >= m_doc.blockCount() + lineSeparators())
        return;
    m_countingLines = true;
    for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
        const int lines = 1 + int(separatorsOf(b));
        if (b.layout()->lineCount() == 0 && b.lineCount() != lines)
            b.setLineCount(lines);
    }
    QAbstractTextDocumentLayout* layout = m_doc.documentLayout();
    emit layout->documentSizeChanged(layout->documentSize());
    m_countingLines = false;
}

} // namespace widgets
