#include "application/frmAbout.h"

#include "widgets/ScreenCentre.h"
#include "widgets/Twips.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

using widgets::twipsRect;
using widgets::twipsToPixels;

QLineEdit* makeReadOnlyBox(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignCenter);
    QPalette palette = box->palette();
    // The menu colour of the Windows palette; Qt's nearest role is the window background.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    box->setPalette(palette);
    return box;
}

const QRect Text2Design = twipsRect(2640, 1320, 1815, 285);
const QRect Text1Design = twipsRect(2760, 1680, 1575, 285);

// The design's boxes fit its 8-point font; a wider text widens its box about the same centre, so
// the whole line shows, as far as the window allows.
void fitToText(QLineEdit* box, const QRect& design, int windowWidth) {
    const int needed = box->fontMetrics().horizontalAdvance(box->text()) + 12;
    const int width = std::min(std::max(design.width(), needed), windowWidth - 2 * twipsToPixels(120));
    box->setGeometry(design.left() + (design.width() - width) / 2, design.top(), width, design.height());
}

// The purpose text was laid out for an 8-point font; with a larger interface font it would run out
// of its framed box, so the label's font shrinks until the whole text fits.
void fitToBox(QLabel* label) {
    QFont font = label->parentWidget()->font();
    const QRect box = label->contentsRect().adjusted(2, 2, -2, -2);
    constexpr qreal SmallestPointSize = 6.0;
    for (;;) {
        const QRect needed =
            QFontMetrics(font).boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, label->text());
        if ((needed.height() <= box.height() && needed.width() <= box.width()) ||
            font.pointSizeF() <= SmallestPointSize)
            break;
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    label->setFont(font);
}

} // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Извечный диалог <О программе>"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(true);
    setFixedSize(twipsToPixels(7080), twipsToPixels(2700));

    Label = new QLabel(this);
    Label->setObjectName(QStringLiteral("Label"));
    Label->setGeometry(twipsRect(120, 120, 6855, 1095));
    Label->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label->setAlignment(Qt::AlignCenter);
    Label->setWordWrap(true);
    Label->setTextFormat(Qt::PlainText);

    Text2 = makeReadOnlyBox(this, QStringLiteral("Text2"), Text2Design);
    Text1 = makeReadOnlyBox(this, QStringLiteral("Text1"), Text1Design);

    Command1 = new QPushButton(QStringLiteral("Да, да ОК"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(2880, 2160, 1335, 375));
    Command1->setDefault(true);

    // Hiding keeps the window and its texts for the next opening; accept() ends a modal exec().
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
}

void frmAbout::setTexts(const QString& purpose, const QString& author, const QString& contact) {
    // The table's line breaks are CR LF; a label breaks lines at LF alone.
    QString shown = purpose;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Label->setText(shown);
    fitToBox(Label);
    Text2->setText(author);
    Text1->setText(contact);
    fitToText(Text2, Text2Design, width());
    fitToText(Text1, Text1Design, width());
    Text2->setCursorPosition(0);
    Text1->setCursorPosition(0);
}

void frmAbout::showEvent(QShowEvent* event) {
    // Centred on the screen, not over the main window.
    widgets::centreOnScreen(this);
    QDialog::showEvent(event);
}
