/*
 * Edits the standard letter table in place, with one box for each letter. Each change in a box
 * goes straight into the table passed by the caller, which must therefore outlive the window;
 * there is no cancelling. Each showing reloads the boxes from the table, and reject, reached by
 * the button and by Escape, saves the table before the dialog closes.
 */
#include "tablewindows/frmTableSymbols.h"

#include "tables/StandardTableStore.h"
#include "widgets/ScreenCentre.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tablewindows {

namespace {

constexpr int RowsPerColumn = 11;
constexpr int MaxEntryLength = 3;

} // namespace

frmTableSymbols::frmTableSymbols(engine::StandardTable& table, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_table(table) {
    setObjectName(QStringLiteral("frmTableSymbols"));
    setWindowTitle(QStringLiteral("Таблица символов"));

    frTable = new QGroupBox(QStringLiteral("Таблица символов (Латиница - Русский)"), this);
    frTable->setObjectName(QStringLiteral("frTable"));
    auto* grid = new QGridLayout(frTable);

    // Down the columns in alphabetical order: а б в г д е ё ж з и й | к ... ф | х ... я.
    for (int n = 0; n < engine::LetterCount; ++n) {
        // n is the place on the screen and i the letter's index in the table; names, arrays and
        // the handler use i. With n = 12 the letter stands in column 1, row 1, so its label and
        // box take grid columns 2 and 3.
        const int i = engine::AlphabeticalOrder[static_cast<size_t>(n)];
        const int column = n / RowsPerColumn;
        const int row = n % RowsPerColumn;

        auto* label = new QLabel(engine::GetLetter(i) + QStringLiteral(" ="), frTable);
        label->setObjectName(QStringLiteral("lbl%1").arg(i));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

        auto* box = new QLineEdit(frTable);
        box->setObjectName(QStringLiteral("st%1").arg(i));
        box->setMaxLength(MaxEntryLength);
        box->setToolTip(QStringLiteral("Символы соответствующие букве"));
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 4 + 12);
        label->setBuddy(box);

        grid->addWidget(label, row, column * 2);
        grid->addWidget(box, row, column * 2 + 1);
        lbl[static_cast<size_t>(i)] = label;
        st[static_cast<size_t>(i)] = box;

        connect(box, &QLineEdit::textChanged, this,
                [this, i](const QString& text) { m_table[static_cast<size_t>(i)] = text; });
    }

    cmdClose = new QPushButton(QStringLiteral("Закрыть"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Enter pressed in a box would otherwise press this button and close the window.
    cmdClose->setAutoDefault(false);
    connect(cmdClose, &QPushButton::clicked, this, &frmTableSymbols::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frTable);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    refresh();
}

void frmTableSymbols::refresh() {
    // setText goes through textChanged, which writes the box's text (cut by the box's limit)
    // back into the table.
    for (size_t i = 0; i < st.size(); ++i) {
        // A copy is taken because the textChanged handler writes to this same entry during
        // setText.
        const QString entry = m_table[i];
        st[i]->setText(entry);
        // textChanged is not emitted when the box already holds the cut text. If the entry is
        // "abcd" and the box shows "abc", this assignment is what shortens the entry.
        m_table[i] = st[i]->text();
    }
}

void frmTableSymbols::reject() {
    tables::SaveStandardTable(m_table);
    QDialog::reject();
}

void frmTableSymbols::showEvent(QShowEvent* event) {
    refresh();
    QDialog::showEvent(event);
    widgets::centreOnScreen(this);
}

} // namespace tablewindows
