// The text boxes with long runs that Qt's line breaking cannot break: digits, words joined by
// NO-BREAK SPACE, and "1-1-1-...". A text goes in, is painted, and is replaced by an empty one
// (Open, then New): the cost must grow linearly with the text. The caret's blink repaints its
// line: it must cost the same for any length of line.
#include "widgets/TextBox.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

QString shaped(int shape, qsizetype length) {
    const QString unit = shape == 0   ? QStringLiteral("0123456789")
                         : shape == 1 ? QStringLiteral("слово\u00a0")
                                      : QStringLiteral("1-");
    QString text;
    text.reserve(length + unit.size());
    while (text.size() < length)
        text += unit;
    text.truncate(length);
    return text;
}

const char* const ShapeNames[] = {"digits", "words+NBSP", "1-1-1"};

void BM_OpenThenNew(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    const QString text = shaped(shape, state.range(1));
    widgets::TextBox box;
    box.resize(561, 129);
    box.show();
    for (auto _ : state) {
        box.setText(text);
        box.viewport()->repaint();
        box.setText(QString());
        box.viewport()->repaint();
        QCoreApplication::processEvents();
    }
    state.SetLabel(ShapeNames[shape]);
    state.SetItemsProcessed(state.iterations() * state.range(1));
}

void BM_CaretBlink(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    widgets::TextBox box;
    box.resize(561, 129);
    box.show();
    box.setFocus();
    box.setText(shaped(shape, state.range(1)));
    box.viewport()->repaint();
    for (auto _ : state)
        box.viewport()->repaint(box.cursorRect().adjusted(-2, -2, 2, 2));
    state.SetLabel(ShapeNames[shape]);
}

void shapesAndSizes(benchmark::internal::Benchmark* b) {
    for (int shape = 0; shape < 3; ++shape)
        for (const qsizetype length : {100'000, 1'000'000, 10'000'000})
            b->Args({shape, length});
}

BENCHMARK(BM_OpenThenNew)->Apply(shapesAndSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaretBlink)->Apply(shapesAndSizes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Figures from the same platform everywhere unless one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
