#include "application/LoadRes.h"
#include "application/frmAbout.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>

#include <memory>

using startup::Language;

namespace {

// Stands in for the main window: only the objects that carry captions, under their names.
std::unique_ptr<QMainWindow> makeMainWindow() {
    auto window = std::make_unique<QMainWindow>();
    window->setObjectName(QStringLiteral("frmMain"));
    const auto menu = [&window](const char* name, std::initializer_list<const char*> items) {
        QMenu* m = window->menuBar()->addMenu(QString());
        m->setObjectName(QLatin1String(name));
        for (const char* item : items) {
            QAction* action = m->addAction(QString());
            action->setObjectName(QLatin1String(item));
        }
    };
    menu("mnuFile", {"mnuNewFile", "mnuOpenFile", "mnuSaveFileAs", "mnuExit"});
    menu("mnuTranslate", {"mnuTrans", "mnuRep", "mnuTransSelect", "mnuCopyRes"});
    menu("mnuTablesSymbols", {"mnuStandartSymbols", "mnuAddTableSymbols"});
    menu("mnuView", {"mnuVisibleProcess", "mnuShowLog", "mnuLiveTrans", "mnuWordCapitals", "mnuFont"});
    menu("mnuQwest", {"mnuAbout"});

    auto* central = new QWidget(window.get());
    window->setCentralWidget(central);
    auto* srcText = new QPlainTextEdit(central);
    srcText->setObjectName(QStringLiteral("srcText"));
    auto* endText = new QPlainTextEdit(central);
    endText->setObjectName(QStringLiteral("endText"));
    auto* label1 = new QLabel(central);
    label1->setObjectName(QStringLiteral("Label1"));
    for (const char* name : {"StBPanel5", "StBPanel6"}) {
        auto* panel = new QLabel(window->statusBar());
        panel->setObjectName(QLatin1String(name));
        window->statusBar()->addPermanentWidget(panel);
    }
    return window;
}

QString placeText(QWidget* window, const QString& name) {
    if (name == u"title")
        return window->windowTitle();
    if (auto* menu = window->findChild<QMenu*>(name))
        return menu->title();
    if (auto* action = window->findChild<QAction*>(name))
        return action->text();
    if (auto* label = window->findChild<QLabel*>(name))
        return label->text();
    if (auto* widget = window->findChild<QWidget*>(name))
        return widget->toolTip();
    return QStringLiteral("<no %1>").arg(name);
}

} // namespace

class TestLoadCaptions : public QObject {
    Q_OBJECT
private slots:
    void mainWindow_data();
    void mainWindow();
    void aboutWindow_data();
    void aboutWindow();
    void menusNeverEmpty_data();
    void menusNeverEmpty();
};

