// The (?...) forms end to end: patterns compiled by the real parser and
// builder, searched by the matcher.  Every search case runs over const
// char*, std::string::const_iterator and const wchar_t*, which must agree.
// Constructs the matcher cannot reach through a pattern of its own (\K in
// odd places) are also run as hand-built programs.
#include <morvik/regex.hpp>

#include "hand_program.hpp"

#include <gtest/gtest.h>

#include "match_text.hpp"

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using morvik_test::widen;
using morvik_test::describe;

using namespace morvik::regex_constants;
using morvik::regbase;

std::string search(const std::string& pattern, const std::string& text, syntax_option_type syntax = perl,
                   match_flag_type flags = match_default)
{
   const morvik::regex e(pattern, syntax);
   morvik::cmatch cm;
   const char* p = text.c_str();
   const std::string narrow = describe(morvik::regex_search(p, p + text.size(), cm, e, flags), cm, p);

   morvik::smatch sm;
   const std::string str = describe(morvik::regex_search(text, sm, e, flags), sm, text.begin());
   EXPECT_EQ(narrow, str) << "std::string iterators disagree on /" << pattern << "/";

   const morvik::wregex we(widen(pattern), syntax);
   const std::wstring wtext = widen(text);
   morvik::wcmatch wm;
   const wchar_t* wp = wtext.c_str();
   const std::string wide = describe(morvik::regex_search(wp, wp + wtext.size(), wm, we, flags), wm, wp);
   EXPECT_EQ(narrow, wide) << "wide text disagrees on /" << pattern << "/";
   return narrow;
}

struct search_case {
   const char*        pattern;
   syntax_option_type syntax;
   const char*        text;
   const char*        expected;
};

std::ostream& operator<<(std::ostream& os, const search_case& c)
{
   return os << "/" << c.pattern << "/ on \"" << c.text << "\"";
}

class PerlGroups : public ::testing::TestWithParam<search_case> {};

TEST_P(PerlGroups, Search)
{
   const search_case& c = GetParam();
   EXPECT_EQ(search(c.pattern, c.text, c.syntax), c.expected);
}

