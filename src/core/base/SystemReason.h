#pragma once

#include <QString>

namespace base {

/// The system's reason for the error number `error`, in the user's language: the C library's
/// own text under the locale the program runs in ("No such file or directory", "Нет такого
/// файла или каталога").
QString systemReason(int error);

/// `reason` in the user's language. Qt words a few reasons itself, in English (a missing file,
/// a denied permission, a full disk, too many open files), where for every other error it gives
/// the system's text; those few are given as the system words them, any other text as it is.
QString inUserLanguage(const QString& reason);

} // namespace base
