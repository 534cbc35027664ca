#include "widgets/TextBox.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace widgets {

namespace {

// The document stores each line break as one paragraph separator.
QString withCrLf(QString raw) {
    return raw.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
}

// The longest stretch in which Qt's line breaking finds no break opportunity (a NO-BREAK SPACE
// joins words, "1-1" has no break after its hyphen): word wrapping lays such a stretch out again
// for each of its lines. The search ends once one longer than `limit` is found.
qsizetype longestUnbreakable(QStringView text, qsizetype limit) {
    if (text.size() <= limit)
        return 0;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text.data(), text.size());
    qsizetype longest = 0;
    qsizetype last = 0;
    for (qsizetype next = breaks.toNextBoundary(); next >= 0 && longest <= limit;
         next = breaks.toNextBoundary()) {
        longest = std::max(longest, next - last);
        last = next;
    }
    return longest;
}

} // namespace

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    // The boxes run left to right, as the text boxes they stand for. An automatic direction
    // makes Qt scan a block for its first strong character at every paint, the caret's blinks
    // included: all of a block that has none, such as a line of digits.
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    document()->setDefaultTextOption(option);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TextBox::keepCaretLineLaidOut);
}

QString TextBox::text() const {
    return withCrLf(document()->toRawText());
}

void TextBox::setText(const QString& text) {
    const QTextOption::WrapMode mode = longestUnbreakable(text, LongWordLength) > LongWordLength
                                           ? QTextOption::WrapAnywhere
                                           : QTextOption::WrapAtWordBoundaryOrAnywhere;
    // The change handlers must see the caret at 0, as after any text the program sets.
    {
        const QSignalBlocker blocker(this);
        // A new wrap mode lays the whole document out again: the old text goes first, so that no
        // text is ever laid out in a mode that does not suit it.
        if (mode != wordWrapMode()) {
            setPlainText(QString());
            setWordWrapMode(mode);
        }
        m_laidOutBlock = -1;
        setPlainText(text);
        moveCursor(QTextCursor::Start);
    }
    keepCaretLineLaidOut();
    emit textChanged();
}

void TextBox::keepCaretLineLaidOut() {
    // Qt drops a block's shaped glyphs after each paint, and each blink of the caret paints its
    // line: a long line would be shaped again twice a second. The caret's line keeps them.
    // An edit may have put another block at the same number: the flag is set again each time.
    const QTextBlock block = textCursor().block();
    if (block.blockNumber() != m_laidOutBlock)
        if (const QTextBlock old = document()->findBlockByNumber(m_laidOutBlock);
            old.isValid() && old.layout())
            old.layout()->setCacheEnabled(false);
    if (QTextLayout* layout = block.layout())
        layout->setCacheEnabled(true);
    m_laidOutBlock = block.blockNumber();
}

namespace {

// What a paste or a drop brings, read from its source once.
struct Brought {
    QStringList files; ///< local files only
    QString text;
};

// Each read of a clipboard's or a drag's data may wait for its owner, and the events handled
// meanwhile may delete the data object (the owner went away): each read is checked, and nothing
// reads the source after this.
Brought readOnce(const QMimeData* source) {
    const QPointer<const QMimeData> alive(source);
    Brought brought;
    const bool hasUrls = source->hasUrls();
    if (!alive)
        return brought;
    if (hasUrls) {
        const QList<QUrl> urls = source->urls();
        for (const QUrl& url : urls)
            if (url.isLocalFile())
                brought.files << url.toLocalFile();
        if (!alive || !brought.files.isEmpty())
            return brought;
    }
    const bool hasText = source->hasText();
    if (alive && hasText)
        brought.text = source->text();
    return brought;
}

} // namespace

bool TextBox::canInsertFromMimeData(const QMimeData* source) const {
    // Asked while a drag moves and before the context menu: the formats are enough.
    const QPointer<const QMimeData> alive(source);
    const bool hasUrls = source->hasUrls();
    return hasUrls || (alive && source->hasText());
}

void TextBox::insertFromMimeData(const QMimeData* source) {
    const Brought brought = readOnce(source);
    // A dropped file opens as a file; only dropped text goes into the box.
    if (!brought.files.isEmpty()) {
        emit filesDropped(brought.files);
        return;
    }
    if (brought.text.isEmpty())
        return;
    fitWrapMode(brought.text);
    // The base class inserts from a copy of what was read, never from the source again.
    QMimeData copy;
    copy.setText(brought.text);
    QPlainTextEdit::insertFromMimeData(&copy);
}

void TextBox::dropEvent(QDropEvent* event) {
    // The base class would ask the drag's data whether it can be inserted and then read it again
    // to insert it: it gets a copy of one read instead.
    const Brought brought = readOnce(event->mimeData());
    if (!brought.files.isEmpty()) {
        event->acceptProposedAction();
        emit filesDropped(brought.files);
        return;
    }
    if (brought.text.isEmpty()) {
        event->ignore();
        return;
    }
    QMimeData copy;
    copy.setText(brought.text);
    QDropEvent copied(event->position(), event->possibleActions(), &copy, event->buttons(),
                      event->modifiers(), event->type());
    copied.setDropAction(event->dropAction());
    QPlainTextEdit::dropEvent(&copied);
    event->setDropAction(copied.dropAction());
    event->setAccepted(copied.isAccepted());
}

void TextBox::fitWrapMode(QStringView inserted) {
    // Inserted text only ever widens the mode; setText() decides it afresh for a whole text.
    if (wordWrapMode() != QTextOption::WrapAnywhere &&
        longestUnbreakable(inserted, LongWordLength) > LongWordLength)
        setWordWrapMode(QTextOption::WrapAnywhere);
}

qsizetype TextBox::textLength() const {
    const QTextDocument* doc = document();
    // characterCount() holds one separator per block, the last block's included.
    return doc->characterCount() - 1 + (doc->blockCount() - 1);
}

bool TextBox::isEmpty() const {
    return document()->characterCount() <= 1;
}

QString TextBox::selectedText() const {
    return withCrLf(textCursor().selectedText());
}

qsizetype TextBox::caretPosition() const {
    const QTextCursor c = textCursor();
    return c.position() + c.blockNumber();
}

bool TextBox::caretAtEnd() const {
    return textCursor().atEnd();
}

void TextBox::append(const QString& text) {
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.insertText(text);
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    // Shift+Enter would insert a line separator inside a line, which is not a line break of the
    // box's text: make it an ordinary line break.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers().testFlag(Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), static_cast<ushort>(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace widgets
