/*
 * Runs a translation in the real main window while a zero-interval timer compares panel 1 with the
 * text lengths of the two boxes. mismatch() does the comparing and returns a description or an
 * empty string; the test gathers the distinct descriptions and expects none before, during or
 * after the run. Message boxes are recorded from before the window is made until after it is gone.
 */
#include "TempSettings.h"

#include "mainwindow/frmMain.h"
#include "tables/StandardTableStore.h"
#include "widgets/MessageBox.h"
#include "widgets/TextBox.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

// Lets the outcome be taken out of the QVariant in which the signal spy keeps it.
Q_DECLARE_METATYPE(run::RunOutcome)

/// Panel 1 of the main window, looked at in every turn of the event loop during a run: the counts
/// it shows are always those of the boxes as they stand.
class TestPanelCounts : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void countsMatchTheBoxesThroughARun_data();
    void countsMatchTheBoxesThroughARun();

private:
    /// What is wrong with panel 1 now, or nothing.
    QString mismatch() const;

    std::unique_ptr<TempSettings> m_settings;
    QList<widgets::MessageBox::Shown> m_shown;
    std::unique_ptr<frmMain> m_w;
};

void TestPanelCounts::init() {
    m_settings = std::make_unique<TempSettings>();
    tables::SaveDefaultStandardTable();
    widgets::MessageBox::recordInstead(&m_shown);
    m_w = std::make_unique<frmMain>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
}

void TestPanelCounts::cleanup() {
    m_w.reset();
    widgets::MessageBox::recordInstead(nullptr);
    m_settings.reset();
}

// Knows two wordings of the panel and lets any other text pass. With 5 and 3 characters in the
// boxes, a panel giving 5 and 0 is returned with " (boxes: 5, 3)" added, ready for the failure
// message.
QString TestPanelCounts::mismatch() const {
    static const QRegularExpression counters(
        u"^Исходн\\. текст: (\\d+) симв\\. Кон\\. текст: (\\d+) симв\\.$"_s);
    static const QRegularExpression finished(u"^Завершено\\. Исх\\. симв: \\d+, кон\\. символов: (\\d+) "_s);
    const QString panel = m_w->panelText(1);
    const QString boxes =
        u" (boxes: %1, %2)"_s.arg(m_w->srcText->textLength()).arg(m_w->endText->textLength());
    if (const QRegularExpressionMatch m = counters.match(panel); m.hasMatch()) {
        if (m.captured(1).toLongLong() != m_w->srcText->textLength() ||
            m.captured(2).toLongLong() != m_w->endText->textLength())
            return panel + boxes;
    } else if (const QRegularExpressionMatch f = finished.match(panel); f.hasMatch()) {
        // The finished wording is wrong while the result is still going in, even if its number
        // happens to fit the box at that moment. Its source count is matched but not compared.
        if (m_w->endText->filling() || f.captured(1).toLongLong() != m_w->endText->textLength())
            return panel + boxes;
    }
    return {};
}

void TestPanelCounts::countsMatchTheBoxesThroughARun_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("report");
    const QString line = u"S`esh' eschjo etih mjagkih francuzskih bulok, da vypej chaju\r\n"_s;
    // 62 characters a line make 3,720,000 in all, so that there are turns of the event loop
    // between the slices.
    QTest::newRow("a result that goes in slice by slice") << line.repeated(60'000) << false;
    QTest::newRow("the same with the report") << line.repeated(60'000) << true;
    QTest::newRow("a short result") << line << false;
}

void TestPanelCounts::countsMatchTheBoxesThroughARun() {
    QFETCH(QString, source);
    QFETCH(bool, report);
    if (report)
        m_w->mnuShowLog->trigger();
    m_w->srcText->setText(source);
    // Gives the result box a count of 15 to start from, so that a number left over from before the
    // run differs from that of an emptied box.
    m_w->endText->setText(u"an older result"_s);
    QCOMPARE(mismatch(), QString());

    QStringList seen;
    int looks = 0;
    QTimer look;
    look.setInterval(0);
    connect(&look, &QTimer::timeout, this, [&] {
        ++looks;
        // The same mismatch can last for many looks, so each text is kept once.
        if (const QString wrong = mismatch(); !wrong.isEmpty() && !seen.contains(wrong))
            seen << wrong;
    });
    look.start();
    QSignalSpy finished(m_w.get(), &frmMain::runFinished);
    m_w->RunTranslation();
    QVERIFY(finished.wait(60000));
    // Keeps looking a little longer, for a panel that changes after the end has been told.
    QTest::qWait(20);
    look.stop();
    QCOMPARE(finished.at(0).at(0).value<run::RunOutcome>(), run::RunOutcome::Finished);
    // With no looks the list of mismatches would be empty too, so the polling has to be shown to
    // have happened.
    QVERIFY(looks > 1);
    QCOMPARE(seen, QStringList());
    QVERIFY2(m_w->panelText(1).startsWith(u"Завершено"_s), qPrintable(m_w->panelText(1)));
    QCOMPARE(mismatch(), QString());
}

QTEST_MAIN(TestPanelCounts)
#include "tst_panelcounts.moc"
