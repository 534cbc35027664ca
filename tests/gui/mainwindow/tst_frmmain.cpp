#include "TempSettings.h"

#include "mainwindow/frmMain.h"
#include "report/frmLog.h"
#include "run/TranslationRun.h"
#include "settings/Reg.h"
#include "tables/StandardTableStore.h"
#include "widgets/LargeTextView.h"
#include "widgets/MessageBox.h"
#include "widgets/TextBox.h"

#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <atomic>
#include <memory>

using widgets::TextBox;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(run::RunOutcome)

namespace {

/// Holds the window's next run until opened: at its start (the run's first reading of the clock)
/// or after its last step (the second reading, for the report's end).
class RunGate {
public:
    enum Where { AtStart, AfterLastStep };
    explicit RunGate(frmMain& window, Where where = AtStart) {
        window.runClock = [this, where] {
            if (m_calls.fetch_add(1) == int(where))
                m_open.acquire();
            return QTime::currentTime();
        };
    }
    void open() { m_open.release(); }
    /// Whether the run waits at the gate (or has passed it).
    bool reached(Where where = AtStart) const { return m_calls.load() > int(where); }

private:
    QSemaphore m_open;
    std::atomic<int> m_calls{0};
};

} // namespace

class TestFrmMain : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsSitAtTheirPlaces_data();
    void controlsSitAtTheirPlaces();
    void windowHasFixedClientArea();
    void menusHoldTheirItems_data();
    void menusHoldTheirItems();
    void toolbarButtons();
    void statusPanels();
    void loadStep();
    void etchedRuleAlongTheTop();

    void counters_data();
    void counters();
    void typingUpdatesCounters();
    void emptySourceDisablesCommands();
    void emptiedResultDisablesCopyAtOnce();

    void spacingMode_data();
    void spacingMode();
    void spacingModeDeletingLastSpaceGivesItBack();

    void translateSelection_data();
    void translateSelection();
    void translateEmptySource();
    void swapTwiceRestores();
    void copyCopiesWholeResult();
    void copyDisabledWhileResultEmpty();
    void progressSwitch();
    void capitalsByWordSwitch();
    void report_data();
    void report();
    void reportSwitchDoesNotOpenWindow();
    void closedReportWindowComesBackWithNextRun();
    void progressShownDuringRunWithDisplayOn();

    void escapeOutsideRunDoesNothing();
    void escapeStopsLongRun();
    void commandsWaitForTheRun();
    void keysGivenDuringARunWaitForIt();
    void closeComesInItsTurn();
    void lateEscape_data();
    void lateEscape();
    void tooLargeForReportIsRefused();
    void insertKeySwitchesBothBoxes();
    void hooksAreCalled();
    void exitClosesAndUnloads();

    void largeSourceTimings_data();
    void largeSourceTimings();
    void largeReportTimings();

private:
    void runAndWait(const std::function<void()>& start);
    /// The run was stopped and left nothing behind; the next one converts as ever.
    void expectStopped();
    void pressF5() { QTest::keyClick(m_w->srcText, Qt::Key_F5); }

    std::unique_ptr<TempSettings> m_settings;
    QStringList messages() const;
    /// Holds the next run at its start; opened at the latest before the window goes.
    RunGate& holdRun(RunGate::Where where = RunGate::AtStart);

    std::unique_ptr<frmMain> m_w;
    std::unique_ptr<RunGate> m_gate;
    QList<widgets::MessageBox::Shown> m_shown;
};

void TestFrmMain::init() {
    m_settings = std::make_unique<TempSettings>();
    tables::SaveDefaultStandardTable();
    m_shown.clear();
    widgets::MessageBox::recordInstead(&m_shown);
    m_w = std::make_unique<frmMain>();
    m_w->show();
    m_w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    m_w->srcText->setFocus();
}

void TestFrmMain::cleanup() {
    if (m_gate)
        m_gate->open();
    m_w.reset();
    m_gate.reset();
    widgets::MessageBox::recordInstead(nullptr);
    m_settings.reset();
}

QStringList TestFrmMain::messages() const {
    QStringList texts;
    for (const widgets::MessageBox::Shown& box : m_shown)
        texts << box.text;
    return texts;
}

RunGate& TestFrmMain::holdRun(RunGate::Where where) {
    m_gate = std::make_unique<RunGate>(*m_w, where);
    return *m_gate;
}

void TestFrmMain::expectStopped() {
    QCOMPARE(m_w->endText->text(), QString());
    QVERIFY(!m_w->Progress->isVisible());
    QCOMPARE(m_w->panelText(1), QStringLiteral("Перевод остановлен."));
    QCOMPARE(m_w->NowTranslate, qint16(0));
    QCOMPARE(m_w->Engine.StopTrans.load(), qint16(0));
    QVERIFY(!m_w->srcText->isReadOnly());
    // The next run starts with no stop pending.
    m_w->srcText->setText(QStringLiteral("da"));
    runAndWait([this] { pressF5(); });
    QCOMPARE(m_w->endText->text(), QStringLiteral("да"));
}

void TestFrmMain::runAndWait(const std::function<void()>& start) {
    QSignalSpy finished(m_w.get(), &frmMain::runFinished);
    start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
}

// --- Layout ---

void TestFrmMain::controlsSitAtTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("visible");
    QTest::newRow("Toolb") << u"Toolb"_s << QRect(0, 0, 576, 24) << true;
    QTest::newRow("srcText") << u"srcText"_s << QRect(8, 32, 561, 129) << true;
    QTest::newRow("Label1") << u"Label1"_s << QRect(8, 171, 73, 17) << true;
    QTest::newRow("cmbNa") << u"cmbNa"_s << QRect(80, 170, 145, 21) << true;
    QTest::newRow("endText") << u"endText"_s << QRect(8, 200, 561, 129) << true;
    QTest::newRow("StB") << u"StB"_s << QRect(0, 332, 576, 20) << true;
    QTest::newRow("Progress hidden") << u"Progress"_s << QRect(232, 173, 337, 17) << false;
    QTest::newRow("lblAbout hidden") << u"lblAbout"_s << QRect(328, 176, 81, 17) << false;
}

