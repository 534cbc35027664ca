/*
 * Runs the selection command from run to its finished signal on a fake window system and the
 * application's real clipboard. The fake's fields set how the target program behaves and record
 * what it was asked to do. In a full run the command waits for the keys to be released, reads the
 * selection, puts the converted text on the clipboard, has it pasted and then gives back what the
 * clipboard held. The notes collect what the user would be told. The command is given a reference
 * to the platform, so the platform is built first and destroyed last.
 */
#include "TempSettings.h"

#include "selection/SelectionCommand.h"
#include "selection/SelectionPlatform.h"
#include "tables/StandardTableStore.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

/// A window system of the test's own: the selection and what the target program does when it
/// gets the paste keys.
class FakePlatform : public selection::SelectionPlatform {
public:
    QString selection;
    // When false, the command leaves the result on the clipboard for the user to paste and says
    // so.
    bool pasteAllowed = true;
    // When false, a paste lands beside the selection, so the command must ask for it to be deleted
    // first.
    bool replaces = true;
    // Tells an empty clipboard, which has no owner, from one whose owner gives nothing; the
    // command treats the two differently.
    bool hasOwner = true;
    bool tellsFetch = true;
    bool fetches = true;      ///< the target fetches the clipboard after the paste keys
    QString copiedMeanwhile;  ///< what another program copies while the target pastes
    QStringList pasted;       ///< what the target pasted, in order
    QList<bool> deletedFirst; ///< the paste calls' deleteFirst
    int keyWaits = 0;

    bool setShortcut(const QKeySequence&) override { return true; }
    // Calls back at once, as if no key were held, so the next step of the command runs inside this
    // call.
    void whenKeysReleased(std::function<void()> then) override {
        ++keyWaits;
        then();
    }
    QString selectedText() override { return selection; }
    bool canPaste() const override { return pasteAllowed; }
    bool pasteReplacesSelection() override { return replaces; }
    void paste(bool deleteFirst) override {
        deletedFirst.append(deleteFirst);
        // The target asks for the clipboard after it has received the keys, a little later.
        QTimer::singleShot(50, this, [this] {
            // A target that ignores the keys: no text is pasted and no signal comes, so only the
            // command's own time limit can end the wait.
            if (!fetches)
                return;
            // Read 50 ms after the keys, when the result must still be there. If the clipboard
            // were restored too early, "held before" would turn up in pasted.
            pasted.append(QGuiApplication::clipboard()->text());
            // Sent before the other program's copy, so that copy arrives after the fetch but
            // before the command has restored the clipboard.
            emit clipboardFetched();
            if (!copiedMeanwhile.isEmpty())
                QGuiApplication::clipboard()->setText(copiedMeanwhile);
        });
    }
    bool clipboardHasOwner() const override { return hasOwner; }
    bool tellsClipboardFetched() const override { return tellsFetch; }
};

} // namespace

