#include "mainwindow/WaitingCommands.h"

#include <utility>

namespace mainwindow {

void WaitingCommands::add(QAction* from, std::function<void()> command) {
    m_waiting.push_back({from, std::move(command)});
}

void WaitingCommands::carryOut(const std::function<bool()>& idle) {
    // Taken off before it runs: a command may clear the queue (a close) or add to it.
    while (idle() && !m_waiting.empty()) {
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (!next.from || next.from->isEnabled())
            next.command();
    }
}

} // namespace mainwindow
