// Compiled patterns searched and matched end to end through the exported
// library: C-runtime traits, narrow and wide.  Every case runs over
// const char*, std::string::const_iterator and const wchar_t*, and the
// three must agree.
#include <morvik/regex.hpp>

#include <gtest/gtest.h>

#include "match_text.hpp"

#include <pthread.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using morvik_test::widen;
using morvik_test::describe;

using namespace morvik::regex_constants;

// One row of the table, with expected spelled as describe renders a result: "b,e" for the whole
// match and then each group, "-" for a part that is not matched, "none" for no match. A partial
// match is found without a matched whole, so abc on "xab" gives "-".
struct search_case {
   const char*        pattern;
   syntax_option_type syntax;
   const char*        text;
   match_flag_type    flags;
   const char*        expected;
};

// GoogleTest prints a failing parameter through this operator and finds it by argument-dependent
// lookup, so it has to stay in the namespace of search_case.
std::ostream& operator<<(std::ostream& os, const search_case& c)
{
   return os << "/" << c.pattern << "/ on \"" << c.text << "\"";
}

class Search : public ::testing::TestWithParam<search_case> {};

TEST_P(Search, AgreesOverEveryIteratorType)
{
   const search_case& c = GetParam();
   morvik::regex e(c.pattern, c.syntax);
   morvik::wregex we(widen(c.pattern), c.syntax);
   // The results hold iterators into the searched string, so the string is a named local that
   // outlives them.
   const std::string text = c.text;

   morvik::cmatch cm;
   const char* p = text.c_str();
   EXPECT_EQ(describe(morvik::regex_search(p, p + text.size(), cm, e, c.flags), cm, p), c.expected);

   morvik::smatch sm;
   EXPECT_EQ(describe(morvik::regex_search(text, sm, e, c.flags), sm, text.cbegin()), c.expected);

   const std::wstring wtext = widen(text);
   morvik::wcmatch wm;
   const wchar_t* wp = wtext.c_str();
   EXPECT_EQ(describe(morvik::regex_search(wp, wp + wtext.size(), wm, we, c.flags), wm, wp), c.expected);

   // The overload without results must give the same yes or no. An expected "-" counts as found,
   // since a partial match returns true as well.
   EXPECT_EQ(morvik::regex_search(text, e, c.flags), std::string(c.expected) != "none");
}

// The syntax picks the rule and match_posix or match_perl overrides it, which is why a|ab is
// listed four times. For (a|ab)(x|bxd) on abxd, ab then x ends at 3 while a then bxd ends at 4, so
// the longest match is 0,4 with groups 0,1 and 1,4. Under match_nosubs the groups drop out of the
// result, yet (a)|(ab) still takes the longer branch.
INSTANTIATE_TEST_SUITE_P(
   Cases, Search,
   ::testing::Values(
      search_case{"abc", perl, "xxabcx", match_default, "2,5"},
      search_case{"abc", perl, "xxabx", match_default, "none"},
      search_case{"a(b)c", extended, "xabcx", match_default, "1,4 2,3"},
      search_case{"a|ab", perl, "ab", match_default, "0,1"},
      search_case{"a|ab", extended, "ab", match_default, "0,2"},
      search_case{"a|ab", perl, "ab", match_posix, "0,2"},
      search_case{"a|ab", extended, "ab", match_perl, "0,1"},
      search_case{"(a)x|(a)y", perl, "ay", match_default, "0,2 - 0,1"},
      search_case{"(a|ab)(x|bxd)", extended, "abxd", match_default, "0,4 0,1 1,4"},
      search_case{"(a)|b", perl, "b", match_default, "0,1 -"},
      search_case{"a(b)d", perl, "abd", match_nosubs, "0,3"},
      search_case{"(a)|(ab)", extended, "zab", match_nosubs, "1,3"},
      search_case{"^y", perl, "x\ny", match_default, "2,3"},
      search_case{"^x", perl, "x\ny", match_not_bol, "none"},
      search_case{"^b", perl, "a\r\nb", match_default, "3,4"},
      search_case{"a$", perl, "a\r\n", match_default, "0,1"},
      search_case{"a$", perl, "a", match_not_eol, "none"},
      search_case{"a.c", perl, "abc", match_default, "0,3"},
      search_case{"a.c", perl, "a\nc", match_not_dot_newline, "none"},
      search_case{"b", perl, "ab", match_continuous, "none"},
      search_case{"a", perl, "ab", match_continuous, "0,1"},
      search_case{"abc", perl, "xab", match_partial, "-"},
      search_case{"abc", perl, "xy", match_partial, "none"},
      search_case{"abc", perl, "", match_partial, "none"},
      search_case{"\\<x", emacs, "ab xy", match_default, "3,4"},
      search_case{"\\<b", emacs, "ab xy", match_default, "none"},
      search_case{"\\<x", emacs, "x", match_not_bow, "none"},
      search_case{"\\`a", emacs, "ba", match_default, "none"},
      search_case{"\\`a", emacs, "ab", match_default, "0,1"},
      search_case{"\\`a", emacs, "ab", match_not_bob, "none"}));

