#include "widgets/TextBox.h"

#include "widgets/Accessibility.h"
#include "widgets/BusyCursor.h"
#include "widgets/DocumentText.h"
#include "widgets/MimeReadOnce.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

namespace widgets {

using documenttext::BlockBreak;
using documenttext::BlockLength;
using documenttext::countLineSeparators;
using documenttext::isBreak;
using documenttext::LineBreak;
using documenttext::withCrLf;

namespace {

// A fill puts in about this much per turn of the event loop (a few milliseconds' work).
constexpr qsizetype SliceLength = qsizetype(1) << 20;
// Texts from this size on show the busy cursor while they go in or are read.
constexpr qsizetype BusyLength = qsizetype(1) << 20;

} // namespace

/// What a fillText has still to put in.
struct TextBox::Fill {
    Prepared text;
    qsizetype done = 0;
    bool wasReadOnly = false;
    bool signalsWereBlocked = false;
    std::unique_ptr<BusyCursor> busy;
};

/// What a paste too long for one turn of the event loop has still to put in.
struct TextBox::Paste {
    QString text; ///< as it was pasted
    qsizetype done = 0;
    QTextCursor at; ///< where the next slice goes: the caret, whose selection the first replaces
    bool wasReadOnly = false;
    bool signalsWereBlocked = false;
    std::vector<std::unique_ptr<QKeyEvent>> keys; ///< typed meanwhile, for its end
    std::unique_ptr<BusyCursor> busy;
};

/// What a readText has read so far.
struct TextBox::Read {
    QString text;
    QTextBlock next;
};

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent), m_lines(*document()) {
    static const bool accessible = [] {
        QAccessible::installFactory(textBoxAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    connect(document(), &QTextDocument::contentsChange, this, &TextBox::contentsChanged);
    // The boxes run left to right, as the text boxes they stand for. An automatic direction
    // makes Qt scan a block for its first strong character at every paint, the caret's blinks
    // included: all of a block that has none, such as a line of digits.
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    document()->setDefaultTextOption(option);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TextBox::keepCaretLineLaidOut);
    // The layout gives every block it has not laid out one line, after each new text, width,
    // font or edit of several blocks; each of these ends with its update.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::update, this,
            [this] { m_lines.countLinesOfBlocksNotLaidOut(); });
}

TextBox::~TextBox() {
    if (m_fill)
        endFill();
    if (m_paste)
        endPaste(false);
}

TextBox::Prepared TextBox::prepare(const QString& text) {
    const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    Prepared p;
    p.document = QString(n, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(p.document.data());
    char16_t* out = begin;
    char16_t* blockStart = begin;
    bool crLfOnly = true;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (c > u'\r' && c != LineBreak && c != BlockBreak) {
            *out++ = c;
            continue;
        }
        if (!isBreak(c)) {
            *out++ = c;
            continue;
        }
        if (c == u'\r' && i + 1 < n && in[i + 1] == u'\n')
            ++i;
        else
            crLfOnly = false;
        if (out - blockStart >= BlockLength) {
            *out++ = BlockBreak;
            blockStart = out;
        } else {
            *out++ = LineBreak;
        }
    }
    p.document.truncate(out - begin);
    if (crLfOnly)
        p.text = text;
    p.wrapAnywhere = needsWrapAnywhere(text);
    return p;
}

QString TextBox::text() const {
    if (!m_textValid) {
        const BusyCursor busy(document()->characterCount() >= BusyLength);
        m_text = withCrLf(document()->toRawText());
        m_textValid = true;
    }
    return m_text;
}

void TextBox::setText(const QString& text) {
    setText(prepare(text));
}

