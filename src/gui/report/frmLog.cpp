#include "report/frmLog.h"

#include "widgets/Twips.h"

#include <QPlainTextEdit>

namespace {

// The window's client area, given in twips.
constexpr int ClientWidth = widgets::twipsToPixels(4575);
constexpr int ClientHeight = widgets::twipsToPixels(4350);
constexpr int BoxHeight = widgets::twipsToPixels(4335);

} // namespace

frmLog::Report frmLog::prepareReport(QString text) {
    Report report;
    if (text.size() > LargeReportLength)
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
    setReport({});
}

void frmLog::setReport(Report report) {
    const bool large = report.lines.has_value();
    const bool haveLarge = qobject_cast<widgets::LargeTextView*>(m_txtLog) != nullptr;
    if (!m_txtLog || large != haveLarge) {
        delete m_txtLog;
        if (large) {
            m_txtLog = new widgets::LargeTextView(this);
        } else {
            auto* box = new QPlainTextEdit(this);
            box->setReadOnly(true);
            box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            box->setUndoRedoEnabled(false);
            m_txtLog = box;
        }
        m_txtLog->setObjectName(QStringLiteral("txtLog"));
        m_txtLog->setAccessibleName(QStringLiteral("Отчет о переводе"));
        m_txtLog->setGeometry(0, 0, ClientWidth, BoxHeight);
        m_txtLog->show();
    }
    m_text = std::move(report.text);
    if (auto* view = qobject_cast<widgets::LargeTextView*>(m_txtLog))
        view->setText(m_text, std::move(*report.lines));
    else
        static_cast<QPlainTextEdit*>(m_txtLog)->setPlainText(m_text);
}
