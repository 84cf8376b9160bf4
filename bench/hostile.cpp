// Hostile inputs: how long each takes to give its answer or its clean
// error.  Every one of them once ran for seconds to minutes; the step
// allowance (per search, per walk) and the one-pass recursion resolution
// bound them.  tests/unit/hostile_inputs.cpp checks their outcomes.
#include <morvik/regex.hpp>

#include <benchmark/benchmark.h>

#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string repeated(const std::string& s, std::size_t n)
{
   std::string r;
   for (std::size_t i = 0; i < n; ++i)
      r += s;
   return r;
}

// One search that ends with the complexity error (or an answer).
void search(benchmark::State& state, const std::string& pattern, const std::string& text)
{
   const morvik::regex e(pattern);
   for (auto _ : state) {
      try {
         benchmark::DoNotOptimize(morvik::regex_search(text, e));
      } catch (const std::runtime_error&) {
      }
   }
}

void BM_comment_padding(benchmark::State& state)
{
   search(state, "(?#" + std::string(1390, 'x') + ")(a+)+$", std::string(1000, 'a') + "!");
}
void BM_backreference_runs(benchmark::State& state) { search(state, "(a*)\\1*b", std::string(100000, 'a')); }
BENCHMARK(BM_comment_padding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_backreference_runs)->Unit(benchmark::kMillisecond);

// Walks over a*a*b|a and 4,000 a: every search is quadratic and there is
// one per character.
const char* const walk_pattern = "a*a*b|a";

void BM_walk_iterator(benchmark::State& state)
{
   const morvik::regex e(walk_pattern);
   const std::string text(4000, 'a');
   for (auto _ : state) {
      try {
         std::size_t n = 0;
         for (morvik::sregex_iterator i(text.begin(), text.end(), e), j; i != j; ++i)
            ++n;
         benchmark::DoNotOptimize(n);
      } catch (const std::runtime_error&) {
      }
   }
}

void BM_walk_replace(benchmark::State& state)
{
   const morvik::regex e(walk_pattern);
   const std::string text(4000, 'a');
   for (auto _ : state) {
      try {
         benchmark::DoNotOptimize(morvik::regex_replace(text, e, std::string("-")));
      } catch (const std::runtime_error&) {
      }
   }
}

void BM_walk_grep(benchmark::State& state)
{
   const morvik::regex e(walk_pattern);
   const std::string text(4000, 'a');
   for (auto _ : state) {
      try {
         benchmark::DoNotOptimize(morvik::regex_grep([](const morvik::smatch&) { return true; }, text, e));
      } catch (const std::runtime_error&) {
      }
   }
}

void BM_walk_split(benchmark::State& state)
{
   const morvik::regex e(walk_pattern);
   for (auto _ : state) {
      std::string text(4000, 'a');
      std::vector<std::string> out;
      try {
         benchmark::DoNotOptimize(morvik::regex_split(std::back_inserter(out), text, e));
      } catch (const std::runtime_error&) {
      }
   }
}

BENCHMARK(BM_walk_iterator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_walk_replace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_walk_grep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_walk_split)->Unit(benchmark::kMillisecond);

// Compiling: 16,000 calls of a group defined after them, and a megabyte
// of alternatives.
void BM_compile_recursions(benchmark::State& state)
{
   const std::string pattern = repeated("(?1)", 16000) + "(a)";
   for (auto _ : state)
      benchmark::DoNotOptimize(morvik::regex(pattern));
}

void BM_compile_megabyte_alternatives(benchmark::State& state)
{
   std::string pattern;
   for (int i = 0; pattern.size() < (1u << 20); ++i)
      pattern += (i ? "|w" : "w") + std::to_string(i);
   for (auto _ : state)
      benchmark::DoNotOptimize(morvik::regex(pattern));
}

BENCHMARK(BM_compile_recursions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_compile_megabyte_alternatives)->Unit(benchmark::kMillisecond);

} // namespace
