/*
 * Paints and navigates a long text line by line, with the vertical scroll bar's value as the index
 * of the first line shown. Painting, hit testing and scrolling lay lines out afresh through
 * layOut, so they agree on where each row stands and no heights are stored. Keyboard moves, clicks
 * and drags become an offset into m_text and pass through moveCursor to setSelection, which
 * scrolls, repaints and reports to assistive technology. Offsets are looked up in m_lines, so it
 * must be the index of the very text in m_text. A new text, size or font calls for
 * updateScrollBars, because the scroll range depends on how the last lines wrap.
 */
#include "widgets/LargeTextView.h"

#include "widgets/Accessibility.h"

#include <QAccessible>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace widgets {

namespace {

// Blank pixels left and right of the text. layOut takes both off the wrap width, painting and
// characterRect add the left one, and positionAt subtracts it; they must agree or clicks miss the
// character shown.
constexpr int Margin = 3;
// Only so much of one line is laid out: a view line is never wider than this anyway.
constexpr qsizetype MaxShownLineLength = 10000;

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

// The index starts out holding 0, so even an empty text has one line. "a\nb\n" gives 0, 2, 4: a
// final LF opens an empty last line.
LargeTextView::Lines LargeTextView::indexLines(QStringView text) {
    Lines lines;
    for (qsizetype lf = text.indexOf(u'\n'); lf >= 0; lf = text.indexOf(u'\n', lf + 1))
        lines.starts.push_back(lf + 1);
    return lines;
}

LargeTextView::LargeTextView(QWidget* parent) : QAbstractScrollArea(parent) {
    // The static's initialiser runs once, at the first construction, so the factory is installed
    // once however many views there are.
    static const bool accessible = [] {
        QAccessible::installFactory(largeTextViewAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    // A bar that came and went would change the width the lines wrap at, and with it the range the
    // bar is given.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void LargeTextView::setText(QString text) {
    // The index is made before the text is moved from.
    Lines lines = indexLines(text);
    setText(std::move(text), std::move(lines));
}

void LargeTextView::setText(QString text, Lines lines) {
    // Text and index are replaced together, before updateScrollBars lays out lines from them. The
    // old text is kept for the accessibility event below.
    const QString old = std::exchange(m_text, std::move(text));
    m_lines = std::move(lines);
    m_anchor = m_cursor = 0;
    verticalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
    if (QAccessible::isActive()) {
        // The change as text removed and inserted, with the texts themselves up to a size a
        // screen reader is given at once.
        constexpr qsizetype Told = qsizetype(1) << 16;
        QAccessibleTextUpdateEvent update(this, 0, old.left(Told), m_text.left(Told));
        QAccessible::updateAccessibility(&update);
    }
    accessibleSelectionChanged();
}

void LargeTextView::accessibleSelectionChanged() {
    // Accessibility events carry int offsets, so positions beyond that range are reported as its
    // maximum.
    const auto offset = [](qsizetype p) {
        return int(std::min<qsizetype>(p, std::numeric_limits<int>::max()));
    };
    QAccessibleTextCursorEvent caret(this, offset(m_cursor));
    QAccessible::updateAccessibility(&caret);
    // The selection only when it changed; none is none wherever the caret is.
    std::pair<qsizetype, qsizetype> selected(std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor));
    if (selected.first == selected.second)
        selected = {};
    if (selected == m_toldSelection)
        return;
    m_toldSelection = selected;
    QAccessibleTextSelectionEvent selection(this, offset(selected.first), offset(selected.second));
    QAccessible::updateAccessibility(&selection);
}

qsizetype LargeTextView::lineOf(qsizetype position) const {
    const auto& s = m_lines.starts;
    return static_cast<qsizetype>(std::upper_bound(s.begin(), s.end(), position) - s.begin()) - 1;
}

// The line must lie in 0 to lineCount() - 1; it is not checked here.
qsizetype LargeTextView::lineStart(qsizetype line) const {
    return m_lines.starts[static_cast<size_t>(line)];
}

qsizetype LargeTextView::lineEnd(qsizetype line) const {
    // The last line has no LF to leave out, so it runs to the end of the text, a final CR
    // included.
    if (line + 1 >= lineCount())
        return m_text.size();
    qsizetype end = lineStart(line + 1) - 1; // the LF
    if (end > lineStart(line) && m_text.at(end - 1) == u'\r')
        --end;
    return end;
}

// At least 1, since visibleLines divides by it.
int LargeTextView::lineHeight() const {
    return std::max(1, fontMetrics().lineSpacing());
}

// Counts unwrapped rows, so it is only an estimate where lines wrap. The minimum of 1 lets the
// page keys move even in a very low view.
int LargeTextView::visibleLines() const {
    return std::max(1, viewport()->height() / lineHeight());
}

qsizetype LargeTextView::firstVisibleLine() const {
    return verticalScrollBar()->value();
}

qreal LargeTextView::layOut(QTextLayout& layout, qsizetype line) const {
    const qsizetype start = lineStart(line);
    // What lies beyond the limit is not drawn or reachable by mouse, but stays in m_text for the
    // keyboard, selection and copying.
    const qsizetype length = std::min(lineEnd(line) - start, MaxShownLineLength);
    layout.setText(m_text.mid(start, length));
    layout.setFont(font());
    QTextOption option;
    // A word wider than the view is broken inside, which is why no horizontal scroll bar is
    // needed.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal width = std::max(1, viewport()->width() - 2 * Margin);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(width);
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    layout.endLayout();
    // No line counts as lower than one row, so the loops that add up heights always advance.
    return std::max<qreal>(y, lineHeight());
}

// This is a full layout each time, so callers stop adding heights once the view is filled.
qreal LargeTextView::heightOf(qsizetype line) const {
    QTextLayout layout;
    return layOut(layout, line);
}

void LargeTextView::updateScrollBars() {
    // The last value shows the last lines that fit, as many rows as they wrap to.
    const qreal room = viewport()->height();
    qsizetype first = lineCount();
    for (qreal used = 0; first > 0; --first) {
        used += heightOf(first - 1);
        if (used > room)
            break;
    }
    // When the last line alone is taller than the view, first is still lineCount(), which is no
    // valid line; the last line is then the limit.
    const qsizetype maxFirst = std::min(first, lineCount() - 1);
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<qsizetype>(maxFirst, INT_MAX)));
    verticalScrollBar()->setPageStep(visibleLines());
    verticalScrollBar()->setSingleStep(1);
}

void LargeTextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new width wraps the lines differently and a new height holds more or fewer, so the range
    // is worked out again.
    updateScrollBars();
}

void LargeTextView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // Setting the same text again renews the scroll range for the new row heights; it also puts
    // the caret and the view back at the start. The arguments are copies, so the members can be
    // passed while they are replaced.
    if (event->type() == QEvent::FontChange)
        setText(m_text, m_lines);
}

void LargeTextView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const qsizetype selStart = std::min(m_anchor, m_cursor);
    const qsizetype selEnd = std::max(m_anchor, m_cursor);
    const QPalette& pal = palette();
    const qreal bottom = viewport()->height();
    qreal y = 0;
    for (qsizetype line = firstVisibleLine(); line < lineCount() && y < bottom; ++line) {
        QTextLayout layout;
        const qreal height = layOut(layout, line);
        const qsizetype start = lineStart(line);
        const qsizetype length = layout.text().size();
        QList<QTextLayout::FormatRange> selections;
        // Cuts the selection to this line's shown part. For selection 3 to 12 and a line at 5 with
        // 4 characters, from is 0 and to is 4; a selection ending before the line gives a negative
        // to and is skipped.
        const qsizetype from = std::max(selStart, start) - start;
        const qsizetype to = std::min(selEnd, start + length) - start;
        if (to > from) {
            QTextLayout::FormatRange r;
            r.start = static_cast<int>(from);
            r.length = static_cast<int>(to - from);
            r.format.setBackground(pal.brush(QPalette::Highlight));
            r.format.setForeground(pal.brush(QPalette::HighlightedText));
            selections.append(r);
        }
        const QPointF origin(Margin, y);
        layout.draw(&p, origin, selections);
        // The caret may stand beyond the shown part, past the length limit or between CR and LF;
        // it is then drawn at the end of what is shown.
        if (hasFocus() && lineOf(m_cursor) == line)
            layout.drawCursor(&p, origin, static_cast<int>(std::min(m_cursor - start, length)));
        y += height;
    }
}

