#pragma once

class QWidget;

namespace widgets {

/// Gives every widget of a window that has no accessible name one a screen reader can say: its
/// tooltip, else its caption (without the access-key mark), else its object name.
void nameForAccessibility(QWidget* window);

} // namespace widgets
