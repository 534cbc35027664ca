#pragma once

#include <QAction>
#include <QPointer>

#include <deque>
#include <functional>

namespace mainwindow {

/// The commands given while a run is in progress, kept in the order given until it has ended.
class WaitingCommands {
public:
    /// Keeps `command` behind the others; `from` is the menu item or button that gave it, if any.
    void add(QAction* from, std::function<void()> command);
    bool empty() const { return m_waiting.empty(); }
    /// Forgets every command kept (the window is closing).
    void clear() { m_waiting.clear(); }
    /// Carries out the commands in the order given as long as `idle` holds: a command may start
    /// another run, and the rest wait for that one. A command whose item or button is disabled
    /// by its turn is dropped, as a click on it would be.
    void carryOut(const std::function<bool()>& idle);

private:
    struct Waiting {
        QPointer<QAction> from;
        std::function<void()> command;
    };
    std::deque<Waiting> m_waiting;
};

} // namespace mainwindow
