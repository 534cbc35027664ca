/*
 * Shows pairs of symbols from a file, a fixed number of rows at a time, with a scroll bar choosing
 * the first row. The model holds the tables and the widgets hold just the rows in view: choosing a
 * table makes the model switch, the scroll range is then set anew, and showRows copies the visible
 * pairs into the boxes. Hiding keeps this state, while an accepted close event ends the window's
 * life.
 */
#include "tablewindows/frmAddSymbols.h"

#include "widgets/MessageBox.h"
#include "widgets/ScreenCentre.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tablewindows {

namespace {

constexpr qsizetype ShownLength = 5;

/// The first five characters of a string, never cutting a surrogate pair in two.
QString shown(const QString& s) {
    // Sizes count UTF-16 units. Four letters followed by a character outside the basic plane make
    // 6 units: n starts at 5, the unit at index 4 is a high surrogate, and n drops to 4.
    qsizetype n = std::min(s.size(), ShownLength);
    if (n == ShownLength && n < s.size() && s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}

QLineEdit* makeRowBox(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    // The boxes take focus by click, so text can be selected and copied, but Tab passes them by.
    box->setFocusPolicy(Qt::ClickFocus);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 6);
    return box;
}

} // namespace

frmAddSymbols::frmAddSymbols(const QString& FullSymbFileName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_fileName(FullSymbFileName) {
    setObjectName(QStringLiteral("frmAddSymbols"));
    setWindowTitle(QStringLiteral("Дополнительные символы"));

    cmbNa = new QComboBox(this);
    cmbNa->setObjectName(QStringLiteral("cmbNa"));
    cmbNa->setEditable(false);

    auto* rows = new QGridLayout;
    for (int k = 0; k < tables::AddSymbolsModel::RowCount; ++k) {
        srcS[k] = makeRowBox(QStringLiteral("srcS%1").arg(k), this);
        lblRavno[k] = new QLabel(QStringLiteral("="), this);
        lblRavno[k]->setObjectName(QStringLiteral("lblRavno%1").arg(k));
        lblRavno[k]->setAlignment(Qt::AlignCenter);
        endS[k] = makeRowBox(QStringLiteral("endS%1").arg(k), this);
        rows->addWidget(srcS[k], k, 0);
        rows->addWidget(lblRavno[k], k, 1);
        rows->addWidget(endS[k], k, 2);
    }
    ScrollS = new QScrollBar(Qt::Vertical, this);
    ScrollS->setObjectName(QStringLiteral("ScrollS"));
    ScrollS->setSingleStep(1);
    ScrollS->setPageStep(tables::AddSymbolsModel::RowCount);
    rows->addWidget(ScrollS, 0, 3, tables::AddSymbolsModel::RowCount, 1);

    cmdClose = new QPushButton(QStringLiteral("Закрыть"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cmbNa);
    layout->addLayout(rows);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The file is read and the widgets are filled before any signal is connected, so tableChosen
    // does not run and read again during construction.
    const tables::SymbolsReadStatus status = m_model.LoadSymbols(m_fileName);
    cmbNa->addItems(m_model.names());
    if (cmbNa->count() > 0)
        cmbNa->setCurrentIndex(m_model.LastIndex());
    updateScrollRange();
    showRows();

    connect(cmbNa, &QComboBox::currentIndexChanged, this, &frmAddSymbols::tableChosen);
    connect(ScrollS, &QScrollBar::valueChanged, this, &frmAddSymbols::showRows);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::hide);

    warnIfMissing(status, parent);
}

void frmAddSymbols::reject() {
    hide();
}

void frmAddSymbols::warnIfMissing(tables::SymbolsReadStatus status, QWidget* parent) {
    if (status == tables::SymbolsReadStatus::Missing)
        widgets::MessageBox::show(parent, QStringLiteral("Файл с символами не найден"), QMessageBox::Warning);
}

void frmAddSymbols::tableChosen(int index) {
    tables::SymbolsReadStatus status = tables::SymbolsReadStatus::Ok;
    // When the model reports no switch, the rows and the scroll position stay as they are.
    if (!m_model.chooseTable(index, m_fileName, status))
        return;
    {
        // Changing the range or the value would emit valueChanged and call showRows in between;
        // with the signals blocked the rows are filled once, by the call below.
        const QSignalBlocker block(ScrollS);
        updateScrollRange();
        ScrollS->setValue(0);
    }
    showRows();
    warnIfMissing(status, this);
}

void frmAddSymbols::updateScrollRange() {
    ScrollS->setRange(0, m_model.scrollMaximum());
    ScrollS->setEnabled(m_model.CountSymbols() > tables::AddSymbolsModel::RowCount);
}

void frmAddSymbols::showRows() {
    const qsizetype top = ScrollS->value();
    for (int k = 0; k < tables::AddSymbolsModel::RowCount; ++k) {
        const qsizetype i = top + k;
        // Rows past the end of a short table are cleared, so nothing of the previous table remains
        // in them.
        const bool has = i < m_model.CountSymbols();
        srcS[k]->setText(has ? shown(m_model.SrcSymbols().at(i)) : QString());
        endS[k]->setText(has ? shown(m_model.EndSymbols().at(i)) : QString());
        // setText leaves the cursor at the end; moving it to the start keeps the beginning of the
        // text in view.
        srcS[k]->setCursorPosition(0);
        endS[k]->setCursorPosition(0);
    }
}

void frmAddSymbols::closeEvent(QCloseEvent* event) {
    // The base class calls reject, which hides the window here, and leaves the event accepted once
    // the window is no longer visible.
    QDialog::closeEvent(event);
    if (event->isAccepted())
        deleteLater();
}

void frmAddSymbols::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centring is done at the first showing, so a window hidden and shown again stays where the
    // user moved it.
    if (m_placed)
        return;
    m_placed = true;
    widgets::centreOnScreen(this);
}

} // namespace tablewindows
