// Whole matches that end before they start.  \K inside a look-ahead moves
// the start of the match past the position where the match ends, and \K
// inside a look-behind can move it before the end of the previous match.
// Iterate, grep, replace and split must still make progress, report each
// match once, and never walk a range backwards.  The programs are built by
// hand (hand_program.hpp), node for node as the parser lays them out.
#include "hand_program.hpp"

#include <morvik/regex.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace morvik::regex_constants;
using morvik::regbase;

typedef std::vector<std::string> spans;
typedef std::function<void(program_builder<char>&)> narrow_build;

// a(?=b\K): the match is [2,1) over ab.
void a_then_look_ahead(program_builder<char>& b)
{
   b.lit("a");
   b.startmark(-1);
   int j = b.jump();
   b.lit("b");
   b.startmark(-5);
   int e = b.endmark(-1);
   b.set_alt(j, e);
   b.finish("a(?=b\\K)", 1, regbase::restart_any);
}

// (?=ab\K): an attempt at p gives [p+2, p), ending where it began.
void look_ahead_only(program_builder<char>& b)
{
   b.startmark(-1);
   int j = b.jump();
   b.lit("ab");
   b.startmark(-5);
   int e = b.endmark(-1);
   b.set_alt(j, e);
   b.finish("(?=ab\\K)", 1, regbase::restart_any);
}

// c|(?<=\Kbc)d: over bcd, c at [1,2) and then [0,3), which starts before
// the previous match ended.
void look_behind_reset(program_builder<char>& b)
{
   int a = b.alt();
   b.lit("c");
   int j = b.jump();
   int second = b.startmark(-1);
   int lj = b.jump();
   b.backstep(2);
   b.startmark(-5);
   b.lit("bc");
   int le = b.endmark(-1);
   b.lit("d");
   b.set_alt(a, second);
   b.set_alt(j, b.size());
   b.set_alt(lj, le);
   b.finish("c|(?<=\\Kbc)d", 1, regbase::restart_any);
}

std::string span_of(const char* base, const morvik::csub_match& s)
{
   return std::to_string(s.first - base) + "," + std::to_string(s.second - base);
}

// At most 20 matches: a loop that never ends shows as 20.
spans iterate(const hand_regex& e, const char* text, match_flag_type flags = match_default)
{
   spans out;
   const char* end = text + std::char_traits<char>::length(text);
   morvik::regex_iterator<const char*, char, ascii_test_traits<char> > i(text, end, e, flags), stop;
   for (; i != stop && out.size() < 20; ++i)
      out.push_back(span_of(text, (*i)[0]));
   return out;
}

spans grep(const hand_regex& e, const char* text, match_flag_type flags = match_default)
{
   spans out;
   const char* end = text + std::char_traits<char>::length(text);
   const unsigned n = morvik::regex_grep(
      [&](const morvik::cmatch& m) {
         out.push_back(span_of(text, m[0]));
         return out.size() < 20;
      },
      text, end, e, flags);
   EXPECT_EQ(n, out.size());
   return out;
}

TEST(ReversedMatches, ReadAsEmpty)
{
   hand_regex e = make_hand_regex(narrow_build(a_then_look_ahead));
   morvik::cmatch m;
   const char* text = "ab";
   ASSERT_TRUE(morvik::regex_search(text, text + 2, m, e));
   EXPECT_EQ(span_of(text, m[0]), "2,1");
   EXPECT_TRUE(m[0].matched);
   EXPECT_EQ(m.length(0), 0);
   EXPECT_EQ(m.str(0), "");
   EXPECT_EQ(m.format("[$&]", format_default, e), "[]");
}

TEST(ReversedMatches, IteratorMovesOn)
{
   EXPECT_EQ(iterate(make_hand_regex(narrow_build(a_then_look_ahead)), "abab"), (spans{"2,1", "4,3"}));
   EXPECT_EQ(iterate(make_hand_regex(narrow_build(look_ahead_only)), "abab"), (spans{"2,0", "4,2"}));
   EXPECT_EQ(iterate(make_hand_regex(narrow_build(look_ahead_only)), "abab", match_not_null), spans{})
      << "a match that does not end after its start is null";
}

TEST(ReversedMatches, GrepReportsEachOnce)
{
   EXPECT_EQ(grep(make_hand_regex(narrow_build(a_then_look_ahead)), "abab"), (spans{"2,1", "4,3"}));
   EXPECT_EQ(grep(make_hand_regex(narrow_build(look_ahead_only)), "abab"), (spans{"2,0", "4,2"}));
   EXPECT_EQ(grep(make_hand_regex(narrow_build(look_ahead_only)), "abab", match_not_null), spans{});
}

TEST(ReversedMatches, ReplaceCopiesNoReversedText)
{
   hand_regex e = make_hand_regex(narrow_build(a_then_look_ahead));
   const std::string text = "abab";
   EXPECT_EQ(morvik::regex_replace(text, e, "X"), "abXbabXb");
   EXPECT_EQ(morvik::regex_replace(text, e, "X", format_no_copy), "XX");

   // The second match starts before the first one ended: nothing lies
   // between them, and its prefix reads as empty.
   hand_regex behind = make_hand_regex(narrow_build(look_behind_reset));
   EXPECT_EQ(iterate(behind, "bcd"), (spans{"1,2", "0,3"}));
   EXPECT_EQ(morvik::regex_replace(std::string("bcd"), behind, "<$&>"), "b<c><bcd>");
   EXPECT_EQ(morvik::regex_replace(std::string("bcd"), behind, "[$`]"), "b[b][]");
}

TEST(ReversedMatches, SplitMovesOn)
{
   hand_regex behind = make_hand_regex(narrow_build(look_behind_reset));
   std::string s = "bcdx";
   spans out;
   EXPECT_EQ(morvik::regex_split(std::back_inserter(out), s, behind), 3u);
   EXPECT_EQ(out, (spans{"b", "", "x"}));
   EXPECT_EQ(s, "");
}

} // namespace
