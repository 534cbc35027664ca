#include "widgets/TextBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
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
    void dropReadsTheDataOnce_data();
    void dropReadsTheDataOnce();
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

QTEST_MAIN(TestTextBox)
#include "tst_textbox.moc"