typedef morvik::re_detail::perl_matcher<const char*, morvik::cmatch::allocator_type,
                                        morvik::c_regex_traits<char> >
   narrow_matcher;

// Every find() of one matcher over the text, as "b,e" of the whole match.
std::vector<std::string> find_each(const morvik::regex& e, const char* text, match_flag_type flags = match_default)
{
   morvik::cmatch m;
   const char* end = text + std::char_traits<char>::length(text);
   narrow_matcher matcher(text, end, m, e, flags, text);
   std::vector<std::string> out;
   // The cap of ten turns a find() that never moves past an empty match into a failed comparison
   // instead of an endless loop.
   for (int i = 0; i < 10 && matcher.find(); ++i)
      out.push_back(std::to_string(m[0].first - text) + "," + std::to_string(m[0].second - text));
   return out;
}

// Short name for the expected lists. Each use stands in parentheses because the macro would
// otherwise split the braces at their commas.
typedef std::vector<std::string> spans;

TEST(Find, RepeatedFindStepsOverAnEmptyMatch)
{
   // At 0 the b is no a, so the empty branch matches 0,0. The next find has to move on and takes
   // the a at 1,2, and the end of the text gives one last empty match, 2,2. With match_not_null
   // the empty branch is refused and nothing is left to find.
   EXPECT_EQ(find_each(morvik::regex("a|"), "ba"), (spans{"0,0", "1,2", "2,2"}));
   EXPECT_EQ(find_each(morvik::regex("a|"), "b", match_not_null), (spans{}));
   EXPECT_EQ(find_each(morvik::regex("a|"), ""), (spans{"0,0"}));
}

TEST(Find, BufferRestartTriesOnlyTheStart)
{
   // The second a is adjacent to the first match but not at the start of the buffer, so one span
   // is expected; the plain pattern on the next line shows that both would be found otherwise.
   EXPECT_EQ(find_each(morvik::regex("\\`a", emacs), "aa"), (spans{"0,1"}));
   EXPECT_EQ(find_each(morvik::regex("a"), "aa"), (spans{"0,1", "1,2"}));
}

TEST(Find, StateCountEstimates)
{
   const std::string ten(10, 'a');
   morvik::cmatch m;
   morvik::regex abc("abc");
   // The limit is read from a matcher that has not searched, so it must be settled by
   // construction. Both numbers are exact: a change to the estimate has to change them too.
   EXPECT_EQ(narrow_matcher(ten.data(), ten.data() + 10, m, abc, match_default, ten.data()).get_max_state_count(),
             100100);
   EXPECT_EQ(narrow_matcher(ten.data(), ten.data(), m, abc, match_default, ten.data()).get_max_state_count(),
             100009);
   // Past the square estimate's own cap, the base and per-character
   // allowance decides: 10,000,000 + 1,000 * 50,000.
   const std::string long_text(50000, 'a');
   morvik::regex one("a");
   EXPECT_EQ(narrow_matcher(long_text.data(), long_text.data() + long_text.size(), m, one, match_default,
                            long_text.data())
                .get_max_state_count(),
             60000000);
}