const search_case group_cases[] = {
   // Non-capturing groups and captures undone in failed alternatives.
   {"(?:a)b", perl, "xab", "1,3"},
   {"(a)|b", perl, "b", "0,1 -"},
   {"(a)x|(a)y", perl, "ay", "0,2 - 0,1"},
   {"(a)x|(a)b", perl, "ab", "0,2 - 0,1"},
   {"(?:(a)x|b)c", perl, "abc", "1,3 -"},
   // Branch reset: every alternative numbers from the same count.
   {"(?|(a)|(b))", perl, "b", "0,1 0,1"},
   {"(?|(a)|(b)(c))", perl, "bc", "0,2 0,1 1,2"},
   {"(?|(a)(b)|(c))(d)", perl, "cd", "0,2 0,1 - 1,2"},
   {"(?|(a)|(b))(c)", perl, "bc", "0,2 0,1 1,2"},
   {"(?|a(?:(b)|(c))|(d))", perl, "ac", "0,2 - 1,2"},
   {"(?|a(?:(b)|(c))|(d))", perl, "d", "0,1 0,1 -"},
   // Look-ahead and look-behind; a positive look-ahead keeps its captures.
   {"a(?=b)", perl, "ab", "0,1"},
   {"a(?!b)", perl, "ab", "none"},
   {"a(?!b)", perl, "ac", "0,1"},
   {"(?=ab)a", perl, "ab", "0,1"},
   {"(?!ab)a", perl, "aba", "2,3"},
   {"(?=(a))a", perl, "a", "0,1 0,1"},
   {"(?!(a)b)a", perl, "ac", "0,1 -"},
   {"(?<=a)b", perl, "ab", "1,2"},
   {"(?<!a)b", perl, "ab", "none"},
   {"(?<!a)b", perl, "cb", "1,2"},
   {"(?<=ab|cd)x", perl, "cdx", "2,3"},
   {"(?<=a(?=b)b)c", perl, "abc", "2,3"},
   {"(?<=^a)b", perl, "ab", "1,2"},
   {"(?<=a)b", perl, "b", "none"},
   // Independent groups cannot be re-entered by backtracking.
   {"(?>a|ab)c", perl, "abc", "none"},
   {"(?:a|ab)c", perl, "abc", "0,3"},
   {"(?>(a)|b)c", perl, "ac", "0,2 0,1"},
   // Conditionals on a group, a name, a look-ahead, a look-behind.
   {"(?:(a)|)(?(1)b|d)", perl, "ab", "0,2 0,1"},
   {"(?:(a)|)(?(1)b|d)", perl, "d", "0,1 -"},
   {"(?:(a)|)(?(1)b|d)", perl, "b", "none"},
   {"(?:(?<n>a)|)(?(<n>)b|d)", perl, "ab", "0,2 0,1"},
   {"(?:(?<n>a)|)(?('n')b|d)", perl, "d", "0,1 -"},
   {"(?(?=a)ab|cd)", perl, "ab", "0,2"},
   {"(?(?=a)ab|cd)", perl, "cd", "0,2"},
   {"(?(?=a)ab|cd)", perl, "ad", "none"},
   {"(?(?!a)cd|ab)", perl, "xab", "1,3"},
   {"(?(?<=x)a|b)", perl, "xa", "1,2"},
   {"(?(?<=x)a|b)", perl, "a", "none"},
   {"(?(?<!x)a|b)", perl, "xb", "1,2"},
   {"(a)(?(1)b)", perl, "ab", "0,2 0,1"},
   {"(?:(a)|x)(?(1)b)", perl, "x", "0,1 -"},
   {"(?(1)a|b)", perl, "b", "0,1"},
   {"(?(2)a|b)(x)", perl, "bx", "0,2 1,2"},
   // An empty no-branch.
   {"(a)(?(1)b|)", perl, "ab", "0,2 0,1"},
   {"(?:(a)|c)(?(1)b|)", perl, "c", "0,1 -"},
   // Recursion into a group and into the whole pattern; the captures of a
   // recursion do not survive its return.
   {"(a(?1)b|ab)", perl, "aabb", "0,4 0,4"},
   {"(a(?1)b|ab)", perl, "aab", "1,3 1,3"},
   {"a(?R)b|ab", perl, "aabb", "0,4"},
   {"a(?0)b|ab", perl, "xaabbx", "1,5"},
   {"((a)|b)(?1)", perl, "ba", "0,2 0,1 -"},
   {"((a)|b)(?1)", perl, "ab", "0,2 0,1 0,1"},
   {"(a|b(?1))", perl, "bba", "0,3 0,3"},
   {"(a)(?-1)", perl, "aa", "0,2 0,1"},
   {"(?+1)(a)", perl, "aa", "0,2 1,2"},
   {"(?<n>a|b)(?&n)", perl, "ab", "0,2 0,1"},
   {"(?<n>a|b)(?P>n)", perl, "ba", "0,2 0,1"},
   {"(?'n'x)(?&n)", perl, "xx", "0,2 0,1"},
   // DEFINE only defines: the group matches through recursion alone.
   {"(?(DEFINE)(?<w>ab))x(?&w)", perl, "xab", "0,3 -"},
   {"(?(DEFINE)(?<w>ab))x(?&w)", perl, "x", "none"},
   {"(?(DEFINE)(a))(?1)b", perl, "ab", "0,2 -"},
   // Conditions on recursion.
   {"(a(?(R1)b|c))(?1)", perl, "acab", "0,4 0,2"},
   {"(a(?(R)b|c))(?1)", perl, "acab", "0,4 0,2"},
   {"(?<n>a(?(R&n)b|c))(?&n)", perl, "acab", "0,4 0,2"},
   {"(?<n>a(?(R&n)b|c))(?&n)", perl, "acac", "none"},
   // Names with duplicates.
   {"(?:(?<n>a)|(?<n>b))(?(<n>)c|d)", perl, "bc", "0,2 - 0,1"},
   {"(?<n>a)|(?<n>b)", perl, "b", "0,1 - 0,1"},
   // Comments.
   {"(?#comment)a", perl, "ba", "1,2"},
   {"a(?#x)b", perl, "ab", "0,2"},
   {"a(?#unterminated", perl, "ba", "1,2"},
   // The emacs variant writes the group as \(? ... \).
   {"\\(?:a\\)b", emacs, "ab", "0,2"},
   {"\\(?=a\\)a", emacs, "a", "0,1"},
};

