#pragma once

#include "base/Expected.h"

#include <QString>

namespace files {

/// Why reading or writing a document failed. The windows and the console program turn it into
/// their own texts.
enum class FileErrorKind {
    Missing,           ///< read: no file of that name
    NotAFile,          ///< read: a folder, device, pipe or socket, which could block or never end
    TooLarge,          ///< read: larger than maxDocumentBytes
    CannotOpen,        ///< read: the file exists but cannot be opened; `reason` says why
    CannotRead,        ///< read: a read failed part-way; `reason` says why
    NotText,           ///< read: the text holds NUL characters
    NotRtf,            ///< read: a ".rtf" name whose bytes are no RTF document
    UnknownEncoding,   ///< read: the forced encoding's name is unknown; `reason` holds the name
    CannotWrite,       ///< write: opening, writing, flushing or replacing failed; `reason` says why
    UnsupportedTarget, ///< write: the target is a block device or a socket, which is never written
};

struct FileError {
    FileErrorKind kind = FileErrorKind::CannotWrite;
    QString path;   ///< the file as the caller named it
    QString reason; ///< the system's reason (strerror text) where there is one, else empty
};

template <class T> using FileResult = base::Expected<T, FileError>;

} // namespace files
