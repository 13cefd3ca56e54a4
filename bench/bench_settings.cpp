// Reading the settings file at start, against its size: a file that has grown to many keys
// (a hand-made one, or one shared with other tools) must not hold up the first window. The
// complexity fit at the end should say O(N).

#include "app/settings.h"
#include "platform/inisettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tessavel;

namespace {

void loadSettings(benchmark::State& state)
{
    const int keys = int(state.range(0));
    QTemporaryDir dir;
    QByteArray text = "[Settings]\n";
    for (int i = 0; i < keys; ++i)
        text += "Extra" + QByteArray::number(i) + "=value " + QByteArray::number(i) + "\n";
    QFile f(dir.filePath(QStringLiteral("vornik.ini")));
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
        state.SkipWithError("cannot write the settings file");
        return;
    }
    f.close();
    IniSettings store(dir.path());
    for (auto _ : state) {
        AppState s;
        LoadSettings(s, store);
        benchmark::DoNotOptimize(s.gSettings.FontSize);
    }
    state.SetComplexityN(keys);
    state.counters["bytes"] = double(text.size());
}

} // namespace

BENCHMARK(loadSettings)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

BENCHMARK_MAIN();