void TestLoadCaptions::mainWindow_data() {
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("text");
    const struct {
        const char* place;
        const char* english;
        const char* russian;
    } rows[] = {
        {"Label1", "Direction:", "Направление:"},
        {"mnuFile", "File", "&Файл"},
        {"mnuNewFile", "New", "&Новый"},
        {"mnuOpenFile", "Open", "&Открыть..."},
        {"mnuSaveFileAs", "Save as...", "&Сохранить как..."},
        {"mnuExit", "Exit", "&Выход"},
        {"mnuTranslate", "Translation", "&Перевод"},
        {"mnuTrans", "Translate the text", "Пе&ревести текст"},
        {"mnuRep", "Change by places", "Поменять &местами"},
        {"mnuTransSelect", "Translate selected text", "Перевести только &выделенный текст"},
        {"mnuCopyRes", "Copy the text in the buffer of an exchange", "Копировать результат в &буфер обмена"},
        {"mnuTablesSymbols", "Tables of symbols", "&Таблицы символов"},
        {"mnuStandartSymbols", "Standard (Latin - Russian)...", "&Стандартная (Латиница - Русский)..."},
        {"mnuAddTableSymbols", "Additional...", "&Дополнительные..."},
        {"mnuView", "V&iew", "В&ид"},
        {"mnuVisibleProcess", "Display of process of the coding (slows down job)",
         "Отображение процесса &кодировки (Замедляет работу)"},
        {"mnuShowLog", "Show log of tranlate", "Отчет о переводе"},
        {"mnuLiveTrans", "Convert as you type", "Переводить при &вводе"},
        {"mnuWordCapitals", "Capitals by word", "&Заглавные по словам"},
        {"mnuFont", "Font...", "Шрифт..."},
        {"mnuQwest", "?", "?"},
        {"mnuAbout", "About", "О &программе..."},
        {"srcText", "Sourse text", "Исходный текст"},
        {"endText", "Final, translated text", "Конечный, переведённый текст"},
        {"StBPanel5", "Off", "Откл."},
        {"StBPanel6", "Off", "Откл."},
    };
    QTest::addRow("english title") << Language::English << "title" << QStringLiteral("Tavrolin");
    QTest::addRow("russian title, 13 spaces after the name")
        << Language::Russian << "title" << QStringLiteral("Tavrolin             Транслитератор");
    for (const auto& row : rows) {
        QTest::addRow("english %s", row.place)
            << Language::English << QString::fromLatin1(row.place) << QString::fromUtf8(row.english);
        QTest::addRow("russian %s", row.place)
            << Language::Russian << QString::fromLatin1(row.place) << QString::fromUtf8(row.russian);
    }
}

void TestLoadCaptions::mainWindow() {
    QFETCH(Language, language);
    QFETCH(QString, place);
    QFETCH(QString, text);
    const auto window = makeMainWindow();
    LoadRes::LoadCaptions(window.get(), nullptr, language);
    QCOMPARE(placeText(window.get(), place), text);
}

void TestLoadCaptions::aboutWindow_data() {
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("purposeStart");
    QTest::addColumn<int>("purposeLines");
    QTest::newRow("english") << Language::English << QStringLiteral("This programm is not to USA") << 1;
    QTest::newRow("russian") << Language::Russian
                             << QStringLiteral(
                                    "Эта программулька создана в основном для тех кто переписывается с "
                                    "друзьями, \nзнакомыми и т.п.")
                             << 5;
}

void TestLoadCaptions::aboutWindow() {
    QFETCH(Language, language);
    QFETCH(QString, purposeStart);
    QFETCH(int, purposeLines);
    const auto window = makeMainWindow();
    auto* about = new frmAbout(window.get());
    LoadRes::LoadCaptions(window.get(), about, language);
    QVERIFY(!about->isVisible());
    const QString purpose = about->findChild<QLabel*>(QStringLiteral("Label"))->text();
    QVERIFY2(purpose.startsWith(purposeStart), qPrintable(purpose));
    QCOMPARE(purpose.split(u'\n').size(), purposeLines);
    QVERIFY(!purpose.contains(u'\r'));
    QCOMPARE(about->findChild<QLineEdit*>(QStringLiteral("Text2"))->text(), QStringLiteral("Kestrovar soft"));
    QCOMPARE(about->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(),
             QStringLiteral("Kestrovar soft, Tavrolin"));
}

void TestLoadCaptions::menusNeverEmpty_data() {
    QTest::addColumn<Language>("language");
    QTest::newRow("english") << Language::English;
    QTest::newRow("russian") << Language::Russian;
}

void TestLoadCaptions::menusNeverEmpty() {
    QFETCH(Language, language);
    const auto window = makeMainWindow();
    LoadRes::LoadCaptions(window.get(), nullptr, language);
    QVERIFY(!window->windowTitle().isEmpty());
    for (QAction* menu : window->menuBar()->actions()) {
        QVERIFY(!menu->text().isEmpty());
        for (QAction* item : menu->menu()->actions())
            QVERIFY2(!item->text().isEmpty(), qPrintable(item->objectName()));
    }
}

QTEST_MAIN(TestLoadCaptions)
#include "tst_loadcaptions.moc"
