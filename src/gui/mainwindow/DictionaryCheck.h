#pragma once

#include "run/TranslationRun.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QPoint;

namespace dictionary {
class Dictionary;
}
namespace widgets {
class TextBox;
}

namespace mainwindow {

class WordMarksHighlighter;

/// The check against the dictionary, switched by `mnuDictionary`: while its check mark is on, F5
/// and conversion as you type read the Latin words of "Латиница - Русский" with the installed
/// Russian dictionary (dictionary::WordReader), and the result box marks the words it did not
/// know (a wavy red underline, as a spelling checker's) and those it could read more than one
/// way (a dotted blue one). A right click on a word of the second kind offers its other readings
/// first in the box's menu; choosing one puts it in place of the word. Tokens kept as written
/// (dictionary::TokenSorter) carry no mark; a right click on one offers its Russian reading, and
/// on a converted one "Не переводить" ("Keep as written"), which adds its Latin form to the user's
/// list of words to keep (dictionary::KeepList::standardPath()) and puts it back in place of
/// every token of the result that was read from it.
class DictionaryCheck : public QObject {
    Q_OBJECT

public:
    /// The settings value (section "Tavrolin") that keeps the check mark between runs.
    static inline const QString SettingName = QStringLiteral("Dictionary");

    /// What the result box knows of a word it marks.
    struct Mark {
        bool known = false;
        QStringList alternatives;
        /// Of a token: its Latin form as the source has it (empty: a word alone), whether it was
        /// kept as written, and then its Russian reading.
        QString source;
        bool kept = false;
        QString reading;
    };
    /// The marks of a conversion, by the word as the result has it.
    using Marks = QHash<QString, Mark>;
    /// The marks of a result, with its tokens (RunResult::tokens); safe on any thread.
    static Marks collect(const std::vector<run::WordMark>& marks, const QString& endText,
                         const std::vector<run::WordMark>& tokens = {});

    /// Marks the words of `result` and gives it its menu; `action` (checkable) is the switch. A
    /// missing dictionary is said in a message over the result box's window.
    DictionaryCheck(widgets::TextBox& result, QAction& action, QObject* parent = nullptr);
    ~DictionaryCheck() override;

    /// The window's load step is done: sets the check mark as the settings store keeps it.
    void start();

    /// The dictionary to convert with: null while the check mark is off.
    std::shared_ptr<dictionary::Dictionary> dictionary() const { return m_on ? m_dictionary : nullptr; }

    /// A conversion put a result in the box: its marks replace all others (`whole`), or join them
    /// (a conversion of some lines).
    void show(Marks marks, bool whole);

    /// The marks the result box shows, by word.
    const Marks& marks() const { return m_marks; }

    /// The result box's menu for a right click at `pos` (in the box's coordinates): the other
    /// readings of a marked word there first (objectName "mnuReading"), the Russian reading of a
    /// token kept as written ("mnuRussianReading") or "Не переводить" for a converted one
    /// ("mnuKeepAsWritten"), then the usual items.
    QMenu* contextMenuAt(const QPoint& pos);

    /// What "Не переводить" does for the token read from `source`: adds it to the user's list
    /// and restores it in the result box. False, with a message, when the list could not be
    /// written (the result is restored all the same).
    bool keepAsWritten(const QString& source);

signals:
    /// The check mark changed: what the result shows must be converted again.
    void switched();

private:
    void toggled(bool on);
    bool open();
    void restore(const QString& source);
    void contextMenu(const QPoint& pos);

    widgets::TextBox& m_result;
    QAction& m_action;
    bool m_on = false;
    bool m_started = false;
    std::shared_ptr<dictionary::Dictionary> m_dictionary;
    Marks m_marks;
    WordMarksHighlighter* m_highlighter = nullptr;
};

} // namespace mainwindow
