// UTF-8 text: every match of a pattern over a whole benchmark text, through
// the narrow engine (bytes), the UTF-8 algorithms (u8regex_iterator, which
// skip over bytes where the program allows and decode the rest), u32regex
// over the text decoded beforehand, and PCRE2 in UTF mode (PCRE2_UTF |
// PCRE2_UCP), interpreter and JIT, where it was found.  The
// counters say how many matches each found: they differ where bytes and
// characters differ (\w over é).
#include <morvik/regex.hpp>
#include <morvik/regex/v4/u8regex.hpp>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#ifdef MORVIK_HAVE_PCRE2
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif

namespace {

const std::string& text()
{
   static const std::string t = [] {
      std::ifstream in(std::string(MORVIK_BENCH_DATA_DIR) + "/learnxinyminutes-en.txt", std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
   }();
   return t;
}

void narrow(benchmark::State& state, const char* pattern)
{
   const std::string& t = text();
   morvik::regex e;
   try {
      e.assign(pattern);
   } catch (const morvik::regex_error&) {
      state.SkipWithError("the narrow traits have no such class");
      return;
   }
   std::size_t n = 0;
   for (auto _ : state) {
      n = 0;
      for (morvik::sregex_iterator i(t.begin(), t.end(), e), j; i != j; ++i)
         ++n;
   }
   state.counters["matches"] = static_cast<double>(n);
   state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.size()));
}

void utf8(benchmark::State& state, const char* pattern)
{
   const std::string& t = text();
   const morvik::u32regex e = morvik::make_u32regex(pattern);
   std::size_t n = 0;
   for (auto _ : state) {
      n = 0;
      for (morvik::u8sregex_iterator i(t.begin(), t.end(), e), j; i != j; ++i)
         ++n;
   }
   state.counters["matches"] = static_cast<double>(n);
   state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.size()));
}

void utf32(benchmark::State& state, const char* pattern)
{
   const std::string& t = text();
   const std::u32string u = morvik::re_detail::utf8_to_u32(t.begin(), t.end());
   const morvik::u32regex e = morvik::make_u32regex(pattern);
   typedef morvik::regex_iterator<std::u32string::const_iterator, char32_t, morvik::unicode_regex_traits> it;
   std::size_t n = 0;
   for (auto _ : state) {
      n = 0;
      for (it i(u.begin(), u.end(), e), j; i != j; ++i)
         ++n;
   }
   state.counters["matches"] = static_cast<double>(n);
   state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.size()));
}

#ifdef MORVIK_HAVE_PCRE2
void pcre2_run(benchmark::State& state, const char* pattern, bool jit)
{
   const std::string& t = text();
   int error = 0;
   PCRE2_SIZE offset = 0;
   pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                                    PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
   if (!code) {
      state.SkipWithError("PCRE2 refused the pattern");
      return;
   }
   if (jit && pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0) {
      pcre2_code_free(code);
      state.SkipWithError("PCRE2 has no JIT here");
      return;
   }
   pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
   std::size_t n = 0;
   for (auto _ : state) {
      n = 0;
      PCRE2_SIZE start = 0;
      // The first call checks the text is UTF-8; the others would check it
      // again from the start, every time.
      std::uint32_t check = 0;
      while (start <= t.size()) {
         const int rc =
            pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(t.data()), t.size(), start, check, data, nullptr);
         if (rc < 0)
            break;
         check = PCRE2_NO_UTF_CHECK;
         ++n;
         const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
         start = ov[1];
         if (ov[1] == ov[0]) {
            // Past an empty match by one character.
            ++start;
            while (start < t.size() && (static_cast<unsigned char>(t[start]) & 0xC0) == 0x80)
               ++start;
         }
      }
   }
   pcre2_match_data_free(data);
   pcre2_code_free(code);
   state.counters["matches"] = static_cast<double>(n);
   state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.size()));
}
void pcre2_utf(benchmark::State& state, const char* pattern)
{
   pcre2_run(state, pattern, false);
}
void pcre2_utf_jit(benchmark::State& state, const char* pattern)
{
   pcre2_run(state, pattern, true);
}
#endif

// Words; a case-insensitive word with non-ASCII letters; a property class;
// case-sensitive words with non-ASCII letters; an upper-case letter, then
// word characters.
#define MORVIK_UNICODE_CASES(fn)                                                                                   \
   BENCHMARK_CAPTURE(fn, word, "\\w+")->Unit(benchmark::kMillisecond);                                           \
   BENCHMARK_CAPTURE(fn, icase_literal, "(?i)THÉO|PÉREZ")->Unit(benchmark::kMillisecond);                           \
   BENCHMARK_CAPTURE(fn, letters_then_digit, "\\p{L}+\\d")->Unit(benchmark::kMillisecond);                        \
   BENCHMARK_CAPTURE(fn, case_literal, "Théo|Vlérick|Pérez")->Unit(benchmark::kMillisecond);                               \
   BENCHMARK_CAPTURE(fn, upper_then_word, "\\p{Lu}\\w+")->Unit(benchmark::kMillisecond)

MORVIK_UNICODE_CASES(narrow);
MORVIK_UNICODE_CASES(utf8);
MORVIK_UNICODE_CASES(utf32);
#ifdef MORVIK_HAVE_PCRE2
MORVIK_UNICODE_CASES(pcre2_utf);
MORVIK_UNICODE_CASES(pcre2_utf_jit);
#endif

} // namespace
