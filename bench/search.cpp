// Searching real text the way morvik-grep does: every line of a benchmark
// text searched on its own for any match (match_any | match_nosubs, ^ and
// $ tied to the line's ends), with the patterns of the README's figures.
// The per-call set-up, the start-map skip and the leading-repeat restart
// dominate these; a whole-text search of each pattern shows the matching
// cost without the per-line calls.
#include <morvik/regex.hpp>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace rc = morvik::regex_constants;

// Times each pattern twice over one shared text: per_line makes a separate call for each line, and
// whole_text resumes one search after another through the full buffer. The text is loaded on first
// use and kept in a static string, so later benchmarks do not read the file again. The pointers
// made by lines_of refer into that string, which must therefore stay alive and unchanged while
// they are used. Loading, splitting and compiling all come before the timed loops.
const std::string& sherlock()
{
   static const std::string text = [] {
      std::ifstream in(std::string(MORVIK_BENCH_DATA_DIR) + "/sherlock.txt", std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
   }();
   return text;
}

// Each line as [first, last), without its line feed.
std::vector<std::pair<const char*, const char*> > lines_of(const std::string& text)
{
   std::vector<std::pair<const char*, const char*> > lines;
   const char* p = text.data();
   const char* end = p + text.size();
   while (p != end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      const char* stop = lf ? lf : end;
      lines.emplace_back(p, stop);
      // Stepping past the line feed keeps empty lines but adds none after a final feed: "a\n\nb\n"
      // gives "a", "" and "b". A last line without a feed ends at the end of the text.
      p = lf ? lf + 1 : end;
   }
   return lines;
}

void per_line(benchmark::State& state, const char* pattern, rc::syntax_option_type syntax)
{
   const std::string& text = sherlock();
   if (text.empty()) {
      state.SkipWithError("no text: set MORVIK_BENCH_DATA_DIR");
      return;
   }
   const auto lines = lines_of(text);
   const morvik::regex e(pattern, syntax);
   const rc::match_flag_type flags = rc::match_single_line | rc::match_any | rc::match_nosubs;
   morvik::cmatch m;
   for (auto _ : state) {
      std::size_t selected = 0;
      // Each line's own start is also passed as the last argument, where whole_text passes the
      // start of the full text.
      for (const auto& l : lines)
         selected += morvik::regex_search(l.first, l.second, m, e, flags, l.first) ? 1 : 0;
      benchmark::DoNotOptimize(selected);
   }
   // Counts the line feeds too, though no search covers them, so the rate rests on the same byte
   // count as in whole_text.
   state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void whole_text(benchmark::State& state, const char* pattern, rc::syntax_option_type syntax)
{
   const std::string& text = sherlock();
   if (text.empty()) {
      state.SkipWithError("no text: set MORVIK_BENCH_DATA_DIR");
      return;
   }
   const morvik::regex e(pattern, syntax);
   morvik::cmatch m;
   for (auto _ : state) {
      std::size_t found = 0;
      const char* start = text.data();
      const char* end = start + text.size();
      while (start != end && morvik::regex_search(start, end, m, e, rc::match_default, text.data())) {
         ++found;
         // A match over offsets 5 to 9 resumes at 9. An empty match at 5 resumes at 6, because
         // searching from 5 again would find it again.
         start = m[0].second == m[0].first ? m[0].second + 1 : m[0].second;
      }
      benchmark::DoNotOptimize(found);
   }
   state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

// Defines and registers a pair of benchmarks: literal becomes BM_lines_literal and
// BM_text_literal. The last registration has no semicolon, so each use supplies it.
#define MORVIK_SEARCH_BENCH(name, pattern, syntax)                                                             \
   void BM_lines_##name(benchmark::State& s) { per_line(s, pattern, syntax); }                                 \
   void BM_text_##name(benchmark::State& s) { whole_text(s, pattern, syntax); }                                \
   BENCHMARK(BM_lines_##name)->Unit(benchmark::kMillisecond);                                                  \
   BENCHMARK(BM_text_##name)->Unit(benchmark::kMillisecond)

MORVIK_SEARCH_BENCH(literal, "Holmes", morvik::regex::extended);
MORVIK_SEARCH_BENCH(lower_ing, "[a-z]+ing", morvik::regex::extended);
// The only pattern here with a capture group, which per_line searches under match_nosubs and
// whole_text does not.
MORVIK_SEARCH_BENCH(names, "(Sherlock|Watson|Lestrade)", morvik::regex::extended);
MORVIK_SEARCH_BENCH(line_start_names, "^[A-Z][a-z]+ [A-Z][a-z]+", morvik::regex::extended);
MORVIK_SEARCH_BENCH(ly_words, "\\b\\w+ly\\b", morvik::regex::perl);
MORVIK_SEARCH_BENCH(the_word, "(?i)the\\s+\\w+", morvik::regex::perl);
MORVIK_SEARCH_BENCH(digits, "\\d{2,}", morvik::regex::perl);

} // namespace
