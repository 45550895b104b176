// actions_bus_limits [benchmark options]
//
// What the bus thread spends on a call's texts before anything parses them: a 60 MB nested
// payload is refused by its size alone, and the largest text that passes (64 KiB) costs one
// pass of the depth check, whether it is flat, nested to the limit, or one long string.

#include <benchmark/benchmark.h>

#include <string>

#include "vask_ui/actions_bus/input_limits.hpp"

namespace {

using vask_ui::actions_bus::check_request;
using vask_ui::actions_bus::InvokeOperation;
using vask_ui::actions_bus::kMaxTextBytes;
using vask_ui::actions_bus::Request;

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

void refuse_sixty_megabytes_of_nesting(benchmark::State& state) {
    const Request call = InvokeOperation{1, "pagewell.operation", nested(30'000'000)};
    for (auto _ : state) benchmark::DoNotOptimize(check_request(call));
}
BENCHMARK(refuse_sixty_megabytes_of_nesting);

void accept_largest_text(benchmark::State& state, std::string payload) {
    payload.resize(kMaxTextBytes, ' ');
    const Request call = InvokeOperation{1, "pagewell.operation", std::move(payload)};
    for (auto _ : state) benchmark::DoNotOptimize(check_request(call));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kMaxTextBytes));
}
BENCHMARK_CAPTURE(accept_largest_text, string, "\"" + std::string(kMaxTextBytes - 2, 'a') + "\"");
BENCHMARK_CAPTURE(accept_largest_text, flat_arrays, [] {
    std::string text;
    while (text.size() + 2 <= kMaxTextBytes) text += "[]";
    return text;
}());
BENCHMARK_CAPTURE(accept_largest_text, nested_to_the_limit, [] {
    std::string text;
    while (text.size() + 64 <= kMaxTextBytes) text += nested(32);
    return text;
}());

}  // namespace

BENCHMARK_MAIN();
