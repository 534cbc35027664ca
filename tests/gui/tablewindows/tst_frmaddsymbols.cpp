#include "SymbolsFixture.h"

#include "tablewindows/frmAddSymbols.h"
#include "widgets/MessageBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

class TestFrmAddSymbols : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowAndCaptions();
    void firstReadingAndSwitch();
    void longTableScrollsToEveryPair();
    void shortTableDisablesScrolling();
    void showsFirstFiveCharacters();
    void missingFileWarns();
    void missingAtSwitchWarnsAndEmptiesRows();
    void cmdCloseAndEscapeHide_data();
    void cmdCloseAndEscapeHide();
    void titleBarCloseUnloads();
    void modalShowingEnds_data();
    void modalShowingEnds();

private:
    QString symbols() const { return m_dir->filePath(u"Symbols.ini"_s); }
    void writeLines(const QStringList& lines) { QVERIFY(writeBytes(symbols(), cp1251Lines(lines))); }
    void create() {
        m_window = new tablewindows::frmAddSymbols(symbols());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    template <typename T> T* child(const QString& name) const { return m_window->findChild<T*>(name); }
    QString src(int k) const { return child<QLineEdit>(u"srcS%1"_s.arg(k))->text(); }
    QString end(int k) const { return child<QLineEdit>(u"endS%1"_s.arg(k))->text(); }
    QStringList rows() const {
        QStringList r;
        for (int k = 0; k < 12; ++k)
            if (!src(k).isEmpty() || !end(k).isEmpty())
                r.append(src(k) + u'=' + end(k));
        return r;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QPointer<tablewindows::frmAddSymbols> m_window;
    QStringList warnings() const;
    QList<widgets::MessageBox::Shown> m_shown;
};

void TestFrmAddSymbols::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_shown.clear();
    widgets::MessageBox::recordInstead(&m_shown);
}

void TestFrmAddSymbols::cleanup() {
    delete m_window;
    widgets::MessageBox::recordInstead(nullptr);
}

QStringList TestFrmAddSymbols::warnings() const {
    QStringList texts;
    for (const widgets::MessageBox::Shown& box : m_shown) {
        if (box.icon == QMessageBox::Warning)
            texts << box.text;
    }
    return texts;
}

void TestFrmAddSymbols::windowAndCaptions() {
    writeLines({u"LNG A"_s, u"Tra=1"_s});
    create();
    QCOMPARE(m_window->windowTitle(), u"Дополнительные символы"_s);
    QVERIFY(m_window->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(m_window->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    QVERIFY(!child<QComboBox>(u"cmbNa"_s)->isEditable());
    QCOMPARE(child<QPushButton>(u"cmdClose"_s)->text(), u"Закрыть"_s);
    for (int k = 0; k < 12; ++k) {
        QCOMPARE(child<QLabel>(u"lblRavno%1"_s.arg(k))->text(), u"="_s);
        QVERIFY(child<QLineEdit>(u"srcS%1"_s.arg(k))->isReadOnly());
        QVERIFY(child<QLineEdit>(u"endS%1"_s.arg(k))->isReadOnly());
        if (k > 0)
            QVERIFY(child<QLineEdit>(u"srcS%1"_s.arg(k))->y() >
                    child<QLineEdit>(u"srcS%1"_s.arg(k - 1))->y());
    }
    const auto* bar = child<QScrollBar>(u"ScrollS"_s);
    QCOMPARE(bar->orientation(), Qt::Vertical);
    QVERIFY(bar->x() > child<QLineEdit>(u"endS0"_s)->x());
}

void TestFrmAddSymbols::firstReadingAndSwitch() {
    writeLines({u"LNG A"_s, u"Tra=1"_s, u"LNG B"_s, u"Trb=2"_s, u"LNG A"_s, u"Trc=3"_s});
    create();
    auto* list = child<QComboBox>(u"cmbNa"_s);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->itemText(0), u"A"_s);
    QCOMPARE(list->itemText(1), u"B"_s);
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(rows(), QStringList{u"a=1"_s});

    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentText(), u"B"_s);
    QCOMPARE(rows(), QStringList{u"b=2"_s});
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(rows(), (QStringList{u"a=1"_s, u"c=3"_s}));
    QVERIFY(m_shown.isEmpty());
}

void TestFrmAddSymbols::longTableScrollsToEveryPair() {
    QStringList lines{u"LNG Short"_s, u"Trx=y"_s, u"LNG Long"_s};
    for (int i = 0; i < 30; ++i)
        lines.append(u"Tr%1=v%1"_s.arg(i));
    writeLines(lines);
    create();
    auto* bar = child<QScrollBar>(u"ScrollS"_s);
    QVERIFY(!bar->isEnabled());

    QTest::keyClick(child<QComboBox>(u"cmbNa"_s), Qt::Key_Down);
    QVERIFY(bar->isEnabled());
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 30 - 12);
    QCOMPARE(src(0), u"0"_s);
    QCOMPARE(src(11), u"11"_s);

    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(src(0), u"1"_s);
    QCOMPARE(end(11), u"v12"_s);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(src(0), u"18"_s);
    QCOMPARE(src(11), u"29"_s);
    QCOMPARE(end(11), u"v29"_s);

    // Back to the short table: the top row is the first pair again and the bar is off.
    QTest::keyClick(child<QComboBox>(u"cmbNa"_s), Qt::Key_Up);
    QCOMPARE(bar->value(), 0);
    QVERIFY(!bar->isEnabled());
    QCOMPARE(rows(), QStringList{u"x=y"_s});
}

