// A look-ahead whose body starts with a literal run is decided without
// running the body where the text does not hold that run.  The same body
// behind an empty group (a group mark before the literal) runs in full:
// both must give the same results,
// groups included, for every text, start and flag set.
#include <morvik/regex.hpp>

#include "pattern_generator.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

namespace rc = morvik::regex_constants;

// Runs successive searches over text and writes every result into one string, so two expressions
// can be compared with a single equality. Each group gives "position+length " or "- " when unset,
// and each match ends with "| ". A match of two characters at 2 with one unset group reads "2+2 -
// | ".
std::string walk(const morvik::regex& e, const std::string& text, rc::match_flag_type f)
{
   const char* b = text.data();
   const char* const last = b + text.size();
   morvik::cmatch m;
   std::string out;
   const char* start = b;
   for (int n = 0; n < 30; ++n) {
      bool hit;
      try {
         hit = morvik::regex_search(start, last, m, e, f, b);
      } catch (const std::runtime_error&) {
         // Matches found before the exception stay in the result, so both expressions must give up
         // at the same point.
         return out + "limit";
      }
      if (!hit)
         return out + "none";
      for (std::size_t i = 0; i < m.size(); ++i)
         out += m[static_cast<int>(i)].matched ? std::to_string(m.position(i)) + "+" + std::to_string(m.length(i)) + " "
                                               : std::string("- ");
      out += "| ";
      if (m[0].second == last)
         break;
      // An empty match would be found again at the same place, so the start moves on by one. The
      // break above has already dealt with a match ending at last, so this step cannot pass the
      // end.
      start = m[0].second == m[0].first ? m[0].second + 1 : m[0].second;
      f |= rc::match_prev_avail;
   }
   return out;
}

} // namespace

TEST(AssertionShortcuts, LiteralBodiesAgreeWithTheFullRun)
{
   static const char* const heads[] = {"", "a", "\\w+", "(b)", "a*?", "^", "\\b", "(?i)", "[ab]{2}"};
   static const char* const bodies[] = {"ab", "b", "ba", " a", "abc", "Ab"};
   static const char* const rests[] = {"", "b|c", "x?", "(a)", "\\w*", "$"};
   static const char* const kinds[] = {"?=", "?!"};
   static const rc::match_flag_type flag_sets[] = {rc::match_default, rc::match_not_bol, rc::match_posix,
                                                   rc::match_any, rc::match_partial, rc::match_not_null};
   morvik_test::random_source r(77);
   unsigned compared = 0;
   for (int round = 0; round < 1500; ++round) {
      const std::string head = heads[r.below(sizeof heads / sizeof heads[0])];
      const std::string kind = kinds[r.below(2)];
      const std::string body = bodies[r.below(sizeof bodies / sizeof bodies[0])];
      const std::string rest = rests[r.below(sizeof rests / sizeof rests[0])];
      const std::string tail = r.below(2) ? "a" : "";
      const std::string shortcut = head + "(" + kind + body + rest + ")" + tail;
      // Body "ab" with rest "x?" after head "a" gives "a(?=abx?)" here and "a(?=(?:)abx?)" there.
      // The added group does not capture, so group numbers stay equal.
      const std::string full = head + "(" + kind + "(?:)" + body + rest + ")" + tail;
      const rc::syntax_option_type syntax = r.below(3) == 0 ? rc::perl | rc::icase : rc::perl;
      morvik::regex a, b;
      // A round in which either form is refused compares nothing; the count after the loop limits
      // how many may drop out.
      if (a.set_expression(shortcut, syntax) != 0 || b.set_expression(full, syntax) != 0)
         continue;
      for (int t = 0; t < 5; ++t) {
         std::string text;
         for (unsigned n = r.below(16); n; --n)
            text += "abAB c"[r.below(6)];
         const rc::match_flag_type f = flag_sets[r.below(sizeof flag_sets / sizeof flag_sets[0])];
         ASSERT_EQ(walk(a, text, f), walk(b, text, f)) << "/" << shortcut << "/ on \"" << text << "\" flags " << f;
         ++compared;
      }
   }
   // 1500 rounds of 5 texts give at most 7500 comparisons, so passing needs more than 1000 rounds
   // in which both forms compiled.
   EXPECT_GT(compared, 5000u);
}