void TextBox::setText(Prepared text) {
    if (m_fill)
        endFill();
    if (m_paste)
        endPaste(false);
    const BusyCursor busy(text.document.size() >= BusyLength);
    applyWrapMode(text.wrapAnywhere);
    // The change handlers must see the caret at 0, as after any text the program sets.
    {
        const QSignalBlocker blocker(this);
        m_settingText = true;
        setPlainText(text.document);
        m_settingText = false;
        m_laidOutBlock = -1;
        moveCursor(QTextCursor::Start);
    }
    keepCaretLineLaidOut();
    m_text = std::move(text.text);
    m_textValid = !m_text.isNull() || document()->isEmpty();
    const bool wasRead = m_read != nullptr;
    m_read.reset();
    emit textChanged();
    if (wasRead)
        readText();
}

void TextBox::fillText(Prepared text) {
    if (m_fill)
        endFill();
    if (m_paste)
        endPaste(false);
    if (text.document.size() <= SliceLength) {
        setText(std::move(text));
        emit filled();
        return;
    }
    applyWrapMode(text.wrapAnywhere);
    m_fill = std::make_unique<Fill>();
    m_fill->busy = std::make_unique<BusyCursor>(true);
    m_fill->wasReadOnly = isReadOnly();
    m_fill->signalsWereBlocked = blockSignals(true);
    m_fill->text = std::move(text);
    setReadOnly(true);
    document()->setUndoRedoEnabled(false);
    m_settingText = true;
    setPlainText(QString());
    m_settingText = false;
    // Until the fill is done, text() is what is in so far.
    m_textValid = false;
    fillSlice();
}

void TextBox::fillSlice() {
    const QString& document = m_fill->text.document;
    const qsizetype n = document.size();
    // A slice ends after a block break, so no block is laid out again as it grows; a text
    // with no break in reach goes in whole.
    qsizetype end = std::min(n, m_fill->done + SliceLength);
    if (end < n) {
        const qsizetype next = document.indexOf(QChar(BlockBreak), end - 1);
        end = next < 0 ? n : next + 1;
    }
    QTextCursor c(this->document());
    c.movePosition(QTextCursor::End);
    m_settingText = true;
    c.insertText(QStringView(document).mid(m_fill->done, end - m_fill->done).toString());
    m_settingText = false;
    m_fill->done = end;
    if (end < n) {
        QTimer::singleShot(0, this, [this] {
            if (m_fill)
                fillSlice();
        });
        return;
    }
    Prepared text = std::move(m_fill->text);
    endFill();
    moveCursor(QTextCursor::Start);
    m_text = std::move(text.text);
    m_textValid = !m_text.isNull();
    emit textChanged();
    emit filled();
}

void TextBox::endFill() {
    std::unique_ptr<Fill> fill = std::move(m_fill);
    document()->setUndoRedoEnabled(true);
    setReadOnly(fill->wasReadOnly);
    blockSignals(fill->signalsWereBlocked);
}

void TextBox::readText() {
    if (m_textValid) {
        emit textRead();
        return;
    }
    if (m_read)
        return;
    m_read = std::make_unique<Read>();
    m_read->next = document()->begin();
    m_read->text.reserve(textLength());
    readSlice();
}

void TextBox::readSlice() {
    // A paste going in would leave the text read half of it: the reading goes on at its end.
    if (m_paste)
        return;
    qsizetype taken = 0;
    QTextBlock b = m_read->next;
    while (b.isValid() && taken < SliceLength) {
        const QString blockText = b.text();
        for (const QChar c : blockText) {
            if (c == QChar(LineBreak))
                m_read->text.append(u"\r\n");
            else
                m_read->text.append(c);
        }
        taken += blockText.size() + 1;
        b = b.next();
        if (b.isValid())
            m_read->text.append(u"\r\n");
    }
    m_read->next = b;
    if (b.isValid()) {
        QTimer::singleShot(0, this, [this] {
            if (m_read)
                readSlice();
        });
        return;
    }
    m_text = std::move(m_read->text);
    m_textValid = true;
    m_read.reset();
    emit textRead();
}

bool TextBox::selectsAll() const {
    const QTextCursor c = textCursor();
    return c.hasSelection() && c.selectionStart() == 0 &&
           c.selectionEnd() == document()->characterCount() - 1;
}

