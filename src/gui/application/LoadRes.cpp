#include "application/LoadRes.h"

#include "application/frmAbout.h"
#include "startup/StringTable.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace LoadRes {

namespace {

enum class Place { Caption, MenuOrItem, ToolTip, PanelText };

struct CaptionPlace {
    Place place;
    const char* objectName;
    int id;
};

// Menus from left to right, each followed by its items from top to bottom.
constexpr CaptionPlace MainWindowPlaces[] = {
    {Place::Caption, "Label1", 118},
    {Place::MenuOrItem, "mnuFile", 102},
    {Place::MenuOrItem, "mnuNewFile", 103},
    {Place::MenuOrItem, "mnuOpenFile", 104},
    {Place::MenuOrItem, "mnuSaveFileAs", 105},
    {Place::MenuOrItem, "mnuExit", 106},
    {Place::MenuOrItem, "mnuTranslate", 107},
    {Place::MenuOrItem, "mnuTrans", 131},
    {Place::MenuOrItem, "mnuRep", 108},
    {Place::MenuOrItem, "mnuTransSelect", 109},
    {Place::MenuOrItem, "mnuCopyRes", 110},
    {Place::MenuOrItem, "mnuTablesSymbols", 111},
    {Place::MenuOrItem, "mnuStandartSymbols", 112},
    {Place::MenuOrItem, "mnuAddTableSymbols", 113},
    {Place::MenuOrItem, "mnuView", 132},
    {Place::MenuOrItem, "mnuVisibleProcess", 114},
    {Place::MenuOrItem, "mnuShowLog", 134},
    {Place::MenuOrItem, "mnuLiveTrans", 135},
    {Place::MenuOrItem, "mnuDictionary", 137},
    {Place::MenuOrItem, "mnuWordCapitals", 136},
    {Place::MenuOrItem, "mnuFont", 115},
    {Place::MenuOrItem, "mnuQwest", 116},
    {Place::MenuOrItem, "mnuAbout", 117},
    {Place::ToolTip, "srcText", 127},
    {Place::ToolTip, "endText", 128},
    {Place::PanelText, "StBPanel5", 133},
    {Place::PanelText, "StBPanel6", 133},
};

bool setText(QWidget* frmMain, const CaptionPlace& p, const QString& text) {
    const QString name = QLatin1String(p.objectName);
    switch (p.place) {
    case Place::Caption:
    case Place::PanelText:
        if (auto* label = frmMain->findChild<QLabel*>(name)) {
            label->setText(text);
            return true;
        }
        return false;
    case Place::MenuOrItem:
        if (auto* menu = frmMain->findChild<QMenu*>(name)) {
            menu->setTitle(text);
            return true;
        }
        if (auto* action = frmMain->findChild<QAction*>(name)) {
            action->setText(text);
            return true;
        }
        return false;
    case Place::ToolTip:
        if (auto* widget = frmMain->findChild<QWidget*>(name)) {
            widget->setToolTip(text);
            return true;
        }
        return false;
    }
    return false;
}

} // namespace

void LoadCaptions(QWidget* frmMain, frmAbout* about, startup::Language language) {
    if (frmMain != nullptr) {
        frmMain->setWindowTitle(startup::LoadResString(101, language));
        for (const CaptionPlace& p : MainWindowPlaces) {
            if (!setText(frmMain, p, startup::LoadResString(p.id, language)))
                qWarning("LoadCaptions: the main window has no %s", p.objectName);
        }
    }
    if (about != nullptr)
        about->setTexts(startup::LoadResString(126, language), startup::LoadResString(124, language),
                        startup::LoadResString(125, language));
}

void LoadCaptions(QWidget* frmMain, frmAbout* about) {
    LoadCaptions(frmMain, about, startup::userLanguage());
}

} // namespace LoadRes
