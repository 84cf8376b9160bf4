// Whole matches that would end before they start.  \K inside a look-ahead
// moves the start of a match past the position where it ends, and \K
// inside a look-behind can move it before the end of the previous match.
// The matcher refuses such candidates and backtracks; iterate, grep,
// replace and split must then make progress, report each match once and
// never walk a range backwards.  Should a reversed range reach them anyway
// (results built by other means), it reads as empty and is never copied.
#include <morvik/regex.hpp>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace morvik::regex_constants;

typedef std::vector<std::string> spans;

std::string span_of(const char* base, const morvik::csub_match& s)
{
   return std::to_string(s.first - base) + "," + std::to_string(s.second - base);
}

// At most 20 matches: a loop that never ends shows as 20.
spans iterate(const char* pattern, const char* text, match_flag_type flags = match_default)
{
   spans out;
   const morvik::regex e(pattern);
   const char* end = text + std::char_traits<char>::length(text);
   morvik::cregex_iterator i(text, end, e, flags), stop;
   for (; i != stop && out.size() < 20; ++i)
      out.push_back(span_of(text, (*i)[0]));
   return out;
}

spans grep(const char* pattern, const char* text, match_flag_type flags = match_default)
{
   spans out;
   const char* end = text + std::char_traits<char>::length(text);
   const unsigned n = morvik::regex_grep(
      [&](const morvik::cmatch& m) {
         out.push_back(span_of(text, m[0]));
         return out.size() < 20;
      },
      text, end, morvik::regex(pattern), flags);
   EXPECT_EQ(n, out.size());
   return out;
}

struct reversed_case {
   const char* pattern;
   const char* text;
   spans       matches;
};

// \K in a look-ahead: every candidate is reversed, or another branch wins.
const reversed_case k_cases[] = {
   {"a(?=b\\K)", "abab", {}},
   {"(?=ab\\K)", "abab", {}},
   {"a(?=b\\K)|ab", "abab", {"0,2", "2,4"}},
   {"(?=b\\K)|b", "abab", {"1,2", "3,4"}},
   // \K in a look-behind, reaching back before the end of the previous match
   {"c|(?<=\\Kbc)d", "bcd", {"1,2"}},
   {"c|(?<=\\Kbc)d", "bcdbd", {"1,2"}},
};

TEST(ReversedMatches, IterateAndGrepMoveOn)
{
   const match_flag_type flag_sets[] = {match_default, match_not_null};
   for (const reversed_case& c : k_cases) {
      for (match_flag_type f : flag_sets) {
         EXPECT_EQ(iterate(c.pattern, c.text, f), c.matches) << c.pattern << " over " << c.text << " flags " << f;
         EXPECT_EQ(grep(c.pattern, c.text, f), c.matches) << c.pattern << " over " << c.text << " flags " << f;
      }
   }
}

TEST(ReversedMatches, ReplaceAndSplit)
{
   EXPECT_EQ(morvik::regex_replace(std::string("abab"), morvik::regex("a(?=b\\K)"), "X"), "abab");
   EXPECT_EQ(morvik::regex_replace(std::string("abab"), morvik::regex("a(?=b\\K)|ab"), "X"), "XX");
   const morvik::regex behind("c|(?<=\\Kbc)d");
   EXPECT_EQ(morvik::regex_replace(std::string("bcd"), behind, "<$&>"), "b<c>d");
   EXPECT_EQ(morvik::regex_replace(std::string("bcd"), behind, "[$`]"), "b[b]d");
   std::string s = "bcdx";
   spans out;
   EXPECT_EQ(morvik::regex_split(std::back_inserter(out), s, behind), 2u);
   EXPECT_EQ(out, (spans{"b", "dx"}));
   EXPECT_EQ(s, "");
}

// A reversed piece of text between two matches is never copied.
TEST(ReversedMatches, NoReversedTextIsCopied)
{
   const char text[] = "abcd";
   std::string out;
   morvik::re_detail::copy_forward_range(text + 3, text + 1, std::back_inserter(out));
   EXPECT_EQ(out, "");
   morvik::re_detail::copy_forward_range(text + 1, text + 3, std::back_inserter(out));
   EXPECT_EQ(out, "bc");
   const std::string str = "abcd";
   morvik::re_detail::copy_forward_range(str.cbegin() + 2, str.cbegin(), std::back_inserter(out));
   EXPECT_EQ(out, "bc");
   EXPECT_TRUE(morvik::re_detail::is_reversed_range(str.cbegin() + 2, str.cbegin()));
   EXPECT_FALSE(morvik::re_detail::is_reversed_range(str.cbegin(), str.cbegin()));
}

} // namespace
