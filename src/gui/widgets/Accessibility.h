#pragma once

class QAccessibleInterface;
class QObject;
class QString;
class QWidget;

namespace widgets {

/// Gives every widget of a window that has no accessible name one a screen reader can say: its
/// tooltip, else its caption (without the access-key mark), else its object name.
void nameForAccessibility(QWidget* window);

/// The accessible interface of a TextBox (a factory for QAccessible::installFactory): its text
/// as a screen reader gets it has "\n" for each line break, however the box keeps its lines.
QAccessibleInterface* textBoxAccessible(const QString& className, QObject* object);

/// The accessible interface of a LargeTextView (a factory for QAccessible::installFactory): read-
/// only text whose offsets are those of LargeTextView::text(), a CR LF counting two, as Copy
/// gives it; its caret and selection are the view's. What a screen reader reads by the line, the
/// word or the character it is given from the view's line index and the text around the offset,
/// never from the whole text, which may be hundreds of megabytes.
QAccessibleInterface* largeTextViewAccessible(const QString& className, QObject* object);

} // namespace widgets
