/*
 * Checks how the interface language is chosen, from a given list of language names and from the
 * environment of a process, and whether Qt's own translations get installed for it. The list cases
 * call languageOf directly. The environment cases start this same executable with
 * "--print-language", upon which main prints the answer of userLanguage instead of running the
 * tests.
 */
#include "startup/UiLanguage.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>

using startup::Language;

class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void languageOf_data();
    void languageOf();
    void fromEnvironment_data();
    void fromEnvironment();
    void qtTranslationsForRussian();
    void noQtTranslationsForEnglish();
};

// The rows fix the rule that the first Russian or English entry decides, other languages are
// skipped, and English is the fallback. {"de-DE", "ru-RU"} passes over German and gives Russian;
// {"en-GB", "ru-RU"} stops at English; an empty list gives English.
void TestLanguage::languageOf_data() {
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<Language>("expected");
    QTest::newRow("ru-RU") << QStringList{QStringLiteral("ru-RU")} << Language::Russian;
    QTest::newRow("bare ru") << QStringList{QStringLiteral("ru")} << Language::Russian;
    QTest::newRow("POSIX name with code set")
        << QStringList{QStringLiteral("ru_RU.UTF-8")} << Language::Russian;
    // Only the language part counts, not the territory: ru-UA is Russian, while uk-UA below is
    // not.
    QTest::newRow("ru-UA, Russian spoken elsewhere")
        << QStringList{QStringLiteral("ru-UA")} << Language::Russian;
    QTest::newRow("en-US") << QStringList{QStringLiteral("en-US")} << Language::English;
    QTest::newRow("German alone") << QStringList{QStringLiteral("de-DE")} << Language::English;
    QTest::newRow("Ukrainian alone") << QStringList{QStringLiteral("uk-UA")} << Language::English;
    QTest::newRow("C locale") << QStringList{QStringLiteral("C")} << Language::English;
    QTest::newRow("nothing") << QStringList{} << Language::English;
    QTest::newRow("German first, then Russian")
        << QStringList{QStringLiteral("de-DE"), QStringLiteral("ru-RU")} << Language::Russian;
    QTest::newRow("English first, then Russian")
        << QStringList{QStringLiteral("en-GB"), QStringLiteral("ru-RU")} << Language::English;
    QTest::newRow("Russian first, then English")
        << QStringList{QStringLiteral("ru-RU"), QStringLiteral("en-US")} << Language::Russian;
}

void TestLanguage::languageOf() {
    QFETCH(QStringList, uiLanguages);
    QFETCH(Language, expected);
    QCOMPARE(startup::languageOf(uiLanguages), expected);
}

// An empty column means that the variable is unset. The columns stand in order of precedence, and
// the rows set variables against each other to prove it: with LC_ALL English, Russian in both
// LC_MESSAGES and LANG must lose.
void TestLanguage::fromEnvironment_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcMessages");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("expected");
    const QString ru = QStringLiteral("ru_RU.UTF-8");
    const QString en = QStringLiteral("en_US.UTF-8");
    const QString none;
    QTest::newRow("LANG Russian") << none << none << none << ru << "russian";
    QTest::newRow("LANG English") << none << none << none << en << "english";
    QTest::newRow("LANG C") << none << none << none << QStringLiteral("C.UTF-8") << "english";
    QTest::newRow("LC_MESSAGES over LANG") << none << none << ru << en << "russian";
    QTest::newRow("LC_ALL over LC_MESSAGES") << none << en << ru << ru << "english";
    // LANGUAGE holds a list separated by colons and outranks the locale. In the next row "de:ru"
    // skips German and reaches Russian before the English of LANG is considered.
    QTest::newRow("LANGUAGE list over the locale")
        << QStringLiteral("ru:en") << none << none << en << "russian";
    QTest::newRow("LANGUAGE falls through to Russian")
        << QStringLiteral("de:ru") << none << none << en << "russian";
}

// The system locale is read once per process, so each environment gets a process of its own.
void TestLanguage::fromEnvironment() {
    QFETCH(QString, language);
    QFETCH(QString, lcAll);
    QFETCH(QString, lcMessages);
    QFETCH(QString, lang);
    QFETCH(QString, expected);
    // The child inherits the rest of the environment, which it may need to start at all, such as
    // library paths; only the four language variables are replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const auto set = [&env](const QString& name, const QString& value) {
        // Removing the variable matters: one inherited from the shell that runs the tests, LC_ALL
        // above all, would otherwise override the row's values.
        if (value.isEmpty())
            env.remove(name);
        else
            env.insert(name, value);
    };
    set(QStringLiteral("LANGUAGE"), language);
    set(QStringLiteral("LC_ALL"), lcAll);
    set(QStringLiteral("LC_MESSAGES"), lcMessages);
    set(QStringLiteral("LANG"), lang);
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--print-language")});
    // Also fails if the child could not be started. A child that crashes gets past this line but
    // prints nothing, so the comparison below catches it.
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()).trimmed(), expected);
}

void TestLanguage::qtTranslationsForRussian() {
    QVERIFY(startup::installQtTranslations(Language::Russian));
    // Looks up a text from Qt's own catalogue, which proves that the translator is installed in
    // the application and not merely loaded.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
}

// Checks the return value only. Slots run in the order of their declaration, so the Russian test
// has already run in this process.
void TestLanguage::noQtTranslationsForEnglish() {
    QVERIFY(!startup::installQtTranslations(Language::English));
}

int main(int argc, char* argv[]) {
    // The application object is created before the language is asked for, as in the test run.
    // Returning from main flushes the printed word, so no explicit flush is needed here.
    if (argc == 2 && qstrcmp(argv[1], "--print-language") == 0) {
        QCoreApplication application(argc, argv);
        std::puts(startup::userLanguage() == Language::Russian ? "russian" : "english");
        return 0;
    }
    QCoreApplication application(argc, argv);
    TestLanguage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_language.moc"
