#pragma once

#include <QPlainTextEdit>

namespace widgets {

/// A multi-line text box whose text, as the rest of the program sees it, has CR LF line breaks
/// that count as two characters. The document underneath keeps one block per line; the
/// conversion happens only when the whole text is read or set, so lengths stay cheap.
class TextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TextBox(QWidget* parent = nullptr);

    /// The whole text with CR LF line breaks. Costs a pass over the text.
    QString text() const;
    /// Replaces the whole text; CR LF, a lone LF and a lone CR all start a new line. The caret
    /// goes to position 0, as after any text the program sets.
    void setText(const QString& text);

    /// Length of text() without building it: line breaks count two.
    qsizetype textLength() const;
    bool isEmpty() const;

    /// The selected part with CR LF line breaks, empty when nothing is selected.
    QString selectedText() const;
    /// The caret as the number of characters before it, line breaks counting two.
    qsizetype caretPosition() const;
    /// Whether the caret stands after the last character.
    bool caretAtEnd() const;
    /// Appends text at the very end; a caret standing at the end moves along behind it.
    void append(const QString& text);

    /// A stretch without a line break opportunity (as Qt's line breaking finds them) longer than
    /// this makes the box wrap anywhere: wrapping such a stretch at word boundaries costs time
    /// that grows with the square of its length. setText() decides the mode from the new text
    /// before the text goes in; pasted or dropped text can switch it to wrapping anywhere.
    static constexpr qsizetype LongWordLength = 10000;

signals:
    /// Files were dropped onto the box (local files only); their text is not inserted.
    void filesDropped(const QStringList& paths);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void keyPressEvent(QKeyEvent* event) override;
    /// Reads the pasted data once and never touches it again: the clipboard's owner may be gone
    /// after the first read.
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;

private:
    void fitWrapMode(QStringView inserted);
    void keepCaretLineLaidOut();

    int m_laidOutBlock = -1; ///< the block whose layout keeps its glyphs
};

} // namespace widgets