QRect LargeTextView::characterRect(qsizetype position) const {
    const qsizetype line = lineOf(std::clamp<qsizetype>(position, 0, m_text.size()));
    if (line < firstVisibleLine())
        return {};
    qreal y = 0;
    for (qsizetype l = firstVisibleLine(); l < line; ++l) {
        y += heightOf(l);
        // Stopping at the lower edge keeps a far-off position from costing a layout of every line
        // up to it.
        if (y >= viewport()->height())
            return {};
    }
    QTextLayout layout;
    layOut(layout, line);
    const int length = int(layout.text().size());
    const int at = int(std::min<qsizetype>(position - lineStart(line), length));
    const QTextLine row = layout.lineForTextPosition(at);
    if (!row.isValid())
        return {};
    const qreal x = row.cursorToX(at);
    // Its width, where the next character stands on the same row; else an average one's.
    const bool nextOnRow = at < length && layout.lineForTextPosition(at + 1).lineNumber() == row.lineNumber();
    const qreal width = nextOnRow ? row.cursorToX(at + 1) - x : fontMetrics().averageCharWidth();
    // At least one pixel wide and rounded outward, since an empty rectangle means out of view.
    return QRectF(Margin + x, y + row.y(), std::max<qreal>(1, width), row.height()).toAlignedRect();
}

qsizetype LargeTextView::positionAt(const QPoint& point) const {
    // Above the view: the line before the first shown, at its last row.
    qsizetype line = firstVisibleLine();
    qreal top = 0;
    if (point.y() < 0 && line > 0) {
        --line;
        // The line ends where the view begins, so its rows have negative tops. A drag above the
        // view thus reaches the previous line, and setSelection scrolls to it.
        top = -heightOf(line);
    }
    for (;; ++line) {
        QTextLayout layout;
        const qreal height = layOut(layout, line);
        // The last line takes any point below it, which also ends the loop.
        if (point.y() < top + height || line + 1 >= lineCount()) {
            QTextLine row = layout.lineAt(0);
            // Picks the last row whose top is not below the point. With top 40 and rows at 0, 15
            // and 30, a point at 57 is past 55 but not 70, so it falls in the second row.
            for (int i = 1; i < layout.lineCount() && point.y() >= top + layout.lineAt(i).y(); ++i)
                row = layout.lineAt(i);
            if (!row.isValid())
                return lineStart(line);
            return lineStart(line) + row.xToCursor(point.x() - Margin);
        }
        top += height;
    }
}

void LargeTextView::setSelection(qsizetype anchor, qsizetype cursor) {
    // The cursor may come before the anchor; readers take the smaller and larger of the two. Both
    // are set before the calls below, which read them.
    m_anchor = std::clamp<qsizetype>(anchor, 0, m_text.size());
    m_cursor = std::clamp<qsizetype>(cursor, 0, m_text.size());
    ensureCursorVisible();
    viewport()->update();
    accessibleSelectionChanged();
}

void LargeTextView::moveCursor(qsizetype position, bool keepAnchor) {
    setSelection(keepAnchor ? m_anchor : position, position);
}

void LargeTextView::ensureCursorVisible() {
    const qsizetype line = lineOf(m_cursor);
    QScrollBar* v = verticalScrollBar();
    if (line < v->value()) {
        v->setValue(static_cast<int>(line));
        return;
    }
    // Below the view: the lines up to the cursor's line, from the top, are more than it holds.
    const qreal room = viewport()->height();
    qreal used = 0;
    for (qsizetype l = v->value(); l <= line && used <= room; ++l)
        used += heightOf(l);
    if (used <= room)
        return;
    // Then the cursor's line goes to the bottom, with the lines before it that fit.
    qsizetype top = line;
    for (used = heightOf(line); top > 0; --top) {
        used += heightOf(top - 1);
        if (used > room)
            break;
    }
    v->setValue(static_cast<int>(top));
}

// Cuts from the stored text, so line breaks come out as they were, CR included.
QString LargeTextView::selectedText() const {
    const qsizetype from = std::min(m_anchor, m_cursor);
    return m_text.mid(from, std::max(m_anchor, m_cursor) - from);
}