void TestFrmMain::controlsSitAtTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(bool, visible);
    auto* widget = m_w->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), rect);
    QCOMPARE(widget->isVisible(), visible);
}

void TestFrmMain::windowHasFixedClientArea() {
    QCOMPARE(m_w->centralWidget()->size(), QSize(576, 352));
    QCOMPARE(m_w->minimumSize(), m_w->maximumSize());
    QVERIFY(!(m_w->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(m_w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Tavrolin"));
}

void TestFrmMain::menusHoldTheirItems_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("shortcuts");
    QTest::newRow("mnuFile") << u"mnuFile"_s
                             << QStringList{u"mnuNewFile"_s,    u"mnuOpenFile"_s, u"t"_s,
                                            u"mnuSaveFileAs"_s, u"t1"_s,          u"mnuExit"_s}
                             << QStringList{u"Ctrl+N"_s, u"Ctrl+O"_s, u""_s, u"Ctrl+S"_s, u""_s, u"Ctrl+Q"_s};
    QTest::newRow("mnuTranslate") << u"mnuTranslate"_s
                                  << QStringList{u"mnuTrans"_s,       u"t2"_s, u"mnuRep"_s,
                                                 u"mnuTransSelect"_s, u"t3"_s, u"mnuCopyRes"_s}
                                  << QStringList{u"F5"_s, u""_s, u"F8"_s, u""_s, u""_s, u"Ctrl+B"_s};
    QTest::newRow("mnuTablesSymbols")
        << u"mnuTablesSymbols"_s << QStringList{u"mnuStandartSymbols"_s, u"mnuAddTableSymbols"_s}
        << QStringList{u""_s, u""_s};
    QTest::newRow("mnuView")
        << u"mnuView"_s
        << QStringList{u"mnuVisibleProcess"_s, u"mnuShowLog"_s, u"mnuLiveTrans"_s, u"mnuDictionary"_s,
                       u"mnuWordCapitals"_s,   u"t4"_s,         u"mnuFont"_s}
        << QStringList{u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s};
    QTest::newRow("mnuQwest") << u"mnuQwest"_s << QStringList{u"mnuAbout"_s} << QStringList{u"F1"_s};
}

void TestFrmMain::menusHoldTheirItems() {
    QFETCH(QString, menu);
    QFETCH(QStringList, items);
    QFETCH(QStringList, shortcuts);
    auto* m = m_w->menuBar()->findChild<QMenu*>(menu);
    QVERIFY(m);
    QVERIFY(!m->title().isEmpty());
    QStringList names;
    QStringList keys;
    for (QAction* a : m->actions()) {
        names << a->objectName();
        keys << a->shortcut().toString(QKeySequence::PortableText);
        QVERIFY(a->isSeparator() || !a->text().isEmpty());
    }
    QCOMPARE(names, items);
    QCOMPARE(keys, shortcuts);
}

void TestFrmMain::toolbarButtons() {
    const QStringList tips = {u"Новый"_s,
                              u"Открыть..."_s,
                              u"Сохранить как..."_s,
                              u""_s,
                              u"Перевести"_s,
                              u"Таблица символов"_s,
                              u"Вставлять при вводе пробелы"_s,
                              u"Поменять переводы местами"_s};
    const QList<QAction*> actions = m_w->Toolb->actions();
    QCOMPARE(actions.size(), 8);
    for (int i = 0; i < 8; ++i) {
        QAction* a = actions[i];
        QCOMPARE(a->objectName(), QStringLiteral("ToolbButton%1").arg(i + 1));
        QCOMPARE(a, m_w->ToolbButton(i + 1));
        QCOMPARE(a->isSeparator(), i == 3);
        if (i != 3) {
            QCOMPARE(a->toolTip(), tips[i]);
            QVERIFY(!a->icon().isNull());
        }
        QCOMPARE(a->isCheckable(), i == 6);
    }
    QVERIFY(!m_w->ToolbButton(7)->isChecked());
}

void TestFrmMain::statusPanels() {
    const QStringList tips = {u""_s,
                              u"Заглавные Вкл./Выкл."_s,
                              u"Цифровая панель Вкл./Выкл."_s,
                              u"Вставка/Замена"_s,
                              u"Искомый символ"_s,
                              u"Символ для сравнения"_s};
    const QList<int> widths = {347, 33, 33, 34, 66, 67};
    int left = 0;
    for (int i = 1; i <= 6; ++i) {
        auto* panel = m_w->StB->findChild<QLabel*>(QStringLiteral("StBPanel%1").arg(i));
        QVERIFY(panel);
        QCOMPARE(panel, m_w->StBPanel(i));
        QCOMPARE(panel->toolTip(), tips[i - 1]);
        QCOMPARE(panel->x(), left);
        QCOMPARE(panel->width(), widths[i - 1]);
        left += panel->width();
    }
    QCOMPARE(m_w->panelText(4), QStringLiteral("INS"));
}

void TestFrmMain::loadStep() {
    QCOMPARE(m_w->cmbNa->count(), 2);
    QCOMPARE(m_w->cmbNa->itemText(0), QStringLiteral("Латиница - Русский"));
    QCOMPARE(m_w->cmbNa->itemText(1), QStringLiteral("Русский - Латиница"));
    QCOMPARE(m_w->cmbNa->currentText(), QStringLiteral("Латиница - Русский"));
    QCOMPARE(m_w->NaTranslateLR, QStringLiteral("Латиница - Русский"));
    QCOMPARE(m_w->NaTranslateRL, QStringLiteral("Русский - Латиница"));
    QCOMPARE(m_w->NowTranslate, qint16(0));
    QVERIFY(m_w->FullSymbFileName.endsWith(QStringLiteral("Symbols.ini")));
    QVERIFY(m_w->FullSymbFileName.startsWith(m_w->AppPath));
    QCOMPARE(m_w->StandardTable[0], QStringLiteral("a"));
    QVERIFY(!m_w->mnuCopyRes->isEnabled());
    QVERIFY(m_w->mnuTrans->isEnabled());
    QVERIFY(m_w->mnuTransSelect->isChecked());
    QVERIFY(!m_w->mnuVisibleProcess->isChecked());
    QVERIFY(!m_w->mnuShowLog->isChecked());
    QCOMPARE(m_w->panelText(1), QString());
    QCOMPARE(m_w->panelText(5), QStringLiteral("Откл."));
    QCOMPARE(m_w->panelText(6), QStringLiteral("Откл."));
    QVERIFY(!m_w->StBPanel(5)->isEnabled());
    QVERIFY(!m_w->StBPanel(6)->isEnabled());
    QCOMPARE(m_w->srcText->text(),
             QStringLiteral("S`esh' eschjo etih mjagkih francuzskih bulok, da vypej chaju\r\n"));
    QCOMPARE(m_w->srcText->textLength(), 62);
    QCOMPARE(m_w->endText->text(), QString());
}

void TestFrmMain::etchedRuleAlongTheTop() {
    const QPalette palette = m_w->palette();
    const QImage image = m_w->centralWidget()->grab().toImage();
    for (int x : {0, 100, 575}) {
        QCOMPARE(image.pixel(x, 0), palette.color(QPalette::Dark).rgb());
        QCOMPARE(image.pixel(x, 1), palette.color(QPalette::Light).rgb());
    }
    // A dark palette gets no white line.
    QPalette dark = palette;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Dark, QColor(0x23, 0x23, 0x23));
    dark.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
    m_w->setPalette(dark);
    const QImage darkImage = m_w->centralWidget()->grab().toImage();
    QCOMPARE(darkImage.pixel(100, 0), qRgb(0x23, 0x23, 0x23));
    QCOMPARE(darkImage.pixel(100, 1), qRgb(0x4a, 0x4a, 0x4a));
}

// --- Change handlers ---

void TestFrmMain::counters_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("panel");
    QTest::newRow("sample text, empty result")
        << u"S`esh' eschjo etih mjagkih francuzskih bulok, da vypej chaju\r\n"_s << u""_s
        << u"Исходн. текст: 62 симв. Кон. текст: 0 симв."_s;
    QTest::newRow("CR LF counts two")
        << u"а\r\nб"_s << u""_s << u"Исходн. текст: 4 симв. Кон. текст: 0 симв."_s;
    QTest::newRow("lone LF becomes CR LF")
        << u"а\nб\n"_s << u"xyz"_s << u"Исходн. текст: 6 симв. Кон. текст: 3 симв."_s;
    QTest::newRow("both empty") << u""_s << u""_s << u"Исходн. текст: 0 симв. Кон. текст: 0 симв."_s;
    QTest::newRow("result with breaks")
        << u"a"_s << u"\r\n\r\n"_s << u"Исходн. текст: 1 симв. Кон. текст: 4 симв."_s;
}

