/*
 * Supplies what assistive technology needs from the program's windows: spoken names for widgets,
 * and text interfaces for two custom text controls. The two factories at the end wrap a matching
 * control in an adapter that keeps no copy of the text: queries and changes go straight to the
 * control, so answers follow its current state. The TextBox adapter works through text cursors on
 * the document and can also edit. The LargeTextView adapter only reads and selects; it answers
 * line queries from the view's own index and passes other boundaries to a short-lived stretch of
 * text. Naming is independent of the adapters and runs once over a window's widget tree.
 */
#include "widgets/Accessibility.h"

#include "widgets/LargeTextView.h"
#include "widgets/TextBox.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QGroupBox>
#include <QLabel>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace widgets {

namespace {

// An empty result, as for an input box, sends name() on to the object name.
QString captionOf(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(w))
        return box->title();
    return QString();
}

// A name already set wins, so a second run changes nothing. The access-key mark is stripped from
// whichever text was taken: "&Open" becomes "Open". A text of nothing but spaces or "&" falls
// through to the object name, and a widget without that either stays unnamed.
void name(QWidget* w) {
    if (!w->accessibleName().isEmpty())
        return;
    QString text = w->toolTip();
    if (text.isEmpty())
        text = captionOf(w);
    text.remove(QLatin1Char('&'));
    if (text.trimmed().isEmpty())
        text = w->objectName();
    if (!text.isEmpty())
        w->setAccessibleName(text);
}

// The state of a text control: several lines of selectable text, editable unless read-only.
QAccessible::State textState(QAccessible::State s, bool readOnly) {
    // Only these four flags are overwritten; the rest of the widget's state, such as focus, passes
    // through as it came in.
    s.multiLine = true;
    s.selectableText = true;
    s.readOnly = readOnly;
    s.editable = !readOnly;
    return s;
}

// A text control's texts: its Value is its whole text, the others are the widget's.
template <class TextAccessible> QString textOf(const TextAccessible& control, QAccessible::Text t) {
    // The two-offset text() is the adapter's own.
    if (t == QAccessible::Value)
        return control.text(0, control.characterCount());
    // The qualified call is needed: a plain control.text(t) would come back to the adapter's
    // override, which calls this function, without end.
    return control.QAccessibleWidget::text(t);
}