/// The selection command from the keys to the restored clipboard, against a fake window system.
class TestSelectionCommand : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_settings = std::make_unique<TempSettings>();
        // Saved after TempSettings exists and before the command is built, so the command can find
        // the standard table.
        tables::SaveDefaultStandardTable();
        m_platform = std::make_unique<FakePlatform>();
        m_notes.clear();
        m_command = std::make_unique<selection::SelectionCommand>(
            *m_platform,
            selection::SelectionCommand::Places{QString(), QStringLiteral(":/tables/Symbols.ini")},
            [this](const QString& text) { m_notes.append(text); });
        // Without a dictionary the conversion rests on the tables alone, so the expected texts do
        // not depend on what is installed on the machine.
        m_command->setDictionary(nullptr);
        QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
    }
    void cleanup() {
        m_command.reset();
        m_platform.reset();
        m_settings.reset();
    }

    void nothingSelectedPastesNothing_data() {
        QTest::addColumn<QString>("selection");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << QStringLiteral("   \r\n");
        // Digits are not letters, so there is nothing to convert and the run ends without a note.
        QTest::newRow("digits only") << QStringLiteral("2027");
    }
    void nothingSelectedPastesNothing() {
        QFETCH(QString, selection);
        m_platform->selection = selection;
        runToEnd();
        // Each call of paste appends an entry, so an empty list proves that none was made.
        QVERIFY(m_platform->deletedFirst.isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("held before"));
        QVERIFY(m_notes.isEmpty());
    }

    void longSelectionIsRefusedAndSaid() {
        // An "a" is one byte in UTF-8, so this is exactly one byte over the limit.
        m_platform->selection = QString(selection::MaxSelectionBytes + 1, u'a');
        runToEnd();
        QVERIFY(m_platform->deletedFirst.isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("held before"));
        QCOMPARE(m_notes, QStringList{selection::SelectionCommand::TooLongText});
    }

    void pastesTheResultThenRestores_data() {
        QTest::addColumn<bool>("replaces");
        QTest::addColumn<bool>("tellsFetch");
        QTest::newRow("paste replaces, fetch told") << true << true;
        QTest::newRow("paste beside the selection (Tk): deleted first") << false << true;
        QTest::newRow("fetch not told: a fixed wait") << true << false;
    }
    void pastesTheResultThenRestores() {
        QFETCH(bool, replaces);
        QFETCH(bool, tellsFetch);
        m_platform->replaces = replaces;
        m_platform->tellsFetch = tellsFetch;
        m_platform->selection = QStringLiteral("Ghbdtn? rfr ltkf&");
        QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
        // A format besides the text comes back too.
        auto* before = new QMimeData;
        // Two formats are set, as a restore that kept only the text would lose the HTML.
        before->setText(QStringLiteral("held before"));
        before->setHtml(QStringLiteral("<i>held before</i>"));
        // The clipboard takes ownership of the object, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(before);
        runToEnd();
        QCOMPARE(m_platform->keyWaits, 1);
        // deleteFirst is the opposite of replaces: a target that pastes beside the selection gives
        // a list with one true.
        QCOMPARE(m_platform->deletedFirst, QList<bool>{!replaces});
        QCOMPARE(m_platform->pasted, QStringList{QStringLiteral("Привет, как дела?")});
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("held before"));
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->html(), QStringLiteral("<i>held before</i>"));
        QVERIFY(m_notes.isEmpty());
    }

    void restoresEvenWhenTheTargetNeverFetches() {
        m_platform->fetches = false;
        m_platform->selection = QStringLiteral("Ghbdtn");
        // The test waits 5 seconds longer than the command's own limit, which leaves time for the
        // restore that follows it.
        runToEnd(selection::SelectionCommand::FetchTimeoutMs + 5000);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("held before"));
    }

    void emptyClipboardIsEmptyAgain() {
        QGuiApplication::clipboard()->clear();
        // No owner and no text: the clipboard was truly empty, so it is emptied again and no note
        // is needed.
        m_platform->hasOwner = false;
        m_platform->selection = QStringLiteral("Ghbdtn");
        runToEnd();
        QCOMPARE(m_platform->pasted, QStringList{QStringLiteral("Привет")});
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
        QVERIFY(m_notes.isEmpty());
    }

    void unreadableClipboardKeepsTheResultAndSaysSo() {
        // An owner that gives nothing: it has left, or answers no format.
        QGuiApplication::clipboard()->clear();
        m_platform->hasOwner = true;
        m_platform->selection = QStringLiteral("Ghbdtn");
        runToEnd();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Привет"));
        QCOMPARE(m_notes, QStringList{selection::SelectionCommand::NotRestoredText});
    }

    void anotherProgramsCopyMeanwhileStays() {
        // The copy replaces the result on the clipboard, and the command must see that the content
        // is no longer its own before it restores anything.
        m_platform->copiedMeanwhile = QStringLiteral("copied meanwhile");
        m_platform->selection = QStringLiteral("Ghbdtn");
        runToEnd();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copied meanwhile"));
    }

    void withoutPasteTheResultStaysOnTheClipboardAndIsSaid() {
        m_platform->pasteAllowed = false;
        // Cyrillic this time, so the result is the transliteration, which also shows that the
        // conversion is done when pasting is not possible.
        m_platform->selection = QStringLiteral("Съешь ещё");
        runToEnd();
        QVERIFY(m_platform->deletedFirst.isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("S`esh' eschjo"));
        QCOMPARE(m_notes, QStringList{selection::SelectionCommand::OnClipboardText});
    }

    void secondRunDuringOneIsIgnored() {
        m_platform->selection = QStringLiteral("Ghbdtn");
        QSignalSpy finished(m_command.get(), &selection::SelectionCommand::finished);
        m_command->run();
        // No event is handled between the two calls, so the second one comes while the first run
        // is still waiting for the paste.
        m_command->run();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        // Waits on after the first finish, so that a second run that was merely queued would show
        // as another signal or paste.
        QTest::qWait(selection::SelectionCommand::QuietMs * 2);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(m_platform->deletedFirst.size(), 1);
    }

private:
    void runToEnd(int timeoutMs = 10000) {
        // The spy is made before run, since a run with nothing to convert may finish inside that
        // call and its signal would be missed.
        QSignalSpy finished(m_command.get(), &selection::SelectionCommand::finished);
        m_command->run();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, timeoutMs);
        QVERIFY(!m_command->busy());
    }

    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<selection::SelectionCommand> m_command;
    QStringList m_notes;
};

QTEST_MAIN(TestSelectionCommand)
#include "tst_selectioncommand.moc"
