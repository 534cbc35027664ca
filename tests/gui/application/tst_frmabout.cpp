#include "application/LoadRes.h"
#include "application/frmAbout.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using startup::Language;

class TestFrmAbout : public QObject {
    Q_OBJECT
private slots:
    void design();
    void textsInTheUsersLanguage_data();
    void textsInTheUsersLanguage();
    void buttonHidesAndEndsTheModalWait();
    void closeBoxEndsTheModalWait();
    void secondOpeningShowsTheSameTexts();
    void boxesAreReadOnly();
};

void TestFrmAbout::design() {
    frmAbout about;
    QCOMPARE(about.windowTitle(), QStringLiteral("Извечный диалог <О программе>"));
    QCOMPARE(about.size(), QSize(472, 180));
    QCOMPARE(about.minimumSize(), about.maximumSize());
    QVERIFY(about.isModal());
    QVERIFY(!(about.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(about.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(about.findChild<QPushButton*>(QStringLiteral("Command1"))->text(), QStringLiteral("Да, да ОК"));
    QVERIFY(about.findChild<QLabel*>(QStringLiteral("Label"))->frameShape() != QFrame::NoFrame);
}

void TestFrmAbout::textsInTheUsersLanguage_data() {
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("purposeStart");
    QTest::newRow("english purpose, Russian title and button")
        << Language::English << QStringLiteral("This programm is not to USA");
    QTest::newRow("russian") << Language::Russian << QStringLiteral("Эта программулька");
}

void TestFrmAbout::textsInTheUsersLanguage() {
    QFETCH(Language, language);
    QFETCH(QString, purposeStart);
    frmAbout about;
    LoadRes::LoadCaptions(nullptr, &about, language);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY(about.Label->text().startsWith(purposeStart));
    QCOMPARE(about.Text2->text(), QStringLiteral("Kestrovar soft"));
    QCOMPARE(about.Text1->text(), QStringLiteral("Kestrovar soft, Tavrolin"));
    QCOMPARE(about.windowTitle(), QStringLiteral("Извечный диалог <О программе>"));
    QCOMPARE(about.Command1->text(), QStringLiteral("Да, да ОК"));
    // The purpose text fits its framed box; each line shows whole and stays inside the window.
    const QRect needed = QFontMetrics(about.Label->font())
                             .boundingRect(about.Label->contentsRect(), Qt::AlignCenter | Qt::TextWordWrap,
                                           about.Label->text());
    QVERIFY(needed.height() <= about.Label->contentsRect().height());
    for (QLineEdit* box : {about.Text2, about.Text1}) {
        QVERIFY(box->fontMetrics().horizontalAdvance(box->text()) < box->width());
        QVERIFY(about.rect().contains(box->geometry()));
    }
}

void TestFrmAbout::buttonHidesAndEndsTheModalWait() {
    frmAbout about;
    QTimer::singleShot(0, &about, [&about] {
        QVERIFY(about.isVisible());
        QTest::mouseClick(about.Command1, Qt::LeftButton);
    });
    QCOMPARE(about.exec(), int(QDialog::Accepted));
    QVERIFY(!about.isVisible());
}

void TestFrmAbout::closeBoxEndsTheModalWait() {
    frmAbout about;
    QTimer::singleShot(0, &about, [&about] { about.close(); });
    about.exec();
    QVERIFY(!about.isVisible());
}

void TestFrmAbout::secondOpeningShowsTheSameTexts() {
    frmAbout about;
    LoadRes::LoadCaptions(nullptr, &about, Language::Russian);
    const QStringList first{about.Label->text(), about.Text2->text(), about.Text1->text()};
    for (int opening = 0; opening < 2; ++opening) {
        QTimer::singleShot(0, about.Command1, &QPushButton::click);
        about.exec();
        QCOMPARE((QStringList{about.Label->text(), about.Text2->text(), about.Text1->text()}), first);
    }
}

void TestFrmAbout::boxesAreReadOnly() {
    frmAbout about;
    LoadRes::LoadCaptions(nullptr, &about, Language::English);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    about.Text2->setFocus();
    QTest::keyClicks(about.Text2, QStringLiteral("xyz"));
    QCOMPARE(about.Text2->text(), QStringLiteral("Kestrovar soft"));
    QVERIFY(about.Text1->isReadOnly());
}

QTEST_MAIN(TestFrmAbout)
#include "tst_frmabout.moc"
