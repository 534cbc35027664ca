#pragma once

#include "widgets/LargeTextView.h"

#include <QWidget>

#include <optional>

class QPlainTextEdit;

/// The report window of a run: one read-only box `txtLog` whose text the user can select and
/// copy. Not modal; closing it discards it with its text.
///
/// A report of a few hundred kilobytes goes into an ordinary text box that wraps its lines;
/// a larger one, which can be hundreds of megabytes, into a view that lays out only the lines
/// it shows. Both carry the name `txtLog`.
class frmLog : public QWidget {
    Q_OBJECT

public:
    /// A report text made ready for the window; the line index of a large one is built here,
    /// off the window's thread.
    struct Report {
        QString text;
        std::optional<widgets::LargeTextView::Lines> lines;
    };
    /// Reports longer than this go into the large-text view.
    static constexpr qsizetype LargeReportLength = qsizetype(1) << 20;
    /// Safe to call on any thread.
    static Report prepareReport(QString text);

    explicit frmLog(QWidget* parent = nullptr);

    void setReport(Report report);
    /// The report text as it was set.
    const QString& text() const { return m_text; }
    /// The box that shows the report (a QPlainTextEdit or a widgets::LargeTextView).
    QWidget* txtLog() const { return m_txtLog; }

private:
    QString m_text;
    QWidget* m_txtLog = nullptr;
};
