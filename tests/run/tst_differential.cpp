#include "ReferenceRun.h"

#include "run/TranslationRun.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Characters that make the tables and texts interesting: letters that start digraphs, the
// fixed-rule letters in both cases, the signs for ъ and ь, Cyrillic in both cases, line breaks,
// a surrogate pair and a character whose full upper case is longer than itself.
const QString Pool = QStringLiteral("aAsScChHzZjJeEoOwWxXqQ`' \r\nжЖщЩёЁяЯъь5,ß") + QString::fromUcs4(U"\U0001F600");

QString randomString(QRandomGenerator& rng, int minLen, int maxLen) {
    const int n = minLen + int(rng.bounded(maxLen - minLen + 1));
    QString s;
    for (int i = 0; i < n; ++i)
        s += Pool[int(rng.bounded(int(Pool.size())))];
    return s;
}

engine::StandardTable randomTable(QRandomGenerator& rng) {
    engine::StandardTable t = engine::defaultStandardTable();
    const int changes = int(rng.bounded(34));
    for (int i = 0; i < changes; ++i) {
        QString& e = t[rng.bounded(33u)];
        switch (rng.bounded(4)) {
        case 0: e = randomString(rng, 0, 4); break;                 // any, empty and too long included
        case 1: e = t[rng.bounded(33u)]; break;                     // a duplicate entry
        case 2: e = QString(QLatin1Char("wxq"[rng.bounded(3)])) + randomString(rng, 0, 2); break;
        default: e = engine::upperSimple(randomString(rng, 1, 3)); // capitals
        }
    }
    return t;
}

engine::AdditionalTable randomAdditional(QRandomGenerator& rng) {
    engine::AdditionalTable t;
    const int pairs = int(rng.bounded(40));
    for (int i = 0; i < pairs; ++i) {
        QString key = rng.bounded(5) == 0 && !t.keys.isEmpty() ? t.keys[rng.bounded(int(t.keys.size()))]
                                                             : randomString(rng, 0, 6);
        t.keys << key;
        t.values << randomString(rng, 0, 4);
    }
    t.count = qint32(t.keys.size());
    return t;
}

class StepCounter : public run::RunObserver {
public:
    void progress(const run::RunProgress& p) override { value = p.value; }
    qint64 value = -1;
};

} // namespace

/// The real run against the plain one, on random texts and tables in all three directions.
class TestDifferential : public QObject {
    Q_OBJECT
private slots:
    void realRunMatchesTheStepAlgorithm_data();
    void realRunMatchesTheStepAlgorithm();
};

void TestDifferential::realRunMatchesTheStepAlgorithm_data() {
    QTest::addColumn<QString>("direction");
    QTest::newRow("Latin to Cyrillic") << run::NaTranslateLR;
    QTest::newRow("Cyrillic to Latin") << run::NaTranslateRL;
    QTest::newRow("additional table") << QStringLiteral("Table");
}

void TestDifferential::realRunMatchesTheStepAlgorithm() {
    QFETCH(QString, direction);
    QRandomGenerator rng(20261222);
    const QTime start(11, 59, 59);
    const QTime end(12, 0, 3);
    for (int i = 0; i < 2000; ++i) {
        run::RunInput in;
        in.direction = direction;
        in.srcText = randomString(rng, 1, 40);
        in.showLog = rng.bounded(2) == 1;
        in.visibleProcess = true;
        const engine::StandardTable table = randomTable(rng);
        const engine::AdditionalTable additional = randomAdditional(rng);

        engine::EngineState state;
        StepCounter counter;
        const run::RunResult real =
            run::convertLoaded(in, start, table, additional, state, &counter, [end] { return end; });
        qint64 steps = 0;
        const run::RunResult expected = referenceRun(in, table, additional, start, end, &steps);

        const QByteArray what = "case " + QByteArray::number(i) + ": " + in.srcText.toUtf8();
        QVERIFY2(real.endText == expected.endText, what.constData());
        QVERIFY2(real.txtLog == expected.txtLog, what.constData());
        QVERIFY2(real.status == expected.status, what.constData());
        QVERIFY2(real.progressMaximum == expected.progressMaximum, what.constData());
        QVERIFY2(counter.value == steps, what.constData());
    }
}

QTEST_GUILESS_MAIN(TestDifferential)
#include "tst_differential.moc"
