/*
 * Checks widgets::TextBox against plain strings: a text goes in by setText, fillText, typing or a
 * cursor, and what the box reads back is compared with the same change made on a QString or a list
 * of lines. Two ways of counting meet here. A document position counts a line break as one, while
 * text(), textLength() and caretPosition() count it as two, for CR LF. Long texts are used where
 * lines must share blocks or where the work is done in slices over the event loop, and those tests
 * wait for the box's signals.
 */
#include "widgets/TextBox.h"

#include <QAccessible>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

using widgets::TextBox;
using namespace Qt::StringLiterals;

// The box keeps the lines of a text it is given inside few blocks; what the rest of the program
// reads (text, lengths, the caret, the selection) must not tell the difference.
class TestTextBoxLines : public QObject {
    Q_OBJECT

private slots:
    void lineBreaksReadBackAsCrLf_data();
    void lineBreaksReadBackAsCrLf();
    void manyLinesMakeFewBlocks();
    void lengthFollowsEdits_data();
    void lengthFollowsEdits();
    void caretAndSelectionCountBreaksAsTwo();
    void fillPutsInTheWholeText();
    void fillIsCancelledBySetText();
    void readTextFollowsAChangeMeanwhile();
    void linesAsTheTextHasThem_data();
    void linesAsTheTextHasThem();
    void replaceLinesKeepsTheOthers_data();
    void replaceLinesKeepsTheOthers();
    void scrollBarFollowsTheLines_data();
    void scrollBarFollowsTheLines();
    void tripleClickSelectsALine_data();
    void tripleClickSelectsALine();
    void accessibleTextHasLineFeeds_data();
    void accessibleTextHasLineFeeds();
};

namespace {

// Lines of uneven lengths, so that block ends fall anywhere in a line's neighbourhood.
QString unevenLines(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += u"line "_s + QString::number(i) + u" xy"_s.repeated(i % 13) + u"\r\n"_s;
    return text;
}

// Shows the box with the lines "a", "bb" and "ccc", typed into it or set by the program (as one
// block).
bool showThreeLines(TextBox& box, bool typed) {
    box.show();
    if (!QTest::qWaitForWindowExposed(&box))
        return false;
    if (typed) {
        QTest::keyClicks(&box, u"a"_s);
        QTest::keyClick(&box, Qt::Key_Return);
        QTest::keyClicks(&box, u"bb"_s);
        QTest::keyClick(&box, Qt::Key_Return);
        QTest::keyClicks(&box, u"ccc"_s);
    } else {
        box.setText(u"a\nbb\nccc"_s);
    }
    return box.text() == u"a\r\nbb\r\nccc"_s;
}

} // namespace

void TestTextBoxLines::lineBreaksReadBackAsCrLf_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("read");
    QTest::newRow("CR LF") << u"a\r\nb"_s << u"a\r\nb"_s;
    QTest::newRow("lone LF and CR") << u"a\nb\rc"_s << u"a\r\nb\r\nc"_s;
    // Only CR followed by LF is taken as one break. Here LF comes first, so both count and an
    // empty line lies between them.
    QTest::newRow("LF CR is two breaks") << u"a\n\rb"_s << u"a\r\n\r\nb"_s;
    QTest::newRow("line and paragraph separators") << u"a\u2028b\u2029c"_s << u"a\r\nb\r\nc"_s;
    QTest::newRow("break at the end") << u"a\r\n"_s << u"a\r\n"_s;
    QTest::newRow("only breaks") << u"\r\n\r\n"_s << u"\r\n\r\n"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestTextBoxLines::lineBreaksReadBackAsCrLf() {
    QFETCH(QString, given);
    QFETCH(QString, read);
    TextBox box;
    box.setText(given);
    QCOMPARE(box.text(), read);
    // The length is that of the text as read, not as given: "a\nb\rc" has 5 characters but counts
    // as 7.
    QCOMPARE(box.textLength(), read.size());
    // The same after an edit, when the text is read from the document.
    box.moveCursor(QTextCursor::End);
    box.insertPlainText(u"z"_s);
    QCOMPARE(box.text(), read + u"z"_s);
    QCOMPARE(box.textLength(), read.size() + 1);
}

void TestTextBoxLines::manyLinesMakeFewBlocks() {
    TextBox box;
    const QString text = u"a\r\n"_s.repeated(100'000);
    box.setText(text);
    // Fewer than 1000 blocks for 100'000 lines means over 100 lines to a block on average.
    QVERIFY2(box.document()->blockCount() < 1000, qPrintable(QString::number(box.document()->blockCount())));
    QCOMPARE(box.textLength(), text.size());
    QCOMPARE(box.text(), text);
}

void TestTextBoxLines::lengthFollowsEdits_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    // A text of 20000 lines "ab" spans several blocks; positions are in the document.
    QTest::newRow("typed line break inside a block") << 10 << 0 << u"\n"_s;
    // Position 2 is the end of the first line. One position goes, but the length falls by two,
    // from 80'000 to 79'998.
    QTest::newRow("a line break deleted") << 2 << 1 << QString();
    // 30'000 positions hold 10'000 breaks and 20'000 letters, so the length falls by 40'000.
    QTest::newRow("a span over block ends deleted") << 5 << 30000 << QString();
    QTest::newRow("a span replaced by lines") << 100 << 20000 << u"x\ny\nz"_s;
    QTest::newRow("everything deleted") << 0 << 59999 << QString();
}

