#pragma once

#include "widgets/BlockLines.h"
#include "widgets/TripleClick.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace widgets {

/// A multi-line text box whose text, as the rest of the program sees it, has CR LF line breaks
/// that count as two characters.
///
/// The document underneath costs much more per block than per character, so a text the program
/// sets keeps its lines as line separators (U+2028) inside blocks of a few thousand characters;
/// a line break the user types starts a block. Both read back as CR LF. The text last set is
/// kept while nobody edits it, so reading it back costs nothing.
class TextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TextBox(QWidget* parent = nullptr);
    ~TextBox() override;

    /// A text made ready to go into a box; prepare() is safe on any thread.
    struct Prepared {
        QString document;          ///< the text as the document keeps it
        QString text;              ///< what text() gives afterwards, when known without a pass; else null
        bool wrapAnywhere = false; ///< its words are too long to wrap at word boundaries
    };
    /// CR LF, a lone LF, a lone CR, U+2028 and U+2029 all become line breaks.
    static Prepared prepare(const QString& text);

    /// The whole text with CR LF line breaks. Costs a pass over the text after an edit.
    QString text() const;
    /// Replaces the whole text; CR LF, a lone LF, a lone CR, U+2028 and U+2029 all start a new
    /// line. The caret goes to position 0, as after any text the program sets. A large text
    /// shows the busy cursor meanwhile.
    void setText(const QString& text);
    void setText(Prepared text);
    /// As setText, but puts the text in over several turns of the event loop, a slice at a time,
    /// so the window never stops answering for long; emits textChanged and then filled() when it
    /// is all in. The box is read-only and shows the busy cursor meanwhile. A setText or another
    /// fill during it cancels the rest.
    void fillText(Prepared text);
    bool filling() const { return m_fill != nullptr; }
    /// Whether a paste is going in. A paste longer than a turn of the event loop can take goes in
    /// a slice at a time, as one edit that one undo takes back, with the busy cursor; the box is
    /// read-only meanwhile, keys typed into it follow the paste, a text read waits for its end,
    /// and textChanged comes once, at its end. A setText or a fill during it drops the rest.
    bool pasting() const { return m_paste != nullptr; }
    /// As QPlainTextEdit's; during a paste the box stays read-only and takes this state at its
    /// end (a run that starts meanwhile keeps the box read-only).
    void setReadOnly(bool on);

    /// Whether text() is at hand, without a pass over the document.
    bool textAtHand() const { return m_textValid; }
    /// Makes text() at hand over several turns of the event loop, a slice at a time, and then
    /// emits textRead(); at once when it already is. A change of the text meanwhile starts the
    /// reading again.
    void readText();
    /// Whether the selection holds the whole text (and the text is not empty).
    bool selectsAll() const;

    /// Length of text() without building it: line breaks count two.
    qsizetype textLength() const;
    bool isEmpty() const;

    /// The selection with CR LF line breaks, empty when nothing is selected.
    QString selectedText() const;
    /// The caret as the number of characters before it, line breaks counting two.
    qsizetype caretPosition() const;
    /// Whether the caret stands after the last character.
    bool caretAtEnd() const;
    /// Appends text at the very end; a caret standing at the end moves along behind it.
    void append(const QString& text);

    // Lines as text() has them: the text's line breaks, of whatever kind they went in, end them.
    // Each call below costs at most a walk over the document's blocks and one block's length
    // (the range's length too, where it builds or replaces text).

    /// Number of lines, at least 1 (the empty box has one empty line).
    qsizetype lineCount() const { return document()->blockCount() + m_lines.lineSeparators(); }
    /// The line that holds a document position; a position past the end gives the last line.
    qsizetype lineAt(int position) const;
    /// The document position where a line starts, and where it ends (before its line break).
    /// A line past the last one gives the last line's.
    int lineStart(qsizetype line) const;
    int lineEnd(qsizetype line) const;
    /// Lines `first` to `last` with CR LF between them (none after the last).
    QString linesText(qsizetype first, qsizetype last) const;
    /// Puts `text` (line breaks of any kind) in place of lines `first` to `last`, the line break
    /// after the last staying; the wrap mode follows the new text as for a paste.
    void replaceLines(qsizetype first, qsizetype last, const QString& text);

    /// Keeps the sum of what `count` finds in each block, as the text changes (an empty function
    /// keeps none). A block's text has U+2028 or U+2029 where the text has line breaks; what
    /// `count` counts must not reach across one. Costs a pass over the text now, and over the
    /// blocks an edit touches at each edit.
    void keepCount(std::function<qsizetype(const QString&)> count);
    qsizetype keptCount() const { return m_lines.kept(); }

    /// A stretch without a line break opportunity (as Qt's line breaking finds them) longer than
    /// this makes the box wrap anywhere: wrapping such a stretch at word boundaries costs time
    /// that grows with the square of its length. setText() decides the mode from the new text
    /// before the text goes in; pasted or dropped text can switch it to wrapping anywhere.
    static constexpr qsizetype LongWordLength = 10000;

signals:
    /// Files were dropped onto the box (local files only); their text is not inserted.
    void filesDropped(const QStringList& paths);
    /// A fillText has put in all of its text.
    void filled();
    /// A readText has made the text at hand.
    void textRead();

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    /// Reads the pasted data once and never touches it again: the clipboard's owner may be gone
    /// after the first read.
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Fill;
    struct Paste;
    struct Read;

    /// Whether a text needs wrapping anywhere rather than at word boundaries.
    static bool needsWrapAnywhere(QStringView text);
    /// Inserted text can only switch the box to wrapping anywhere.
    void fitWrapMode(QStringView inserted);
    /// Sets the mode a whole new text needs; a change empties the box first.
    void applyWrapMode(bool wrapAnywhere);
    void keepCaretLineLaidOut();
    void contentsChanged(int position, int removed, int added);
    void fillSlice();
    void readSlice();
    void endFill();
    void pasteInSlices(QString text);
    void pasteSlice();
    /// Ends a paste: `finished`, the caret after it, the text changed, the keys typed meanwhile.
    void endPaste(bool finished);

    mutable QString m_text;          ///< text() while valid
    mutable bool m_textValid = true; ///< the empty box's text is the empty string
    bool m_settingText = false;
    BlockLines m_lines;
    std::unique_ptr<Fill> m_fill;
    std::unique_ptr<Paste> m_paste;
    std::unique_ptr<Read> m_read;
    int m_laidOutBlock = -1; ///< the block whose layout keeps its glyphs
    /// A third click selects the line.
    TripleClick m_tripleClick;
};

} // namespace widgets
