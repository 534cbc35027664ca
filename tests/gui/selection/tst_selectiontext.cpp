/*
 * Checks the decisions behind the selection command without a clipboard or a window system. A text
 * goes through loadTables, decideWay and convert in that order, with the same tables for the last
 * two; planRestore and copyOf cover what the clipboard gets back. The settings and the dictionary
 * are set up once and shared by all tests. The dictionary may be null on a machine that has none,
 * so the table-only checks come first and the rest is skipped.
 */
#include "TempSettings.h"

#include "dictionary/Dictionary.h"
#include "selection/ClipboardRestore.h"
#include "selection/SelectionText.h"
#include "tables/StandardTableStore.h"

#include <QTest>

#include <memory>

using selection::Restore;
using selection::Way;

// Qt Test keeps the data columns as QVariants, so both enums need a metatype. The macro has to
// stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(selection::Way)
Q_DECLARE_METATYPE(selection::Restore)

/// Which way the selection command converts a selected text, and what it gives back to the
/// clipboard: with the installed dictionary and without one.
class TestSelectionText : public QObject {
    Q_OBJECT

private slots:
    // Once for the whole run and not per row, as the tests read these settings and the dictionary
    // but do not change them.
    void initTestCase() {
        m_settings = std::make_unique<TempSettings>();
        tables::SaveDefaultStandardTable();
        m_dictionary = dictionary::Dictionary::openInstalled();
    }

    void layoutTableComesFromTheShippedFileWhenTheUsersLacksIt() {
        // The first path names no existing file, so the layout table can come only from the
        // second.
        const selection::Tables tables =
            selection::loadTables(QStringLiteral("no such Symbols.ini"), BuiltIn, nullptr);
        QVERIFY(tables.layout.count > 40);
        const selection::Tables without =
            selection::loadTables(QStringLiteral("no such Symbols.ini"), QString(), nullptr);
        // A missing layout table shows as a count of 0 and not as an error, so decideWay has to
        // manage without one.
        QCOMPARE(without.layout.count, 0);
    }

