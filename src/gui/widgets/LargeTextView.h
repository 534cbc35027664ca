#pragma once

#include <QAbstractScrollArea>
#include <QString>

#include <utility>
#include <vector>

class QMenu;
class QTextLayout;

namespace widgets {

/// A read-only view of a text of any size (the report of a long run can be hundreds of megabytes).
/// It keeps the text as one string with an index of its line starts and lays out only the lines
/// it shows, so setting and scrolling cost the same for a small and a huge text. The user can
/// select by mouse and keyboard and copy (Ctrl+C, Ctrl+A, and the context menu of Qt's own text
/// boxes, in the language Qt's translations give it). Lines wrap at the view's width; the
/// vertical scroll bar steps by lines of the text. A screen reader reads it through the text
/// interface of its accessible (widgets::largeTextViewAccessible): its text, caret and selection.
class LargeTextView : public QAbstractScrollArea {
    Q_OBJECT

public:
    /// Where each line begins. Lines end at LF; a CR before it is not shown.
    struct Lines {
        std::vector<qsizetype> starts{0};
    };
    /// One pass over the text; safe to call on any thread.
    static Lines indexLines(QStringView text);

    explicit LargeTextView(QWidget* parent = nullptr);

    void setText(QString text);
    /// Takes a text together with its index made by indexLines.
    void setText(QString text, Lines lines);
    const QString& text() const { return m_text; }
    qsizetype lineCount() const { return static_cast<qsizetype>(m_lines.starts.size()); }

    /// Selection as offsets into text(); the cursor is where keyboard moves start.
    void setSelection(qsizetype anchor, qsizetype cursor);
    bool hasSelection() const { return m_anchor != m_cursor; }
    QString selectedText() const;
    qsizetype cursorPosition() const { return m_cursor; }
    qsizetype anchorPosition() const { return m_anchor; }
    qsizetype firstVisibleLine() const;

    /// The line that holds an offset of text(), where a line starts, and where it ends (before
    /// its CR LF or LF).
    qsizetype lineOf(qsizetype position) const;
    qsizetype lineStart(qsizetype line) const;
    qsizetype lineEnd(qsizetype line) const;
    /// The offset of text() nearest a point of the viewport.
    qsizetype positionAt(const QPoint& viewportPoint) const;
    /// Where the character at an offset of text() is shown, in the viewport's coordinates; an
    /// empty rectangle when it is not in view.
    QRect characterRect(qsizetype position) const;
    /// The context menu: Copy and Select All, as a read-only QPlainTextEdit words them.
    QMenu* createContextMenu();

public slots:
    void copy();
    void selectAll();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void moveCursor(qsizetype position, bool keepAnchor);
    /// Tells assistive technology where the caret and the selection are now.
    void accessibleSelectionChanged();
    void ensureCursorVisible();
    void updateScrollBars();
    int lineHeight() const;
    int visibleLines() const;
    /// Lays out `line` (at most MaxShownLineLength characters of it) wrapped at the view's
    /// width, its first row at 0; gives its height.
    qreal layOut(QTextLayout& layout, qsizetype line) const;
    qreal heightOf(qsizetype line) const;

    QString m_text;
    Lines m_lines;
    qsizetype m_anchor = 0;
    qsizetype m_cursor = 0;
    /// The selection assistive technology was last told of; (0, 0) for none.
    std::pair<qsizetype, qsizetype> m_toldSelection;
};

} // namespace widgets
