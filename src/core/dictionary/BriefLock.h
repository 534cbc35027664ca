#pragma once

#include <mutex>
#include <thread>

namespace dictionary {

/// Takes a mutex that is held only briefly: it tries for a while before it sleeps. Under load a
/// thread woken to take a mutex just freed comes tens of microseconds later, longer than the
/// dictionary's holds last, so sleeping threads would wait far longer than the holds themselves.
[[nodiscard]] inline std::unique_lock<std::mutex> lockBriefly(std::mutex& mutex) {
    for (int tries = 0; tries < 256; ++tries)
        if (mutex.try_lock())
            return std::unique_lock(mutex, std::adopt_lock);
        else
            std::this_thread::yield();
    return std::unique_lock(mutex);
}

} // namespace dictionary
