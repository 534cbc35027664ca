// Keystroke to painted result with conversion as you type, on sources of 1, 10 and 20 MB: a key
// typed at the start, in the middle or at the end of the source box, the queued update, and one
// paint of both boxes, as one frame of the window does; and a line break typed at the start,
// which moves every line below. Each for a source set as Open sets it and for one pasted. The
// same with the switch off is the box's own cost. Each case also gives its slowest keystroke
// (max_ms), which must stay within a frame (16 ms).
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

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

constexpr qsizetype Sizes[] = {1 << 20, 10 << 20, 20 << 20};

enum Where { Start, Middle, End, LineBreakAtStart };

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
    QString text = bench::latinText(size);
    if (state.range(3) == 0) {
        // As Open sets it: the box keeps its lines in blocks of a few thousand characters.
        w.srcText->setText(text);
    } else {
        // As pasted: a block for each line.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QTextCursor(w.srcText->document()).insertText(text);
    }
    if (dictionary)
        w.mnuDictionary->trigger();
    if (live)
        w.mnuLiveTrans->trigger();
    // Until the first whole conversion is shown (a worker's, for the 10 MB source).
    while (w.liveConversion()->isPending() || (live && w.endText->isEmpty()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();

    const auto where = static_cast<Where>(state.range(2));
    const bool lineBreak = where == LineBreakAtStart;
    QTextCursor c(w.srcText->document());
    const int last = w.srcText->document()->characterCount() - 1;
    c.setPosition(where == Middle ? last / 2 : where == End ? last : 0);
    w.srcText->setTextCursor(c);
    w.srcText->setFocus();
    // "s", "c", "h" and back, where the step reaches ahead; or a line break and back. The text
    // keeps its size.
    const QString keys = QStringLiteral("sch");
    qsizetype i = 0;
    double slowest = 0;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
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
        slowest = std::max(
            slowest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
    }
    state.counters["max_ms"] = slowest;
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
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {Start, Middle, End, LineBreakAtStart}, {0, 1}})
    ->ArgNames({"size(1M,10M,20M)", "live", "at(start,middle,end,break)", "pasted"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_KeystrokeDictionary)
    ->ArgsProduct({{0}, {1}, {Start, Middle, End, LineBreakAtStart}, {0, 1}})
    ->ArgNames({"size(1M)", "live", "at(start,middle,end,break)", "pasted"})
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
