/*
 * Types into a plain source box and compares the result box with a conversion of the whole source
 * done afresh, so whatever the live conversion does edit by edit has to agree with a full one.
 * init() builds the boxes, the direction list and the actions, starts the dictionary check and the
 * live conversion on them and leaves the switch off; a test turns it on with switchOn().
 * RecordingDisplay answers whether a run is going and collects the statuses, which tests clear
 * after their setup so that what they count comes from the step under test.
 */
#include "TempSettings.h"

#include "mainwindow/DictionaryCheck.h"
#include "mainwindow/LiveConversion.h"
#include "run/LiveTables.h"
#include "tables/StandardTableStore.h"
#include "widgets/TextBox.h"

#include <QAction>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <memory>

using mainwindow::LiveConversion;
using widgets::TextBox;
using namespace Qt::StringLiterals;

namespace {

/// Writes down the statuses shown; says a run is in progress while `running` is set.
class RecordingDisplay : public mainwindow::LiveDisplay {
public:
    // Changing it tells LiveConversion nothing by itself, so the test that clears it calls
    // runFinished() afterwards.
    bool running = false;
    QStringList statuses;

    bool runInProgress() const override { return running; }
    void showLiveStatus(const QString& status) override { statuses << status; }
};

const QString Finished = u"Завершено. Исх. симв: "_s;

} // namespace

/// Conversion as you type on two bare boxes, without a window: what it puts into the result box
/// and what it shows, edit by edit.
class TestLiveConversion : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void editsConvertTheLinesTheyTouch_data();
    void editsConvertTheLinesTheyTouch();
    void aRunHoldsItOffUntilItsEnd();
    void aLongTextGoesToAWorkerAndOnlyItsLastVersionShows();
    void swapTurnsTheDirectionRound();

private:
    /// The conversion of `source` by the tables in use, as F5 would give it.
    QString converted(const QString& source) const {
        // A fresh engine for each call, so that nothing an earlier conversion left behind can
        // colour the expected text. The tables follow the direction chosen at the moment of the
        // call, so a test can change the direction and then ask for the new expectation.
        engine::EngineState engine;
        return run::convertLive(source, run::loadLiveTables(m_direction->currentText(), m_tablesFile), engine)
            .endText;
    }
    // Waits out the conversion that switching on may set off, then delivers what is still queued,
    // so that a test clearing the statuses next starts from quiet.
    void switchOn() {
        m_switch->trigger();
        QTRY_VERIFY(!m_live->isPending());
        QCoreApplication::processEvents();
    }
    // Edits through a cursor, which changes just this spot of the document, where setText() hands
    // the box a whole text. The position counts from 0 and a line break takes one place.
    void insert(int position, const QString& text) {
        QTextCursor c(m_source->document());
        c.setPosition(position);
        c.insertText(text);
    }

    std::unique_ptr<TempSettings> m_settings;
    RecordingDisplay m_display;
    std::unique_ptr<TextBox> m_source;
    std::unique_ptr<TextBox> m_result;
    std::unique_ptr<QComboBox> m_direction;
    std::unique_ptr<QAction> m_selectionOnly, m_wordCapitals, m_dictionarySwitch, m_switch;
    std::unique_ptr<mainwindow::DictionaryCheck> m_dictionary;
    QString m_tablesFile; // none: the two standard directions only
    QString m_lr = run::NaTranslateLR, m_rl = run::NaTranslateRL;
    // Works on the objects above, so it is declared last and is destroyed before them.
    std::unique_ptr<LiveConversion> m_live;
};

void TestLiveConversion::init() {
    m_settings = std::make_unique<TempSettings>();
    tables::SaveDefaultStandardTable();
    m_display = RecordingDisplay();
    m_source = std::make_unique<TextBox>();
    m_result = std::make_unique<TextBox>();
    m_direction = std::make_unique<QComboBox>();
    // The first item added to an empty combo box becomes the current one, so each test starts in
    // the m_lr direction.
    m_direction->addItems({m_lr, m_rl});
    m_selectionOnly = std::make_unique<QAction>();
    m_selectionOnly->setCheckable(true);
    m_wordCapitals = std::make_unique<QAction>();
    m_dictionarySwitch = std::make_unique<QAction>();
    m_switch = std::make_unique<QAction>();
    m_dictionary = std::make_unique<mainwindow::DictionaryCheck>(*m_result, *m_dictionarySwitch);
    m_live = std::make_unique<LiveConversion>(m_display,
                                              LiveConversion::Window{*m_source, *m_result, *m_direction,
                                                                     *m_selectionOnly, *m_wordCapitals,
                                                                     *m_dictionary, m_tablesFile, m_lr, m_rl},
                                              *m_switch);
    m_dictionary->start();
    m_live->start();
    QVERIFY(!m_switch->isChecked());
}

// The conversion goes before the dictionary check it was given, and both before the boxes they
// work on. The direction list and the actions stay until the next init() replaces them, when no
// conversion refers to them any more.
void TestLiveConversion::cleanup() {
    m_live.reset();
    m_dictionary.reset();
    m_result.reset();
    m_source.reset();
    m_settings.reset();
}