void LargeTextView::copy() {
    // Without a selection the clipboard keeps what it holds.
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

void LargeTextView::selectAll() {
    // Does not go through setSelection, so the view stays where it is instead of scrolling to the
    // end.
    m_anchor = 0;
    m_cursor = m_text.size();
    viewport()->update();
    accessibleSelectionChanged();
}

void LargeTextView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    const bool keep = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const qsizetype line = lineOf(m_cursor);
    const qsizetype column = m_cursor - lineStart(line);
    // Keeps the column, counted from the start of the text line and not of the wrapped row. From
    // column 8 to a line of 5 characters it stops at 5, and the next move starts from column 5.
    auto toLine = [&](qsizetype target) {
        target = std::clamp<qsizetype>(target, 0, lineCount() - 1);
        return std::min(lineStart(target) + column, lineEnd(target));
    };
    switch (event->key()) {
    case Qt::Key_Left:
        // From a line's start the caret goes to the previous line's end, so a CR LF is crossed in
        // one step.
        moveCursor(m_cursor == lineStart(line) ? (line > 0 ? lineEnd(line - 1) : 0) : m_cursor - 1, keep);
        break;
    case Qt::Key_Right:
        // The test is >= because setSelection can leave the caret between CR and LF, past the
        // line's end.
        moveCursor(m_cursor >= lineEnd(line) ? (line + 1 < lineCount() ? lineStart(line + 1) : m_cursor)
                                             : m_cursor + 1,
                   keep);
        break;
    case Qt::Key_Up:
        moveCursor(toLine(line - 1), keep);
        break;
    case Qt::Key_Down:
        moveCursor(toLine(line + 1), keep);
        break;
    case Qt::Key_PageUp:
        // The page is scrolled first; moveCursor then scrolls further only if the caret's line is
        // still out of view.
        verticalScrollBar()->setValue(verticalScrollBar()->value() - visibleLines());
        moveCursor(toLine(line - visibleLines()), keep);
        break;
    case Qt::Key_PageDown:
        verticalScrollBar()->setValue(verticalScrollBar()->value() + visibleLines());
        moveCursor(toLine(line + visibleLines()), keep);
        break;
    case Qt::Key_Home:
        moveCursor(ctrl ? 0 : lineStart(line), keep);
        break;
    case Qt::Key_End:
        moveCursor(ctrl ? m_text.size() : lineEnd(line), keep);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
}

void LargeTextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    moveCursor(positionAt(event->position().toPoint()), event->modifiers().testFlag(Qt::ShiftModifier));
    event->accept();
}

void LargeTextView::mouseReleaseEvent(QMouseEvent* event) {
    event->setAccepted(event->button() == Qt::LeftButton);
}

void LargeTextView::mouseMoveEvent(QMouseEvent* event) {
    // A move event names no button of its own, so the buttons held down are asked for.
    if (event->buttons().testFlag(Qt::LeftButton))
        moveCursor(positionAt(event->position().toPoint()), true);
}

void LargeTextView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype pos = positionAt(event->position().toPoint());
    const qsizetype line = lineOf(pos);
    qsizetype from = pos;
    qsizetype to = pos;
    // Both searches stay within the line. In "foo bar_1" a double click at 6 selects 4 to 9; with
    // no word character on either side the selection is empty and only the caret moves.
    while (from > lineStart(line) && isWordChar(m_text.at(from - 1)))
        --from;
    while (to < lineEnd(line) && isWordChar(m_text.at(to)))
        ++to;
    setSelection(from, to);
}

QMenu* LargeTextView::createContextMenu() {
    // Qt's own text boxes' items, in the words and with the shortcuts they show them with.
    auto caption = [](const char* text, QKeySequence::StandardKey key) {
        // The text is the key into Qt's own translations, so it must match Qt's source string
        // exactly, ampersand included.
        QString shown = QCoreApplication::translate("QWidgetTextControl", text);
        // The shortcut is only text after a tab, which the menu shows in its shortcut column;
        // keyPressEvent does the work.
        if (!QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
            QGuiApplication::styleHints()->showShortcutsInContextMenus())
            shown += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
        return shown;
    };
    // The view is the parent, but a caller may delete the menu sooner, as contextMenuEvent does.
    // The items' enabled states are set once here, so each use needs a new menu.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("txtLogMenu"));
    QAction* copyAction = menu->addAction(caption("&Copy", QKeySequence::Copy), this, &LargeTextView::copy);
    copyAction->setObjectName(QStringLiteral("edit-copy"));
    copyAction->setEnabled(hasSelection());
    menu->addSeparator();
    QAction* all =
        menu->addAction(caption("Select All", QKeySequence::SelectAll), this, &LargeTextView::selectAll);
    all->setObjectName(QStringLiteral("select-all"));
    all->setEnabled(!m_text.isEmpty());
    return menu;
}

void LargeTextView::contextMenuEvent(QContextMenuEvent* event) {
    // exec returns once the menu has closed, and the menu is deleted then instead of piling up
    // under the view.
    std::unique_ptr<QMenu> menu(createContextMenu());
    menu->exec(event->globalPos());
}

void LargeTextView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The caret is drawn only with the focus, so gaining or losing it needs a repaint.
    viewport()->update();
}

void LargeTextView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace widgets