void TestFrmMain::counters() {
    QFETCH(QString, source);
    QFETCH(QString, result);
    QFETCH(QString, panel);
    m_w->srcText->setText(source);
    m_w->endText->setText(result);
    QCOMPARE(m_w->panelText(1), panel);
}

void TestFrmMain::typingUpdatesCounters() {
    m_w->srcText->setText(QString());
    QTest::keyClicks(m_w->srcText, QStringLiteral("ab"));
    QTest::keyClick(m_w->srcText, Qt::Key_Return);
    QTest::keyClick(m_w->srcText, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(m_w->srcText, QStringLiteral("c"));
    QCOMPARE(m_w->srcText->text(), QStringLiteral("ab\r\n\r\nc"));
    QCOMPARE(m_w->panelText(1), QStringLiteral("Исходн. текст: 7 симв. Кон. текст: 0 симв."));
}

void TestFrmMain::emptySourceDisablesCommands() {
    m_w->srcText->setText(QString());
    QVERIFY(!m_w->mnuTrans->isEnabled());
    QVERIFY(!m_w->mnuRep->isEnabled());
    QVERIFY(!m_w->mnuTransSelect->isEnabled());
    QVERIFY(!m_w->ToolbButton(5)->isEnabled());
    QVERIFY(m_w->ToolbButton(8)->isEnabled());
    QVERIFY(m_w->ToolbButton(1)->isEnabled());

    // F8 is off, but button 8 still swaps.
    m_w->endText->setText(QStringLiteral("res"));
    QTest::keyClick(m_w->srcText, Qt::Key_F8);
    QCOMPARE(m_w->srcText->text(), QString());
    m_w->ToolbButton(8)->trigger();
    QCOMPARE(m_w->srcText->text(), QStringLiteral("res"));
    QCOMPARE(m_w->endText->text(), QString());
    QVERIFY(m_w->mnuTrans->isEnabled());
    QVERIFY(m_w->mnuRep->isEnabled());
    QVERIFY(m_w->mnuTransSelect->isEnabled());
    QVERIFY(m_w->ToolbButton(5)->isEnabled());
}

void TestFrmMain::emptiedResultDisablesCopyAtOnce() {
    m_w->endText->setText(QStringLiteral("x"));
    QVERIFY(m_w->mnuCopyRes->isEnabled());
    m_w->endText->setFocus();
    m_w->endText->moveCursor(QTextCursor::End);
    QTest::keyClick(m_w->endText, Qt::Key_Backspace);
    QCOMPARE(m_w->endText->text(), QString());
    QVERIFY(!m_w->mnuCopyRes->isEnabled());
}

void TestFrmMain::spacingMode_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("caretAtEnd");
    QTest::newRow("a and b at the end") << u"x"_s << 1 << u"ab"_s << u"xa b "_s << true;
    QTest::newRow("a and b into an empty box") << u""_s << 0 << u"ab"_s << u"a b "_s << true;
    QTest::newRow("typing in the middle inserts no space")
        << u"abcd"_s << 2 << u"xy"_s << u"abxycd"_s << false;
}