void TextBox::contentsChanged(int position, int removed, int added) {
    Q_UNUSED(removed);
    if (!m_settingText)
        m_textValid = false;
    if (m_read) {
        // The text read so far is out of date.
        m_read->text.clear();
        m_read->next = document()->begin();
    }
    m_lines.changed(position, added);
}

void TextBox::keepCount(std::function<qsizetype(const QString&)> count) {
    m_lines.keepCount(std::move(count));
}

bool TextBox::canInsertFromMimeData(const QMimeData* source) const {
    return canInsert(source);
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
    if (brought.text.size() > SliceLength) {
        pasteInSlices(brought.text);
        return;
    }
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

void TextBox::pasteInSlices(QString text) {
    if (m_paste)
        endPaste(true);
    m_paste = std::make_unique<Paste>();
    m_paste->text = std::move(text);
    m_paste->at = textCursor();
    m_paste->busy = std::make_unique<BusyCursor>(true);
    m_paste->wasReadOnly = isReadOnly();
    // The text changes once, at the end, for those who follow it; until then it is not at hand.
    m_paste->signalsWereBlocked = blockSignals(true);
    m_textValid = false;
    QPlainTextEdit::setReadOnly(true);
    // The reading of the data was this turn's work: the first slice goes in at the next.
    QTimer::singleShot(0, this, [this] {
        if (m_paste)
            pasteSlice();
    });
}

void TextBox::pasteSlice() {
    Paste& p = *m_paste;
    const QStringView rest = QStringView(p.text).sliced(p.done);
    qsizetype take = std::min(rest.size(), SliceLength);
    if (take < rest.size()) {
        // Cut after a space or an LF, so that neither a stretch without a break (which decides
        // the wrap mode) nor a CR LF is split; a slice without either is cut anywhere but there.
        const qsizetype cut =
            std::max(rest.first(take).lastIndexOf(u' '), rest.first(take).lastIndexOf(u'\n'));
        if (cut >= 0)
            take = cut + 1;
        else if (rest[take - 1] == u'\r' && rest[take] == u'\n')
            ++take;
    }
    const Prepared slice = prepare(rest.first(take).toString());
    if (slice.wrapAnywhere && wordWrapMode() != QTextOption::WrapAnywhere)
        setWordWrapMode(QTextOption::WrapAnywhere);
    // One edit block: one undo takes all of the paste back.
    if (p.done == 0)
        p.at.beginEditBlock();
    else
        p.at.joinPreviousEditBlock();
    p.at.insertText(slice.document);
    p.at.endEditBlock();
    p.done += take;
    if (p.done < p.text.size()) {
        QTimer::singleShot(0, this, [this] {
            if (m_paste)
                pasteSlice();
        });
        return;
    }
    endPaste(true);
}

void TextBox::endPaste(bool finished) {
    const std::unique_ptr<Paste> p = std::move(m_paste);
    QPlainTextEdit::setReadOnly(p->wasReadOnly);
    blockSignals(p->signalsWereBlocked);
    if (!finished)
        return;
    setTextCursor(p->at);
    ensureCursorVisible();
    emit textChanged();
    if (m_read)
        readSlice();
    for (const std::unique_ptr<QKeyEvent>& key : p->keys)
        QCoreApplication::sendEvent(this, key.get());
}

void TextBox::setReadOnly(bool on) {
    if (m_paste)
        m_paste->wasReadOnly = on;
    else
        QPlainTextEdit::setReadOnly(on);
}

bool TextBox::needsWrapAnywhere(QStringView text) {
    return documenttext::longestUnbreakable(text, LongWordLength) > LongWordLength;
}

void TextBox::fitWrapMode(QStringView inserted) {
    // Inserted text only ever widens the mode; setText() decides it afresh for a whole text.
    if (wordWrapMode() != QTextOption::WrapAnywhere && needsWrapAnywhere(inserted))
        setWordWrapMode(QTextOption::WrapAnywhere);
}

void TextBox::applyWrapMode(bool wrapAnywhere) {
    const QTextOption::WrapMode mode =
        wrapAnywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (mode == wordWrapMode())
        return;
    // A new wrap mode lays the whole document out again: the old text goes first, so that no
    // text is ever laid out in a mode that does not suit it.
    const QSignalBlocker blocker(this);
    m_settingText = true;
    setPlainText(QString());
    m_settingText = false;
    setWordWrapMode(mode);
}

void TextBox::scrollContentsBy(int dx, int dy) {
    // The view can start inside a block only once the block is laid out.
    // Its new line count reaches the scroll bar after the view has moved there: before, the
    // scroll bar would be put back where the view still stands.
    const QTextBlock top = document()->findBlockByLineNumber(verticalScrollBar()->value());
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    bool laidOut = false;
    if (top.isValid() && top.layout()->lineCount() == 0) {
        const QSignalBlocker blocker(layout);
        blockBoundingRect(top);
        laidOut = true;
    }
    QPlainTextEdit::scrollContentsBy(dx, dy);
    if (laidOut)
        emit layout->documentSizeChanged(layout->documentSize());
}

void TextBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    m_tripleClick.doubleClicked(*event);
}

