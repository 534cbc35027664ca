#include "application/frmLoad.h"
#include "settings/Reg.h"

#include "TempSettings.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

class TestFrmLoad : public QObject {
    Q_OBJECT
private slots:
    void init() { m_settings = std::make_unique<TempSettings>(); }
    void cleanup() { m_settings.reset(); }

    void design();
    void startShowsStartingAndTicksAfterTheInterval();
    void shutdownShowsClosing();
    void loadRecordsTheProgram();

private:
    std::unique_ptr<TempSettings> m_settings;
};

void TestFrmLoad::design() {
    frmLoad splash;
    QCOMPARE(splash.Timer->interval(), 2000);
    QVERIFY(splash.Timer->isSingleShot());
    QVERIFY(!splash.Timer->isActive());
    QCOMPARE(splash.size(), QSize(325, 92));
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(splash.OffProgramm, qint16(0));
    QVERIFY(splash.lblStatus->text().isEmpty());
    QCOMPARE(splash.PicLoad->pixmap().size(), QSize(330, 100));
    QCOMPARE(splash.findChild<QLabel*>(QStringLiteral("lblStatus")), splash.lblStatus);
    QCOMPARE(splash.findChild<QTimer*>(QStringLiteral("Timer")), splash.Timer);
}

void TestFrmLoad::startShowsStartingAndTicksAfterTheInterval() {
    frmLoad splash(100);
    QSignalSpy started(&splash, &frmLoad::startupFinished);
    QSignalSpy closed(&splash, &frmLoad::shutdownFinished);
    // The end of start-up comes from the splash's timer, not before it has ticked.
    QSignalSpy ticked(splash.Timer, &QTimer::timeout);
    splash.load();
    QVERIFY(splash.isVisible());
    QCOMPARE(splash.lblStatus->text(), QStringLiteral("Запуск..."));
    QVERIFY(splash.Timer->isActive());
    QCOMPARE(splash.Timer->interval(), 100);
    QVERIFY(started.isEmpty());
    QVERIFY(started.wait(5000));
    QCOMPARE(ticked.count(), 1);
    QVERIFY(!splash.isVisible());
    QVERIFY(!splash.Timer->isActive());
    QCOMPARE(closed.count(), 0);
    QTest::qWait(250);
    QCOMPARE(started.count(), 1);
}

void TestFrmLoad::shutdownShowsClosing() {
    frmLoad splash(20);
    splash.OffProgramm = 1;
    QSignalSpy started(&splash, &frmLoad::startupFinished);
    QSignalSpy closed(&splash, &frmLoad::shutdownFinished);
    splash.load();
    QCOMPARE(splash.lblStatus->text(), QStringLiteral("Закрытие программы..."));
    QVERIFY(closed.wait(5000));
    QCOMPARE(started.count(), 0);
    QVERIFY(!splash.isVisible());
}

void TestFrmLoad::loadRecordsTheProgram() {
    frmLoad splash(20);
    splash.load();
    QVERIFY(settings::GetRegString(settings::Company, settings::SectionApp, QStringLiteral("Path"),
                                   QStringLiteral("NotInstall")) != QStringLiteral("NotInstall"));
    QVERIFY(m_settings->sectionExists(settings::SectionSymbols));
}

QTEST_MAIN(TestFrmLoad)
#include "tst_frmload.moc"
