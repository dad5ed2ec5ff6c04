#pragma once

#include "RatioReporter.h"
#include "StoreTestSupport.h"
#include "core/Folders.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

// Between two runs of a capture bench: no store file and no image library, so that the next run's
// view starts as on a new computer (its start-up reload queues nothing left over).
inline void RemoveStoreAndLibrary()
{
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(storetest::StorePath() + QLatin1String(suffix));
    QDir(GetImageDataDir()).removeRecursively();
}

// The main of a capture bench: a private sandbox as the tests have, Qt on the offscreen platform,
// the bench's own preparation, then its benchmarks with their ratios.
inline int RunCaptureBenches(int argc, char** argv, std::vector<RatioReporter::Ratio> ratios,
                             const std::function<void()>& prepare)
{
    const QString sandbox = qvtest::EnterSandbox();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    prepare();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    QDir(sandbox).removeRecursively();
    return 0;
}
