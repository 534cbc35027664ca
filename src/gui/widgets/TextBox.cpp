#include "widgets/TextBox.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace widgets {

namespace {

// The document stores each line break as one paragraph separator.
QString withCrLf(QString raw) {
    return raw.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
}

qsizetype longestWord(QStringView text) {
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c.isSpace() || c == u'-') {
            run = 0;
        } else if (++run > longest) {
            longest = run;
        }
    }
    return longest;
}

} // namespace

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(false);
}

QString TextBox::text() const {
    return withCrLf(document()->toRawText());
}

void TextBox::setText(const QString& text) {
    fitWrapMode(text, true);
    // The change handlers must see the caret at 0, as after any text the program sets.
    {
        const QSignalBlocker blocker(this);
        setPlainText(text);
        moveCursor(QTextCursor::Start);
    }
    emit textChanged();
}

namespace {

QStringList localFiles(const QMimeData* source) {
    QStringList paths;
    if (source->hasUrls())
        for (const QUrl& url : source->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
    return paths;
}

} // namespace

bool TextBox::canInsertFromMimeData(const QMimeData* source) const {
    return !localFiles(source).isEmpty() || QPlainTextEdit::canInsertFromMimeData(source);
}

void TextBox::insertFromMimeData(const QMimeData* source) {
    // A dropped file opens as a file; only dropped text goes into the box.
    if (const QStringList files = localFiles(source); !files.isEmpty()) {
        emit filesDropped(files);
        return;
    }
    if (source->hasText())
        fitWrapMode(source->text(), false);
    QPlainTextEdit::insertFromMimeData(source);
}

void TextBox::fitWrapMode(QStringView text, bool mayWrapAtWords) {
    if (longestWord(text) > LongWordLength)
        setWordWrapMode(QTextOption::WrapAnywhere);
    else if (mayWrapAtWords)
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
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
