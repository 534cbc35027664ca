/*
 * Tests which tokens a conversion leaves as written, and how the dictionary's context menu changes
 * that choice. Each test gets a fresh window with the dictionary switched on, no stored keep list
 * and the default standard table. Text goes through the source box and a conversion into the
 * result box, where the tests look at underlines or open the menu over a word. The menu offers
 * either the Russian reading of a kept token or a command to keep a converted one. That command
 * also writes to the KeepList file, which later conversions and new windows follow.
 */
#include "TempSettings.h"

#include "dictionary/KeepList.h"
#include "mainwindow/DictionaryCheck.h"
#include "mainwindow/frmMain.h"
#include "tables/StandardTableStore.h"
#include "widgets/MessageBox.h"
#include "widgets/TextBox.h"

#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

namespace {

/// Whether any of the result box's characters from `position` on for `length` is underlined.
bool underlined(const widgets::TextBox& box, int position, int length) {
    // The marks are looked for in the layout's formats, not in the document's own character
    // formats. Their starts count from the block, so the position is made relative to it, and the
    // range asked for must lie within one block. Two ranges meet if each starts before the other
    // ends: a mark on 8 to 17 meets a word at 8, but not one at 18.
    const QTextBlock block = box.document()->findBlock(position);
    const int from = position - block.position();
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
        if (r.start < from + length && from < r.start + r.length &&
            r.format.underlineStyle() != QTextCharFormat::NoUnderline)
            return true;
    return false;
}

/// Where the result box holds `word`, in the box's coordinates.
QPoint pointOf(const widgets::TextBox& box, const QString& word) {
    // Finds the first occurrence, with letter case respected: "тавролин" in "Тавролин, тавролин"
    // is found at 10. The word must be in the box.
    const int at = int(box.toPlainText().indexOf(word));
    QTextCursor c(box.document());
    // One character into the word, so that the point lies inside it and not on its left edge.
    c.setPosition(at + 1);
    return box.cursorRect(c).center();
}

QString readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

/// Tokens kept as written, and the user's words to keep, in the main window.
class TestFrmMainKeep : public QObject {
    Q_OBJECT

private slots:
    // Sends QStandardPaths to its test locations before any test asks for the keep list's path,
    // away from the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        m_settings = std::make_unique<TempSettings>();
        QFile::remove(dictionary::KeepList::standardPath());
        // The table and the emptied keep list have to be in place before the window is built
        // below.
        tables::SaveDefaultStandardTable();
        widgets::MessageBox::recordInstead(&m_messages);
        m_w = std::make_unique<frmMain>();
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        m_w->mnuDictionary->trigger();
        // trigger() toggles, so this makes sure that the dictionary went on and not off.
        QVERIFY(m_w->mnuDictionary->isChecked());
    }
    void cleanup() {
        // The window goes first, while message boxes are still recorded and the temporary settings
        // still exist.
        m_w.reset();
        widgets::MessageBox::recordInstead(nullptr);
        m_settings.reset();
        QFile::remove(dictionary::KeepList::standardPath());
    }

    void keptTokensCarryNoMark();
    void aKeptTokenOffersItsRussianReading();
    void keepAsWrittenRestoresItEverywhereAndIsKept();
    void theListIsReadWhenTheDictionaryOpens();
    void convertAsYouTypeDecidesEachToken();

private:
    void convert(const QString& source) {
        m_w->srcText->setText(source);
        // Set up before the run is started, so that its end cannot be missed however quickly it
        // comes.
        QSignalSpy finished(m_w.get(), &frmMain::runFinished);
        m_w->mnuTrans->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    }
    // The caller owns the menu. Assigning a new one to the same pointer deletes the old menu along
    // with the actions found in it.
    std::unique_ptr<QMenu> menuAt(const QString& word) {
        return std::unique_ptr<QMenu>(m_w->dictionaryCheck()->contextMenuAt(pointOf(*m_w->endText, word)));
    }

    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<frmMain> m_w;
    QList<widgets::MessageBox::Shown> m_messages;
};

void TestFrmMainKeep::keptTokensCarryNoMark() {
    // The x becomes two letters, кс, so the eight letters of the made-up word give the nine
    // checked for a mark below.
    convert(QStringLiteral("Firefox kvyxtrup www.example.org"));
    QCOMPARE(m_w->endText->text(), QStringLiteral("Firefox квыкструп www.example.org"));
    const QString text = m_w->endText->text();
    QVERIFY(!underlined(*m_w->endText, 0, 7));
    QVERIFY(!underlined(*m_w->endText, int(text.indexOf(u"www")), 15));
    // The word no dictionary knows still has its mark.
    QVERIFY(underlined(*m_w->endText, int(text.indexOf(u"квык")), 9));
}

