/*
 * Asks the C library for the text of an error number, and finds the reasons Qt words itself by
 * comparing them with Qt's own wording for the same numbers.
 */
#include "SystemReason.h"

#include <cerrno>
#include <cstring>

namespace base {

QString systemReason(int error) {
    char buffer[256] = {};
#if defined(_WIN32)
    strerror_s(buffer, sizeof buffer, error);
    const char* text = buffer;
#elif defined(__GLIBC__) && defined(_GNU_SOURCE)
    // This strerror_r may return a string of its own and leave buffer untouched.
    const char* text = strerror_r(error, buffer, sizeof buffer);
#else
    const char* text = strerror_r(error, buffer, sizeof buffer) == 0 ? buffer : "Unknown error";
#endif
    return QString::fromLocal8Bit(text);
}

QString inUserLanguage(const QString& reason) {
    for (const int error : {ENOENT, EACCES, ENOSPC, EMFILE})
        if (reason == qt_error_string(error))
            return systemReason(error);
    return reason;
}

} // namespace base
