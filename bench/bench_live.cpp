// Keystroke to painted result with conversion as you type, on sources of 10 KB, 1 MB and 10 MB:
// a key typed into the middle of the source box, the queued update, and one paint of both boxes,
// as one frame of the window does. The same with the switch off is the box's own cost.
#include "SampleText.h"

#include "mainwindow/LiveConversion.h"
#include "mainwindow/frmMain.h"
#include "tables/StandardTableStore.h"
#include "widgets/TextBox.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>

#include <memory>

namespace {

constexpr qsizetype Sizes[] = {10 << 10, 1 << 20, 10 << 20};

void sendKey(QWidget* to, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &release);
}

void settleAndPaint(frmMain& w) {
    QCoreApplication::sendPostedEvents();
    w.srcText->viewport()->repaint();
    w.endText->viewport()->repaint();
}

void keystroke(benchmark::State& state, bool dictionary) {
    const qsizetype size = Sizes[state.range(0)];
    const bool live = state.range(1) != 0;
    frmMain w;
    w.show();
    w.load();
    w.srcText->setText(bench::latinText(size));
    if (dictionary)
        w.mnuDictionary->trigger();
    if (live)
        w.mnuLiveTrans->trigger();
    // Until the first whole conversion is shown (a worker's, for the 10 MB source).
    while (w.liveConversion()->isPending() || (live && w.endText->isEmpty()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();

    const bool lineBreak = state.range(2) != 0;
    QTextCursor c(w.srcText->document());
    c.setPosition(lineBreak ? 0 : w.srcText->document()->characterCount() / 2);
    w.srcText->setTextCursor(c);
    w.srcText->setFocus();
    // In the middle: "s", "c", "h" and back, where the step reaches ahead. At the start: a line
    // break and back, which moves every line below. The text keeps its size.
    const QString keys = QStringLiteral("sch");
    qsizetype i = 0;
    for (auto _ : state) {
        if (lineBreak) {
            if (i++ % 2 == 0)
                sendKey(w.srcText, Qt::Key_Return, QStringLiteral("\r"));
            else
                sendKey(w.srcText, Qt::Key_Backspace, QString());
        } else {
            const qsizetype k = i++ % 6;
            if (k < 3)
                sendKey(w.srcText, Qt::Key_unknown, QString(keys[k]));
            else
                sendKey(w.srcText, Qt::Key_Backspace, QString());
        }
        settleAndPaint(w);
    }
    if (live && w.liveConversion()->isPending())
        state.SkipWithError("a keystroke left the result for later");
    state.SetLabel(live ? (dictionary ? "live on, dictionary" : "live on") : "live off");
    w.mnuLiveTrans->setChecked(false);
    w.mnuDictionary->setChecked(false);
}

void BM_Keystroke(benchmark::State& state) {
    keystroke(state, false);
}

// The same with the check against the dictionary, up to 1 MB: each key reads the words of its line.
void BM_KeystrokeDictionary(benchmark::State& state) {
    keystroke(state, true);
}

} // namespace

BENCHMARK(BM_Keystroke)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->ArgNames({"size(10K,1M,10M)", "live", "linebreak"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_KeystrokeDictionary)
    ->ArgsProduct({{0, 1}, {1}, {0, 1}})
    ->ArgNames({"size(10K,1M)", "live", "linebreak"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The switch of the live mode is stored: keep the user's own store out of it.
    QTemporaryDir store;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, store.path());
    tables::SaveDefaultStandardTable();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
