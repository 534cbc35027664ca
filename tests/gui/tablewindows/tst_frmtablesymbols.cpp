#include "TempSettings.h"

#include "engine/Alphabet.h"
#include "settings/Reg.h"
#include "tables/StandardTableStore.h"
#include "tablewindows/frmTableSymbols.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QVariant storedValue(const QString& letter) {
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, settings::Company,
                          settings::SectionSymbols);
    return store.value(letter);
}

} // namespace

class TestFrmTableSymbols : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowAndCaptions();
    void layoutRunsDownTheColumns();
    void boxesShowTheTableWhenOpened();
    void typingWritesTheTableAtOnce();
    void fourthCharacterRefused();
    void closingWritesAll33Unchanged_data();
    void closingWritesAll33Unchanged();
    void modalShowingEnds();

private:
    QLineEdit* box(int i) const { return m_window->findChild<QLineEdit*>(u"st%1"_s.arg(i)); }
    void open() {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    std::unique_ptr<TempSettings> m_settings;
    engine::StandardTable m_table;
    std::unique_ptr<tablewindows::frmTableSymbols> m_window;
};

void TestFrmTableSymbols::init() {
    m_settings = std::make_unique<TempSettings>();
    m_table = engine::defaultStandardTable();
    m_window = std::make_unique<tablewindows::frmTableSymbols>(m_table);
}

void TestFrmTableSymbols::cleanup() {
    m_window.reset();
    m_settings.reset();
}

void TestFrmTableSymbols::windowAndCaptions() {
    QCOMPARE(m_window->windowTitle(), u"Таблица символов"_s);
    const auto* frame = m_window->findChild<QGroupBox*>(u"frTable"_s);
    QVERIFY(frame);
    QCOMPARE(frame->title(), u"Таблица символов (Латиница - Русский)"_s);
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
    open();
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());

    for (int i = 0; i < engine::LetterCount; ++i) {
        const auto* label = m_window->findChild<QLabel*>(u"lbl%1"_s.arg(i));
        QVERIFY(label);
        QCOMPARE(label->text(), engine::GetLetter(i) + u" ="_s);
        QVERIFY(box(i));
        QCOMPARE(box(i)->toolTip(), u"Символы соответствующие букве"_s);
        QCOMPARE(box(i)->maxLength(), 3);
    }
    const auto* close = m_window->findChild<QPushButton*>(u"cmdClose"_s);
    QVERIFY(close);
    QCOMPARE(close->text(), u"Закрыть"_s);
    // Centred below the frame.
    QVERIFY(close->geometry().top() > frame->geometry().bottom());
    QVERIFY(qAbs(close->geometry().center().x() - frame->geometry().center().x()) <= 1);
}

void TestFrmTableSymbols::layoutRunsDownTheColumns() {
    open();
    const QList<QList<int>> columns{{0, 1, 2, 3, 4, 5, 32, 6, 7, 8, 31},
                                    {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
                                    {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}};
    const auto pos = [this](int i) { return box(i)->mapTo(m_window.get(), QPoint(0, 0)); };
    for (int c = 0; c < columns.size(); ++c) {
        for (int r = 0; r < columns[c].size(); ++r) {
            const int i = columns[c][r];
            QCOMPARE(pos(i).x(), pos(columns[c][0]).x());
            QCOMPARE(pos(i).y(), pos(columns[0][r]).y());
            if (r > 0)
                QVERIFY(pos(i).y() > pos(columns[c][r - 1]).y());
            if (c > 0)
                QVERIFY(pos(i).x() > pos(columns[c - 1][r]).x());
            const auto* label = m_window->findChild<QLabel*>(u"lbl%1"_s.arg(i));
            const QRect labelRect(label->mapTo(m_window.get(), QPoint(0, 0)), label->size());
            QVERIFY(labelRect.right() < pos(i).x());
            QVERIFY(labelRect.top() <= pos(i).y() + box(i)->height() && labelRect.bottom() >= pos(i).y());
        }
    }
}

void TestFrmTableSymbols::boxesShowTheTableWhenOpened() {
    QCOMPARE(box(6)->text(), u"zh"_s);
    // A run reloads the table while the editor is hidden; opening shows the table as it is now.
    m_table[6] = u"No"_s;
    m_table[32] = u"yo"_s;
    open();
    QCOMPARE(box(6)->text(), u"No"_s);
    QCOMPARE(box(32)->text(), u"yo"_s);
}

void TestFrmTableSymbols::typingWritesTheTableAtOnce() {
    open();
    box(23)->selectAll();
    QTest::keyClicks(box(23), u"w"_s);
    QCOMPARE(m_table[23], u"w"_s);
    box(0)->clear();
    QCOMPARE(m_table[0], QString());
}

void TestFrmTableSymbols::fourthCharacterRefused() {
    open();
    box(24)->selectAll();
    QTest::keyClicks(box(24), u"shch"_s);
    QCOMPARE(box(24)->text(), u"shc"_s);
    QCOMPARE(m_table[24], u"shc"_s);
}

void TestFrmTableSymbols::closingWritesAll33Unchanged_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("cmdClose") << u"button"_s;
    QTest::newRow("Escape") << u"escape"_s;
    QTest::newRow("the platform's close command") << u"close"_s;
}

void TestFrmTableSymbols::closingWritesAll33Unchanged() {
    QFETCH(QString, how);
    open();
    box(7)->clear();
    box(8)->selectAll();
    QTest::keyClicks(box(8), u" i"_s);
    box(9)->selectAll();
    QTest::keyClicks(box(9), u"zh"_s); // the same string as ж

    if (how == u"button")
        QTest::mouseClick(m_window->findChild<QPushButton*>(u"cmdClose"_s), Qt::LeftButton);
    else if (how == u"escape")
        QTest::keyClick(box(8), Qt::Key_Escape);
    else
        m_window->close();

    QVERIFY(!m_window->isVisible());
    for (int i = 0; i < engine::LetterCount; ++i) {
        const QVariant stored = storedValue(engine::GetLetter(i));
        QVERIFY2(stored.isValid(), qPrintable(engine::GetLetter(i)));
        QCOMPARE(stored.toString(), m_table[static_cast<size_t>(i)]);
    }
    QCOMPARE(storedValue(engine::GetLetter(7)).toString(), QString());
    QCOMPARE(storedValue(engine::GetLetter(8)).toString(), u" i"_s);
    QCOMPARE(storedValue(engine::GetLetter(9)).toString(), u"zh"_s);
    // The window is only hidden: its boxes keep what was typed.
    QCOMPARE(box(8)->text(), u" i"_s);
    QCOMPARE(box(7)->text(), QString());

    // The next load trims, and gives the cleared letter "No".
    tables::LoadStandartSymbols(m_table);
    QCOMPARE(m_table[7], u"No"_s);
    QCOMPARE(m_table[8], u"i"_s);
    QCOMPARE(m_table[9], u"zh"_s);
    QCOMPARE(m_table[6], u"zh"_s);
    open();
    QCOMPARE(box(7)->text(), u"No"_s);
}

void TestFrmTableSymbols::modalShowingEnds() {
    QTimer::singleShot(0, m_window.get(), [this] {
        QTest::keyClicks(box(0), u"x"_s);
        m_window->findChild<QPushButton*>(u"cmdClose"_s)->click();
    });
    m_window->exec();
    QVERIFY(!m_window->isVisible());
    QCOMPARE(storedValue(engine::GetLetter(0)).toString(), u"ax"_s);
}

QTEST_MAIN(TestFrmTableSymbols)
#include "tst_frmtablesymbols.moc"
