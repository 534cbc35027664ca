#pragma once

#include "widgets/LargeTextView.h"

#include <QWidget>

/// The report window of a run: one read-only box `txtLog` whose text the user can select and
/// copy. Not modal; closing it discards it with its text.
///
/// A report can be hundreds of megabytes: `txtLog` is a view that lays out only the lines it
/// shows, wrapped at its width, for a report of any size.
class frmLog : public QWidget {
    Q_OBJECT

public:
    /// A report text made ready for the window, with its line index built here, off the
    /// window's thread.
    struct Report {
        QString text;
        widgets::LargeTextView::Lines lines;
    };
    /// Safe to call on any thread.
    static Report prepareReport(QString text);

    explicit frmLog(QWidget* parent = nullptr);

    void setReport(Report report);
    /// The report text as it was set.
    const QString& text() const { return m_text; }
    widgets::LargeTextView* txtLog() const { return m_txtLog; }

private:
    QString m_text;
    widgets::LargeTextView* m_txtLog = nullptr;
};
