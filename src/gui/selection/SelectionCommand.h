#pragma once

#include "selection/SelectionText.h"

#include <QFutureWatcher>
#include <QMimeData>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace selection {

class SelectionPlatform;

/// The command that converts the selection of the focused program where it stands: waits for
/// the keys that started it to be released, reads the selection, converts it (on a worker
/// thread) the way decideWay() tells, puts the result on the clipboard, sends the paste keys,
/// and once the program has fetched the result gives the clipboard back what it held before.
/// Where no keys may be sent, the result stays on the clipboard and the user is told.
/// Nothing is pasted for an empty selection; a selection over MaxSelectionBytes is refused.
class SelectionCommand : public QObject {
    Q_OBJECT
public:
    /// Where the tables are read from at each command.
    struct Places {
        QString symbolsFile;   ///< the user's Symbols.ini
        QString exampleTables; ///< the shipped Symbols.ini; may be empty
    };
    /// Says something to the user (a notification); the command goes on meanwhile.
    using Notify = std::function<void(const QString& text)>;

    /// After the last fetch of the clipboard, how long no other fetch must come before the
    /// clipboard is restored (a program may ask again, for another format).
    static constexpr int QuietMs = 300;
    /// How long the program is given to fetch the clipboard after the paste keys.
    static constexpr int FetchTimeoutMs = 3000;
    /// Where the window system does not tell the fetch: how long the command waits for it.
    static constexpr int BlindWaitMs = 1000;

    static inline const QString TooLongText =
        QStringLiteral("Выделенный текст длиннее 1 МБ: он не переведён.");
    static inline const QString OnClipboardText =
        QStringLiteral("Перевод выделенного текста помещён в буфер обмена: вставьте его сами.");
    static inline const QString NotRestoredText =
        QStringLiteral("Прежнее содержимое буфера обмена вернуть не удалось (его программа закрыта): "
                       "в буфере остался перевод.");

    SelectionCommand(SelectionPlatform& platform, Places places, Notify notify, QObject* parent = nullptr);
    ~SelectionCommand() override;

    /// Starts the command; returns at once. Ignored while one is under way.
    void run();
    bool busy() const { return m_busy; }

    /// The dictionary the command reads Latin words with; opened at the first command when not given.
    void setDictionary(std::shared_ptr<dictionary::Dictionary> dictionary);

signals:
    /// The command has ended: the clipboard holds what it will hold.
    void finished();

private:
    struct Converted {
        Way way = Way::Nothing;
        QString result;
        std::shared_ptr<dictionary::Dictionary> dictionary;
    };
    void readSelection();
    void converted();
    void restore();
    void finish();

    SelectionPlatform& m_platform;
    Places m_places;
    Notify m_notify;
    bool m_busy = false;
    bool m_dictionaryOpened = false;
    std::shared_ptr<dictionary::Dictionary> m_dictionary;
    QString m_source;
    QString m_result; ///< on the clipboard while the program pastes it
    bool m_hadOwner = false;
    std::unique_ptr<QMimeData> m_saved;
    QTimer m_wait;
    QFutureWatcher<Converted> m_worker;
};

} // namespace selection
