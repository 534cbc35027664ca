/*
 * Feeds key combinations to the recording window and reads back its keys, texts and result, then
 * checks which combination a stored text is read as. Qt Test calls init and cleanup around every
 * data row, so each row gets a new TempSettings and a value stored by one row does not reach the
 * next.
 */
#include "TempSettings.h"

#include "selection/ShortcutSetting.h"
#include "selection/frmShortcut.h"
#include "settings/Reg.h"

#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

/// The window that records the selection command's keys, and the keys' setting.
class TestFrmShortcut : public QObject {
    Q_OBJECT

private slots:
    void init() { m_settings = std::make_unique<TempSettings>(); }
    void cleanup() { m_settings.reset(); }

    void recordsOneCombinationThenReturnIsOk() {
        selection::frmShortcut window(selection::DefaultShortcut, startup::Language::English);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.txtShortcut->setFocus();
        QTest::keyClick(window.txtShortcut, Qt::Key_F12, Qt::ControlModifier);
        // The focus leaves the edit: a second combination is the window's own.
        QTRY_VERIFY(window.cmdOK->hasFocus());
        // Sent to the OK button and not to the edit, so the keys recorded before must stay
        // Ctrl+F12.
        QTest::keyClick(window.cmdOK, Qt::Key_F11, Qt::ControlModifier);
        QCOMPARE(window.keys(), QKeySequence(Qt::CTRL | Qt::Key_F12));
        // Return goes to whichever widget has the focus, as it would for a user; that is the OK
        // button now, so the dialog is accepted.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }

    void textsInEitherLanguage_data() {
        QTest::addColumn<startup::Language>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("English") << startup::Language::English << QStringLiteral("Converting a selection")
                                 << QStringLiteral("Cancel");
        QTest::newRow("Russian") << startup::Language::Russian << QStringLiteral("Перевод выделенного текста")
                                 << QStringLiteral("Отмена");
    }
    void textsInEitherLanguage() {
        QFETCH(startup::Language, language);
        QFETCH(QString, title);
        QFETCH(QString, cancel);
        // The window is not shown: its texts have to be in place once the constructor returns.
        const selection::frmShortcut window(selection::DefaultShortcut, language);
        QCOMPARE(window.windowTitle(), title);
        QCOMPARE(window.cmdCancel->text(), cancel);
        // For these the test asks only that there is a text, so their wording can change freely.
        for (const QPushButton* button : {window.cmdDefault, window.cmdNone, window.cmdOK})
            QVERIFY(!button->text().isEmpty());
        QVERIFY(!window.lblPrompt->text().isEmpty());
    }

    void defaultAndNone() {
        // Starts from a combination other than the default, or the effect of the default button
        // could not be told from the initial keys.
        selection::frmShortcut window(QKeySequence(Qt::CTRL | Qt::Key_F12), startup::Language::Russian);
        QCOMPARE(window.keys(), QKeySequence(Qt::CTRL | Qt::Key_F12));
        window.cmdNone->click();
        QVERIFY(window.keys().isEmpty());
        window.cmdDefault->click();
        // Written out instead of DefaultShortcut, so a change of that constant is noticed here.
        QCOMPARE(window.keys(), QKeySequence(Qt::SHIFT | Qt::Key_Pause));
    }

    void setting_data() {
        QTest::addColumn<QString>("stored"); // empty: nothing stored
        QTest::addColumn<QKeySequence>("read");
        QTest::newRow("nothing stored: Shift+Pause") << QString() << selection::DefaultShortcut;
        QTest::newRow("a combination")
            << QStringLiteral("Ctrl+Alt+K") << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K);
        // A stored "None" means no shortcut and differs from a missing value, which means the
        // default.
        QTest::newRow("none") << QStringLiteral("None") << QKeySequence();
        QTest::newRow("garbage: Shift+Pause")
            << QStringLiteral("Ctrl+Nonsense+") << selection::DefaultShortcut;
        QTest::newRow("a sequence: its first combination")
            << QStringLiteral("Ctrl+K, Ctrl+L") << QKeySequence(Qt::CTRL | Qt::Key_K);
    }
    void setting() {
        QFETCH(QString, stored);
        QFETCH(QKeySequence, read);
        // The empty row writes nothing at all, so the setting is absent and not present with an
        // empty text.
        if (!stored.isEmpty())
            settings::SaveRegString(settings::Company, settings::SectionApp, selection::ShortcutSettingName,
                                    stored);
        QCOMPARE(selection::storedShortcut(), read);
        // What was read must survive being stored. For the empty sequence this means that
        // something is written: an absent value would come back as Shift+Pause.
        selection::storeShortcut(read);
        QCOMPARE(selection::storedShortcut(), read);
    }

private:
    std::unique_ptr<TempSettings> m_settings;
};

QTEST_MAIN(TestFrmShortcut)
#include "tst_frmshortcut.moc"