void TestFrmMainKeep::aKeptTokenOffersItsRussianReading() {
    convert(QStringLiteral("Ustanovi Firefox, pozhalujsta"));
    QCOMPARE(m_w->endText->text(), QStringLiteral("Установи Firefox, пожалуйста"));
    std::unique_ptr<QMenu> menu = menuAt(QStringLiteral("Firefox"));
    QAction* reading = menu->findChild<QAction*>(QStringLiteral("mnuRussianReading"));
    QVERIFY(reading);
    QCOMPARE(menu->actions().first(), reading);
    // The two commands exclude each other: a kept token offers its reading, a converted one offers
    // to be kept.
    QVERIFY(!menu->findChild<QAction*>(QStringLiteral("mnuKeepAsWritten")));
    QCOMPARE(reading->text(), QStringLiteral("Фирефокс"));
    reading->trigger();
    QCOMPARE(m_w->endText->text(), QStringLiteral("Установи Фирефокс, пожалуйста"));
}

void TestFrmMainKeep::keepAsWrittenRestoresItEverywhereAndIsKept() {
    // The same word in two letter cases and next to punctuation, and a longer word that merely
    // begins with it.
    convert(QStringLiteral("Tavrolin, tavrolin i (Tavrolin)! Tavrolina net."));
    QCOMPARE(m_w->endText->text(), QStringLiteral("Тавролин, тавролин и (Тавролин)! Тавролина нет."));
    std::unique_ptr<QMenu> menu = menuAt(QStringLiteral("тавролин"));
    QAction* keep = menu->findChild<QAction*>(QStringLiteral("mnuKeepAsWritten"));
    QVERIFY(keep);
    QCOMPARE(menu->actions().first(), keep);
    QCOMPARE(keep->text(), QStringLiteral("Keep as written"));
    QVERIFY(!menu->findChild<QAction*>(QStringLiteral("mnuRussianReading")));
    keep->trigger();
    // Every token read from it, in any letter case; another word stays.
    QCOMPARE(m_w->endText->text(), QStringLiteral("Tavrolin, tavrolin и (Tavrolin)! Тавролина нет."));
    // Stored once and in lower case, though three tokens were restored.
    QCOMPARE(readFile(dictionary::KeepList::standardPath()), QStringLiteral("tavrolin\n"));
    QVERIFY(m_messages.isEmpty());
    // The restored token offers the reading it had.
    menu = menuAt(QStringLiteral("tavrolin"));
    QAction* reading = menu->findChild<QAction*>(QStringLiteral("mnuRussianReading"));
    QVERIFY(reading);
    QCOMPARE(reading->text(), QStringLiteral("тавролин"));
    // The next conversion keeps it.
    convert(QStringLiteral("Privet, Tavrolin"));
    QCOMPARE(m_w->endText->text(), QStringLiteral("Привет, Tavrolin"));
}

void TestFrmMainKeep::theListIsReadWhenTheDictionaryOpens() {
    m_w.reset();
    // Written while no window exists, so the next one can know the word only from the file.
    QVERIFY(dictionary::KeepList::append(dictionary::KeepList::standardPath(), QStringLiteral("Kestrel")));
    m_w = std::make_unique<frmMain>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    QVERIFY(m_w->mnuDictionary->isChecked()); // stored from init()
    convert(QStringLiteral("Kestrel i kot"));
    QCOMPARE(m_w->endText->text(), QStringLiteral("Kestrel и кот"));
}

void TestFrmMainKeep::convertAsYouTypeDecidesEachToken() {
    m_w->srcText->setText(QString());
    m_w->mnuLiveTrans->trigger();
    m_w->srcText->setFocus();
    // "ghbdtn" is what the keys for "привет" give on a Latin layout, so a single line holds a kept
    // token, a transliterated one and one typed in the wrong layout.
    QTest::keyClicks(m_w->srcText, QStringLiteral("Firefox i ghbdtn"));
    QTRY_COMPARE(m_w->endText->text(), QStringLiteral("Firefox и привет"));
    std::unique_ptr<QMenu> menu = menuAt(QStringLiteral("Firefox"));
    QVERIFY(menu->findChild<QAction*>(QStringLiteral("mnuRussianReading")));
    menu = menuAt(QStringLiteral("привет"));
    QAction* keep = menu->findChild<QAction*>(QStringLiteral("mnuKeepAsWritten"));
    QVERIFY(keep);
    keep->trigger();
    // Keeping brings back the letters as typed, not a Latin spelling of the Russian word.
    QCOMPARE(m_w->endText->text(), QStringLiteral("Firefox и ghbdtn"));
    // Typing on converts with the word kept.
    QTest::keyClicks(m_w->srcText, QStringLiteral(" ghbdtn"));
    QTRY_COMPARE(m_w->endText->text(), QStringLiteral("Firefox и ghbdtn ghbdtn"));
}

QTEST_MAIN(TestFrmMainKeep)
#include "tst_frmmainkeep.moc"
