#include "widgets/TextBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

// Data that its owner serves once: the first read gets it, later reads find nothing, as when the
// program that copied it exits.
class VanishingData : public QMimeData {
public:
    explicit VanishingData(QStringList formats) : m_formats(std::move(formats)) {}
    mutable int reads = 0;

protected:
    QStringList formats() const override { return reads == 0 ? m_formats : QStringList(); }
    bool hasFormat(const QString& mime) const override { return formats().contains(mime); }
    QVariant retrieveData(const QString& mime, QMetaType type) const override {
        if (!m_formats.contains(mime) || reads++ > 0)
            return {};
        if (mime == QLatin1String("text/uri-list"))
            return QVariant(QList<QVariant>{QUrl::fromLocalFile(QStringLiteral("/tmp/dropped.txt"))});
        Q_UNUSED(type);
        return QStringLiteral("abc");
    }

private:
    QStringList m_formats;
};

class TestTextBox : public QObject {
    Q_OBJECT
private slots:
    void pasteReadsTheClipboardOnce_data();
    void pasteReadsTheClipboardOnce();
    void aLongPasteGoesInOverSeveralTurnsAsOneEdit_data();
    void aLongPasteGoesInOverSeveralTurnsAsOneEdit();
    void dropReadsTheDataOnce_data();
    void dropReadsTheDataOnce();
    void wrapModeFollowsQtsLineBreaks_data();
    void wrapModeFollowsQtsLineBreaks();
    void longTextIsNeverLaidOutWithWordWrapping();
};

void TestTextBox::pasteReadsTheClipboardOnce_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty box") << QString() << QStringLiteral("abc");
    QTest::newRow("after text") << QStringLiteral("x ") << QStringLiteral("x abc");
}

void TestTextBox::pasteReadsTheClipboardOnce() {
    QFETCH(QString, before);
    QFETCH(QString, expected);
    widgets::TextBox box;
    box.show();
    box.setText(before);
    box.moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setMimeData(new VanishingData({QStringLiteral("text/plain")}));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.text(), expected);
    QGuiApplication::clipboard()->clear();
}