/// A TextBox for assistive technology. Offsets are the document's positions, one for each
/// character and each line break.
class TextBoxAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit TextBoxAccessible(TextBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    // The pointer travels as void*, so it must first be cast to the exact interface asked for:
    // with several base classes, each base lies at its own address within the object.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        return textState(QAccessibleWidget::state(), box()->isReadOnly());
    }
    QString text(QAccessible::Text t) const override { return textOf(*this, t); }

    // Selection and caret.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        const QTextCursor c = box()->textCursor();
        // There is at most one selection, with index 0. Any other index, or no selection, gives
        // the empty range 0 to 0.
        const bool has = selectionIndex == 0 && c.hasSelection();
        *startOffset = has ? c.selectionStart() : 0;
        *endOffset = has ? c.selectionEnd() : 0;
    }
    int selectionCount() const override { return box()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex != 0)
            return;
        QTextCursor c = box()->textCursor();
        // Clearing drops the anchor and leaves the caret where it is.
        c.clearSelection();
        box()->setTextCursor(c);
    }
    // The start becomes the anchor and the end the caret, so setSelection(0, 8, 3) leaves the
    // caret at 3, while selection() still reports 3 to 8.
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0)
            box()->setTextCursor(cursor(startOffset, endOffset));
    }
    int cursorPosition() const override { return box()->textCursor().position(); }
    void setCursorPosition(int position) override { box()->setTextCursor(cursor(position, position)); }

    // Text.
    QString text(int startOffset, int endOffset) const override {
        // selectedText() returns breaks as Unicode separators. Each is replaced by exactly one
        // character, so the string's length still matches the document's offsets; putting CR LF
        // here would shift everything after a break.
        QString t = cursor(startOffset, endOffset).selectedText();
        for (QChar& c : t)
            if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = u'\n';
        return t;
    }
    // Qt counts the final paragraph separator that even an empty document has. Without the
    // subtraction an empty box would report one character.
    int characterCount() const override { return box()->document()->characterCount() - 1; }

    QRect characterRect(int offset) const override {
        const QRect r = box()->cursorRect(cursor(offset, offset));
        // A caret rectangle says nothing about the character's width, so the font's average width
        // stands in for it.
        const int width = box()->fontMetrics().averageCharWidth();
        return QRect(box()->viewport()->mapToGlobal(r.topLeft()), QSize(width, r.height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        return box()->cursorForPosition(box()->viewport()->mapFromGlobal(point)).position();
    }
    // Bringing the range into view also selects it, so the user's earlier selection is replaced.
    void scrollToSubstring(int startIndex, int endIndex) override {
        box()->setTextCursor(cursor(startIndex, endIndex));
        box()->ensureCursorVisible();
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        // No formatting is reported: the answer is an empty run at the offset asked for.
        return QString();
    }

    // Editing, as typing would.
    void deleteText(int startOffset, int endOffset) override {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // Insertion and deletion both come through here, so this one check covers them. It is needed
    // because a QTextCursor edits the document directly, whatever the widget's read-only setting.
    // Inserting replaces the selected range, and the caret ends up behind the new text.
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        if (box()->isReadOnly())
            return;
        QTextCursor c = cursor(startOffset, endOffset);
        c.insertText(text);
        box()->setTextCursor(c);
    }

private:
    TextBox* box() const { return static_cast<TextBox*>(widget()); }
    QTextCursor cursor(int anchor, int position) const {
        // Offsets from outside may be stale or out of range, and QTextCursor ignores a position
        // beyond the document. With 10 characters, cursor(-3, 50) therefore covers 0 to 10. The
        // first setPosition() moves anchor and caret together, the second only the caret.
        const int last = characterCount();
        QTextCursor c(box()->document());
        c.setPosition(std::clamp(anchor, 0, last));
        c.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
        return c;
    }
};

/// A stretch of a longer text, for Qt's own reading of characters, words and sentences around
/// an offset; it has no caret, selection or place on the screen.
class TextStretch : public QAccessibleTextInterface {
public:
    explicit TextStretch(QString text) : m_text(std::move(text)) {}
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        return m_text.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(m_text.size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return QString();
    }

private:
    QString m_text;
};

/// A LargeTextView for assistive technology; see largeTextViewAccessible().
class LargeTextViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // The role is that of an editable text, but state() reports read-only and interface_cast()
    // offers no editing interface.
    explicit LargeTextViewAccessible(LargeTextView* view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override { return textState(QAccessibleWidget::state(), true); }
    QString text(QAccessible::Text t) const override { return textOf(*this, t); }

    // Selection and caret.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        // The anchor may lie behind the caret after a backward selection; the smaller position is
        // reported as the start.
        const bool has = selectionIndex == 0 && view()->hasSelection();
        *startOffset = has ? offset(std::min(view()->anchorPosition(), view()->cursorPosition())) : 0;
        *endOffset = has ? offset(std::max(view()->anchorPosition(), view()->cursorPosition())) : 0;
    }
    int selectionCount() const override { return view()->hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override {
        // Collapses the selection onto the caret, which stays in place.
        if (selectionIndex == 0)
            view()->setSelection(view()->cursorPosition(), view()->cursorPosition());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0)
            view()->setSelection(startOffset, endOffset);
    }
    int cursorPosition() const override { return offset(view()->cursorPosition()); }
    void setCursorPosition(int position) override { view()->setSelection(position, position); }

    // Text.
    QString text(int startOffset, int endOffset) const override {
        const int from = std::clamp(startOffset, 0, characterCount());
        // The lower bound is `from`, so a reversed range such as 8 to 3 gives an empty string. A
        // negative length would make mid() return everything up to the end.
        const int to = std::clamp(endOffset, from, characterCount());
        return view()->text().mid(from, to - from);
    }
    int characterCount() const override { return offset(view()->text().size()); }

    // This and the next two replace the inherited versions, which start by fetching the text from
    // 0 to characterCount().
    QString textAtOffset(int at, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override {
        return around(at, type, startOffset, endOffset, 0);
    }
    QString textBeforeOffset(int at, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override {
        return around(at, type, startOffset, endOffset, -1);
    }
    QString textAfterOffset(int at, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override {
        return around(at, type, startOffset, endOffset, 1);
    }

    QRect characterRect(int at) const override {
        const QRect r = view()->characterRect(at);
        // An empty rectangle is passed on as empty, since mapping it would name a place on the
        // screen where no character is.
        return r.isEmpty() ? QRect() : QRect(view()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return offset(view()->positionAt(view()->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        view()->setSelection(startIndex, endIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return QString();
    }

private:
    LargeTextView* view() const { return static_cast<LargeTextView*>(widget()); }
    // The interface speaks int while the view counts in qsizetype. Larger positions are held at
    // the maximum: 3000000000 becomes 2147483647 instead of wrapping to a negative number.
    static int offset(qsizetype position) {
        return int(std::min<qsizetype>(position, std::numeric_limits<int>::max()));
    }

    /// The line, word, character... at `at`, or the one before (`step` -1) or after it (1).
    QString around(int at, QAccessible::TextBoundaryType type, int* startOffset, int* endOffset,
                   int step) const {
        const qsizetype count = characterCount();
        at = std::clamp(at, 0, int(count));
        // The whole text is one unit here, so nothing lies before or after it.
        if (type == QAccessible::NoBoundary) {
            *startOffset = 0;
            *endOffset = int(count);
            return step == 0 ? text(0, int(count)) : QString();
        }
        if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
            // A line with its line break, from the view's index.
            const qsizetype line = view()->lineOf(at) + step;
            // Before the first line the empty range stands at 0, after the last at the end of the
            // text. For "ab", CR LF, "cd", offset 1 gives 0 to 4 for its own line, 4 to 6 for the
            // next, and an empty range at 0 for the one before.
            if (line < 0 || line >= view()->lineCount()) {
                *startOffset = *endOffset = step < 0 ? 0 : int(count);
                return QString();
            }
            *startOffset = offset(view()->lineStart(line));
            *endOffset = line + 1 < view()->lineCount() ? offset(view()->lineStart(line + 1)) : int(count);
            return text(*startOffset, *endOffset);
        }
        // Characters, words and sentences as Qt reads them, in the text around the offset.
        constexpr int Reach = 4096;
        // For offset 10000 the stretch runs from 5904 to 14096, and the offset within it is 4096.
        // A word found there at 4090 to 4097 is reported as 9994 to 10001 once `from` is added
        // back. A word or sentence reaching beyond the stretch is seen only up to its edge.
        const int from = std::max(0, at - Reach);
        // The sum is formed in qsizetype because `at` may be close to the largest int; the minimum
        // with `count` brings it back into int range.
        const TextStretch stretch(text(from, int(std::min<qsizetype>(count, qsizetype(at) + Reach))));
        QString found;
        if (step < 0)
            found = stretch.textBeforeOffset(at - from, type, startOffset, endOffset);
        else if (step > 0)
            found = stretch.textAfterOffset(at - from, type, startOffset, endOffset);
        else
            found = stretch.textAtOffset(at - from, type, startOffset, endOffset);
        *startOffset += from;
        *endOffset += from;
        return found;
    }
};

} // namespace

void nameForAccessibility(QWidget* window) {
    name(window);
    // The search takes in descendants at any depth, but only those that exist now: widgets added
    // later need another call.
    for (QWidget* w : window->findChildren<QWidget*>())
        name(w);
}

// Qt offers the class name of the object and then those of its base classes, so a class derived
// from TextBox is also reached. Null means "not mine" and lets Qt go on to other factories. The
// interface returned belongs to Qt's accessibility cache, which deletes it.
QAccessibleInterface* textBoxAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String(TextBox::staticMetaObject.className()))
        return nullptr;
    auto* box = qobject_cast<TextBox*>(object);
    return box ? new TextBoxAccessible(box) : nullptr;
}

// Follows the same rules as textBoxAccessible(), so both factories can be installed side by side
// in either order.
QAccessibleInterface* largeTextViewAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String(LargeTextView::staticMetaObject.className()))
        return nullptr;
    auto* view = qobject_cast<LargeTextView*>(object);
    return view ? new LargeTextViewAccessible(view) : nullptr;
}

} // namespace widgets