// The allowance follows the program, not the pattern text: a comment or
// free spacing that leaves no node buys no steps.
TEST(Find, StateCountIgnoresTextThatMatchesNothing)
{
   const std::string text(1000, 'a');
   morvik::cmatch m;
   const morvik::regex plain("(a+)+$");
   const morvik::regex commented("(?#" + std::string(1390, 'x') + ")(a+)+$");
   // Under mod_x the blanks between the group and its + are skipped, so the + still repeats the
   // group and the program equals that of the plain pattern.
   const morvik::regex spaced("(a+)  +  $" + std::string(500, ' '), morvik::regex::perl | morvik::regex::mod_x);
   const auto limit = [&](const morvik::regex& e) {
      return narrow_matcher(text.data(), text.data() + text.size(), m, e, match_default, text.data())
         .get_max_state_count();
   };
   EXPECT_EQ(limit(plain), limit(commented));
   EXPECT_EQ(limit(plain), limit(spaced));
}

// Callers set both parts of the allowance; a value below 1 restores the
// default of its part.
TEST(Find, StepLimitsAreSettable)
{
   const std::string text(50000, 'a');
   morvik::cmatch m;
   const morvik::regex one("a");
   // Builds a new matcher on each call, so the limit reflects the settings in force at that
   // moment.
   const auto limit = [&]() {
      return narrow_matcher(text.data(), text.data() + text.size(), m, one, match_default, text.data())
         .get_max_state_count();
   };
   // The settings live outside the matcher and outlast this call. They have to be put back before
   // the test ends, or StateCountEstimates could see 501,000 where it expects 60,000,000.
   morvik::set_match_step_limits(1000, 10);
   EXPECT_EQ(limit(), 1000 + 10 * 50000);
   EXPECT_EQ(morvik::get_match_step_limits().base, 1000);
   morvik::set_match_step_limits(0, 0);
   EXPECT_EQ(morvik::get_match_step_limits().base, morvik::default_step_base);
   EXPECT_EQ(morvik::get_match_step_limits().per_character, morvik::default_steps_per_character);
   EXPECT_EQ(limit(), 60000000);
}

TEST(RegexMatch, WholeRangeOnly)
{
   morvik::regex e("abc");
   morvik::cmatch m;
   EXPECT_TRUE(morvik::regex_match("abc", m, e));
   EXPECT_EQ(m.length(0), 3);
   EXPECT_FALSE(morvik::regex_match("abcd", m, e));
   EXPECT_FALSE(morvik::regex_match("ab", m, e));
   // "ab" is a possible beginning of abc, so the call returns true although m[0] is not matched. A
   // caller that passes match_partial has to look at m[0].matched as well.
   EXPECT_TRUE(morvik::regex_match("ab", m, e, match_partial));
   EXPECT_FALSE(m[0].matched);
   EXPECT_TRUE(morvik::regex_match(std::string("abc"), e));
   morvik::wregex we(L"a|ab", extended);
   morvik::wcmatch wm;
   EXPECT_TRUE(morvik::regex_match(L"ab", wm, we));
   EXPECT_TRUE(morvik::regex_match(L"ab", wm, morvik::wregex(L"a|ab")))
      << "Perl rules backtrack into the second alternative to reach the end";
}

TEST(Search, RepeatedFindOnOneMatcher)
{
   morvik::regex e("a|b");
   const std::string text = "xaybz";
   std::vector<std::string> found;
   morvik::smatch m;
   auto start = text.cbegin();
   match_flag_type flags = match_default;
   // Finds a at 1, resumes at 2, finds b at 3, resumes at 4 and stops at the z. The unchanged last
   // argument and match_prev_avail tell the search that text exists before start.
   while (morvik::regex_search(start, text.cend(), m, e, flags, text.cbegin())) {
      found.push_back(m.str(0) + "@" + std::to_string(m[0].first - text.cbegin()));
      // Progress depends on the match not being empty: a pattern that can match nothing would
      // leave start in place and loop forever.
      start = m[0].second;
      flags |= match_prev_avail;
   }
   EXPECT_EQ(found, (std::vector<std::string>{"a@1", "b@3"}));
}

