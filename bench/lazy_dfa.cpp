// Nested quantifiers in linear time: searches that can never succeed and
// that the backtracker alone ends with the complexity error (or runs for
// ever on), answered by the lazy DFA at 10 KB, 100 KB and 1 MB.  The
// complexity fit (oN) shows the time per byte stays the same.
#include <morvik/regex.hpp>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

void no_match(benchmark::State& state, const char* pattern, const std::string& unit, const char* tail)
{
   const morvik::regex e(pattern);
   std::string text;
   while (text.size() < static_cast<std::size_t>(state.range(0)))
      text += unit;
   text += tail;
   for (auto _ : state) {
      morvik::smatch m;
      if (morvik::regex_search(text, m, e))
         state.SkipWithError("unexpected match");
   }
   state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
   state.SetComplexityN(state.range(0));
}

void BM_nested_plus_anchored(benchmark::State& state) { no_match(state, "^(a+)+$", "a", "!"); }
void BM_nested_two_runs(benchmark::State& state) { no_match(state, "(x+x+)+y", "x", ""); }
void BM_nested_words(benchmark::State& state) { no_match(state, "^(\\w+\\s?)+$", "word ", "!"); }
void BM_overlapping_alternation(benchmark::State& state) { no_match(state, "(a|aa)+$", "a", "!"); }
void BM_counted_lazy(benchmark::State& state) { no_match(state, "(.*?,){13}z", "ab,c,,d,", ""); }

#define MORVIK_LINEAR(f) \
   BENCHMARK(f)->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN)
MORVIK_LINEAR(BM_nested_plus_anchored);
MORVIK_LINEAR(BM_nested_two_runs);
MORVIK_LINEAR(BM_nested_words);
MORVIK_LINEAR(BM_overlapping_alternation);
MORVIK_LINEAR(BM_counted_lazy);

} // namespace