void TestFrmMain::spacingMode() {
    QFETCH(QString, initial);
    QFETCH(int, caret);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(bool, caretAtEnd);
    m_w->srcText->setText(initial);
    QTextCursor c = m_w->srcText->textCursor();
    c.setPosition(caret);
    m_w->srcText->setTextCursor(c);
    m_w->ToolbButton(7)->trigger();
    QVERIFY(m_w->spacingMode());
    QCOMPARE(m_w->srcText->text(), initial); // pressing the button changes nothing by itself
    m_w->srcText->setFocus();
    QTest::keyClicks(m_w->srcText, typed);
    QCOMPARE(m_w->srcText->text(), expected);
    QCOMPARE(m_w->srcText->caretAtEnd(), caretAtEnd);
    QCOMPARE(m_w->panelText(1),
             QStringLiteral("Исходн. текст: %1 симв. Кон. текст: 0 симв.").arg(expected.size()));
}

void TestFrmMain::spacingModeDeletingLastSpaceGivesItBack() {
    m_w->ToolbButton(7)->trigger();
    m_w->srcText->setText(QStringLiteral("ab "));
    QCOMPARE(m_w->srcText->text(), QStringLiteral("ab ")); // a text the program sets gets no space
    m_w->srcText->moveCursor(QTextCursor::End);
    QTest::keyClick(m_w->srcText, Qt::Key_Backspace);
    QCOMPARE(m_w->srcText->text(), QStringLiteral("ab "));
    QVERIFY(m_w->srcText->caretAtEnd());

    // Emptying the box in any way leaves a single space: deleting everything, New, a swap.
    m_w->srcText->selectAll();
    QTest::keyClick(m_w->srcText, Qt::Key_Delete);
    QCOMPARE(m_w->srcText->text(), QStringLiteral(" "));
    QVERIFY(m_w->srcText->caretAtEnd());
    m_w->mnuNewFile->trigger();
    QCOMPARE(m_w->srcText->text(), QStringLiteral(" "));
    QCOMPARE(m_w->panelText(1), QString());
    m_w->srcText->setText(QStringLiteral("abc"));
    m_w->endText->setText(QString());
    QTest::keyClick(m_w->srcText, Qt::Key_F8);
    QCOMPARE(m_w->srcText->text(), QStringLiteral(" "));
    QCOMPARE(m_w->endText->text(), QStringLiteral("abc"));
    QVERIFY(m_w->mnuTrans->isEnabled());

    // Released, the button stops the spacing.
    m_w->ToolbButton(7)->trigger();
    m_w->srcText->setText(QString());
    QCOMPARE(m_w->srcText->text(), QString());
}

// --- Commands and the run ---

void TestFrmMain::translateSelection_data() {
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("status");
    QTest::newRow("selection, switch on: only the selection")
        << true << true << u"привет"_s << u"Исх. симв: 6,"_s;
    QTest::newRow("selection, switch off: whole text")
        << true << false << u"привет мир\r\n"_s << u"Исх. симв: 12,"_s;
    QTest::newRow("no selection, switch on: whole text")
        << false << true << u"привет мир\r\n"_s << u"Исх. симв: 12,"_s;
}

void TestFrmMain::translateSelection() {
    QFETCH(bool, select);
    QFETCH(bool, switchOn);
    QFETCH(QString, expected);
    QFETCH(QString, status);
    m_w->srcText->setText(QStringLiteral("privet mir\r\n"));
    if (select) {
        QTextCursor c = m_w->srcText->textCursor();
        c.setPosition(0);
        c.setPosition(6, QTextCursor::KeepAnchor);
        m_w->srcText->setTextCursor(c);
    }
    if (!switchOn)
        m_w->mnuTransSelect->trigger();
    QCOMPARE(m_w->mnuTransSelect->isChecked(), switchOn);
    runAndWait([this] { pressF5(); });
    QCOMPARE(m_w->endText->text(), expected);
    QCOMPARE(m_w->srcText->text(), QStringLiteral("privet mir\r\n"));
    QVERIFY2(m_w->panelText(1).startsWith(QStringLiteral("Завершено. ") + status),
             qPrintable(m_w->panelText(1)));
    QVERIFY(m_w->panelText(1).endsWith(QStringLiteral(" сек.")));
    QCOMPARE(m_w->NowTranslate, qint16(0));
    QVERIFY(m_w->mnuCopyRes->isEnabled());
    QVERIFY(!m_w->Progress->isVisible());
    QVERIFY(!m_w->srcText->isReadOnly());
}

void TestFrmMain::translateEmptySource() {
    m_w->srcText->setText(QString());
    m_w->RunTranslation();
    QCOMPARE(m_w->endText->text(), QStringLiteral("Нет текста для перевода..."));
    QCOMPARE(m_w->panelText(1), QStringLiteral("Исходн. текст: 0 симв. Кон. текст: 26 симв."));
    QCOMPARE(m_w->logWindow(), nullptr);
    QCOMPARE(m_w->NowTranslate, qint16(0));
}

