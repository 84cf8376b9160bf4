// regex_replace over texts of 1 to 10 MB made by repeating a real text,
// with patterns that match often.  The time per byte should not grow with
// the size (Complexity reports the fit): each match costs one search from
// the end of the previous one, and the output string only ever grows at
// its end.
#include <morvik/regex.hpp>

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// The text, repeated up to exactly `size` bytes; empty when the file is
// missing.
std::string haystack(std::size_t size)
{
   static std::string base;
   if (base.empty()) {
      std::ifstream in(std::string(MORVIK_BENCH_DATA_DIR) + "/sherlock.txt", std::ios::binary);
      std::ostringstream all;
      all << in.rdbuf();
      base = all.str();
   }
   std::string text;
   if (base.empty())
      return text;
   text.reserve(size);
   while (text.size() < size)
      text.append(base, 0, std::min(base.size(), size - text.size()));
   return text;
}

void run_replace(benchmark::State& state, const char* pattern, const char* fmt,
                 morvik::regex_constants::match_flag_type flags)
{
   const std::string text = haystack(static_cast<std::size_t>(state.range(0)));
   if (text.empty()) {
      state.SkipWithError("the benchmark text is missing");
      return;
   }
   const morvik::regex e(pattern);
   std::size_t out_size = 0;
   for (auto _ : state) {
      std::string out;
      morvik::regex_replace(morvik::string_out_iterator<std::string>(out), text.begin(), text.end(), e, fmt, flags);
      out_size = out.size();
      benchmark::DoNotOptimize(out.data());
   }
   state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
   state.SetComplexityN(state.range(0));
   state.counters["output_bytes"] = static_cast<double>(out_size);
}

// One match in every ten characters or so.
void BM_replace_letter(benchmark::State& state)
{
   run_replace(state, "e", "E", morvik::regex_constants::format_default);
}

// Groups and a Perl format.
void BM_replace_groups(benchmark::State& state)
{
   run_replace(state, "(th)(e)|(and)", "<$2$1$3>", morvik::regex_constants::format_default);
}

// A conditional format.
void BM_replace_conditional(benchmark::State& state)
{
   run_replace(state, "(the)|(a)", "(?1THE:A)", morvik::regex_constants::format_all);
}

// Runs of one character, through a repeat.
void BM_replace_runs(benchmark::State& state)
{
   run_replace(state, "e+|s+", "[$&]", morvik::regex_constants::format_default);
}

// An empty match at every position: the most matches a text can have.
void BM_replace_every_position(benchmark::State& state)
{
   run_replace(state, "x|", "-", morvik::regex_constants::format_default);
}

const std::int64_t k_mb = 1 << 20;

} // namespace

BENCHMARK(BM_replace_letter)->Arg(k_mb)->Arg(2 * k_mb)->Arg(5 * k_mb)->Arg(10 * k_mb)
   ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_replace_groups)->Arg(k_mb)->Arg(2 * k_mb)->Arg(5 * k_mb)->Arg(10 * k_mb)
   ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_replace_runs)->Arg(k_mb)->Arg(10 * k_mb)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_replace_conditional)->Arg(k_mb)->Arg(10 * k_mb)->Unit(benchmark::kMillisecond)
   ->Complexity(benchmark::oN);
BENCHMARK(BM_replace_every_position)->Arg(k_mb)->Arg(10 * k_mb)->Unit(benchmark::kMillisecond)
   ->Complexity(benchmark::oN);
