/*
 * Shows a finished report in a fixed-size tool window. The slow part, indexing the lines, is done
 * by prepareReport without touching a window, and setReport then moves the text and its index into
 * place.
 */
#include "report/frmLog.h"

#include "widgets/Twips.h"

namespace {

// The window's client area, given in twips.
constexpr int ClientWidth = widgets::twipsToPixels(4575);
constexpr int ClientHeight = widgets::twipsToPixels(4350);
constexpr int BoxHeight = widgets::twipsToPixels(4335);

} // namespace

frmLog::Report frmLog::prepareReport(QString text) {
    Report report;
    // The index is built before the text is moved away; in the other order it would be an index of
    // an emptied string.
    report.lines = widgets::LargeTextView::indexLines(text);
    report.text = std::move(text);
    return report;
}

frmLog::frmLog(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("Отчет о переводе"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(ClientWidth, ClientHeight);
    m_txtLog = new widgets::LargeTextView(this);
    m_txtLog->setObjectName(QStringLiteral("txtLog"));
    m_txtLog->setAccessibleName(QStringLiteral("Отчет о переводе"));
    m_txtLog->setGeometry(0, 0, ClientWidth, BoxHeight);
}

void frmLog::setReport(Report report) {
    m_text = std::move(report.text);
    m_txtLog->setText(m_text, std::move(report.lines));
}
