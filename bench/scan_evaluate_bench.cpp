// Wall time of one scan and evaluation of each benchmark line. Notices are
// only recorded; writing them is the front end's, and not measured here.
#include <string.h>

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
    for (const BenchLine& line : BENCH_LINES) {
        benchmark::RegisterBenchmark(line.name, scanAndEvaluate, line.text);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