INSTANTIATE_TEST_SUITE_P(EndToEnd, PerlGroups, ::testing::ValuesIn(group_cases));

const search_case option_cases[] = {
   {"(?i)abc", perl, "xABCx", "1,4"},
   {"a(?i:b)c", perl, "aBc", "0,3"},
   {"a(?i:b)c", perl, "aBC", "none"},
   {"(?i)a(?-i)b", perl, "Ab", "0,2"},
   {"(?i)a(?-i)b", perl, "AB", "none"},
   {"(?i)a(?-i:b)c", perl, "AbC", "0,3"},
   // A standalone option lasts to the end of its group, no further.
   {"((?i)a)b", perl, "Ab", "0,2 0,1"},
   {"((?i)a)b", perl, "AB", "none"},
   {"(?:(?i)a|b)c", perl, "Bc", "0,2"},
   {"(?:(?i)a|b)c", perl, "BC", "none"},
   {"(?i)a|b", perl, "B", "0,1"},
   {"(?i:a|b)c", perl, "Bc", "0,2"},
   {"(?-i)a", perl | icase, "A", "none"},
   {"(?-i:a)b", perl | icase, "aB", "0,2"},
   {"(?Pi)a", perl, "A", "0,1"},
   {"(?i-i)a", perl, "A", "none"},
   {"(?-)a", perl, "a", "0,1"},
   // Multi-line.
   {"(?m)^b", perl | no_mod_m, "a\nb", "2,3"},
   {"(?-m)^b", perl, "a\nb", "none"},
   {"(?-m)a$", perl, "a\nb", "none"},
   {"(?m:a$)", perl | no_mod_m, "a\nb", "0,1"},
   // Dot-all.
   {"(?s).", perl | no_mod_s, "\n", "0,1"},
   {"(?-s).", perl, "\n", "none"},
   {"(?-s:.)|(?s:.)", perl, "\n", "0,1"},
   // Free spacing, from the option to the end of its group.
   {"(?x) a b (?-x) c", perl, "ab c", "0,4"},
   {"(?x) a b (?-x) c", perl, "abc", "none"},
   {"(?:(?x) a ) b", perl, "a b", "0,3"},
   {"(?x:a b) c", perl, "ab c", "0,4"},
   {"(?x)a#comment\nb", perl, "ab", "0,2"},
   // Backtracking to a node before a toggle or a mark runs that node in
   // its own case mode, not in the one the failed path left.
   {"(?:a|ab)(?i)x", perl, "aBX", "none"},
   {"(?:a|ab)(?i:x)", perl, "aBX", "none"},
   {"(?:a|ab)(?i)x", perl, "abX", "0,3"},
   {"(?:a|ab)(?-i)c", perl | icase, "ABc", "0,3"},
   {"(?:a|ab)(?-i:c)", perl | icase, "ABc", "0,3"},
   {"(?:a|ab)((?i)x|y)", perl, "aBY", "none"},
   {"(?:a|(?i)ab)c", perl, "aBc", "0,3"},
   // Case in the alternatives and recursions.
   // A recursion runs the group in the group's own case mode.
   {"(?i:(a))(?1)", perl, "aA", "0,2 0,1"},
   {"(a)(?i:(?1))", perl, "aA", "none"},
   {"(a)(?i:(?1)b)", perl, "aaB", "0,3 0,1"},
   {"(?i:(?:(?-i)a|b)c)", perl, "bC", "0,2"},
   {"(?i:(?:(?-i)a|b)c)", perl, "AC", "none"},
};

class InlineOptions : public ::testing::TestWithParam<search_case> {};

