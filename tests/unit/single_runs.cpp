// Expressions that are one single-character repeat and the match (\w+,
// [a-z]{1,3}, .+) are searched by a loop over the text, without attempts.
// The same repeat inside a capture group takes the general path: both must
// report the same whole match for every text, start and flag set.
#include <morvik/regex.hpp>

#include "pattern_generator.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

namespace rc = morvik::regex_constants;

// Offsets count from `base`, not from where the search began, so results from different starts can
// be compared. `m` is read only after a hit.
std::string describe(bool found, const morvik::cmatch& m, const char* base)
{
   if (!found)
      return "none";
   return std::to_string(m[0].first - base) + "-" + std::to_string(m[0].second - base);
}

// Every search of a walk from `from`, as the iterator would make them.
std::string walk(const morvik::regex& e, const std::string& text, std::size_t from, rc::match_flag_type f)
{
   const char* b = text.data();
   const char* const last = b + text.size();
   morvik::cmatch m;
   std::string out;
   const char* start = b + from;
   // Forty rounds are enough. Every repeat below needs at least one character and a text has at
   // most 39, so the worst case is 39 hits and a final miss.
   for (int n = 0; n < 40; ++n) {
      const bool hit = morvik::regex_search(start, last, m, e, f, b);
      out += describe(hit, m, b) + " ";
      // A continuous match is tied to its start, so one search is all that is compared.
      if (!hit || (f & rc::match_continuous))
         break;
      // The next search starts where the hit ended. Since no hit is empty, this always moves
      // forward, and there is then a character before `start`, which the flag announces.
      start = m[0].second;
      f |= rc::match_prev_avail;
   }
   return out;
}

} // namespace

TEST(SingleRuns, AgreeWithTheGeneralPath)
{
   static const char* const bodies[] = {"\\w", "[a-c]", "[^a ]", "a", "A", ".", "\\d", "[[:alpha:]]",
                                        "[[:upper:]]", "\\s", "[\\x80-\\xff]", "\\W", "[A-Z0-9]"};
   // All of these have a minimum of one, and `walk` relies on that to advance. Adding `*` or `?`
   // would need handling for empty matches.
   static const char* const repeats[] = {"+", "+?", "{1,3}", "{1}", "{1,}?", "++"};
   static const rc::syntax_option_type syntaxes[] = {rc::perl, rc::perl | rc::icase, rc::perl | rc::mod_s,
                                                     rc::perl | rc::no_mod_m, rc::extended};
   static const rc::match_flag_type flag_sets[] = {
      rc::match_default,    rc::match_any,         rc::match_posix,         rc::match_continuous,
      rc::match_not_null,   rc::match_not_dot_newline, rc::match_not_dot_null, rc::match_nosubs,
      rc::match_any | rc::match_posix};
   morvik_test::random_source r(41);
   unsigned compared = 0, served = 0;
   for (int round = 0; round < 2000; ++round) {
      std::string pattern = bodies[r.below(sizeof bodies / sizeof bodies[0])];
      pattern += repeats[r.below(sizeof repeats / sizeof repeats[0])];
      if (r.below(4) == 0)
         pattern = "(?i)" + pattern;
      const rc::syntax_option_type syntax = syntaxes[r.below(sizeof syntaxes / sizeof syntaxes[0])];
      morvik::regex single, grouped;
      // Some combinations are errors in one of the syntaxes, such as a lazy suffix in extended.
      // They are skipped, and the totals at the end make sure enough remain.
      if (single.set_expression(pattern, syntax) != 0 || grouped.set_expression("(" + pattern + ")", syntax) != 0)
         continue;
      served += single.get_data().m_single_run;
      for (int t = 0; t < 6; ++t) {
         std::string text;
         for (unsigned n = r.below(40); n; --n)
            text += "aAbc Z9_\n\r\0\xe9-"[r.below(13)];
         // The added one lets `from` equal the size, so searches at the very end of the text are
         // covered too.
         const std::size_t from = text.empty() ? 0 : r.below(static_cast<unsigned>(text.size()) + 1);
         rc::match_flag_type f = flag_sets[r.below(sizeof flag_sets / sizeof flag_sets[0])];
         // At offset 0 nothing precedes the text, so the flag may be set only for a later start.
         if (from)
            f |= rc::match_prev_avail;
         ASSERT_EQ(walk(single, text, from, f), walk(grouped, text, from, f))
            << "/" << pattern << "/ syntax " << syntax << " flags " << f << " from " << from;
         // `regex_match` always begins at the start of the text, whatever `from` was, so the flag
         // has to be cleared again.
         const bool whole = morvik::regex_match(text, single, f & ~rc::match_prev_avail);
         ASSERT_EQ(whole, morvik::regex_match(text, grouped, f & ~rc::match_prev_avail)) << "/" << pattern << "/";
         ++compared;
      }
   }
   // Guards against a test that passes by comparing nothing: of 2000 rounds, more than 500 must
   // really take the fast loop.
   EXPECT_GT(served, 500u);
   EXPECT_GT(compared, 5000u);
}
