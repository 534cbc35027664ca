/*
 * Makes windows readable for screen readers in two separate ways. One pass over a window's widgets
 * fills in missing accessible names from what they already show. An adapter, made on request,
 * turns offsets into cursors on a text box's own document, so it keeps no copy of the text that
 * could go stale; edits take the same path and do nothing while the box is read-only.
 */
#include "widgets/Accessibility.h"

#include "widgets/TextBox.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QGroupBox>
#include <QLabel>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

namespace widgets {

namespace {

QString captionOf(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(w))
        return box->title();
    return QString();
}

void name(QWidget* w) {
    // A name that is already set wins, so a second run leaves the names of the first alone.
    if (!w->accessibleName().isEmpty())
        return;
    QString text = w->toolTip();
    if (text.isEmpty())
        text = captionOf(w);
    // A button "&Close" without a tooltip is named "Close". The marks go before the emptiness
    // test, so that a caption of nothing but marks and spaces also falls back to the object name.
    text.remove(QLatin1Char('&'));
    if (text.trimmed().isEmpty())
        text = w->objectName();
    if (!text.isEmpty())
        w->setAccessibleName(text);
}

/// A TextBox for assistive technology. Offsets are the document's positions, one for each
/// character and each line break.
class TextBoxAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit TextBoxAccessible(TextBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The caller gets a bare void*, so each cast has to pick the right base first: the bases
        // lie at different addresses within the object.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        s.selectableText = true;
        s.readOnly = box()->isReadOnly();
        s.editable = !s.readOnly;
        return s;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return text(0, characterCount());
        return QAccessibleWidget::text(t);
    }

    // Selection and caret.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        const QTextCursor c = box()->textCursor();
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
        c.clearSelection();
        box()->setTextCursor(c);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0)
            box()->setTextCursor(cursor(startOffset, endOffset));
    }
    int cursorPosition() const override { return box()->textCursor().position(); }
    void setCursorPosition(int position) override { box()->setTextCursor(cursor(position, position)); }

    // Text.
    QString text(int startOffset, int endOffset) const override {
        QString t = cursor(startOffset, endOffset).selectedText();
        // One character replaces one separator, so offsets into the returned string still match
        // document positions; CR LF would shift all that follows the first break.
        for (QChar& c : t)
            if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = u'\n';
        return t;
    }
    // Qt also counts the separator that ends the last block, which is no part of the text: an
    // empty document reports 1 and gives 0 here.
    int characterCount() const override { return box()->document()->characterCount() - 1; }

    QRect characterRect(int offset) const override {
        const QRect r = box()->cursorRect(cursor(offset, offset));
        const int width = box()->fontMetrics().averageCharWidth();
        return QRect(box()->viewport()->mapToGlobal(r.topLeft()), QSize(width, r.height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        return box()->cursorForPosition(box()->viewport()->mapFromGlobal(point)).position();
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        box()->setTextCursor(cursor(startIndex, endIndex));
        box()->ensureCursorVisible();
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return QString();
    }

    // Editing, as typing would.
    void deleteText(int startOffset, int endOffset) override {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        if (box()->isReadOnly())
            return;
        QTextCursor c = cursor(startOffset, endOffset);
        // Inserting replaces the selected range: deleteText passes an empty string, insertText an
        // empty range. Setting the cursor afterwards puts the caret behind the new text.
        c.insertText(text);
        box()->setTextCursor(c);
    }

private:
    TextBox* box() const { return static_cast<TextBox*>(widget()); }
    QTextCursor cursor(int anchor, int position) const {
        const int last = characterCount();
        QTextCursor c(box()->document());
        // Offsets from outside may lie beyond the text and are moved to its nearest end. The
        // anchor has to be set first, since a plain move takes the anchor along.
        c.setPosition(std::clamp(anchor, 0, last));
        c.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
        return c;
    }
};

} // namespace

void nameForAccessibility(QWidget* window) {
    name(window);
    // The search goes down through all levels but finds the widgets that exist now; those created
    // later stay unnamed until another call.
    for (QWidget* w : window->findChildren<QWidget*>())
        name(w);
}

QAccessibleInterface* textBoxAccessible(const QString& className, QObject* object) {
    // Qt asks with the object's class name and then with those of its base classes, so a class
    // derived from TextBox is served too. Null lets other factories answer.
    if (className != QLatin1String(TextBox::staticMetaObject.className()))
        return nullptr;
    auto* box = qobject_cast<TextBox*>(object);
    return box ? new TextBoxAccessible(box) : nullptr;
}

} // namespace widgets