TEST_P(InlineOptions, Search)
{
   const search_case& c = GetParam();
   EXPECT_EQ(search(c.pattern, c.text, c.syntax), c.expected);
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, InlineOptions, ::testing::ValuesIn(option_cases));

// ------------------------------------------------------------ the mends

// Only the first recursion site of a group used to be followed from the
// group's end, so the empty alternative inside the second recursion was
// refused before y.
TEST(PerlRecursion, EverySiteOfAGroupIsFollowedFromItsEnd)
{
   EXPECT_EQ(search("(b|)(?1)x(?1)y", "xy"), "0,2 0,0");
   EXPECT_EQ(search("(b|)(?1)x(?1)y", "bxby"), "0,4 0,1");
   EXPECT_EQ(search("(?:(b|)(?1)x|z)(?1)y", "zy"), "0,2 -");
   EXPECT_EQ(search("(?:(b|)(?1)x|z)(?1)y", "xby"), "0,3 0,0");
}

// A right-recursive group used to send the start-map walk round the group
// without end.
TEST(PerlRecursion, RightRecursiveGroupsCompile)
{
   EXPECT_EQ(search("(a(?1)|)b", "aab"), "0,3 0,2");
   EXPECT_EQ(search("(a(?1)|)b", "b"), "0,1 0,0");
   EXPECT_EQ(search("(a(?1)|c(?1)|)d", "acad"), "0,4 0,3");
   EXPECT_EQ(search("(?:a(?R)|)b", "aabbb"), "0,5");
   EXPECT_EQ(search("(?:a(?R)|)b", "aab"), "2,3");
}

// The repeat inside the recursion used to continue the count of the same
// repeat outside it, and the outer one the inner's count after the return.
TEST(PerlRecursion, RepeatCountersInsideAndOutsideARecursionAreKeptApart)
{
   EXPECT_EQ(search("a?(b(?:c|x(?1)y){2})", "bxbccyc"), "0,7 0,7");
   EXPECT_EQ(search("(b(?:c|x(?1)y){2})", "bxbccyc"), "0,7 0,7");
   EXPECT_EQ(search("(?:(b(?:c|x(?1)y){2})d)+", "bxbccycdbccd"), "0,12 8,11");
   // Backtracking into the recursion brings its counts back too.
   EXPECT_EQ(search("(b(?:c|x(?1)y){1,2})cz", "bxbccyccz"), "0,9 0,7");
   // Repeat 0 is inside the target.
   EXPECT_EQ(search("((?:a|b(?1)c){2})", "abaacb"), "0,5 0,5");
}

// The issue's own form of the recursion-site fault, with a lazy repeat.
TEST(PerlRecursion, EverySiteIsFollowedWithLazyRepeats)
{
   EXPECT_EQ(search("(b?" "?)(?1)x(?1)y", "xy"), "0,2 0,0");
}

// Backtracking into a recursion that has returned must bring back the
// recursion's own captures: the condition on group 2 is read after the
// recursion has been re-entered.
TEST(PerlRecursion, BacktrackingIntoARecursionRestoresItsCaptures)
{
   EXPECT_EQ(search("(?1)ac(?(DEFINE)((a)(?:ba|b)(?(2)a|z)))", "abaac"), "0,5 - -");
   EXPECT_EQ(search("(?1)cd(?(DEFINE)((a)(?:bc|b)(?(2)c|z)))", "abccd"), "0,5 - -");
   EXPECT_EQ(search("(x)(?2)cd(?(DEFINE)((a)(?:bc|b)(?(3)c|z)))", "xabccd"), "0,6 0,1 - -");
}

// Recursion that consumes nothing ends: refused when compiling, or bounded
// by the matcher's limits when matching.
TEST(PerlRecursion, RecursionThatConsumesNothingEnds)
{
   EXPECT_THROW(morvik::regex("((?1))"), morvik::regex_error);
   EXPECT_THROW(morvik::regex("(?R)"), morvik::regex_error);
   // Left recursion the analysis gives up on: the matcher's stack limit
   // ends it.
   for (const char* p : {"(a|(?1))", "(?:(?R)|.)", "(?:(?R)|a)b"}) {
      const morvik::regex e(p);
      const std::string text = "xb";
      morvik::smatch m;
      bool found = false;
      try {
         found = morvik::regex_search(text, m, e);
      } catch (const std::runtime_error&) {
         found = false; // a limit stopped it: also an end
      }
      EXPECT_FALSE(found) << p;
   }
}

