// Wall time of one scan and evaluation of each benchmark line. Notices go to
// /dev/null, as they would go to a terminal: their writing is part of the cost.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/lines.h"
#include "common/tables.h"
#include "evaluator/evaluator.h"
#include "scanner/scanner.h"

namespace {

void scanAndEvaluate(benchmark::State& state, const std::string& line) {
    memset(inputLine, 0, sizeof inputLine);
    memcpy(inputLine, line.data(), line.size());
    for (auto _ : state) {
        scanExpression();
        evaluateTokens();
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}

}  // namespace

int main(int argc, char** argv) {
    // The report goes to the real stdout; the calculator's notices do not.
    std::ofstream report("/dev/fd/" + std::to_string(dup(STDOUT_FILENO)));
    if (!freopen("/dev/null", "w", stdout)) return 1;
    for (const BenchLine& line : BENCH_LINES) {
        benchmark::RegisterBenchmark(line.name, scanAndEvaluate, line.text);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&report);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
