#include "widgets/TextBox.h"

#include "widgets/Accessibility.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

namespace widgets {

namespace {

constexpr char16_t BlockBreak = 0x2029; // QChar::ParagraphSeparator
constexpr char16_t LineBreak = 0x2028;  // QChar::LineSeparator

// A text the program sets starts a new block at the first line break after this many characters.
constexpr qsizetype BlockLength = 4096;
// A fill puts in about this much per turn of the event loop (a few milliseconds' work).
constexpr qsizetype SliceLength = qsizetype(1) << 20;
// Texts from this size on show the busy cursor while they go in or are read.
constexpr qsizetype BusyLength = qsizetype(1) << 20;

bool isBreak(char16_t c) {
    return c == u'\r' || c == u'\n' || c == LineBreak || c == BlockBreak;
}

// The document's line breaks (either separator) as CR LF, in one pass.
QString withCrLf(const QString& raw) {
    const char16_t* in = reinterpret_cast<const char16_t*>(raw.utf16());
    const qsizetype n = raw.size();
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < n; ++i)
        breaks += in[i] == BlockBreak || in[i] == LineBreak;
    if (breaks == 0)
        return raw;
    QString out(n + breaks, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (c == BlockBreak || c == LineBreak) {
            *o++ = u'\r';
            *o++ = u'\n';
        } else {
            *o++ = c;
        }
    }
    return out;
}

qsizetype countLineSeparators(const QString& s) {
    return std::count(s.cbegin(), s.cend(), QChar(LineBreak));
}

} // namespace

