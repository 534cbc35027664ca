// The pictures compiled into the windows library, under the names the windows load them by.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

class TestImages : public QObject {
    Q_OBJECT

private slots:
    void toolbarImages_data();
    void toolbarImages();
    void toolbarImagesReadInLightAndDark_data();
    void toolbarImagesReadInLightAndDark();
    void splashPicture();
    void windowIcons_data();
    void windowIcons();
};

void TestImages::toolbarImages_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"new", "open", "saveas", "translate", "table", "spaces", "swap"})
        QTest::newRow(name) << QStringLiteral(":/images/%1.png").arg(QLatin1String(name));
}

void TestImages::toolbarImages() {
    QFETCH(QString, name);
    const QImage image(name);
    QVERIFY2(!image.isNull(), qPrintable(name));
    QCOMPARE(image.size(), QSize(16, 16));
    QVERIFY(image.hasAlphaChannel());
}

void TestImages::toolbarImagesReadInLightAndDark_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("background");
    for (const char* name : {"new", "open", "saveas", "translate", "table", "spaces", "swap"}) {
        const QString file = QStringLiteral(":/images/%1.png").arg(QLatin1String(name));
        // Fusion's window colours, light and dark.
        QTest::addRow("%s on light", name) << file << QColor(0xef, 0xef, 0xef);
        QTest::addRow("%s on dark", name) << file << QColor(0x35, 0x35, 0x35);
    }
}

// Over either toolbar, a good part of the picture stands out from the background: its shapes,
// or their light halo on a dark one.
void TestImages::toolbarImagesReadInLightAndDark() {
    QFETCH(QString, name);
    QFETCH(QColor, background);
    QImage over(16, 16, QImage::Format_RGB32);
    over.fill(background);
    {
        QPainter p(&over);
        p.drawImage(0, 0, QImage(name));
    }
    const double ground = background.lightnessF();
    int standingOut = 0;
    for (int y = 0; y < over.height(); ++y)
        for (int x = 0; x < over.width(); ++x)
            standingOut += std::abs(over.pixelColor(x, y).lightnessF() - ground) > 0.35;
    QVERIFY2(standingOut >= 24, qPrintable(QString::number(standingOut)));
}

void TestImages::splashPicture() {
    const QImage image(QStringLiteral(":/images/splash.png"));
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(330, 100));
    QVERIFY(!image.hasAlphaChannel());
}

void TestImages::windowIcons_data() {
    QTest::addColumn<int>("size");
    for (const int size : {16, 32, 48, 256})
        QTest::addRow("%d", size) << size;
}

void TestImages::windowIcons() {
    QFETCH(int, size);
    const QImage image(QStringLiteral(":/images/tavrolin-%1.png").arg(size));
    QCOMPARE(image.size(), QSize(size, size));
}

QTEST_MAIN(TestImages)
#include "tst_images.moc"
