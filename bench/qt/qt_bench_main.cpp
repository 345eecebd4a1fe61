// The main of the Qt benchmarks: an application object (offscreen unless a
// platform is chosen) around Google Benchmark's run.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "platform/memory_policy.h"

int main(int argc, char** argv) {
    platform::ReturnGrownBuffersToTheSystem();  // as the application does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