// An atomic body's success pops its capture records, yet its captures
// stay: a failure after it must still undo them, and a negative
// look-around that matched must undo them at once.
TEST(PerlCaptures, CapturesOfAtomicBodiesAreUndoneOnLaterFailure)
{
   EXPECT_EQ(search("(?>(a))b|(a)c", "ac"), "0,2 - 0,1");
   EXPECT_EQ(search("(?=(a))ab|(a)c", "ac"), "0,2 - 0,1");
   EXPECT_EQ(search("((?>(a))b|(a)c)", "ac"), "0,2 0,2 - 0,1");
   EXPECT_EQ(search("(?=(?>(a))b|(a)c)(..)", "ac"), "0,2 - 0,1 0,2");
   EXPECT_EQ(search("(?>(?>(a))b|(a)c)", "ac"), "0,2 - 0,1");
   EXPECT_EQ(search("(?<=(a))bc|(a)bd", "abd"), "0,3 - 0,1");
   EXPECT_EQ(search("(?!(b))c|b", "Ab"), "1,2 -");
   EXPECT_EQ(search("(?:(?(?=(a))ab|x)c|(a)b)", "ab"), "0,2 - 0,1");
   EXPECT_EQ(search("(?(?!(a)x)ab|zz)", "ab"), "0,2 -");
   // What stays when nothing fails afterwards.
   EXPECT_EQ(search("(?>(a)|b)c", "ac"), "0,2 0,1");
   EXPECT_EQ(search("(?=(a))a", "a"), "0,1 0,1");
   EXPECT_EQ(search("(?(?=(a))ab|x)", "ab"), "0,2 0,1");
   EXPECT_EQ(search("(?(?!(a))def|abc)", "abc"), "0,3 0,1") << "a condition's captures stay, negated or not";
   EXPECT_EQ(search("(?:(?(?!(a))def|ab)x|(a)bc)", "abc"), "0,3 - 0,1");
}

// ------------------------------------------------------------ \K

// (?=.\K): the keep-out escape inside a look-ahead moves the start of the
// whole match past its end.  Such a candidate is refused, so a search finds
// nothing instead of a reversed range, and repeated searches end.
auto keep_out_in_look_ahead = [](auto& b) {
   b.startmark(0);
   b.startmark(-1);
   int j = b.jump();
   b.wild();
   b.startmark(-5);
   int e = b.endmark(-1);
   b.set_alt(j, e);
   b.finish("(?=.\\K)", 1, regbase::restart_any);
};

// (?<=\Ka)b: the start moves back into the look-behind.
auto keep_out_in_look_behind = [](auto& b) {
   b.startmark(0);
   b.startmark(-1);
   int j = b.jump();
   b.backstep(1);
   b.startmark(-5);
   b.lit("a");
   int e = b.endmark(-1);
   b.lit("b");
   b.set_alt(j, e);
   b.finish("(?<=\\Ka)b", 1, regbase::restart_any);
};

// (?1)(?(DEFINE)(a\Kb)) laid out without the DEFINE: the recursion's
// return drops its captures, but not where \K moved the start.
auto keep_out_in_recursion = [](auto& b) {
   b.startmark(0);
   b.startmark(0);
   int r = b.recurse();
   b.toggle_case(false);
   b.endmark(0);
   int j = b.jump();
   int g = b.startmark(1);
   b.lit("a");
   b.startmark(-5);
   b.lit("b");
   b.endmark(1);
   int m = b.size();
   b.set_alt(r, g);
   b.set_alt(j, m);
   b.finish("(?1)(?(DEFINE)(a\\Kb))", 2, regbase::restart_any);
};

