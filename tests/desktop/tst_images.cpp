// The pictures compiled into the windows library, under the names the windows load them by.

#include <QImage>
#include <QTest>

class TestImages : public QObject {
    Q_OBJECT

private slots:
    void toolbarImages_data();
    void toolbarImages();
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