void TestFrmAddSymbols::shortTableDisablesScrolling() {
    QStringList lines{u"LNG A"_s};
    for (int i = 0; i < 12; ++i)
        lines.append(u"Tr%1=v"_s.arg(i));
    lines.append(u"LNG Empty"_s);
    writeLines(lines);
    create();
    auto* bar = child<QScrollBar>(u"ScrollS"_s);
    QCOMPARE(src(11), u"11"_s);
    QVERIFY(!bar->isEnabled());
    QCOMPARE(bar->maximum(), 0);
    QTest::keyClick(child<QComboBox>(u"cmbNa"_s), Qt::Key_Down);
    QVERIFY(rows().isEmpty());
    QVERIFY(!bar->isEnabled());
    QCOMPARE(bar->maximum(), 0);
}

void TestFrmAddSymbols::showsFirstFiveCharacters() {
    writeLines({u"LNG A"_s, u"Trabcdefg=1234567"_s, u"Trшщ=ab"_s});
    create();
    QCOMPARE(src(0), u"abcde"_s);
    QCOMPARE(end(0), u"12345"_s);
    QCOMPARE(src(1), u"шщ"_s);
    // The full strings stay in the pairs; only the boxes cut them.
    QCOMPARE(m_window->model().SrcSymbols().first(), u"abcdefg"_s);
}

void TestFrmAddSymbols::missingFileWarns() {
    create();
    QCOMPARE(warnings(), QStringList{u"Файл с символами не найден"_s});
    QCOMPARE(child<QComboBox>(u"cmbNa"_s)->count(), 0);
    QVERIFY(rows().isEmpty());
    QVERIFY(!QFile::exists(symbols()));
}

void TestFrmAddSymbols::missingAtSwitchWarnsAndEmptiesRows() {
    writeLines({u"LNG A"_s, u"Tra=1"_s, u"LNG B"_s, u"Trb=2"_s});
    create();
    QVERIFY(QFile::remove(symbols()));
    QTest::keyClick(child<QComboBox>(u"cmbNa"_s), Qt::Key_Down);
    QCOMPARE(warnings(), QStringList{u"Файл с символами не найден"_s});
    QVERIFY(rows().isEmpty());
}

void TestFrmAddSymbols::cmdCloseAndEscapeHide_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("cmdClose") << false;
    QTest::newRow("Escape") << true;
}

void TestFrmAddSymbols::cmdCloseAndEscapeHide() {
    QFETCH(bool, escape);
    QStringList lines{u"LNG A"_s, u"Trx=y"_s, u"LNG B"_s};
    for (int i = 0; i < 20; ++i)
        lines.append(u"Tr%1=v"_s.arg(i));
    writeLines(lines);
    create();
    QTest::keyClick(child<QComboBox>(u"cmbNa"_s), Qt::Key_Down);
    child<QScrollBar>(u"ScrollS"_s)->setValue(3);
    if (escape)
        QTest::keyClick(m_window, Qt::Key_Escape);
    else
        QTest::mouseClick(child<QPushButton>(u"cmdClose"_s), Qt::LeftButton);
    QVERIFY(!m_window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_window);

    // Shown again as it was, without reading.
    QVERIFY(QFile::remove(symbols()));
    m_window->show();
    QCOMPARE(child<QComboBox>(u"cmbNa"_s)->currentText(), u"B"_s);
    QCOMPARE(child<QScrollBar>(u"ScrollS"_s)->value(), 3);
    QCOMPARE(src(0), u"3"_s);
    QVERIFY(m_shown.isEmpty());
}

void TestFrmAddSymbols::titleBarCloseUnloads() {
    writeLines({u"LNG A"_s});
    create();
    m_window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_window);
}

void TestFrmAddSymbols::modalShowingEnds_data() {
    QTest::addColumn<bool>("titleBar");
    QTest::newRow("cmdClose ends it and keeps the window") << false;
    QTest::newRow("the title-bar close ends it and unloads the window") << true;
}

void TestFrmAddSymbols::modalShowingEnds() {
    QFETCH(bool, titleBar);
    writeLines({u"LNG A"_s});
    m_window = new tablewindows::frmAddSymbols(symbols());
    QTimer::singleShot(0, m_window, [this, titleBar] {
        if (titleBar)
            m_window->close();
        else
            child<QPushButton>(u"cmdClose"_s)->click();
    });
    m_window->exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_window.isNull(), titleBar);
}

QTEST_MAIN(TestFrmAddSymbols)
#include "tst_frmaddsymbols.moc"