TEST(Search, MisuseIsReported)
{
   morvik::regex empty;
   morvik::cmatch m;
   EXPECT_THROW(morvik::regex_search("a", m, empty), std::invalid_argument);
   EXPECT_THROW(morvik::regex_match("a", m, empty), std::invalid_argument);
   morvik::regex e("a");
   EXPECT_THROW(morvik::regex_search("a", m, e, match_extra | match_posix), std::logic_error);
   morvik::regex failed;
   // Stands outside EXPECT_THROW, so a throw here would fail the test: the bad pattern is to be
   // reported when the failed expression is searched.
   failed.set_expression("(", perl);
   EXPECT_THROW(morvik::regex_search("(", m, failed), std::invalid_argument);
}

TEST(Search, NamesAndPositionsOfAMatch)
{
   morvik::regex e("a(b)d|ad");
   morvik::cmatch m;
   const char* t = "xady";
   // At 1 the first alternative fails on the missing b and the second takes "ad". Group 1 stays in
   // the results as unmatched, so size() is 2 all the same.
   ASSERT_TRUE(morvik::regex_search(t, m, e));
   EXPECT_EQ(m.size(), 2u);
   EXPECT_EQ(m.position(0), 1);
   EXPECT_EQ(m.str(0), "ad");
   EXPECT_FALSE(m[1].matched);
   EXPECT_EQ(m.prefix().str(), "x");
   EXPECT_EQ(m.suffix().str(), "y");
}

// The locale traits drive the same matcher (the RegEx class uses them).
TEST(Search, LocaleTraits)
{
   typedef morvik::basic_regex<char, morvik::regex_traits<char, morvik::cpp_regex_traits<char> > > cpp_regex;
   // On "zay" the first alternative captures the a before it fails at x; that capture has to be
   // undone, hence the "-" for group 1.
   cpp_regex e("(a)x|(a)y");
   morvik::cmatch m;
   const char* t = "zay";
   ASSERT_TRUE(morvik::regex_search(t, m, e));
   EXPECT_EQ(describe(true, m, t), "1,3 - 1,2");
   cpp_regex posix("a|ab", extended);
   const std::string text = "ab";
   morvik::smatch sm;
   ASSERT_TRUE(morvik::regex_search(text, sm, posix));
   EXPECT_EQ(sm.length(0), 2);
   EXPECT_TRUE(morvik::regex_match("ab", m, posix));
}

// Everything the thread reads and reports, since a pthread routine takes one pointer. The pointers
// are borrowed from the test's locals, which live until the join.
struct deep_search {
   const morvik::regex* e;
   const std::string*   text;
   bool                 found;
   bool                 threw;
};

void* run_deep_search(void* arg)
{
   deep_search* s = static_cast<deep_search*>(arg);
   // An exception that left the thread routine would end the process, so it is turned into a flag
   // that the test checks.
   try {
      morvik::smatch m;
      s->found = morvik::regex_search(*s->text, m, *s->e) && m.length(0) == static_cast<std::ptrdiff_t>(s->text->size());
   } catch (...) {
      s->threw = true;
   }
   return nullptr;
}

// Thousands of groups whose alternatives can both start at every a: each
// leaves a capture record and an alternative on the backtracking stack,
// none on the machine stack.
TEST(Search, DeepSearchRunsOnASmallMachineStack)
{
   std::string pattern;
   for (int i = 0; i < 3000; ++i)
      pattern += "(a|a)";
   // Compiled on the test's own thread, so that only the search runs on the small stack.
   morvik::regex e(pattern);
   const std::string text(3000, 'a');
   deep_search s{&e, &text, false, false};
   pthread_attr_t attr;
   ASSERT_EQ(pthread_attr_init(&attr), 0);
   // 256 KiB over 3000 groups leaves about 87 bytes each, too tight for a matcher that recursed at
   // every group.
   ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
   pthread_t th;
   ASSERT_EQ(pthread_create(&th, &attr, run_deep_search, &s), 0);
   // The join comes before the flags are read and before s, e and text go out of scope.
   pthread_join(th, nullptr);
   pthread_attr_destroy(&attr);
   EXPECT_FALSE(s.threw);
   EXPECT_TRUE(s.found);
}

} // namespace
