#pragma once

// The main of a benchmark program whose fixture must end before the
// program's exit handlers run: a fixture that settles the main loop or closes
// the database when it ends would otherwise do so after those were torn down.

#include <benchmark/benchmark.h>

namespace bench {

// Runs the benchmarks the command line names, then `end` (which ends the
// program's fixtures), then shuts the library down. The program's status.
template <class End>
int runThenEnd(int argc, char** argv, End end) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    end();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
