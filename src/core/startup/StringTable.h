#pragma once

#include "startup/UiLanguage.h"

#include <QList>
#include <QString>

namespace startup {

/// The first and last id of the program's string table (the window captions, menu texts,
/// tooltips and the about window's texts).
constexpr int FirstStringId = 101;
constexpr int LastStringId = 148;

/// The text of one id of the string table in one language, as stored: an "&" marks the next letter
/// as an access key. An id outside the table gives an empty text.
QString LoadResString(int id, Language language);

/// Every id the table holds, in ascending order.
QList<int> stringIds();

} // namespace startup