void TestTextBoxLines::lengthFollowsEdits() {
    QFETCH(int, position);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    TextBox box;
    box.setText(u"ab\r\n"_s.repeated(20'000));
    QTextCursor c(box.document());
    c.setPosition(position);
    c.setPosition(position + removed, QTextCursor::KeepAnchor);
    c.insertText(inserted);
    // Taken before text() is called, so that it is the length the box has after the edit alone,
    // not one helped by a full read.
    const qsizetype length = box.textLength();
    QCOMPARE(length, box.text().size());
    // Undo brings back the text and its length.
    box.document()->undo();
    QCOMPARE(box.textLength(), 80'000);
    QCOMPARE(box.text(), u"ab\r\n"_s.repeated(20'000));
}

void TestTextBoxLines::caretAndSelectionCountBreaksAsTwo() {
    TextBox box;
    box.setText(u"ab\r\n"_s.repeated(5000));
    QTextCursor c(box.document());
    // 4000 whole lines come before the caret: 12'001 in the document, but 16'001 in the text,
    // where a break takes two.
    c.setPosition(3 * 4000 + 1); // after "a" on line 4001
    box.setTextCursor(c);
    QCOMPARE(box.caretPosition(), 4 * 4000 + 1);
    // The anchor stays at 12'001, so the selection is two positions long, "b" and the break, and
    // reads as three characters.
    c.setPosition(3 * 4000 + 3, QTextCursor::KeepAnchor);
    box.setTextCursor(c);
    QCOMPARE(box.selectedText(), u"b\r\n"_s);
    box.selectAll();
    QVERIFY(box.selectsAll());
    QCOMPARE(box.selectedText(), box.text());
}

void TestTextBoxLines::fillPutsInTheWholeText() {
    TextBox box;
    const QString text = u"Schi da kasha\r\n"_s.repeated(300'000);
    // Both spies are in place before the fill begins, so no signal of it is missed.
    QSignalSpy changed(&box, &QPlainTextEdit::textChanged);
    QSignalSpy filled(&box, &TextBox::filled);
    box.fillText(TextBox::prepare(text));
    // fillText() returns with the work still to do. Until filled() comes the box is read-only,
    // which keeps typing out of a half-filled text.
    QVERIFY(box.filling());
    QVERIFY(box.isReadOnly());
    QVERIFY(filled.wait(10000));
    QVERIFY(!box.filling());
    QVERIFY(!box.isReadOnly());
    // However many slices went in, listeners hear of one change.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(box.text(), text);
    QCOMPARE(box.caretPosition(), 0);
    // The fill leaves nothing to undo.
    QVERIFY(!box.document()->isUndoAvailable());
    // Typing at the end afterwards shows that the filled document can be edited and read back
    // whole.
    box.moveCursor(QTextCursor::End);
    box.insertPlainText(u"x"_s);
    QCOMPARE(box.text(), text + u"x"_s);
}

void TestTextBoxLines::fillIsCancelledBySetText() {
    TextBox box;
    QSignalSpy filled(&box, &TextBox::filled);
    // Five million characters, so the fill is still under way when setText() comes.
    box.fillText(TextBox::prepare(u"abc\r\n"_s.repeated(1'000'000)));
    box.setText(u"new"_s);
    // Gives a leftover slice or a late filled() the time to show itself.
    QTest::qWait(50);
    QCOMPARE(box.text(), u"new"_s);
    QCOMPARE(filled.size(), 0);
    // The fill made the box read-only; cancelling it has to give editing back, since filled() will
    // not come.
    QVERIFY(!box.isReadOnly());
}

void TestTextBoxLines::readTextFollowsAChangeMeanwhile() {
    TextBox box;
    box.setText(u"abc\r\n"_s.repeated(1'000'000));
    box.moveCursor(QTextCursor::End);
    box.insertPlainText(u"z"_s);
    // After an edit the whole text has to be gathered from the document again, which is the state
    // readText() is for.
    QVERIFY(!box.textAtHand());
    QSignalSpy read(&box, &TextBox::textRead);
    box.readText();
    // A change after the first slice: the reading starts again.
    box.moveCursor(QTextCursor::Start);
    box.insertPlainText(u"y"_s);
    QVERIFY(read.wait(10000));
    QVERIFY(box.textAtHand());
    // Both the "y" put in during the reading and the "z" from before it are there, so no slice of
    // the older text was kept.
    QCOMPARE(box.text(), u"y"_s + u"abc\r\n"_s.repeated(1'000'000) + u"z"_s);
}

void TestTextBoxLines::linesAsTheTextHasThem_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("typedBreaks");
    QTest::newRow("one line") << u"abc"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("empty lines") << u"\r\n\r\n"_s << false;
    QTest::newRow("every kind of break") << u"a\nb\rc\u2028d\u2029e\r\n"_s << false;
    QTest::newRow("many lines to a block") << unevenLines(3000) << false;
    // Line breaks typed into it start blocks of their own among blocks of many lines.
    QTest::newRow("typed breaks among them") << unevenLines(3000) << true;
}

void TestTextBoxLines::linesAsTheTextHasThem() {
    QFETCH(QString, text);
    QFETCH(bool, typedBreaks);
    TextBox box;
    box.setText(text);
    if (typedBreaks) {
        QTextCursor c(box.document());
        // characterCount() includes the document's closing separator, so the last caret position
        // is one less and this starts just before the final break. Going backwards keeps the
        // positions still to come unmoved by the breaks already put in.
        for (int at = box.document()->characterCount() - 2; at > 0; at -= 997) {
            c.setPosition(at);
            c.insertText(u"\n"_s);
        }
        QVERIFY(box.document()->blockCount() > 50);
    }
    // Makes sure that lines really share blocks, without which the checks below would prove
    // little. Texts of fewer than 10 lines are let off.
    QVERIFY(box.document()->blockCount() < box.lineCount() || box.lineCount() < 10);
    const QStringList lines = box.text().split(u"\r\n"_s);
    QCOMPARE(box.lineCount(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QCOMPARE(box.linesText(i, i), lines[i]);
        // Start and end are document positions with no break between them, so their difference is
        // the line's length; for an empty line they are equal.
        QCOMPARE(box.lineEnd(i) - box.lineStart(i), lines[i].size());
        QCOMPARE(box.lineAt(box.lineStart(i)), i);
        // The end of a line, just before its break, still belongs to that line and not to the
        // next.
        QCOMPARE(box.lineAt(box.lineEnd(i)), i);
    }
    QCOMPARE(box.linesText(0, lines.size() - 1), box.text());
    if (lines.size() > 2)
        QCOMPARE(box.linesText(1, lines.size() - 2), lines.mid(1, lines.size() - 2).join(u"\r\n"_s));
    // One past the last caret position: it counts as the last line.
    QCOMPARE(box.lineAt(box.document()->characterCount()), lines.size() - 1);
}

void TestTextBoxLines::replaceLinesKeepsTheOthers_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QStringList>("inserted");
    // Of 3000 lines and the empty one after the last break, some hundred to a block.
    QTest::newRow("a line by a line") << 1500 << 1500 << u"new"_s << QStringList{u"new"_s};
    // CR LF and a lone LF in the replacement are both breaks, so this makes three lines.
    QTest::newRow("a line by three") << 1500 << 1500 << u"a\r\nb\nc"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("lines over block ends by two")
        << 100 << 2000 << u"a\r\nb"_s << QStringList{u"a"_s, u"b"_s};
    // An empty replacement leaves one empty line and does not remove the range: eleven lines
    // become one, and 3001 become 2991.
    QTest::newRow("lines by an empty one") << 10 << 20 << QString() << QStringList{QString()};
    QTest::newRow("the first") << 0 << 0 << u"x\r\ny"_s << QStringList{u"x"_s, u"y"_s};
    // Index 3000 is the empty line after the last break; replacing it puts text at the very end.
    QTest::newRow("the empty last") << 3000 << 3000 << u"end"_s << QStringList{u"end"_s};
    QTest::newRow("all") << 0 << 3000 << u"all"_s << QStringList{u"all"_s};
}

void TestTextBoxLines::replaceLinesKeepsTheOthers() {
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, replacement);
    QFETCH(QStringList, inserted);
    TextBox box;
    box.setText(unevenLines(3000));
    QStringList lines = box.text().split(u"\r\n"_s);
    // The same change on a plain list. For 100 to 2000, 1901 lines go and two come in, which
    // leaves 1102 of 3001.
    lines.remove(first, last - first + 1);
    for (qsizetype i = 0; i < inserted.size(); ++i)
        lines.insert(first + i, inserted[i]);
    box.replaceLines(first, last, replacement);
    QCOMPARE(box.text(), lines.join(u"\r\n"_s));
    QCOMPARE(box.lineCount(), lines.size());
    QCOMPARE(box.linesText(first, first + inserted.size() - 1), inserted.join(u"\r\n"_s));
}

void TestTextBoxLines::scrollBarFollowsTheLines_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("set") << u"none"_s;
    QTest::newRow("set, then the box resized") << u"resize"_s;
    QTest::newRow("set, then another font") << u"font"_s;
    QTest::newRow("set, then typed into") << u"type"_s;
    QTest::newRow("set, then scrolled to the end and back") << u"end"_s;
}

// A block of several lines that has not been laid out yet counts as its lines, not as one step:
// the thumb at half the track shows the middle of the text.
void TestTextBoxLines::scrollBarFollowsTheLines() {
    QFETCH(QString, change);
    constexpr int Lines = 20'000;
    TextBox box;
    box.resize(400, 200);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QString text;
    for (int i = 0; i < Lines; ++i)
        text += u"line "_s + QString::number(i) + u"\r\n"_s;
    box.setText(text);
    if (change == u"resize"_s) {
        box.resize(420, 260);
    } else if (change == u"font"_s) {
        QFont f = box.font();
        // A larger font changes line heights, so heights worked out for the old one no longer
        // hold.
        f.setPointSizeF(f.pointSizeF() + 2);
        box.setFont(f);
    } else if (change == u"type"_s) {
        QTest::keyClicks(&box, u"ab"_s);
        QTest::keyClick(&box, Qt::Key_Return);
    } else if (change == u"end"_s) {
        // Showing the end lays out the last blocks, while those in the middle may still not be.
        // The events are processed so that this happens before the way back.
        box.verticalScrollBar()->setValue(box.verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        box.verticalScrollBar()->setValue(0);
    }
    QCoreApplication::processEvents();
    QScrollBar* bar = box.verticalScrollBar();
    // A bar that counted blocks would stay far below this, as many lines share one.
    QVERIFY(bar->maximum() > Lines / 2);
    bar->setValue((bar->minimum() + bar->maximum()) / 2);
    QCoreApplication::processEvents();
    const qsizetype first = box.lineAt(box.cursorForPosition(QPoint(2, 2)).position());
    QVERIFY2(std::abs(first - Lines / 2) < Lines / 10,
             qPrintable(u"first line shown: "_s + QString::number(first)));
}

void TestTextBoxLines::tripleClickSelectsALine_data() {
    QTest::addColumn<bool>("typed");
    QTest::newRow("lines set by the program") << false;
    QTest::newRow("lines typed") << true;
}

void TestTextBoxLines::tripleClickSelectsALine() {
    QFETCH(bool, typed);
    TextBox box;
    box.resize(300, 200);
    QVERIFY(showThreeLines(box, typed));
    QTextCursor c(box.document());
    c.setPosition(box.lineStart(1) + 1);
    const QPoint at = box.cursorRect(c).center();
    // Qt takes a press soon after a double click at the same place as a triple click. cursorRect()
    // is in viewport coordinates, so the events go to the viewport.
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseClick(box.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // One line without its break, even when all three lines lie in one block.
    QCOMPARE(box.selectedText(), u"bb"_s);
}

void TestTextBoxLines::accessibleTextHasLineFeeds_data() {
    QTest::addColumn<bool>("typed");
    QTest::newRow("lines set by the program") << false;
    QTest::newRow("lines typed") << true;
}

// A screen reader reads the same text, with "\n" for each line break, however the box keeps it.
void TestTextBoxLines::accessibleTextHasLineFeeds() {
    QFETCH(bool, typed);
    TextBox box;
    QVERIFY(showThreeLines(box, typed));
    // Qt keeps this interface in its own cache, so the test does not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&box);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().multiLine);
    QCOMPARE(accessible->text(QAccessible::Value), u"a\nbb\nccc"_s);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text);
    // A break counts as one here: 1 + 1 + 2 + 1 + 3 is 8, where the box's own text has 10
    // characters.
    QCOMPARE(text->characterCount(), 8);
    QCOMPARE(text->text(0, 8), u"a\nbb\nccc"_s);
    // The end offset is left out: 1 is the first break, 2 and 3 are "bb", and 4 is the second
    // break.
    QCOMPARE(text->text(1, 5), u"\nbb\n"_s);
    int start = 0;
    int end = 0;
    // Offset 3 is the second "b". The line may come with its break, so it is trimmed before
    // comparing.
    QCOMPARE(text->textAtOffset(3, QAccessible::LineBoundary, &start, &end).trimmed(), u"bb"_s);
    // The first argument is the index of the selection; 2 to 4 covers "bb".
    text->setSelection(0, 2, 4);
    QCOMPARE(box.selectedText(), u"bb"_s);
    // The caret goes to the end of the selection and is counted with one per break, so it is 4 and
    // not 5 as in CR LF text.
    QCOMPARE(text->cursorPosition(), 4);
}

QTEST_MAIN(TestTextBoxLines)
#include "tst_textboxlines.moc"