void TextBox::mousePressEvent(QMouseEvent* event) {
    // A third click selects the line clicked, without its line break, however the lines are
    // grouped into blocks (the base class would select the block).
    if (m_tripleClick.isThird(*event)) {
        const qsizetype line = lineAt(cursorForPosition(event->position().toPoint()).position());
        QTextCursor c(document());
        c.setPosition(lineStart(line));
        c.setPosition(lineEnd(line), QTextCursor::KeepAnchor);
        setTextCursor(c);
        event->accept();
        return;
    }
    QPlainTextEdit::mousePressEvent(event);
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

qsizetype TextBox::textLength() const {
    if (m_textValid)
        return m_text.size();
    const QTextDocument* doc = document();
    // characterCount() holds one separator per block, the last block's included; each line
    // break is one character there and two in text().
    return doc->characterCount() - 1 + (doc->blockCount() - 1) + m_lines.lineSeparators();
}

bool TextBox::isEmpty() const {
    return document()->characterCount() <= 1;
}

QString TextBox::selectedText() const {
    return withCrLf(textCursor().selectedText());
}

qsizetype TextBox::caretPosition() const {
    const QTextCursor c = textCursor();
    const QTextBlock block = c.block();
    const qsizetype inBlock = countLineSeparators(QStringView(block.text()).left(c.positionInBlock()));
    return c.position() + c.blockNumber() + m_lines.separatorsBefore(block) + inBlock;
}

bool TextBox::caretAtEnd() const {
    return textCursor().atEnd();
}

void TextBox::append(const QString& text) {
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.insertText(text);
}

qsizetype TextBox::lineAt(int position) const {
    return m_lines.lineAt(position);
}

int TextBox::lineStart(qsizetype line) const {
    return m_lines.lineSpan(line).first;
}

int TextBox::lineEnd(qsizetype line) const {
    return m_lines.lineSpan(line).second;
}

QString TextBox::linesText(qsizetype first, qsizetype last) const {
    QTextCursor c(document());
    c.setPosition(lineStart(first));
    c.setPosition(lineEnd(last), QTextCursor::KeepAnchor);
    return withCrLf(c.selectedText());
}

void TextBox::replaceLines(qsizetype first, qsizetype last, const QString& text) {
    const Prepared prepared = prepare(text);
    if (prepared.wrapAnywhere)
        fitWrapMode(text);
    QTextCursor c(document());
    c.setPosition(lineStart(first));
    c.setPosition(lineEnd(last), QTextCursor::KeepAnchor);
    c.beginEditBlock();
    if (prepared.document.isEmpty())
        c.removeSelectedText();
    else
        c.insertText(prepared.document);
    c.endEditBlock();
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    // Keys typed while a long paste goes in follow it.
    if (m_paste) {
        m_paste->keys.emplace_back(event->clone());
        event->accept();
        return;
    }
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
