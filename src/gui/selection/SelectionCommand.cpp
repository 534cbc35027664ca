/*
 * Runs one conversion at a time as a chain of callbacks on the object's thread, with only the
 * conversion itself on a worker. run() leads through the key wait to readSelection(), the worker's
 * end to converted(), and the timer's end to restore(). The saved clipboard, the source and the
 * result live in members from step to step, and m_busy keeps a second run from overwriting them.
 * Each way out after m_busy is set goes through finish().
 */
#include "selection/SelectionCommand.h"

#include "dictionary/Dictionary.h"
#include "selection/ClipboardRestore.h"
#include "selection/SelectionPlatform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>

namespace selection {

SelectionCommand::SelectionCommand(SelectionPlatform& platform, Places places, Notify notify, QObject* parent)
    : QObject(parent), m_platform(platform), m_places(std::move(places)), m_notify(std::move(notify)) {
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &SelectionCommand::restore);
    // Each fetch during the wait restarts it with QuietMs: fetches 50 ms and 200 ms after the
    // paste put the restore at 500 ms. Fetches outside the wait are ignored.
    connect(&m_platform, &SelectionPlatform::clipboardFetched, this, [this] {
        if (m_wait.isActive())
            m_wait.start(QuietMs);
    });
    connect(&m_worker, &QFutureWatcher<Converted>::finished, this, &SelectionCommand::converted);
}

SelectionCommand::~SelectionCommand() {
    // Blocks until a conversion under way is done, so that no worker outlives the command.
    m_worker.waitForFinished();
}

void SelectionCommand::setDictionary(std::shared_ptr<dictionary::Dictionary> dictionary) {
    m_dictionary = std::move(dictionary);
    m_dictionaryOpened = true;
}

void SelectionCommand::run() {
    if (m_busy)
        return;
    m_busy = true;
    m_platform.whenKeysReleased([this] { readSelection(); });
}

void SelectionCommand::readSelection() {
    // What the clipboard holds is saved before the selection is read: where reading the selection
    // goes through the clipboard (Windows), it is changed by then.
    QClipboard* clipboard = QGuiApplication::clipboard();
    m_hadOwner = m_platform.clipboardHasOwner();
    m_saved = copyOf(clipboard->mimeData(QClipboard::Clipboard));
    m_source = m_platform.selectedText();
    if (m_source.trimmed().isEmpty()) {
        finish();
        return;
    }
    if (overLimit(m_source)) {
        m_notify(TooLongText);
        finish();
        return;
    }
    // The flag decides, not a null test: after setDictionary() with null, nothing is opened
    // either.
    const bool openDictionary = !m_dictionaryOpened;
    // The worker gets copies and never touches the members; the dictionary it may open comes back
    // inside Converted.
    m_worker.setFuture(QtConcurrent::run(
        [source = m_source, places = m_places, dictionary = m_dictionary, openDictionary]() mutable {
            if (openDictionary)
                dictionary = dictionary::Dictionary::openInstalled();
            const Tables tables = loadTables(places.symbolsFile, places.exampleTables, dictionary);
            Converted c;
            c.way = decideWay(source, tables);
            c.result = convert(source, c.way, tables);
            c.dictionary = std::move(dictionary);
            return c;
        }));
}

void SelectionCommand::converted() {
    Converted c = m_worker.result();
    m_dictionary = c.dictionary;
    m_dictionaryOpened = true;
    // Nothing to convert (convert() gives such a text back as it is), or nothing it changes.
    if (c.result == m_source) {
        finish();
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!m_platform.canPaste()) {
        clipboard->setText(c.result, QClipboard::Clipboard);
        m_notify(OnClipboardText);
        finish();
        return;
    }
    const bool replaces = m_platform.pasteReplacesSelection();
    // Kept because restore() compares the clipboard's text with it.
    m_result = c.result;
    clipboard->setText(m_result, QClipboard::Clipboard);
    // Where a paste would land beside the selection, the delete key goes first to remove the
    // source text.
    m_platform.paste(!replaces);
    m_wait.start(m_platform.tellsClipboardFetched() ? FetchTimeoutMs : BlindWaitMs);
}

void SelectionCommand::restore() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool saved = m_saved && !m_saved->formats().isEmpty();
    // Where the window system does not tell who holds the clipboard, the result still on it says so.
    const bool stillOurs = clipboard->ownsClipboard() || clipboard->text(QClipboard::Clipboard) == m_result;
    switch (planRestore(m_hadOwner, saved, stillOurs)) {
    case Restore::Saved:
        // The clipboard takes ownership of the data, hence release().
        clipboard->setMimeData(m_saved.release(), QClipboard::Clipboard);
        break;
    case Restore::Clear:
        clipboard->clear(QClipboard::Clipboard);
        break;
    case Restore::KeepResult:
        m_notify(NotRestoredText);
        break;
    case Restore::Leave:
        break;
    }
    finish();
}

void SelectionCommand::finish() {
    m_saved.reset();
    m_source.clear();
    m_result.clear();
    // Cleared, like the texts, before the signal, so that a slot on finished() may call run() at
    // once.
    m_busy = false;
    emit finished();
}

} // namespace selection
