#pragma once

#include <QMimeData>

#include <memory>

namespace selection {

/// What the clipboard gets once the target program has pasted the result from it.
enum class Restore {
    Saved,      ///< what it held before, as it was saved
    Clear,      ///< nothing: it held nothing before
    KeepResult, ///< its owner held something that could not be read: the result stays, and the user is told
    Leave,      ///< another program has taken the clipboard meanwhile: what it put there stays
};

/// The restore after a paste. `hadOwner`: a program held the clipboard before; `saved`: what it
/// held was read (some format); `stillOurs`: this program still holds the clipboard, with the
/// result on it.
Restore planRestore(bool hadOwner, bool saved, bool stillOurs);

/// A copy of every format of `data` (null gives an empty copy), read now: it outlives the
/// program that owned the clipboard.
std::unique_ptr<QMimeData> copyOf(const QMimeData* data);

} // namespace selection
