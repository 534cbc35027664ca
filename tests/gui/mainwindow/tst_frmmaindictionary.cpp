/*
 * Drives a real main window through its dictionary menu item and checks both the converted text
 * and the underlines laid over it. Each test starts from fresh temporary settings, a stored
 * default table and a newly shown window, and message boxes are recorded in a list instead of
 * being shown. Tests that need a full run set the source, trigger the conversion and wait for its
 * finished signal, while the as-you-type test polls the result box. The expected readings need a
 * Russian dictionary that the program can find, except where the search path is pointed at an
 * empty folder.
 */
#include "TempSettings.h"

#include "mainwindow/DictionaryCheck.h"
#include "mainwindow/frmMain.h"
#include "settings/Reg.h"
#include "tables/StandardTableStore.h"
#include "widgets/MessageBox.h"
#include "widgets/TextBox.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

using mainwindow::DictionaryCheck;

namespace {

/// The underline style of the result box's character at `position`, as its highlighter set it.
QTextCharFormat::UnderlineStyle underlineAt(const widgets::TextBox& box, int position) {
    const QTextBlock block = box.document()->findBlock(position);
    const int inBlock = position - block.position();
    // A syntax highlighter puts its formats in the block's layout, not in the document's own
    // character formats, so a cursor's charFormat() would not show them. Their ranges count from
    // the start of the block.
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
        if (inBlock >= r.start && inBlock < r.start + r.length)
            return r.format.underlineStyle();
    return QTextCharFormat::NoUnderline;
}

/// Where the result box holds `word`, in the box's coordinates.
QPoint pointOf(const widgets::TextBox& box, const QString& word) {
    const int at = int(box.toPlainText().indexOf(word));
    QTextCursor c(box.document());
    // One past the start puts the caret between the word's first two letters, clear of the
    // preceding space. An absent word gives -1 and so position 0, the start of the text.
    c.setPosition(at + 1);
    return box.cursorRect(c).center();
}

} // namespace

/// The check against the dictionary in the main window.
class TestFrmMainDictionary : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_settings = std::make_unique<TempSettings>();
        tables::SaveDefaultStandardTable();
        makeWindow();
    }
    // The window goes first, while the message list and the temporary settings it was built on
    // still exist. DICPATH is dropped here so that a test that fails halfway cannot pass it on to
    // the next.
    void cleanup() {
        m_w.reset();
        widgets::MessageBox::recordInstead(nullptr);
        m_settings.reset();
        qunsetenv("DICPATH");
    }

    void itemFollowsConvertAsYouTypeAndIsStored();
    void f5ReadsWordsAndMarksThem();
    void rightClickOffersTheOtherReadings();
    void convertAsYouTypeReadsWords();
    void selectionOnly();
    void unavailableWithoutADictionary();

private:
    void makeWindow() {
        widgets::MessageBox::recordInstead(&m_messages);
        // On a second call the new window is built before the old one is destroyed, so both exist
        // for a moment.
        m_w = std::make_unique<frmMain>();
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    }
    void convert(const QString& source) {
        m_w->srcText->setText(source);
        // The spy is attached before the trigger, so a run that ends quickly is still counted.
        QSignalSpy finished(m_w.get(), &frmMain::runFinished);
        m_w->mnuTrans->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    }

    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<frmMain> m_w;
    QList<widgets::MessageBox::Shown> m_messages;
};

void TestFrmMainDictionary::itemFollowsConvertAsYouTypeAndIsStored() {
    const QList<QAction*> view = m_w->mnuView->actions();
    QCOMPARE(view.indexOf(m_w->mnuDictionary), view.indexOf(m_w->mnuLiveTrans) + 1);
    QVERIFY(m_w->mnuDictionary->isCheckable());
    QVERIFY(!m_w->mnuDictionary->isChecked());
    QCOMPARE(m_w->mnuDictionary->text(), QStringLiteral("Check against the dictionary"));
    m_w->mnuDictionary->trigger();
    QCOMPARE(settings::GetRegString(settings::Company, settings::SectionApp, DictionaryCheck::SettingName, 0),
             QStringLiteral("1"));
    // A second window on the same settings stands in for a restart of the program.
    makeWindow();
    QVERIFY(m_w->mnuDictionary->isChecked());
}

