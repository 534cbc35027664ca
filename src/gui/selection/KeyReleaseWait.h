#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace selection {

/// Waits for the keys that started the command to be let go, so that the keys sent next are not
/// taken together with a held Shift or Ctrl: asks `keysDown` now and then every 20 ms, and calls
/// the waiting function once no key is down, or after three seconds at most.
class KeyReleaseWait : public QObject {
public:
    explicit KeyReleaseWait(std::function<bool()> keysDown, QObject* parent = nullptr);

    /// Calls `then` at once when no key is down, else once they are let go (or the wait ends);
    /// a wait under way is replaced.
    void start(std::function<void()> then);

private:
    void poll();

    std::function<bool()> m_keysDown;
    QTimer m_timer;
    int m_polls = 0;
    std::function<void()> m_then;
};

} // namespace selection
