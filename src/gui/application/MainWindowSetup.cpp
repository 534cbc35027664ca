#include "application/MainWindowSetup.h"

#include "application/LoadRes.h"
#include "application/frmAbout.h"
#include "mainwindow/FileCommands.h"
#include "mainwindow/frmMain.h"
#include "tables/DirectionEntries.h"
#include "tablewindows/frmAddSymbols.h"
#include "tablewindows/frmTableSymbols.h"
#include "widgets/Accessibility.h"
#include "widgets/TextBox.h"

#include <QComboBox>
#include <QPointer>

namespace application {

namespace {

/// The windows and commands that plug into one main window; a child of it.
class MainWindowParts : public QObject {
public:
    explicit MainWindowParts(frmMain* main)
        : QObject(main), m_main(main),
          m_files(main, *main->srcText, *main->endText,
                  [main](const QString& text) { main->hooks.messageBox(text, QMessageBox::Warning); }) {}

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
            const tables::LoadFileResult loaded = tables::LoadFile(m_main->FullSymbFileName);
            m_main->cmbNa->addItems(loaded.entries);
            if (!loaded.message.isEmpty())
                m_main->hooks.messageBox(loaded.message, QMessageBox::NoIcon);
        };
        hooks.loadCaptions = [this] {
            m_about = new frmAbout(m_main);
            LoadRes::LoadCaptions(m_main, m_about);
            widgets::nameForAccessibility(m_main);
            widgets::nameForAccessibility(m_about);
        };
        for (widgets::TextBox* box : {m_main->srcText, m_main->endText})
            connect(box, &widgets::TextBox::filesDropped, this, [this](const QStringList& paths) {
                if (m_main->NowTranslate == 0)
                    m_files.openPath(paths.constFirst());
            });
        connect(m_main, &frmMain::unloaded, this, [this] {
            delete m_viewer;
            delete m_editor;
            delete m_about;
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

frmMain* createMainWindow() {
    auto* main = new frmMain;
    (new MainWindowParts(main))->install();
    return main;
}

} // namespace application