void TestFrmMainDictionary::f5ReadsWordsAndMarksThem() {
    // With the item still off the table alone decides, which gives the baseline "ето".
    convert(QStringLiteral("eto"));
    QCOMPARE(m_w->endText->text(), QStringLiteral("ето"));
    m_w->mnuDictionary->trigger();
    convert(QStringLiteral("eto kvyxtrup vse"));
    QCOMPARE(m_w->endText->text(), QStringLiteral("это квыкструп все"));
    // Not known: a spelling checker's underline; more than one reading: another one; a word
    // read one way only: none.
    QCOMPARE(underlineAt(*m_w->endText, 5), QTextCharFormat::SpellCheckUnderline);
    // The positions are each word's second letter: "это" starts at 0, "квыкструп" at 4 and "все"
    // at 14, so 1, 5 and 15 are looked at.
    QCOMPARE(underlineAt(*m_w->endText, 15), QTextCharFormat::DotLine);
    QCOMPARE(underlineAt(*m_w->endText, 1), QTextCharFormat::NoUnderline);
}

void TestFrmMainDictionary::rightClickOffersTheOtherReadings() {
    m_w->mnuDictionary->trigger();
    convert(QStringLiteral("eto vse"));
    // The caller owns the returned menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(
        m_w->dictionaryCheck()->contextMenuAt(pointOf(*m_w->endText, QStringLiteral("все"))));
    QAction* reading = menu->findChild<QAction*>(QStringLiteral("mnuReading"));
    QVERIFY(reading);
    QCOMPARE(menu->actions().first(), reading);
    QCOMPARE(reading->text(), QStringLiteral("всё"));
    reading->trigger();
    QCOMPARE(m_w->endText->text(), QStringLiteral("это всё"));
    // A word read one way only offers nothing but the usual items.
    menu.reset(m_w->dictionaryCheck()->contextMenuAt(pointOf(*m_w->endText, QStringLiteral("это"))));
    QVERIFY(!menu->findChild<QAction*>(QStringLiteral("mnuReading")));
}

void TestFrmMainDictionary::convertAsYouTypeReadsWords() {
    m_w->mnuDictionary->trigger();
    m_w->srcText->setText(QString());
    m_w->mnuLiveTrans->trigger();
    m_w->srcText->setFocus();
    QTest::keyClicks(m_w->srcText, QStringLiteral("4to novogo, kvyxtrup"));
    QTRY_COMPARE(m_w->endText->text(), QStringLiteral("что нового, квыкструп"));
    QCOMPARE(underlineAt(*m_w->endText, 13), QTextCharFormat::SpellCheckUnderline);
    // Switched off, the result follows the table again.
    m_w->mnuDictionary->trigger();
    // No key is typed here: switching the item off must by itself redo the result. Both results
    // have 12 characters before the unknown word, so position 13 is its second letter each time.
    QTRY_COMPARE(m_w->endText->text(), QStringLiteral("4то нового, квыкструп"));
    QCOMPARE(underlineAt(*m_w->endText, 13), QTextCharFormat::NoUnderline);
}

void TestFrmMainDictionary::selectionOnly() {
    m_w->mnuDictionary->trigger();
    m_w->srcText->setText(QStringLiteral("ishodnyj eto"));
    QTextCursor c = m_w->srcText->textCursor();
    // "ishodnyj" takes 0 to 7 and the space 8, so 9 to 12 selects exactly "eto".
    c.setPosition(9);
    c.setPosition(12, QTextCursor::KeepAnchor);
    m_w->srcText->setTextCursor(c);
    QVERIFY(m_w->mnuTransSelect->isChecked());
    // convert() would set the source again and lose the selection, so its steps are repeated here
    // without that.
    QSignalSpy finished(m_w.get(), &frmMain::runFinished);
    m_w->mnuTrans->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QCOMPARE(m_w->endText->text(), QStringLiteral("это"));
}

void TestFrmMainDictionary::unavailableWithoutADictionary() {
    QTemporaryDir empty;
    // Set before the window is made, so that nothing in the new window can have looked for a
    // dictionary under the old value.
    qputenv("DICPATH", QFile::encodeName(empty.path()));
    makeWindow();
    m_w->mnuDictionary->trigger();
    // Triggering a checkable action checks it, so finding it unchecked shows that the window took
    // the switch back.
    QVERIFY(!m_w->mnuDictionary->isChecked());
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().text.contains(QStringLiteral("hunspell-ru")));
    // The program works as before.
    convert(QStringLiteral("eto"));
    QCOMPARE(m_w->endText->text(), QStringLiteral("ето"));
}

QTEST_MAIN(TestFrmMainDictionary)
#include "tst_frmmaindictionary.moc"
