#include "application/frmLoad.h"

#include "startup/StartupPass.h"
#include "widgets/ScreenCentre.h"
#include "widgets/Twips.h"

#include <QLabel>
#include <QPixmap>
#include <QTimer>

namespace {

using widgets::twipsToPixels;

const QString SplashImage = QStringLiteral(":/images/splash.png");

} // namespace

frmLoad::frmLoad(int timerInterval, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmLoad"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(twipsToPixels(4875), twipsToPixels(1380));

    PicLoad = new QLabel(this);
    PicLoad->setObjectName(QStringLiteral("PicLoad"));
    PicLoad->setGeometry(0, 0, twipsToPixels(5000), twipsToPixels(1500));
    PicLoad->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PicLoad->setPixmap(QPixmap(SplashImage));

    lblStatus = new QLabel(PicLoad);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(twipsToPixels(120), twipsToPixels(960), twipsToPixels(4695), twipsToPixels(375));
    lblStatus->setTextFormat(Qt::PlainText);
    QPalette palette = lblStatus->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::HighlightedText));
    lblStatus->setPalette(palette);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setSingleShot(true);
    Timer->setInterval(timerInterval);
    connect(Timer, &QTimer::timeout, this, &frmLoad::timerTick);
}

void frmLoad::load() {
    lblStatus->setText(QStringLiteral("Создание записей в реестре..."));
    startup::runStartupPass(startup::currentProgramLocation());
    lblStatus->setText(OffProgramm == 1 ? QStringLiteral("Закрытие программы...")
                                        : QStringLiteral("Запуск..."));
    Timer->start();
    widgets::centreOnScreen(this);
    show();
}

void frmLoad::timerTick() {
    Timer->stop();
    hide();
    if (OffProgramm == 1)
        emit shutdownFinished();
    else
        emit startupFinished();
}