void TestFrmMain::swapTwiceRestores() {
    m_w->srcText->setText(QStringLiteral("one\r\ntwo"));
    m_w->endText->setText(QStringLiteral("три"));
    QTest::keyClick(m_w->srcText, Qt::Key_F8);
    QCOMPARE(m_w->srcText->text(), QStringLiteral("три"));
    QCOMPARE(m_w->endText->text(), QStringLiteral("one\r\ntwo"));
    QTest::keyClick(m_w->srcText, Qt::Key_F8);
    QCOMPARE(m_w->srcText->text(), QStringLiteral("one\r\ntwo"));
    QCOMPARE(m_w->endText->text(), QStringLiteral("три"));
    QCOMPARE(m_w->cmbNa->currentText(), QStringLiteral("Латиница - Русский"));
    QCOMPARE(m_w->panelText(1), QStringLiteral("Исходн. текст: 8 симв. Кон. текст: 3 симв."));
}

void TestFrmMain::copyCopiesWholeResult() {
    m_w->endText->setText(QStringLiteral("привет\r\nмир"));
    QTextCursor c = m_w->endText->textCursor();
    c.setPosition(1);
    c.setPosition(3, QTextCursor::KeepAnchor);
    m_w->endText->setTextCursor(c);
    QTest::keyClick(m_w->srcText, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("привет\r\nмир"));
    QCOMPARE(m_w->endText->text(), QStringLiteral("привет\r\nмир"));
}