/// A block's share of the document's counts; the document deletes it with its block.
class TextBox::BlockCounts : public QTextBlockUserData {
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

qsizetype TextBox::lineSeparatorsOf(const QTextBlock& block) {
    const auto* data = static_cast<const BlockCounts*>(block.userData());
    return data ? data->counts().lineSeparators : 0;
}

namespace {

/// The busy cursor while a large text goes in or is read.
class BusyCursor {
public:
    explicit BusyCursor(bool on) : m_on(on && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (m_on)
            QApplication::setOverrideCursor(Qt::BusyCursor);
    }
    ~BusyCursor() {
        if (m_on)
            QApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_on;
};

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

/// What a fillText has still to put in.
struct TextBox::Fill {
    Prepared text;
    qsizetype done = 0;
    bool wasReadOnly = false;
    bool signalsWereBlocked = false;
    std::unique_ptr<BusyCursor> busy;
};

/// What a readText has read so far.
struct TextBox::Read {
    QString text;
    QTextBlock next;
};

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent) {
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
            &TextBox::countLinesOfBlocksNotLaidOut);
}

TextBox::~TextBox() {
    if (m_fill)
        endFill();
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
    qsizetype taken = 0;
    QTextBlock b = m_read->next;
    while (b.isValid() && taken < SliceLength) {
        const QString part = b.text();
        for (const QChar c : part) {
            if (c == QChar(LineBreak))
                m_read->text.append(u"\r\n");
            else
                m_read->text.append(c);
        }
        taken += part.size() + 1;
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
    // Recount the blocks the change has left or made; removed blocks took their count along.
    // The counts before the first of them still hold.
    const int end = position + added;
    if (const QTextBlock first = document()->findBlock(position); first.isValid())
        m_separatorsBefore.resize(std::min(m_separatorsBefore.size(), size_t(first.blockNumber()) + 1));
    for (QTextBlock b = document()->findBlock(position); b.isValid() && b.position() <= end; b = b.next())
        recount(b);
}

void TextBox::recount(QTextBlock block) {
    const QString text = block.text();
    const Counts counts{countLineSeparators(text), m_keptCount ? m_keptCount(text) : 0};
    auto* kept = static_cast<BlockCounts*>(block.userData());
    if (!kept && counts.lineSeparators == 0 && counts.kept == 0)
        return;
    if (!kept) {
        kept = new BlockCounts(m_total);
        block.setUserData(kept);
    }
    kept->set(counts);
}

void TextBox::keepCount(std::function<qsizetype(const QString&)> count) {
    m_keptCount = std::move(count);
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        recount(b);
}

void TextBox::countSeparatorsBefore(int block) const {
    std::vector<qsizetype>& before = m_separatorsBefore;
    if (qsizetype(before.size()) > block)
        return;
    QTextBlock b = document()->findBlockByNumber(int(before.size()) - 1);
    qsizetype sum = before.back();
    for (; b.isValid() && qsizetype(before.size()) <= block; b = b.next()) {
        sum += lineSeparatorsOf(b);
        before.push_back(sum);
    }
}

qsizetype TextBox::lineSeparatorsBefore(const QTextBlock& block) const {
    const int number = block.blockNumber();
    countSeparatorsBefore(number);
    return m_separatorsBefore[size_t(number)];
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

bool TextBox::needsWrapAnywhere(QStringView text) {
    return longestUnbreakable(text, LongWordLength) > LongWordLength;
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

void TextBox::countLinesOfBlocksNotLaidOut() {
    QTextDocument* doc = document();
    // A block laid out has at least one line for each of its line breaks: fewer lines in all
    // than that means some block was given one line for all of its own.
    if (m_countingLines || doc->lineCount() >= doc->blockCount() + m_total->lineSeparators)
        return;
    m_countingLines = true;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const int lines = 1 + int(lineSeparatorsOf(b));
        if (b.layout()->lineCount() == 0 && b.lineCount() != lines)
            b.setLineCount(lines);
    }
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    emit layout->documentSizeChanged(layout->documentSize());
    m_countingLines = false;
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
    if (event->button() == Qt::LeftButton) {
        m_doubleClickAt = event->position().toPoint();
        m_sinceDoubleClick.start();
    }
}

void TextBox::mousePressEvent(QMouseEvent* event) {
    // A third click selects the line clicked, without its line break, however the lines are
    // grouped into blocks (the base class would select the block).
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && m_sinceDoubleClick.isValid() &&
        m_sinceDoubleClick.elapsed() < QApplication::doubleClickInterval() &&
        (at - m_doubleClickAt).manhattanLength() < QApplication::startDragDistance()) {
        m_sinceDoubleClick.invalidate();
        const qsizetype line = lineAt(cursorForPosition(at).position());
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
    return doc->characterCount() - 1 + (doc->blockCount() - 1) + m_total->lineSeparators;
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
    const qsizetype inBlock = countLineSeparators(block.text().left(c.positionInBlock()));
    return c.position() + c.blockNumber() + lineSeparatorsBefore(block) + inBlock;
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
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return lineCount() - 1;
    const QString text = block.text();
    const qsizetype inBlock = std::count(
        text.cbegin(), text.cbegin() + std::min<qsizetype>(position - block.position(), text.size()),
        QChar(LineBreak));
    return block.blockNumber() + lineSeparatorsBefore(block) + inBlock;
}

QTextBlock TextBox::blockOfLine(qsizetype line, qsizetype& firstLine) const {
    // Block i starts at line i + (line separators before it): the last block that starts at or
    // before `line`, counted on only as far as needed.
    const std::vector<qsizetype>& before = m_separatorsBefore;
    const int blocks = document()->blockCount();
    auto firstLineOf = [&before](int block) { return block + before[size_t(block)]; };
    // Each block holds at least one line: the block sought is at most as many blocks on as
    // there are lines between.
    while (int(before.size()) < blocks && firstLineOf(int(before.size()) - 1) <= line) {
        const int last = int(before.size()) - 1;
        countSeparatorsBefore(int(std::min<qsizetype>(blocks - 1, last + (line - firstLineOf(last)) + 1)));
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
    return document()->findBlockByNumber(lo);
}

std::pair<int, int> TextBox::lineSpan(qsizetype line) const {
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

int TextBox::lineStart(qsizetype line) const {
    return lineSpan(line).first;
}

int TextBox::lineEnd(qsizetype line) const {
    return lineSpan(line).second;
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
