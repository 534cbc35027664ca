/*
 * Checks the text that triggerOf builds from a QKeySequence: the modifiers in a fixed order, then
 * the key, joined by plus signs.
 */
#include "selection/PortalSelection.h"

#include <QTest>

/// The shortcut as the desktop portal is asked for it.
class TestPortalSelection : public QObject {
    Q_OBJECT

private slots:
    void trigger_data() {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("the default") << QKeySequence(Qt::SHIFT | Qt::Key_Pause)
                                     << QStringLiteral("SHIFT+Pause");
        // A key sequence holds its modifiers as bits, so the order they are written in here is
        // lost; META comes out as LOGO.
        QTest::newRow("modifiers in the portal's order")
            << QKeySequence(Qt::META | Qt::SHIFT | Qt::ALT | Qt::CTRL | Qt::Key_F12)
            << QStringLiteral("CTRL+ALT+SHIFT+LOGO+F12");
        // Lower case, as Shift is not among the modifiers.
        QTest::newRow("a letter by its keysym")
            << QKeySequence(Qt::CTRL | Qt::Key_K) << QStringLiteral("CTRL+k");
        QTest::newRow("none") << QKeySequence() << QString();
    }
    void trigger() {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, trigger);
        QCOMPARE(selection::PortalSelection::triggerOf(keys), trigger);
    }
};

QTEST_MAIN(TestPortalSelection)
#include "tst_portalselection.moc"