void TestFrmMain::copyDisabledWhileResultEmpty() {
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QVERIFY(!m_w->mnuCopyRes->isEnabled());
    QTest::keyClick(m_w->srcText, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

void TestFrmMain::progressSwitch() {
    m_w->mnuVisibleProcess->trigger();
    QVERIFY(m_w->mnuVisibleProcess->isChecked());
    QCOMPARE(m_w->panelText(5), QString());
    QCOMPARE(m_w->panelText(6), QString());
    QVERIFY(m_w->StBPanel(5)->isEnabled());
    QVERIFY(m_w->StBPanel(6)->isEnabled());
    m_w->mnuVisibleProcess->trigger();
    QVERIFY(!m_w->mnuVisibleProcess->isChecked());
    QCOMPARE(m_w->panelText(5), QStringLiteral("Откл."));
    QCOMPARE(m_w->panelText(6), QStringLiteral("Откл."));
    QVERIFY(!m_w->StBPanel(5)->isEnabled());
    QVERIFY(!m_w->StBPanel(6)->isEnabled());
}

void TestFrmMain::capitalsByWordSwitch() {
    QVERIFY(m_w->mnuWordCapitals->isCheckable());
    QVERIFY(!m_w->mnuWordCapitals->isChecked());
    m_w->srcText->setText(QStringLiteral("Жук ЖУК"));
    m_w->cmbNa->setCurrentText(run::NaTranslateRL);
    runAndWait([this] { m_w->mnuTrans->trigger(); });
    QCOMPARE(m_w->endText->text(), QStringLiteral("ZHuk ZHUK"));

    m_w->mnuWordCapitals->trigger();
    runAndWait([this] { m_w->mnuTrans->trigger(); });
    QCOMPARE(m_w->endText->text(), QStringLiteral("Zhuk ZHUK"));
    // Stored as the live switch is: the next start has it on.
    QCOMPARE(settings::GetRegString(settings::Company, settings::SectionApp, frmMain::WordCapitalsSetting, 0),
             QStringLiteral("1"));
    frmMain next;
    next.load();
    QVERIFY(next.mnuWordCapitals->isChecked());
}

void TestFrmMain::report_data() {
    QTest::addColumn<bool>("reportOn");
    QTest::newRow("report on") << true;
    QTest::newRow("report off") << false;
}

void TestFrmMain::report() {
    QFETCH(bool, reportOn);
    if (reportOn)
        m_w->mnuShowLog->trigger();
    m_w->srcText->setText(QStringLiteral("Sch 1"));
    runAndWait([this] { pressF5(); });
    QCOMPARE(m_w->endText->text(), QStringLiteral("Щ 1"));
    frmLog* log = m_w->logWindow();
    QVERIFY(log);
    QCOMPARE(log->isVisible(), reportOn);
    QCOMPARE(log->windowTitle(), QStringLiteral("Отчет о переводе"));
    const QString text = log->text();
    const qsizetype end = text.lastIndexOf(QStringLiteral("Окончание: "));
    QVERIFY(end >= 0);
    QVERIFY(!text.endsWith(QStringLiteral("\r\n")));
    if (reportOn) {
        QVERIFY(text.startsWith(QStringLiteral("Отчет о переводе!\r\nНачало: ")));
        const qsizetype linesStart = text.indexOf(QStringLiteral("\r\n"), 20) + 2;
        QCOMPARE(
            text.mid(linesStart, end - linesStart),
            QStringLiteral(
                "Sch = Щ      -  OK\r\nПробел - далее\r\n1 - символ не найден, оставлен без перевода\r\n"));
    } else {
        QCOMPARE(end, 0);
    }
    auto* box = log->findChild<widgets::LargeTextView*>(QStringLiteral("txtLog"));
    QVERIFY(box);
    QCOMPARE(box->text(), text);
    QTRY_VERIFY(m_w->isActiveWindow()); // the run ends by giving the main window the focus
}

void TestFrmMain::reportSwitchDoesNotOpenWindow() {
    m_w->mnuShowLog->trigger();
    QVERIFY(m_w->mnuShowLog->isChecked());
    QCOMPARE(m_w->logWindow(), nullptr);
    runAndWait([this] { pressF5(); });
    QVERIFY(m_w->logWindow());
    QVERIFY(m_w->logWindow()->isVisible());
}

void TestFrmMain::closedReportWindowComesBackWithNextRun() {
    m_w->mnuShowLog->trigger();
    runAndWait([this] { pressF5(); });
    QPointer<frmLog> log = m_w->logWindow();
    QVERIFY(log);
    log->close();
    QTRY_VERIFY(log.isNull());
    QCOMPARE(m_w->logWindow(), nullptr);
    runAndWait([this] { pressF5(); });
    QVERIFY(m_w->logWindow());
    QVERIFY(m_w->logWindow()->isVisible());
    QVERIFY(m_w->logWindow()->text().startsWith(QStringLiteral("Отчет о переводе!")));
}

void TestFrmMain::progressShownDuringRunWithDisplayOn() {
    m_w->mnuVisibleProcess->trigger();
    m_w->srcText->setText(QString(3'000'000, u'a'));
    bool progressSeen = false;
    QSignalSpy finished(m_w.get(), &frmMain::runFinished);
    pressF5();
    QElapsedTimer t;
    t.start();
    while (finished.isEmpty() && t.elapsed() < 60000) {
        QTest::qWait(5);
        if (m_w->Progress->isVisible() && m_w->Progress->maximum() == 3'000'000)
            progressSeen = true;
    }
    QCOMPARE(finished.size(), 1);
    QVERIFY(progressSeen);
    QVERIFY(!m_w->Progress->isVisible());
    QCOMPARE(m_w->panelText(5), QString());
    QCOMPARE(m_w->panelText(6), QString());
    QCOMPARE(m_w->endText->textLength(), 3'000'000);
}

void TestFrmMain::escapeOutsideRunDoesNothing() {
    const QString before = m_w->srcText->text();
    QTest::keyClick(m_w->srcText, Qt::Key_Escape);
    QVERIFY(m_shown.isEmpty());
    QCOMPARE(m_w->Engine.StopTrans.load(), qint16(0));
    QCOMPARE(m_w->srcText->text(), before);
    // The next run is not affected.
    runAndWait([this] { pressF5(); });
    QCOMPARE(m_w->endText->textLength(), 55);
}

void TestFrmMain::escapeStopsLongRun() {
    m_w->mnuVisibleProcess->trigger();
    const QString big = QStringLiteral("Schastje eschjo\r\n").repeated(600'000); // ~10 MB
    m_w->srcText->setText(big);
    m_w->endText->setText(QStringLiteral("old result"));
    RunGate& gate = holdRun();
    QSignalSpy finished(m_w.get(), &frmMain::runFinished);
    pressF5();
    QCOMPARE(m_w->NowTranslate, qint16(1));
    QTRY_VERIFY(gate.reached());

    QTest::keyClick(m_w->srcText, Qt::Key_Escape);
    QCOMPARE(messages(), QStringList{QStringLiteral("Отменено")});
    gate.open();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QCOMPARE(finished.at(0).at(0).value<run::RunOutcome>(), run::RunOutcome::Stopped);
    QCOMPARE(m_w->srcText->text(), big);
    QCOMPARE(m_w->panelText(5), QString());
    QCOMPARE(m_w->panelText(6), QString());
    expectStopped();
}

void TestFrmMain::commandsWaitForTheRun() {
    m_w->srcText->setText(QStringLiteral("Schi da kasha"));
    m_w->endText->setText(QStringLiteral("old result"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    RunGate& gate = holdRun();
    QSignalSpy finished(m_w.get(), &frmMain::runFinished);
    pressF5();
    QTRY_VERIFY(gate.reached());

    QTest::keyClick(m_w->srcText, Qt::Key_F8);
    QTest::keyClick(m_w->srcText, Qt::Key_B, Qt::ControlModifier);
    m_w->mnuShowLog->trigger();
    // Nothing happens before the run has ended; the switch keeps the state the run read.
    QTest::qWait(20);
    QCOMPARE(m_w->srcText->text(), QStringLiteral("Schi da kasha"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(!m_w->mnuShowLog->isChecked());

    gate.open();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QCOMPARE(finished.at(0).at(0).value<run::RunOutcome>(), run::RunOutcome::Finished);
    // Then they are carried out in the order given: the swap, then the copy of the new result box.
    QTRY_COMPARE(m_w->srcText->text(), QStringLiteral("Щи да каша"));
    QCOMPARE(m_w->endText->text(), QStringLiteral("Schi da kasha"));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Schi da kasha"));
    QTRY_VERIFY(m_w->mnuShowLog->isChecked());
    QVERIFY(m_w->logWindow() == nullptr || !m_w->logWindow()->isVisible());
}

// Keys typed and pasted while a run is in progress wait for its end, in the order given, with the
// commands given between them.
void TestFrmMain::keysGivenDuringARunWaitForIt() {
    m_w->srcText->setText(QStringLiteral("da"));
    m_w->srcText->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(QStringLiteral("P"));
    RunGate& gate = holdRun();
    QSignalSpy finished(m_w.get(), &frmMain::runFinished);
    pressF5();
    QTRY_VERIFY(gate.reached());

    QTest::keyClicks(m_w->srcText, QStringLiteral("xy"));
    QTest::keyClick(m_w->srcText, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(m_w->srcText, Qt::Key_Backspace);
    QTest::keyClicks(m_w->srcText, QStringLiteral("z"));
    QTest::keyClick(m_w->srcText, Qt::Key_F5);
    // A click moves the caret in its turn too: after the keys before it, before those after it.
    const QPoint start =
        m_w->srcText->cursorRect(QTextCursor(m_w->srcText->document())).topLeft() + QPoint(1, 2);
    QTest::mouseClick(m_w->srcText->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::keyClicks(m_w->srcText, QStringLiteral("w"));
    QTest::qWait(20);
    QCOMPARE(m_w->srcText->text(), QStringLiteral("da"));

    // The keys, then the second run, of the text typed so far, then the click and the key after it.
    gate.open();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 60000);
    QTRY_COMPARE(m_w->srcText->text(), QStringLiteral("wdaxyz"));
    QCOMPARE(m_w->endText->text(), QStringLiteral("даксыз"));
    QVERIFY(!m_w->srcText->isReadOnly());
}

// Save as and then Ctrl+Q during a run: the save comes first, then the window closes.
void TestFrmMain::closeComesInItsTurn() {
    m_w->srcText->setText(QStringLiteral("da"));
    QStringList calls;
    m_w->hooks.saveFileAs = [&] { calls << (m_w->isVisible() ? u"save"_s : u"save after closing"_s); };
    QSignalSpy unloaded(m_w.get(), &frmMain::unloaded);
    connect(m_w.get(), &frmMain::unloaded, this, [&] { calls << u"unloaded"_s; });
    RunGate& gate = holdRun();
    QSignalSpy finished(m_w.get(), &frmMain::runFinished);
    pressF5();
    QTRY_VERIFY(gate.reached());

    QTest::keyClick(m_w->srcText, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(m_w->srcText, Qt::Key_Q, Qt::ControlModifier);
    // The close box too waits its turn.
    m_w->close();
    QTest::qWait(20);
    QVERIFY(m_w->isVisible());
    QVERIFY(calls.isEmpty());

    gate.open();
    QTRY_COMPARE_WITH_TIMEOUT(unloaded.size(), 1, 60000);
    QCOMPARE(calls, (QStringList{u"save"_s, u"unloaded"_s}));
    QCOMPARE(finished.size(), 1);
    QVERIFY(!m_w->isVisible());
}

void TestFrmMain::lateEscape_data() {
    QTest::addColumn<int>("when");
    QTest::newRow("after the last step") << 0;
    QTest::newRow("while the result goes in") << 1;
}

// An Escape that comes after the run's last step still stops it: "Отменено" is never followed by
// the result.
void TestFrmMain::lateEscape() {
    QFETCH(int, when);
    const QString big = QStringLiteral("Schastje eschjo\r\n").repeated(200'000); // 3.4 MB, filled in slices
    m_w->srcText->setText(when == 0 ? QStringLiteral("Schi da kasha") : big);
    m_w->mnuShowLog->trigger();
    QSignalSpy finished(m_w.get(), &frmMain::runFinished);
    if (when == 0) {
        RunGate& gate = holdRun(RunGate::AfterLastStep);
        pressF5();
        QTRY_VERIFY(gate.reached(RunGate::AfterLastStep));
        QTest::keyClick(m_w->srcText, Qt::Key_Escape);
        gate.open();
    } else {
        // At the first turn of the event loop that finds the result going in.
        QTimer poll;
        poll.setInterval(0);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (m_w->endText->filling()) {
                poll.stop();
                QTest::keyClick(m_w->srcText, Qt::Key_Escape);
            }
        });
        poll.start();
        pressF5();
        QTRY_VERIFY_WITH_TIMEOUT(!poll.isActive(), 60000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QCOMPARE(messages(), QStringList{QStringLiteral("Отменено")});
    QCOMPARE(finished.at(0).at(0).value<run::RunOutcome>(), run::RunOutcome::Stopped);
    QTest::qWait(50);
    // The report of a stopped run has no end.
    QVERIFY(m_w->logWindow()->text().startsWith(QStringLiteral("Отчет о переводе!")));
    QVERIFY(!m_w->logWindow()->text().contains(QStringLiteral("Окончание: ")));
    m_w->mnuShowLog->trigger();
    expectStopped();
}

void TestFrmMain::tooLargeForReportIsRefused() {
    m_w->mnuShowLog->trigger();
    m_w->srcText->setText(QString(run::MaxReportedSourceLength + 1, u'a'));
    m_w->endText->setText(QStringLiteral("kept"));
    QSignalSpy finished(m_w.get(), &frmMain::runFinished);
    pressF5();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QCOMPARE(finished.at(0).at(0).value<run::RunOutcome>(), run::RunOutcome::TooLargeForReport);
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.at(0).text,
             QStringLiteral("Текст слишком велик для отчета о переводе: %1 символов, отчет строится не более "
                            "чем для %2. Отключите отчет о переводе или переведите текст по частям. "
                            "Консольная программа tavrolin-convert переводит текст любого размера с "
                            "отчетом любого размера (--report ФАЙЛ).")
                 .arg(run::MaxReportedSourceLength + 1)
                 .arg(run::MaxReportedSourceLength));
    QCOMPARE(m_shown.at(0).icon, QMessageBox::Warning);
    QCOMPARE(m_w->endText->text(), QStringLiteral("kept"));
    QCOMPARE(m_w->NowTranslate, qint16(0));
    QVERIFY(!m_w->srcText->isReadOnly());
}

void TestFrmMain::insertKeySwitchesBothBoxes() {
    QTest::keyClick(m_w->srcText, Qt::Key_Insert);
    QVERIFY(m_w->srcText->overwriteMode());
    QVERIFY(m_w->endText->overwriteMode());
    QCOMPARE(m_w->panelText(4), QStringLiteral("OVR"));
    QTest::keyClick(m_w->endText, Qt::Key_Insert);
    QVERIFY(!m_w->srcText->overwriteMode());
    QVERIFY(!m_w->endText->overwriteMode());
    QCOMPARE(m_w->panelText(4), QStringLiteral("INS"));
}

void TestFrmMain::hooksAreCalled() {
    QStringList calls;
    m_w->hooks.openFile = [&] { calls << u"open"_s; };
    m_w->hooks.saveFileAs = [&] { calls << u"save"_s; };
    m_w->hooks.standartSymbols = [&] { calls << u"table"_s; };
    m_w->hooks.addTableSymbols = [&] { calls << u"add"_s; };
    m_w->hooks.font = [&] { calls << u"font"_s; };
    m_w->hooks.about = [&] { calls << u"about"_s; };
    m_w->ToolbButton(2)->trigger();
    m_w->ToolbButton(3)->trigger();
    m_w->ToolbButton(6)->trigger();
    m_w->mnuOpenFile->trigger();
    m_w->mnuSaveFileAs->trigger();
    m_w->mnuStandartSymbols->trigger();
    m_w->mnuAddTableSymbols->trigger();
    m_w->mnuFont->trigger();
    QTest::keyClick(m_w->srcText, Qt::Key_F1);
    QTest::mouseClick(m_w->lblAbout, Qt::LeftButton);
    QCOMPARE(calls, (QStringList{u"open"_s, u"save"_s, u"table"_s, u"open"_s, u"save"_s, u"table"_s, u"add"_s,
                                 u"font"_s, u"about"_s, u"about"_s}));

    m_w->srcText->setText(QStringLiteral("a"));
    m_w->endText->setText(QStringLiteral("b"));
    m_w->ToolbButton(1)->trigger();
    QCOMPARE(m_w->srcText->text(), QString());
    QCOMPARE(m_w->endText->text(), QString());
    QCOMPARE(m_w->panelText(1), QString());
}

void TestFrmMain::exitClosesAndUnloads() {
    QSignalSpy unloaded(m_w.get(), &frmMain::unloaded);
    QTest::keyClick(m_w->srcText, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(unloaded.size(), 1);
    QVERIFY(!m_w->isVisible());
}

namespace {

/// The longest time the interface thread went without turning its event loop, while started.
class FreezeMeter {
public:
    FreezeMeter() {
        m_clock.start();
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        m_longest = 0;
        m_last = m_clock.elapsed();
        m_tick.start();
    }
    qint64 stop() {
        tick();
        m_tick.stop();
        return m_longest;
    }

private:
    void tick() {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

} // namespace

void TestFrmMain::largeSourceTimings_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("convertedLine");
    const QString sample = u"S`esh' eschjo etih mjagkih francuzskih bulok, da vypej chaju\r\n"_s;
    const QString converted = u"Съешь ещё етих мягких французских булок, да выпей чаю\r\n"_s;
    QTest::newRow("60 MB in lines of 62 characters") << sample << 1'000'000 << converted;
    QTest::newRow("18 MB in lines of 62 characters") << sample << 290'000 << converted;
    QTest::newRow("18 MB in lines of one character") << u"a\r\n"_s << 6'000'000 << u"а\r\n"_s;
}

// Prints how long a large source takes to open, to start a run after an edit, and how long the
// window was held at a time until the result was in; checks what the run left.
void TestFrmMain::largeSourceTimings() {
    QFETCH(QString, line);
    QFETCH(int, lines);
    QFETCH(QString, convertedLine);
    const QString big = line.repeated(lines);
    FreezeMeter freeze;
    QElapsedTimer t;
    t.start();
    m_w->srcText->setText(big);
    qInfo("setting a %lld-character source: %lld ms", static_cast<long long>(big.size()),
          static_cast<long long>(t.elapsed()));

    // An edit at the end, so that the run has to read the box's text.
    m_w->srcText->moveCursor(QTextCursor::End);
    t.restart();
    QTest::keyClicks(m_w->srcText, QStringLiteral("ja"));
    qInfo("two keystrokes at the end of it: %lld ms", static_cast<long long>(t.elapsed()));

    QSignalSpy finished(m_w.get(), &frmMain::runFinished);
    freeze.start();
    t.restart();
    pressF5();
    const qint64 f5 = t.elapsed();
    QCOMPARE(m_w->NowTranslate, qint16(1));
    QVERIFY(finished.wait(120000));
    qInfo("F5 returned after %lld ms; result shown after %lld ms; the window held at most %lld ms at a time",
          static_cast<long long>(f5), static_cast<long long>(t.elapsed()),
          static_cast<long long>(freeze.stop()));
    QCOMPARE(finished.at(0).at(0).value<run::RunOutcome>(), run::RunOutcome::Finished);
    const QString result = m_w->endText->text();
    QCOMPARE(result.size(), convertedLine.size() * lines + 1);
    QVERIFY(result.startsWith(convertedLine + convertedLine));
    QVERIFY(result.endsWith(convertedLine + u"я"_s));
    QCOMPARE(m_w->endText->textLength(), result.size());
    QCOMPARE(m_w->NowTranslate, qint16(0));

    // Escape while the run is held at its start really stops it.
    RunGate& gate = holdRun();
    finished.clear();
    pressF5();
    QTRY_VERIFY(gate.reached());
    t.restart();
    QTest::keyClick(m_w->srcText, Qt::Key_Escape);
    gate.open();
    QVERIFY(finished.wait(120000));
    qInfo("Escape to stopped run shown: %lld ms", static_cast<long long>(t.elapsed()));
    QCOMPARE(finished.at(0).at(0).value<run::RunOutcome>(), run::RunOutcome::Stopped);
    QVERIFY(m_w->endText->isEmpty());
}

void TestFrmMain::largeReportTimings() {
    const QString big =
        u"S`esh' eschjo etih mjagkih francuzskih bulok, da vypej chaju\r\n"_s.repeated(170'000).left(
            run::MaxReportedSourceLength - 100);
    m_w->srcText->setText(big);
    m_w->mnuShowLog->trigger();
    QSignalSpy finished(m_w.get(), &frmMain::runFinished);
    QElapsedTimer t;
    t.start();
    pressF5();
    QVERIFY(finished.wait(120000));
    qInfo("run with the report on to result and report shown: %lld ms (report %lld characters)",
          static_cast<long long>(t.elapsed()), static_cast<long long>(m_w->logWindow()->text().size()));
    QVERIFY(qobject_cast<widgets::LargeTextView*>(m_w->logWindow()->txtLog()));
    QVERIFY(m_w->logWindow()->text().startsWith(u"Отчет о переводе!\r\n"_s));
    QVERIFY(m_w->logWindow()->text().contains(u"Окончание: "_s));
    QVERIFY(m_w->endText->text().startsWith(u"Съешь ещё етих мягких французских булок, да выпей чаю\r\n"_s));
}

QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
