#include "ReferenceRun.h"

#include "ReferenceSteps.h"

#include "engine/Alphabet.h"

// The report's and the status's texts are spelled here on their own, not taken from
// run/ReportText.h: the reference is the yardstick of the run's texts too, so a change there
// that is not made here as well fails the differential tests.

run::RunResult referenceRun(const run::RunInput& input, const engine::StandardTable& table,
                            const engine::AdditionalTable& additional, const QTime& start, const QTime& end,
                            qint64* steps) {
    run::RunResult result;
    const QString source =
        (!input.selectedText.isEmpty() && input.transSelect) ? input.selectedText : input.srcText;
    const qint32 L = qint32(source.size());
    result.sourceLength = L;
    result.progressMaximum = L == 1 ? 2 : L;
    result.showLog = input.showLog;
    QString txtLog;
    if (input.showLog)
        txtLog =
            QStringLiteral("Отчет о переводе!\r\nНачало: ") + run::timeText(start) + QStringLiteral("\r\n");
    const bool lr = input.direction == input.NaTranslateLR;
    const bool rl = !lr && input.direction == input.NaTranslateRL;

    reference::ReferenceState state;
    state.loaded = additional;
    auto charAt = [&](qint32 pos) { return pos <= L ? source.mid(pos - 1, 1) : QString(); };
    auto unchangedByUpper = [](const QString& c) { return engine::upperSimple(c) == c; };

    QString accumulated;
    qint64 counter = 0;
    qint32 Symb = 1;
    while (Symb <= L) {
        const qint32 stepStart = Symb;
        QString c1 = charAt(Symb), c2 = charAt(Symb + 1), c3 = charAt(Symb + 2);
        QString r;
        if (lr) {
            const QString noted = c1;
            r = reference::TransLR(c1, c2, c3, Symb, table, state);
            if (noted != u"`" && noted != u"'" && unchangedByUpper(noted))
                r = engine::upperSimple(r);
        } else if (rl) {
            const QString noted = c1;
            r = reference::TransRL(c1, table, state);
            if (unchangedByUpper(noted))
                r = engine::upperSimple(r);
        } else {
            r = reference::TransAdd(c1, c2, c3, charAt(Symb + 3), charAt(Symb + 4), Symb, state);
        }
        accumulated += r;
        ++counter;
        if (input.showLog) {
            const QString group = Symb != stepStart ? source.mid(stepStart - 1, Symb - stepStart + 1) : c1;
            if (r != group)
                txtLog += group + QStringLiteral(" = ") + r + QStringLiteral("      -  OK\r\n");
            else if (lr && group == u" ")
                txtLog += QStringLiteral("Пробел") + QStringLiteral(" - далее\r\n");
            else if (lr)
                txtLog += group + QStringLiteral(" - символ не найден, оставлен без перевода\r\n");
            else
                txtLog += group + QStringLiteral(" - символ не найден\r\n");
        }
        Symb += 1;
    }
    txtLog += QStringLiteral("Окончание: ") + run::timeText(end);

    int seconds = end.msecsSinceStartOfDay() / 1000 - start.msecsSinceStartOfDay() / 1000;
    if (seconds < 0)
        seconds += 86400;
    const QString elapsed = QTime(0, 0).addSecs(seconds).toString(QStringLiteral("hh:mm:ss"));
    result.outcome = run::RunOutcome::Finished;
    result.reportWritten = true;
    result.endText = accumulated;
    result.txtLog = txtLog;
    result.status = QStringLiteral("Завершено. Исх. симв: ") + QString::number(L) +
                    QStringLiteral(", кон. символов: ") + QString::number(accumulated.size()) +
                    QStringLiteral(" за ") + elapsed + QStringLiteral(" сек.");
    if (steps)
        *steps = counter;
    return result;
}
