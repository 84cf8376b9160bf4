// Literal searches over a whole text, counting every match (search, then
// search again from the end of each match): literals found and never
// found, case-insensitive ones, small first-byte sets, alternations of
// literals, and patterns the prefilters do not describe, for comparison.  Also the cost of one call
// on a short text, hit and miss.
#include <morvik/regex.hpp>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace rc = morvik::regex_constants;

const std::string& text_of(const char* name)
{
   static std::string texts[2];
   std::string& t = texts[name[0] == 's' ? 0 : 1];
   if (t.empty()) {
      std::ifstream in(std::string(MORVIK_BENCH_DATA_DIR) + "/" + name, std::ios::binary);
      t.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
   }
   return t;
}

void count_all(benchmark::State& state, const char* file, const char* pattern, rc::syntax_option_type syntax)
{
   const std::string& text = text_of(file);
   if (text.empty()) {
      state.SkipWithError("no text: set MORVIK_BENCH_DATA_DIR");
      return;
   }
   const morvik::regex e(pattern, syntax);
   morvik::cmatch m;
   std::size_t found = 0;
   for (auto _ : state) {
      found = 0;
      const char* start = text.data();
      const char* end = start + text.size();
      while (start != end && morvik::regex_search(start, end, m, e, rc::match_default, text.data())) {
         ++found;
         start = m[0].second == m[0].first ? m[0].second + 1 : m[0].second;
      }
      benchmark::DoNotOptimize(found);
   }
   state.counters["matches"] = static_cast<double>(found);
   state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void one_call(benchmark::State& state, const char* pattern, const char* subject)
{
   const morvik::regex e(pattern);
   const std::string s(subject);
   morvik::cmatch m;
   for (auto _ : state) {
      const bool hit = morvik::regex_search(s.data(), s.data() + s.size(), m, e);
      benchmark::DoNotOptimize(hit);
   }
}

#define MORVIK_LITERAL_BENCH(name, file, pattern, syntax)                                                       \
   void BM_##name(benchmark::State& s) { count_all(s, file, pattern, syntax); }                                \
   BENCHMARK(BM_##name)->Unit(benchmark::kMicrosecond)

MORVIK_LITERAL_BENCH(sherlock_holmes, "sherlock.txt", "Sherlock Holmes", morvik::regex::perl);
MORVIK_LITERAL_BENCH(holmes, "sherlock.txt", "Holmes", morvik::regex::perl);
MORVIK_LITERAL_BENCH(never_zqj, "sherlock.txt", "zqj", morvik::regex::perl);
MORVIK_LITERAL_BENCH(icase_sherlock_holmes, "sherlock.txt", "(?i)sherlock holmes", morvik::regex::perl);
MORVIK_LITERAL_BENCH(icase_never, "sherlock.txt", "(?i)zqjxw", morvik::regex::perl);
MORVIK_LITERAL_BENCH(subtitles_literal, "opensubtitles-en-sampled.txt", "Sherlock", morvik::regex::perl);
MORVIK_LITERAL_BENCH(first_bytes_xyz, "sherlock.txt", "[XYZ][a-z]+", morvik::regex::perl);
MORVIK_LITERAL_BENCH(word_then_literal, "sherlock.txt", "\\bWatson\\b", morvik::regex::perl);
MORVIK_LITERAL_BENCH(names_alternation, "sherlock.txt", "Sherlock|Watson|Lestrade", morvik::regex::perl);
// Alternations the literal-set scan serves, and one it leaves to memchr
// (one first byte that text holds few of).
MORVIK_LITERAL_BENCH(icase_names_alternation, "sherlock.txt", "(?i)sherlock|watson|lestrade", morvik::regex::perl);
MORVIK_LITERAL_BENCH(common_words_alternation, "sherlock.txt", "the|and|of", morvik::regex::perl);
MORVIK_LITERAL_BENCH(never_alternation, "sherlock.txt", "zqj|xqv|jqz", morvik::regex::perl);
MORVIK_LITERAL_BENCH(one_first_byte_alternation, "sherlock.txt", "Holmes|Hudson", morvik::regex::perl);
MORVIK_LITERAL_BENCH(line_start, "sherlock.txt", "^Holmes", morvik::regex::perl);

void BM_call_hit(benchmark::State& s) { one_call(s, "b", "abc"); }
void BM_call_miss(benchmark::State& s) { one_call(s, "x", "abc"); }
BENCHMARK(BM_call_hit);
BENCHMARK(BM_call_miss);

} // namespace