void TestLiveConversion::editsConvertTheLinesTheyTouch_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("inserted");

    const QString three = u"pervaja\nvtoraja\ntret'ja"_s;
    // Position 10 is two letters into "vtoraja", which starts at 8, so the line becomes
    // "vtshoraja" and its neighbours stay as they were.
    QTest::newRow("a letter into the middle line") << three << 10 << u"sh"_s;
    // Splits "pervaja" into "per" and "vaja", so the lines below move down by one in both boxes.
    QTest::newRow("a line break into the first") << three << 3 << u"\n"_s;
    // Appends at position 23, the very end: the last line keeps its text and two new lines follow
    // it.
    QTest::newRow("lines into the last") << three << int(three.size()) << u"\nchetv\njotaja"_s;
    // The letter typed joins the one before it: the line's conversion changes before the edit.
    QTest::newRow("a letter that joins the one before") << u"s\nc"_s << 1 << u"h"_s;
    QTest::newRow("into an empty box") << QString() << 0 << u"Privet"_s;
}

void TestLiveConversion::editsConvertTheLinesTheyTouch() {
    QFETCH(QString, before);
    QFETCH(int, position);
    QFETCH(QString, inserted);

    m_source->setText(before);
    switchOn();
    QCOMPARE(m_result->text(), converted(m_source->text()));
    m_display.statuses.clear();
    QSignalSpy updated(m_live.get(), &LiveConversion::updated);

    insert(position, inserted);
    // wait() counts only signals that come after it is called, so the conversion has to happen
    // once the event loop runs again, not inside insert().
    QVERIFY(updated.wait(1000));
    QCOMPARE(m_result->text(), converted(m_source->text()));
    // One edit gives one status, and it carries the length after the edit: the first row goes from
    // 23 to 25 characters, so 25 is expected.
    QCOMPARE(m_display.statuses.size(), 1);
    QVERIFY2(m_display.statuses.front().startsWith(Finished + QString::number(m_source->textLength())),
             qPrintable(m_display.statuses.front()));
}

void TestLiveConversion::aRunHoldsItOffUntilItsEnd() {
    m_source->setText(u"da"_s);
    switchOn();
    const QString before = m_result->text();
    m_display.statuses.clear();

    // Set before the edit, so that both the typing and the change of direction fall within the
    // run.
    m_display.running = true;
    insert(2, u" net"_s);
    m_direction->setCurrentText(m_rl);
    QTest::qWait(50);
    QCOMPARE(m_result->text(), before);
    QVERIFY(m_display.statuses.isEmpty());

    // The run stopped: what it held off is converted now, with the direction chosen meanwhile.
    m_display.running = false;
    // The flag is already down here, so runInProgress() says no by the time the end is told.
    m_live->runFinished(run::RunOutcome::Stopped);
    QTRY_COMPARE(m_result->text(), converted(m_source->text()));
    QCOMPARE(m_source->text(), u"da net"_s);
    // The edit and the change of direction were held off together and are made up for by one
    // conversion, hence one status.
    QCOMPARE(m_display.statuses.size(), 1);
}

void TestLiveConversion::aLongTextGoesToAWorkerAndOnlyItsLastVersionShows() {
    const QString line = u"S`esh' eschjo etih mjagkih francuzskih bulok\n"_s;
    // One line more than fits whole, so the text is longer than the limit whatever its value: with
    // 45 characters a line, a limit of 100 would give 100 / 45 + 1 = 3 lines, or 135 characters.
    const QString big = line.repeated(LiveConversion::SyncLimit / line.size() + 1);
    switchOn();
    m_display.statuses.clear();
    QSignalSpy updated(m_live.get(), &LiveConversion::updated);

    m_source->setText(big);
    QCoreApplication::processEvents();
    QVERIFY(m_live->isPending());
    // Changed before the worker is done: the first version's result never shows.
    m_source->setText(big + u"konec"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!m_live->isPending(), 30000);
    // Two texts were set but one update came, and the comparison below shows that it belongs to
    // the second.
    QCOMPARE(updated.count(), 1);
    QCOMPARE(m_result->text(), converted(m_source->text()));
    QCOMPARE(m_display.statuses.size(), 1);
    QVERIFY(m_display.statuses.front().startsWith(Finished + QString::number(m_source->textLength())));
}

void TestLiveConversion::swapTurnsTheDirectionRound() {
    m_source->setText(u"schuka"_s);
    switchOn();
    const QString result = m_result->text();
    m_display.statuses.clear();

    // The exchange of texts is passed in as a callback, so that swapTexts() can tell these changes
    // of the boxes from typing. The source is read before it is overwritten.
    m_live->swapTexts([this, result] {
        const QString source = m_source->text();
        m_source->setText(result);
        m_result->setText(source);
    });
    // Gives a conversion queued by the changed texts the chance to run, so that the checks below
    // would notice it.
    QCoreApplication::processEvents();
    QCOMPARE(m_direction->currentText(), m_rl);
    QCOMPARE(m_source->text(), result);
    QCOMPARE(m_result->text(), u"schuka"_s);
    // Nothing was converted again: the result box already held the conversion.
    QVERIFY(m_display.statuses.isEmpty());
    QVERIFY(!m_live->isPending());
}

QTEST_MAIN(TestLiveConversion)
#include "tst_liveconversion.moc"
