// Repeat matching: runaway backtracking stopped by the state count, long
// single-character runs (one record, no per-character stack), a leading
// repeat's restart on real text, and compiling nullable alternatives in a
// loop.
#include <morvik/regex.hpp>

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

std::string read_text(const char* name)
{
   std::ifstream in(std::string(MORVIK_BENCH_DATA_DIR) + "/" + name, std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Time until a search that can never succeed ends: these patterns are the
// lazy DFA's, which answers "no match" (bench/lazy_dfa.cpp has larger
// texts); the backtracker alone would end with the complexity error.
void runaway(benchmark::State& state, const char* pattern, char letter)
{
   const morvik::regex e(pattern);
   const std::string text(static_cast<std::size_t>(state.range(0)), letter);
   for (auto _ : state) {
      morvik::smatch m;
      try {
         if (morvik::regex_search(text, m, e))
            state.SkipWithError("unexpected match");
      } catch (const std::runtime_error&) {
      }
   }
}

void BM_runaway_nested_plus(benchmark::State& state) { runaway(state, "(a+)+b", 'a'); }
void BM_runaway_two_runs(benchmark::State& state) { runaway(state, "(x+x+)+y", 'x'); }
BENCHMARK(BM_runaway_nested_plus)->Arg(30)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_runaway_two_runs)->Arg(30)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A 10 MB run taken by one repeat and given back (greedy) or taken one
// step at a time (lazy) to reach the final letter.
void single_run(benchmark::State& state, const char* pattern, morvik::regex::flag_type syntax)
{
   const morvik::regex e(pattern, syntax);
   std::string text(10u << 20, 'a');
   for (std::size_t i = 1; i < text.size(); i += 2)
      text[i] = 'b';
   text += "c";
   for (auto _ : state) {
      morvik::smatch m;
      benchmark::DoNotOptimize(morvik::regex_search(text, m, e));
   }
   state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void BM_greedy_dot(benchmark::State& state) { single_run(state, ".*c", morvik::regex::perl); }
void BM_lazy_dot(benchmark::State& state) { single_run(state, ".*?c", morvik::regex::perl); }
void BM_greedy_set(benchmark::State& state) { single_run(state, "\\w*c", morvik::regex::emacs); }
void BM_lazy_set(benchmark::State& state) { single_run(state, "\\w*?c", morvik::regex::emacs); }
BENCHMARK(BM_greedy_dot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lazy_dot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_greedy_set)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lazy_set)->Unit(benchmark::kMillisecond);

// Searches over real text where a leading repeat lets failed attempts
// resume behind its run.
void real_text(benchmark::State& state, const char* pattern)
{
   const std::string text = read_text("sherlock.txt");
   if (text.empty()) {
      state.SkipWithError("no text: set MORVIK_BENCH_DATA_DIR");
      return;
   }
   const morvik::regex e(pattern);
   for (auto _ : state) {
      std::size_t found = 0;
      morvik::smatch m;
      std::string::const_iterator start = text.begin();
      while (morvik::regex_search(start, text.cend(), m, e)) {
         ++found;
         start = m[0].second == start ? start + 1 : m[0].second;
         if (start == text.cend())
            break;
      }
      benchmark::DoNotOptimize(found);
   }
   state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void BM_sherlock_dot_line(benchmark::State& state) { real_text(state, ".*Holmes"); }
void BM_sherlock_bounded(benchmark::State& state) { real_text(state, "e{2,3}"); }
BENCHMARK(BM_sherlock_dot_line)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sherlock_bounded)->Unit(benchmark::kMillisecond);

void BM_compile_nullable_alternatives(benchmark::State& state)
{
   std::string p = "(";
   for (int i = 0; i < state.range(0); ++i)
      p += "(|)";
   p += "a?)*";
   for (auto _ : state) {
      const morvik::regex e(p);
      benchmark::DoNotOptimize(e.status());
   }
}
BENCHMARK(BM_compile_nullable_alternatives)->Arg(10)->Arg(40)->Arg(400);

} // namespace