void TestTextBox::aLongPasteGoesInOverSeveralTurnsAsOneEdit_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QTextOption::WrapMode>("mode");
    const auto words = QTextOption::WrapAtWordBoundaryOrAnywhere;
    const QString line = QStringLiteral("S`esh' eschjo etih mjagkih francuzskih bulok\r\n");
    QTest::newRow("lines") << line.repeated(70'000) << QString() << words;
    QTest::newRow("lines, keys typed meanwhile") << line.repeated(70'000) << QStringLiteral("!?") << words;
    QTest::newRow("lines ending in LF alone")
        << QString(line).remove(u'\r').repeated(70'000) << QString() << words;
    // No space and no LF before the end of a slice of 2^20 characters, where a CR LF stands.
    QTest::newRow("a CR LF across the end of a slice")
        << QString((1 << 20) - 1, u'x') + QStringLiteral("\r\n") + QString(1 << 20, u'y') << QString()
        << QTextOption::WrapAnywhere;
    QTest::newRow("line separators") << QStringLiteral("abc def\u2028").repeated(300'000)
                                     << QStringLiteral("z") << words;
}

// A paste too long for one turn of the event loop goes in over several, as one edit in place of
// the selection: the box's text is then what one paste would have left, one undo takes it back,
// and keys typed meanwhile follow it.
void TestTextBox::aLongPasteGoesInOverSeveralTurnsAsOneEdit() {
    QFETCH(QString, pasted);
    QFETCH(QString, typed);
    QFETCH(QTextOption::WrapMode, mode);
    widgets::TextBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QString before = QStringLiteral("before [selected] after");
    box.setText(before);
    QTextCursor c = box.textCursor();
    c.setPosition(7);
    c.setPosition(17, QTextCursor::KeepAnchor);
    box.setTextCursor(c);
    QGuiApplication::clipboard()->setText(pasted);
    QSignalSpy changed(&box, &QPlainTextEdit::textChanged);
    int turns = 0;
    QTimer turn;
    turn.setInterval(0);
    connect(&turn, &QTimer::timeout, &box, [&] { ++turns; });
    turn.start();

    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(box.pasting());
    QVERIFY(box.isReadOnly());
    QTest::keyClicks(&box, typed);
    QTRY_VERIFY_WITH_TIMEOUT(!box.pasting(), 30000);
    turn.stop();
    QVERIFY2(turns > 1, qPrintable(QString::number(turns)));
    QVERIFY(!box.isReadOnly());
    QCOMPARE(box.wordWrapMode(), mode);

    QString expected = pasted;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\r', u'\n')
        .replace(QChar(0x2028), u'\n')
        .replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QCOMPARE(box.text(), QStringLiteral("before ") + expected + typed + QStringLiteral(" after"));
    QCOMPARE(box.textLength(), box.text().size());
    // Once for the paste, once for each key after it.
    QCOMPARE(changed.size(), 1 + typed.size());
    if (typed.isEmpty()) {
        box.undo();
        QCOMPARE(box.text(), before);
    }
    QGuiApplication::clipboard()->clear();
}

void TestTextBox::dropReadsTheDataOnce_data() {
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("text") << QStringList{QStringLiteral("text/plain")} << QStringLiteral("abc")
                          << QStringList();
    QTest::newRow("local file") << QStringList{QStringLiteral("text/uri-list"), QStringLiteral("text/plain")}
                                << QString() << QStringList{QStringLiteral("/tmp/dropped.txt")};
}

void TestTextBox::dropReadsTheDataOnce() {
    QFETCH(QStringList, formats);
    QFETCH(QString, text);
    QFETCH(QStringList, files);
    widgets::TextBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy dropped(&box, &widgets::TextBox::filesDropped);
    VanishingData data(formats);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &drop);
    QCOMPARE(box.text(), text);
    QCOMPARE(dropped.size(), files.isEmpty() ? 0 : 1);
    if (!files.isEmpty())
        QCOMPARE(dropped.at(0).at(0).toStringList(), files);
}

namespace {

QString repeated(const QString& unit, qsizetype length) {
    QString text;
    while (text.size() < length)
        text += unit;
    text.truncate(length);
    return text;
}

constexpr qsizetype Long = widgets::TextBox::LongWordLength * 2;

} // namespace

void TestTextBox::wrapModeFollowsQtsLineBreaks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTextOption::WrapMode>("mode");
    const auto anywhere = QTextOption::WrapAnywhere;
    const auto words = QTextOption::WrapAtWordBoundaryOrAnywhere;
    QTest::newRow("digits") << repeated(QStringLiteral("0123456789"), Long) << anywhere;
    // Qt breaks neither at a NO-BREAK SPACE nor after a hyphen before a digit.
    QTest::newRow("words joined by NO-BREAK SPACE")
        << repeated(QStringLiteral("слово\u00a0"), Long) << anywhere;
    QTest::newRow("1-1-1") << repeated(QStringLiteral("1-"), Long) << anywhere;
    // After a hyphen between letters it does break.
    QTest::newRow("a-a-a") << repeated(QStringLiteral("ab-"), Long) << words;
    QTest::newRow("words") << repeated(QStringLiteral("word "), Long) << words;
    QTest::newRow("long word among lines")
        << QStringLiteral("a b\r\n") + repeated(QStringLiteral("x"), Long) + QStringLiteral("\r\nc")
        << anywhere;
    QTest::newRow("long lines of short words") << QStringLiteral("x\r\n").repeated(Long / 3) << words;
    QTest::newRow("just the length") << repeated(QStringLiteral("x"), widgets::TextBox::LongWordLength)
                                     << words;
}

void TestTextBox::wrapModeFollowsQtsLineBreaks() {
    QFETCH(QString, text);
    QFETCH(QTextOption::WrapMode, mode);
    widgets::TextBox box;
    box.setText(text);
    QCOMPARE(box.wordWrapMode(), mode);
    QCOMPARE(box.text(), text);
    box.setText(QStringLiteral("short"));
    QCOMPARE(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void TestTextBox::longTextIsNeverLaidOutWithWordWrapping() {
    // Whenever a long stretch without break opportunities goes into the document or leaves it,
    // the box wraps anywhere: the mode changes only while such a text is not in the document.
    widgets::TextBox box;
    box.resize(300, 100);
    box.show();
    QStringList wrongModes;
    connect(box.document(), &QTextDocument::contentsChange, &box, [&](int, int removed, int added) {
        if ((removed > Long / 2 || added > Long / 2) && box.wordWrapMode() != QTextOption::WrapAnywhere)
            wrongModes << QStringLiteral("removed %1, added %2").arg(removed).arg(added);
    });
    const QString digits = repeated(QStringLiteral("0123456789"), Long);
    box.setText(digits);                  // Open
    box.setText(QString());               // New
    box.setText(digits);                  // Open again
    box.setText(QStringLiteral("a b c")); // another text
    box.setText(digits);
    QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&box, QStringLiteral(" typed"));
    box.setText(QStringLiteral("x"));
    QCOMPARE(wrongModes, QStringList());
}

QTEST_MAIN(TestTextBox)
#include "tst_textbox.moc"
