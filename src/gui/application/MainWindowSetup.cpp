#include "application/MainWindowSetup.h"

#include "application/LoadRes.h"
#include "application/frmAbout.h"
#include "mainwindow/FileCommands.h"
#include "mainwindow/frmMain.h"
#include "platform/Platform.h"
#include "tables/DirectionEntries.h"
#include "tablewindows/frmAddSymbols.h"
#include "tablewindows/frmTableSymbols.h"
#include "widgets/Accessibility.h"
#include "widgets/MessageBox.h"
#include "widgets/TextBox.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace application {

namespace {

QString missingText(const tables::SymbolsFileMissing& missing) {
    return missing.createdEmpty
               ? QStringLiteral("Файл Symbols.ini не найден, создан пустой файл")
               : QStringLiteral("Файл Symbols.ini не найден, создать пустой файл не удалось");
}

/// The windows and commands that plug into one main window; a child of it.
class MainWindowPlugs : public QObject {
public:
    explicit MainWindowPlugs(frmMain* main)
        : QObject(main), m_main(main), m_files(main, *main->srcText, *main->endText) {}

    void install() {
        frmMain::Hooks& hooks = m_main->hooks;
        hooks.openFile = [this] { m_files.open(); };
        hooks.saveFileAs = [this] { m_files.saveAs(); };
        hooks.font = [this] { m_files.chooseFont(); };
        hooks.standartSymbols = [this] {
            if (!m_editor) {
                m_editor = new tablewindows::frmTableSymbols(m_main->StandardTable, m_main);
                widgets::nameForAccessibility(m_editor);
            }
            m_editor->exec();
        };
        hooks.addTableSymbols = [this] {
            // The title-bar close button unloads the viewer; the next opening loads it anew.
            if (!m_viewer) {
                m_viewer = new tablewindows::frmAddSymbols(m_main->FullSymbFileName, m_main);
                widgets::nameForAccessibility(m_viewer);
            }
            m_viewer->exec();
        };
        hooks.about = [this] {
            if (m_about)
                m_about->exec();
        };
        hooks.loadFile = [this] {
            // An installed program's first start gets the shipped tables: nothing is missing.
            const auto loaded =
                tables::LoadFile(m_main->FullSymbFileName, platform::exampleTablesFor(m_main->AppPath));
            if (loaded)
                m_main->cmbNa->addItems(*loaded);
            else
                widgets::MessageBox::show(m_main, missingText(loaded.error()));
        };
        hooks.loadCaptions = [this] {
            m_about = new frmAbout(m_main);
            LoadRes::LoadCaptions(m_main, m_about);
            widgets::nameForAccessibility(m_main);
            widgets::nameForAccessibility(m_about);
        };
        for (widgets::TextBox* box : {m_main->srcText, m_main->endText})
            connect(box, &widgets::TextBox::filesDropped, this, [this](const QStringList& paths) {
                const QString& path = paths.constFirst();
                m_main->whenIdle([this, path] { m_files.openPath(path); });
            });
        connect(m_main, &frmMain::unloaded, this, [this] {
            delete m_viewer;
            delete m_editor;
            delete m_about;
        });
    }

    /// Opens the first of `files` once the window is shown and idle; names the others.
    void openAtStart(const QStringList& files) {
        if (files.isEmpty())
            return;
        QTimer::singleShot(0, this, [this, files] {
            m_main->whenIdle([this, files] {
                m_files.openPath(files.constFirst());
                if (files.size() == 1)
                    return;
                // A message box holds a few names; a whole folder's worth is counted instead.
                constexpr qsizetype Named = 5;
                QStringList others;
                for (const QString& file : files.sliced(1, std::min(Named, files.size() - 1)))
                    others << u'"' + QDir::toNativeSeparators(file) + u'"';
                if (files.size() - 1 > Named)
                    others << QStringLiteral("и ещё %1").arg(files.size() - 1 - Named);
                widgets::MessageBox::show(
                    m_main, QStringLiteral("Окно открывает один файл: открыт \"%1\". Не открыты: %2.")
                                .arg(QDir::toNativeSeparators(files.constFirst()),
                                     others.join(QStringLiteral(", "))));
            });
        });
    }

private:
    frmMain* m_main;
    mainwindow::FileCommands m_files;
    QPointer<tablewindows::frmTableSymbols> m_editor;
    QPointer<tablewindows::frmAddSymbols> m_viewer;
    QPointer<frmAbout> m_about;
};

} // namespace

frmMain* createMainWindow(const QStringList& files) {
    auto* main = new frmMain;
    auto* plugs = new MainWindowPlugs(main);
    plugs->install();
    plugs->openAtStart(files);
    return main;
}

QStringList filesOfCommandLine(const QStringList& arguments) {
    QStringList files;
    bool options = true;
    for (const QString& argument : arguments) {
        if (options && argument == u"--")
            options = false;
        else if (!options || !argument.startsWith(u'-'))
            files << QFileInfo(argument).absoluteFilePath();
    }
    return files;
}

} // namespace application
