#pragma once

#include <mutex>
#include <thread>

namespace dictionary {

/// Takes a mutex that is held only briefly: it tries for a while before it sleeps. Under load a
/// thread woken to take a mutex just freed comes tens of microseconds later, longer than the
/// dictionary's holds last, so sleeping threads would wait far longer than the holds themselves.
inline void lockBriefly(std::mutex& mutex) {
    for (int tries = 0; tries < 256; ++tries) {
        if (mutex.try_lock())
            return;
        std::this_thread::yield();
    }
    mutex.lock();
}

} // namespace dictionary