TEST(KeepOut, TheStartAKeepOutMovesSurvivesARecursionsReturn)
{
   const hand_regex e = make_hand_regex(keep_out_in_recursion);
   const std::string text = "xab";
   morvik::smatch m;
   ASSERT_TRUE(morvik::regex_search(text, m, e));
   EXPECT_EQ(m.position(0), 2);
   EXPECT_EQ(m.length(0), 1);
   EXPECT_FALSE(m[1].matched);
   EXPECT_EQ(m.prefix().length(), 2);
}

TEST(KeepOut, AStartAfterTheEndIsRefused)
{
   const hand_regex e = make_hand_regex(keep_out_in_look_ahead);
   const std::string text = "ab";
   morvik::smatch m;
   EXPECT_FALSE(morvik::regex_search(text, m, e));

   morvik::cmatch cm;
   const char* p = text.c_str();
   morvik::re_detail::perl_matcher<const char*, morvik::cmatch::allocator_type, ascii_test_traits<char> > matcher(
      p, p + text.size(), cm, e, match_default, p);
   int found = 0;
   while (found < 10 && matcher.find())
      ++found;
   EXPECT_EQ(found, 0) << "repeated searches must end";
}

TEST(KeepOut, AStartBeforeTheSearchStartIsRefused)
{
   const hand_regex e = make_hand_regex(keep_out_in_look_behind);
   const std::string text = "ab";
   const char* p = text.c_str();
   morvik::cmatch m;
   ASSERT_TRUE(morvik::regex_search(p, p + 2, m, e));
   EXPECT_EQ(m[0].first - p, 0);
   EXPECT_EQ(m[0].second - p, 2);
   // Searching from b, with a visible before it: the match would start
   // before the search did.
   EXPECT_FALSE(morvik::regex_search(p + 1, p + 2, m, e, match_prev_avail, p));
}

// ------------------------------------------------ next to repeats and escapes

// The groups next to \K and back-references.
TEST(PerlGroupsWithEscapes, KeepOutAndBackReferences)
{
   EXPECT_EQ(search("a\\Kb", "ab"), "1,2");
   EXPECT_EQ(search("(?=.\\K)", "ab"), "none");
   EXPECT_EQ(search("(?<=\\Ka)b", "ab"), "0,2");
   EXPECT_EQ(search("(?1)ac(?(DEFINE)((a)(?:ba|b)\\2))", "abaac"), "0,5 - -");
   EXPECT_EQ(search("(?<n>a)\\k<n>", "aa"), "0,2 0,1");
   EXPECT_EQ(search("(?'n'a)\\k'n'", "aa"), "0,2 0,1");
   EXPECT_EQ(search("(?:(?<n>a)|(?<n>b))\\k<n>", "bb"), "0,2 - 0,1");
   EXPECT_EQ(search("(?|(a)|(b))\\1", "bb"), "0,2 0,1");
   EXPECT_EQ(search("(?1)(?(DEFINE)(a\\Kb))", "ab"), "1,2 -");
   EXPECT_EQ(search("^(?&t)(?(DEFINE)(?<t>a\\Kb))$", "ab"), "1,2 -");
   EXPECT_EQ(search("a\\K.(?0)*", "abac"), "3,4");
}

// The Perl groups around repeats.
TEST(PerlGroupsWithRepeats, EndToEnd)
{
   EXPECT_EQ(search("(?>a*)a", "aaa"), "none");
   EXPECT_EQ(search("a*a", "aaa"), "0,3");
   EXPECT_EQ(search("(a)?(?(1)b|d)", "ab"), "0,2 0,1");
   EXPECT_EQ(search("(a)?(?(1)b|d)", "d"), "0,1 -");
   EXPECT_EQ(search("(a)?(?(1)b|d)", "b"), "none");
   EXPECT_EQ(search("(a(?1)?b)", "aabb"), "0,4 0,4");
   EXPECT_EQ(search("(a(?1)?b)", "aab"), "1,3 1,3");
   EXPECT_EQ(search("a(?R)?b", "aabb"), "0,4");
   EXPECT_EQ(search("(?<=x{3})a", "xxxa"), "3,4");
   EXPECT_EQ(search("(a|ab)(x|bxd)(d*)", "abxd", extended), "0,4 0,2 2,3 3,4");
}

} // namespace