    // `way` without a dictionary; with one, Latin text goes to the dictionary mode, which reads
    // the words typed on the US layout by the layout itself.
    void way_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Way>("way");
        QTest::addColumn<Way>("withDictionary");
        const auto row = [](const char* name, const QString& text, Way way, Way withDictionary) {
            QTest::newRow(name) << text << way << withDictionary;
        };
        row("empty", QString(), Way::Nothing, Way::Nothing);
        row("spaces and line breaks only", QStringLiteral("  \r\n\t "), Way::Nothing, Way::Nothing);
        row("digits and signs only", QStringLiteral("12, 45 (7)"), Way::Nothing, Way::Nothing);
        row("Cyrillic", QStringLiteral("Съешь ещё этих мягких французских булок"), Way::CyrillicToLatin,
            Way::CyrillicToLatin);
        // One word in the other script does not turn the direction: README leaves this text
        // Cyrillic, and a Cyrillic name further down leaves its text Latin.
        row("Cyrillic with a Latin word", QStringLiteral("Отправь файл README ещё раз"), Way::CyrillicToLatin,
            Way::CyrillicToLatin);
        row("the table's translit", QStringLiteral("S`esh' eschjo etih mjagkih francuzskih bulok"),
            Way::LatinToCyrillic, Way::LatinToCyrillic);
        row("web translit", QStringLiteral("Privet, kak dela? Segodnya ya zhdu tebya doma."),
            Way::LatinToCyrillic, Way::LatinToCyrillic);
        row("Latin with a Cyrillic word", QStringLiteral("Segodnya ya kupil novyj telefon Сяоми"),
            Way::LatinToCyrillic, Way::LatinToCyrillic);
        row("typed on the US layout", QStringLiteral("Ghbdtn? rfr ltkf&"), Way::Layout, Way::LatinToCyrillic);
        row("typed on the US layout, longer",
            QStringLiteral("Z pfdnhf gjtle d Vjcrde b dthyecm xthtp ytltk."), Way::Layout,
            Way::LatinToCyrillic);
        // On the Russian layout the comma key gives "б" and the apostrophe key "э", so these signs
        // inside and before words stand for letters and not for punctuation.
        row("typed on the US layout, signs for letters",
            QStringLiteral("Cgfcb,j pf gjvjom? ,tp ytt 'nj yt hf,jnftn"), Way::Layout, Way::LatinToCyrillic);
        // The text has to end exactly at the limit, which the row after the next then passes by a
        // single space.
        const QString mbOfLatin =
            repeatedTo(QStringLiteral("Privet, kak dela? "), selection::MaxSelectionBytes);
        row("exactly 1 MB of Latin", mbOfLatin, Way::LatinToCyrillic, Way::LatinToCyrillic);
        row("1 MB and a byte of Latin", mbOfLatin + u' ', Way::TooLong, Way::TooLong);
        // Two bytes each in UTF-8: the limit is in bytes, not in letters.
        row("exactly 1 MB of Cyrillic", QString(selection::MaxSelectionBytes / 2, u'д'), Way::CyrillicToLatin,
            Way::CyrillicToLatin);
        // One letter more than half the limit, at two bytes each, is two bytes too many, although
        // the number of letters is far below the limit.
        row("1 MB and two bytes of Cyrillic", QString(selection::MaxSelectionBytes / 2 + 1, u'д'),
            Way::TooLong, Way::TooLong);
    }
    void way() {
        QFETCH(QString, text);
        QFETCH(Way, way);
        QFETCH(Way, withDictionary);
        // Comes before the skip, so the decision without a dictionary is checked on every machine.
        QCOMPARE(selection::decideWay(text, tables(nullptr)), way);
        if (!m_dictionary)
            QSKIP("no Russian dictionary installed: the dictionary's decision is not checked");
        QCOMPARE(selection::decideWay(text, tables(m_dictionary)), withDictionary);
    }

    void withoutTheLayoutTableLatinIsTranslit() {
        selection::Tables t = tables(nullptr);
        // Tables holds its parts by value, so this empties the layout of the local copy and leaves
        // the other tables as loaded.
        t.layout = {};
        // The same text goes to Way::Layout when the table is there. Without it, Latin letters can
        // be read only as transliteration.
        QCOMPARE(selection::decideWay(QStringLiteral("Ghbdtn? rfr ltkf&"), t), Way::LatinToCyrillic);
    }

    // With and without the dictionary, unless the row needs it.
    void conversion_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("converted");
        QTest::addColumn<bool>("needsDictionary");
        QTest::newRow("Cyrillic by the standard table")
            << QStringLiteral("Съешь ещё этих мягких французских булок")
            << QStringLiteral("S`esh' eschjo etih mjagkih francuzskih bulok") << false;
        // Without the dictionary the table reads "etih" as "етих".
        QTest::newRow("the table's translit by the dictionary")
            << QStringLiteral("S`esh' eschjo etih mjagkih francuzskih bulok")
            << QStringLiteral("Съешь ещё этих мягких французских булок") << true;
        QTest::newRow("web translit by the dictionary")
            << QStringLiteral("Privet, kak dela? Segodnya ya zhdu tebya doma.")
            << QStringLiteral("Привет, как дела? Сегодня я жду тебя дома.") << true;
        QTest::newRow("US layout with its signs")
            << QStringLiteral("Ghbdtn? rfr ltkf&") << QStringLiteral("Привет, как дела?") << false;
        // The first word shows both uses of a sign: in "Cgfcb,j" the comma is the "б" of
        // "Спасибо", while the one after "gjvjom?" begins "без". The question mark in turn gives a
        // comma.
        QTest::newRow("US layout, signs for letters")
            << QStringLiteral("Cgfcb,j pf gjvjom? ,tp ytt 'nj yt hf,jnftn")
            << QStringLiteral("Спасибо за помощь, без нее это не работает") << false;
        QTest::newRow("empty stays empty") << QString() << QString() << false;
    }
    void conversion() {
        QFETCH(QString, text);
        QFETCH(QString, converted);
        QFETCH(bool, needsDictionary);
        // Rows that need no dictionary are converted twice, first by the tables alone and then
        // with the dictionary, and both must give the same text. The way is decided anew each
        // time, as it may differ between the two.
        if (!needsDictionary) {
            const selection::Tables plain = tables(nullptr);
            QCOMPARE(selection::convert(text, selection::decideWay(text, plain), plain), converted);
        }
        if (!m_dictionary)
            QSKIP("no Russian dictionary installed");
        const selection::Tables t = tables(m_dictionary);
        QCOMPARE(selection::convert(text, selection::decideWay(text, t), t), converted);
    }

    void restorePlan_data() {
        QTest::addColumn<bool>("hadOwner");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("stillOurs");
        QTest::addColumn<Restore>("plan");
        // The three flags are whether the clipboard had an owner, whether its content could be
        // saved, and whether it still holds the command's result.
        QTest::newRow("held something: it comes back") << true << true << true << Restore::Saved;
        QTest::newRow("held nothing: emptied again") << false << false << true << Restore::Clear;
        // Differs from the row above only in the owner: there was content that could not be read,
        // so emptying the clipboard would pass for restoring it. The result stays instead.
        QTest::newRow("its owner gave nothing: the result stays, told")
            << true << false << true << Restore::KeepResult;
        // Once another program has copied something, the first two flags no longer matter, as this
        // row and the next show together.
        QTest::newRow("another copy meanwhile stays") << true << true << false << Restore::Leave;
        QTest::newRow("another copy after an empty clipboard stays")
            << false << false << false << Restore::Leave;
    }
    void restorePlan() {
        QFETCH(bool, hadOwner);
        QFETCH(bool, saved);
        QFETCH(bool, stillOurs);
        QFETCH(Restore, plan);
        QCOMPARE(selection::planRestore(hadOwner, saved, stillOurs), plan);
    }

    void copyKeepsEveryFormatAndDropsEmptyOnes() {
        QMimeData data;
        data.setText(QStringLiteral("текст"));
        data.setHtml(QStringLiteral("<b>текст</b>"));
        // A format that is listed but has no bytes, as from an owner that offers it and then
        // delivers nothing.
        data.setData(QStringLiteral("application/x-empty"), QByteArray());
        const std::unique_ptr<QMimeData> copy = selection::copyOf(&data);
        QCOMPARE(copy->text(), QStringLiteral("текст"));
        QCOMPARE(copy->html(), QStringLiteral("<b>текст</b>"));
        QVERIFY(!copy->hasFormat(QStringLiteral("application/x-empty")));
        // A null source gives an empty object and not a null pointer, so the caller can use the
        // copy without a check.
        QVERIFY(selection::copyOf(nullptr)->formats().isEmpty());
    }

private:
    /// `piece` repeated, then spaces, up to `length` units.
    static QString repeatedTo(const QString& piece, qsizetype length) {
        // Whole copies only, and spaces for the remainder: a piece of 18 units and a length of 40
        // give two copies, 36 units, and 4 spaces. The piece must not be empty, as its size is the
        // divisor.
        QString text = piece.repeated(length / piece.size());
        text.append(QString(length - text.size(), u' '));
        return text;
    }

    static inline const QString BuiltIn = QStringLiteral(":/tables/Symbols.ini");

    selection::Tables tables(std::shared_ptr<dictionary::Dictionary> dictionary) const {
        // The user's file is named so that it cannot be found, which makes the results depend on
        // the built-in table and not on the machine.
        return selection::loadTables(QStringLiteral("no such Symbols.ini"), BuiltIn, std::move(dictionary));
    }

    std::unique_ptr<TempSettings> m_settings;
    std::shared_ptr<dictionary::Dictionary> m_dictionary;
};

QTEST_MAIN(TestSelectionText)
#include "tst_selectiontext.moc"
