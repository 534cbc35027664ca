#include "app/frmLoad.h"

#include "app/ScreenCentre.h"
#include "app/StartupPass.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace {

constexpr int twips(int t) {
    return t / 15;
}

const QString SplashImage = QStringLiteral(":/images/splash.png");
constexpr QSize SplashSize(330, 100);

// Stands in for the splash picture when the build carries none.
QPixmap placeholderSplash() {
    QPixmap pixmap(SplashSize);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, SplashSize.width(), SplashSize.height());
    gradient.setColorAt(0, QColor(20, 40, 110));
    gradient.setColorAt(1, QColor(70, 110, 190));
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 8, SplashSize.width(), 50), Qt::AlignCenter, QStringLiteral("Tavrolin"));
    return pixmap;
}

} // namespace

frmLoad::frmLoad(int timerInterval, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmLoad"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(twips(4875), twips(1380));

    PicLoad = new QLabel(this);
    PicLoad->setObjectName(QStringLiteral("PicLoad"));
    PicLoad->setGeometry(0, 0, twips(5000), twips(1500));
    PicLoad->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QPixmap picture(SplashImage);
    PicLoad->setPixmap(picture.isNull() ? placeholderSplash() : picture);

    lblStatus = new QLabel(PicLoad);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(twips(120), twips(960), twips(4695), twips(375));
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
    app::runStartupPass(app::currentProgramLocation());
    lblStatus->setText(OffProgramm == 1 ? QStringLiteral("Закрытие программы...")
                                        : QStringLiteral("Запуск..."));
    Timer->start();
    app::centreOnScreen(this);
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
