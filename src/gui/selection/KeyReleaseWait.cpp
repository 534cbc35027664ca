/*
 * Polls a key test on a timer and hands control to one stored function, which is called once and
 * dropped.
 */
#include "selection/KeyReleaseWait.h"

#include <utility>

namespace selection {

namespace {

constexpr int PollMs = 20;
constexpr int PollLimit = 150; // three seconds

} // namespace

KeyReleaseWait::KeyReleaseWait(std::function<bool()> keysDown, QObject* parent)
    : QObject(parent), m_keysDown(std::move(keysDown)) {
    m_timer.setInterval(PollMs);
    connect(&m_timer, &QTimer::timeout, this, &KeyReleaseWait::poll);
}

void KeyReleaseWait::start(std::function<void()> then) {
    m_then = std::move(then);
    m_polls = 0;
    if (!m_keysDown()) {
        m_timer.stop();
        std::exchange(m_then, nullptr)();
        return;
    }
    m_timer.start();
}

void KeyReleaseWait::poll() {
    // Only polls that find keys down count: the 150th ends the wait, 150 × 20 ms = 3 s.
    if (m_keysDown() && ++m_polls < PollLimit)
        return;
    m_timer.stop();
    // Emptied before the call, so `then` may itself call start().
    if (auto then = std::exchange(m_then, nullptr))
        then();
}

} // namespace selection
