#include "RandomCases.h"

#include "ReferenceRun.h"
#include "TestScale.h"

#include <QTest>

namespace randomcases {

namespace {

class StepCounter : public run::RunObserver {
public:
    void progress(const run::RunProgress& p) override { value = p.value; }
    qint64 value = -1;
};

} // namespace

const QString Pool = QStringLiteral("aAsScChHzZjJeEoOwWxXqQ`' \r\nжЖщЩёЁяЯъь5,ß\u212A\u0130\u1E9EЀ") +
                     QString::fromUcs4(U"\U0001F600");

const QString AsciiPool = QStringLiteral("aAsScChHzZjJeEoOuUkKtTwWxXqQ`' \r\n5,");

int caseCount(int usual) {
    const int asked = qEnvironmentVariableIntValue("TAVROLIN_DIFFERENTIAL_CASES");
    return asked > 0 ? asked : int(testscale::scaled(usual));
}

QString randomString(QRandomGenerator& rng, int minLen, int maxLen, const QString& pool) {
    const int n = minLen + int(rng.bounded(maxLen - minLen + 1));
    QString s;
    for (int i = 0; i < n; ++i)
        s += pool[int(rng.bounded(int(pool.size())))];
    return s;
}

engine::StandardTable randomTable(QRandomGenerator& rng, const QString& pool) {
    engine::StandardTable t = engine::defaultStandardTable();
    const int changes = int(rng.bounded(34));
    for (int i = 0; i < changes; ++i) {
        QString& e = t[rng.bounded(33u)];
        switch (rng.bounded(5)) {
        case 0:
            e = randomString(rng, 0, 4, pool);
            break; // any, empty and too long included
        case 4:
            e = randomString(rng, 5, 40, pool);
            break; // long: long report lines
        case 1:
            e = t[rng.bounded(33u)];
            break; // a duplicate entry
        case 2:
            e = QString(QLatin1Char("wxq"[rng.bounded(3)])) + randomString(rng, 0, 2, pool);
            break;
        default:
            e = engine::upperSimple(randomString(rng, 1, 3, pool)); // capitals
        }
    }
    return t;
}

engine::AdditionalTable randomAdditional(QRandomGenerator& rng, const QString& pool) {
    engine::AdditionalTable t;
    const int pairs = int(rng.bounded(40));
    for (int i = 0; i < pairs; ++i) {
        QString key = rng.bounded(5) == 0 && !t.keys.isEmpty() ? t.keys[rng.bounded(int(t.keys.size()))]
                                                               : randomString(rng, 0, 6, pool);
        t.keys << key;
        t.values << (rng.bounded(6) == 0 ? randomString(rng, 5, 40, pool) : randomString(rng, 0, 4, pool));
    }
    t.count = qint32(t.keys.size());
    return t;
}

void compareRun(const run::RunInput& in, const engine::StandardTable& table,
                const engine::AdditionalTable& additional, const QByteArray& what) {
    const QTime start(11, 59, 59);
    const QTime end(12, 0, 3);
    engine::EngineState state;
    StepCounter counter;
    const run::RunResult real =
        run::convertLoaded(in, start, table, additional, state, &counter, [end] { return end; });
    qint64 steps = 0;
    const run::RunResult expected = referenceRun(in, table, additional, start, end, &steps);
    QVERIFY2(real.endText == expected.endText, what.left(300).constData());
    QVERIFY2(real.txtLog == expected.txtLog, what.left(300).constData());
    QVERIFY2(real.status == expected.status, what.left(300).constData());
    QVERIFY2(real.progressMaximum == expected.progressMaximum, what.left(300).constData());
    QVERIFY2(counter.value == steps, what.left(300).constData());
}

void compareRuns(const QString& direction, QRandomGenerator& rng, int cases, int minLength, int maxLength,
                 const QString& textPool, const QString& tablePool) {
    for (int i = 0; i < cases; ++i) {
        run::RunInput in;
        in.direction = direction;
        in.srcText = randomString(rng, minLength, maxLength, textPool);
        in.showLog = rng.bounded(2) == 1;
        in.visibleProcess = true;
        const engine::StandardTable table = randomTable(rng, tablePool);
        const engine::AdditionalTable additional = randomAdditional(rng, tablePool);
        compareRun(in, table, additional, "case " + QByteArray::number(i) + ": " + in.srcText.toUtf8());
        if (QTest::currentTestFailed())
            return;
    }
}

} // namespace randomcases
