#include "widgets/LargeTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>

namespace widgets {

namespace {

constexpr int Margin = 3;
// Only so much of one line is laid out: a view line is never wider than this anyway.
constexpr qsizetype MaxShownLineLength = 10000;

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

LargeTextView::Lines LargeTextView::indexLines(QStringView text) {
    Lines lines;
    qsizetype longestLength = -1;
    qsizetype start = 0;
    for (;;) {
        const qsizetype lf = text.indexOf(u'\n', start);
        const qsizetype end = lf < 0 ? text.size() : lf;
        if (end - start > longestLength) {
            longestLength = end - start;
            lines.longest = static_cast<qsizetype>(lines.starts.size()) - 1;
        }
        if (lf < 0)
            break;
        start = lf + 1;
        lines.starts.push_back(start);
    }
    return lines;
}

LargeTextView::LargeTextView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void LargeTextView::setText(QString text) {
    Lines lines = indexLines(text);
    setText(std::move(text), std::move(lines));
}

void LargeTextView::setText(QString text, Lines lines) {
    m_text = std::move(text);
    m_lines = std::move(lines);
    m_anchor = m_cursor = 0;
    const qsizetype longest = m_lines.longest;
    const qsizetype length = std::min(lineEnd(longest) - lineStart(longest), MaxShownLineLength);
    m_longestWidth =
        fontMetrics().horizontalAdvance(QStringView(m_text).mid(lineStart(longest), length).toString());
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

qsizetype LargeTextView::lineOf(qsizetype position) const {
    const auto& s = m_lines.starts;
    return static_cast<qsizetype>(std::upper_bound(s.begin(), s.end(), position) - s.begin()) - 1;
}

qsizetype LargeTextView::lineStart(qsizetype line) const {
    return m_lines.starts[static_cast<size_t>(line)];
}

qsizetype LargeTextView::lineEnd(qsizetype line) const {
    if (line + 1 >= lineCount())
        return m_text.size();
    qsizetype end = lineStart(line + 1) - 1; // the LF
    if (end > lineStart(line) && m_text.at(end - 1) == u'\r')
        --end;
    return end;
}

int LargeTextView::lineHeight() const {
    return std::max(1, fontMetrics().lineSpacing());
}

int LargeTextView::visibleLines() const {
    return std::max(1, viewport()->height() / lineHeight());
}

qsizetype LargeTextView::firstVisibleLine() const {
    return verticalScrollBar()->value();
}

void LargeTextView::updateScrollBars() {
    const int pageLines = visibleLines();
    const qsizetype maxFirst = std::max<qsizetype>(0, lineCount() - pageLines);
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<qsizetype>(maxFirst, INT_MAX)));
    verticalScrollBar()->setPageStep(pageLines);
    verticalScrollBar()->setSingleStep(1);
    const int contentWidth = m_longestWidth + 2 * Margin + fontMetrics().averageCharWidth();
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(fontMetrics().averageCharWidth() * 2);
}

void LargeTextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void LargeTextView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        setText(m_text, m_lines);
}

void LargeTextView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const int lh = lineHeight();
    const qsizetype first = firstVisibleLine();
    const qsizetype last = std::min(lineCount() - 1, first + visibleLines());
    const qsizetype selStart = std::min(m_anchor, m_cursor);
    const qsizetype selEnd = std::max(m_anchor, m_cursor);
    const QPalette& pal = palette();
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);

    for (qsizetype line = first; line <= last; ++line) {
        const qsizetype start = lineStart(line);
        const qsizetype length = std::min(lineEnd(line) - start, MaxShownLineLength);
        QTextLayout layout(m_text.mid(start, length), font());
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine tl = layout.createLine();
        if (tl.isValid())
            tl.setPosition(QPointF(0, 0));
        layout.endLayout();

        QList<QTextLayout::FormatRange> selections;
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
        const QPointF origin(Margin - horizontalScrollBar()->value(),
                             static_cast<qreal>((line - first) * lh));
        layout.draw(&p, origin, selections);
        if (hasFocus() && lineOf(m_cursor) == line)
            layout.drawCursor(&p, origin, static_cast<int>(std::min(m_cursor - start, length)));
    }
}

qsizetype LargeTextView::positionAt(const QPoint& point) const {
    qsizetype line =
        firstVisibleLine() + (point.y() < 0 ? -1 - (-point.y() / lineHeight()) : point.y() / lineHeight());
    line = std::clamp<qsizetype>(line, 0, lineCount() - 1);
    const qsizetype start = lineStart(line);
    const qsizetype length = std::min(lineEnd(line) - start, MaxShownLineLength);
    QTextLayout layout(m_text.mid(start, length), font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine tl = layout.createLine();
    layout.endLayout();
    if (!tl.isValid())
        return start;
    const qreal x = point.x() - Margin + horizontalScrollBar()->value();
    return start + tl.xToCursor(x);
}

void LargeTextView::setSelection(qsizetype anchor, qsizetype cursor) {
    m_anchor = std::clamp<qsizetype>(anchor, 0, m_text.size());
    m_cursor = std::clamp<qsizetype>(cursor, 0, m_text.size());
    ensureCursorVisible();
    viewport()->update();
}

void LargeTextView::moveCursor(qsizetype position, bool keepAnchor) {
    setSelection(keepAnchor ? m_anchor : position, position);
}

void LargeTextView::ensureCursorVisible() {
    const qsizetype line = lineOf(m_cursor);
    QScrollBar* v = verticalScrollBar();
    if (line < v->value())
        v->setValue(static_cast<int>(line));
    else if (line >= v->value() + visibleLines())
        v->setValue(static_cast<int>(line - visibleLines() + 1));
}

QString LargeTextView::selectedText() const {
    const qsizetype from = std::min(m_anchor, m_cursor);
    return m_text.mid(from, std::max(m_anchor, m_cursor) - from);
}

void LargeTextView::copy() {
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

void LargeTextView::selectAll() {
    m_anchor = 0;
    m_cursor = m_text.size();
    viewport()->update();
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
    auto toLine = [&](qsizetype target) {
        target = std::clamp<qsizetype>(target, 0, lineCount() - 1);
        return std::min(lineStart(target) + column, lineEnd(target));
    };
    switch (event->key()) {
    case Qt::Key_Left:
        moveCursor(m_cursor == lineStart(line) ? (line > 0 ? lineEnd(line - 1) : 0) : m_cursor - 1, keep);
        break;
    case Qt::Key_Right:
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
    while (from > lineStart(line) && isWordChar(m_text.at(from - 1)))
        --from;
    while (to < lineEnd(line) && isWordChar(m_text.at(to)))
        ++to;
    setSelection(from, to);
}

void LargeTextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copyAction = menu.addAction(tr("&Copy"), this, &LargeTextView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    menu.addSeparator();
    QAction* all = menu.addAction(tr("Select All"), this, &LargeTextView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}

void LargeTextView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void LargeTextView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace widgets
