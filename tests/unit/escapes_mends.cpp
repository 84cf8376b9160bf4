// Faults around escapes that used to give wrong answers: the \R expansion
// read under the pattern's own flags, the start map of \Z, the word
// filter of \< and \> clearing other branches' entries, and match_nosubs
// changing what back-references see.  Plus the escapes whose tests wait
// for the repeat and (?...) readers.
#include <morvik/regex.hpp>

#include "program_builder.hpp"
#include "widen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rc = morvik::regex_constants;
using namespace morvik::re_detail;
using test_support::program_builder;

namespace {

using morvik_test::widen;

template <class charT>
std::string search(const std::basic_string<charT>& pattern, rc::syntax_option_type syntax,
                   const std::basic_string<charT>& text, rc::match_flag_type flags = rc::match_default)
{
   const morvik::basic_regex<charT> e(pattern, syntax);
   morvik::match_results<const charT*> m;
   const charT* p = text.c_str();
   if (!morvik::regex_search(p, p + text.size(), m, e, flags))
      return "none";
   std::string r;
   for (std::size_t i = 0; i < m.size(); ++i) {
      const int k = static_cast<int>(i);
      r += (i ? " " : "") +
           (m[k].matched ? std::to_string(m[k].first - p) + "," + std::to_string(m[k].second - p) : std::string("-"));
   }
   return r;
}

std::vector<int> entries(const unsigned char* map, unsigned mask = mask_any)
{
   std::vector<int> v;
   for (int i = 0; i < 256; ++i)
      if (map[i] & mask)
         v.push_back(i);
   return v;
}

// Traits under which the \R text, (?>CR LF?|[LF VT FF NEL]), holds an
// error that does not end the parse by itself: parentheses and ? are
// ordinary, and VT FF read as an unterminated [: inside the set.
struct broken_set_traits : morvik::c_regex_traits<char> {
   morvik::regex_constants::syntax_type syntax_type(char c) const
   {
      switch (c) {
      case '(':
      case ')':
      case '?':
         return rc::syntax_char;
      case '\v':
         return rc::syntax_open_set;
      case '\f':
         return rc::syntax_colon;
      default:
         return static_cast<unsigned char>(c) < 128u ? get_default_syntax_type(c) : 0;
      }
   }
};

// Traits that read ( ) and ? as ordinary characters, so the \R text
// parses without the repeat and (?...) readers: a literal, an
// alternation, a set.
template <class charT>
struct plain_parens_traits : morvik::c_regex_traits<charT> {
   morvik::regex_constants::syntax_type syntax_type(charT c) const
   {
      if (c == '(' || c == ')' || c == '?')
         return rc::syntax_char;
      return code_of(c) < 128u ? get_default_syntax_type(static_cast<char>(c)) : 0;
   }
};

// Node kinds in program order, each literal followed by its length.
template <class Regex>
std::vector<int> shape_of(const Regex& e)
{
   std::vector<int> v;
   for (const re_syntax_base* s = e.get_first_state(); s; s = s->next.p) {
      v.push_back(static_cast<int>(s->type));
      if (s->type == syntax_element_literal)
         v.push_back(static_cast<int>(static_cast<const re_literal*>(s)->length));
      if (s->type == syntax_element_long_set)
         v.push_back(static_cast<int>(static_cast<const re_set_long<std::uint32_t>*>(s)->csingles));
   }
   return v;
}

} // namespace

// ------------------------------------------------------------------ \R

// An error inside the \R text stops the parse there, under no_except as
// when thrown: nothing after the escape is read.
TEST(LineEndingEscape, AnErrorInsideTheExpansionStopsTheParse)
{
   typedef morvik::basic_regex<char, broken_set_traits> odd_regex;
   odd_regex alone;
   alone.assign("\\R", rc::perl | rc::no_except);
   EXPECT_EQ(alone.status(), rc::error_brack);

   odd_regex followed;
   followed.assign("\\Rabc", rc::perl | rc::no_except);
   EXPECT_EQ(followed.status(), rc::error_brack);
   EXPECT_EQ(followed.get_data().m_data.size(), alone.get_data().m_data.size());
   try {
      odd_regex thrown("\\Rabc", rc::perl);
      FAIL();
   } catch (const morvik::regex_error& e) {
      EXPECT_EQ(e.code(), rc::error_brack);
   }
}

// Free spacing would drop the CR and LF of the \R text, and newline
// alternation would split it at the LF: neither applies inside it.
TEST(LineEndingEscape, IsReadWithoutFreeSpacingOrNewlineAlternation)
{
   typedef morvik::basic_regex<char, plain_parens_traits<char> > plain_regex;
   const std::vector<int> plain = shape_of(plain_regex("\\R", rc::perl));
   EXPECT_EQ(shape_of(plain_regex("\\R", rc::perl | rc::mod_x)), plain);
   EXPECT_EQ(shape_of(plain_regex("\\R", rc::perl | morvik::regbase::newline_alt)), plain);
   EXPECT_EQ(shape_of(plain_regex("\\R", rc::perl | rc::mod_x | morvik::regbase::newline_alt)), plain);
   // The pattern's own white space is still dropped around it.
   EXPECT_EQ(shape_of(plain_regex(" \\R ", rc::perl | rc::mod_x)), plain);
}

// The wide \R text names U+2028 and U+2029 by escapes inside its set,
// which no_escape_in_lists would read as plain characters.
TEST(LineEndingEscape, IsReadWithEscapesInSets)
{
   typedef morvik::basic_regex<wchar_t, plain_parens_traits<wchar_t> > plain_wregex;
   const std::vector<int> plain = shape_of(plain_wregex(L"\\R", rc::perl));
   const auto set = std::find(plain.begin(), plain.end(), static_cast<int>(syntax_element_long_set));
   ASSERT_TRUE(set != plain.end() && set + 1 != plain.end());
   EXPECT_EQ(set[1], 6); // LF VT FF NEL LS PS
   EXPECT_EQ(shape_of(plain_wregex(L"\\R", rc::perl | rc::no_escape_in_lists)), plain);
}

// The \R text is (?>\r\n?|[...]).
TEST(LineEndingEscape, MatchesEveryLineEnding)
{
   EXPECT_EQ(search<char>("a\\Rb", rc::perl, "a\r\nb"), "0,4");
   EXPECT_EQ(search<char>("\\R", rc::perl, "x\r\n"), "1,3");
   for (const char* e : {"\n", "\v", "\f", "\r", "\x85"})
      EXPECT_EQ(search<char>("\\R", rc::perl, std::string("x") + e), "1,2") << static_cast<int>(*e);
   EXPECT_EQ(search<wchar_t>(L"\\R", rc::perl, L"x\x2028"), "1,2");
   EXPECT_EQ(search<wchar_t>(L"\\R", rc::perl, L"x\x2029"), "1,2");
}

// Free spacing would drop the CR and LF of the \R text, and newline
// alternation would split it.
TEST(LineEndingEscape, MatchesWithFreeSpacingAndNewlineAlternation)
{
   EXPECT_EQ(search<char>("\\R", rc::perl | rc::mod_x, "a\r\nb"), "1,3");
   EXPECT_EQ(search<char>("(?x) a \\R b", rc::perl, "a\r\nb"), "0,4");
   EXPECT_EQ(search<char>("\\R", rc::perl | morvik::regbase::newline_alt, "a\r\nb"), "1,3");
   EXPECT_EQ(search<char>("a\\Rb", rc::perl | morvik::regbase::newline_alt, "a\nb"), "0,3");
   EXPECT_EQ(search<wchar_t>(L"\\R", rc::perl | rc::mod_x | morvik::regbase::newline_alt, L"a\r\nb"), "1,3");
}

TEST(LineEndingEscape, CompilesToTheNodesOfTheTraitsText)
{
   const morvik::regex r("\\R");
   const morvik::regex text(get_escape_R_string<char>());
   EXPECT_EQ(test_support::kinds_of(r), test_support::kinds_of(text));
}

// ------------------------------------------------------------------ \Z

// \Z matches before any trailing run of line separators, so its start map
// lists every separator.
TEST(SoftBufferEnd, StartMapListsEverySeparator)
{
   const morvik::regex narrow("\\Z");
   EXPECT_EQ(entries(narrow.get_map()), (std::vector<int>{'\n', '\f', '\r'}));
   const morvik::wregex wide(L"\\Z");
   EXPECT_EQ(entries(wide.get_map()), (std::vector<int>{'\n', '\f', '\r', 0x85}));

   EXPECT_EQ(search<char>("\\Z", rc::perl, "x\f"), "1,1");
   EXPECT_EQ(search<char>("\\Z", rc::perl, "x\f\r\n"), "1,1");
   EXPECT_EQ(search<char>("\\Z", rc::perl, "x\x85"), "2,2"); // no separator in narrow text
   EXPECT_EQ(search<wchar_t>(L"\\Z", rc::perl, L"x\x85"), "1,1");
   EXPECT_EQ(search<wchar_t>(L"\\Z", rc::perl, L"x\x2028"), "1,1");
   EXPECT_EQ(search<char>("a|\\Z", rc::perl, "x\f"), "1,1");
}

// ---------------------------------------------------------- \< and \>

// (?:(?:-|\<a) followed by a lazy optional c)*z, built node by node.  The lazy repeat's exit loops
// back through the outer repeat into the alternation, whose first branch
// puts - into the exit map; the word-start filter of the second branch
// must not take it out again (nor, for \>, the w of the first branch).
TEST(WordAssertionStartMaps, FilterOnlyWhatFollowsTheAssertion)
{
   for (syntax_element_type assertion : {syntax_element_word_start, syntax_element_word_end}) {
      program_builder<char> b;
      b.brace(syntax_element_startmark, 0);
      const std::ptrdiff_t outer = b.rep(0, repeat_unbounded);
      b.brace(syntax_element_startmark, 0);
      const std::ptrdiff_t alt = b.alt();
      b.lit(assertion == syntax_element_word_start ? "-" : "w");
      const std::ptrdiff_t j = b.jump();
      b.link(alt, b.here());
      b.node(assertion);
      b.lit(assertion == syntax_element_word_start ? "a" : " ");
      b.link(j, b.here());
      b.brace(syntax_element_endmark, 0);
      const std::ptrdiff_t lazy = b.rep(0, 1, false);
      b.lit("c");
      b.link(b.jump(), lazy);
      b.link(lazy, b.here());
      b.link(b.jump(), outer);
      b.link(outer, b.here());
      b.lit("z");
      b.finish();
      ASSERT_EQ(b.data().m_status, 0);
      const std::vector<int> exit = entries(b.at<re_repeat>(lazy)->_map, mask_skip);
      EXPECT_EQ(exit, (assertion == syntax_element_word_start ? std::vector<int>{'-', 'a', 'z'}
                                                               : std::vector<int>{' ', 'w', 'z'}));
   }
}

TEST(WordAssertionStartMaps, EndToEnd)
{
   EXPECT_EQ(search<char>("((-|\\<a)c?" "?)*z", rc::perl, "--z"), "0,3 1,2 1,2");
   EXPECT_EQ(search<char>("((w|a\\>)c?" "?)*z", rc::perl, "wwz"), "0,3 1,2 1,2");
   EXPECT_EQ(search<wchar_t>(L"((-|\\<a)c?" L"?)*z", rc::perl, L"--z"), "0,3 1,2 1,2");
}

// Without captures.
TEST(WordAssertionStartMaps, EndToEndWithoutCaptures)
{
   EXPECT_EQ(search<char>("(?:(?:-|\\<a)c?" "?)*z", rc::perl, "--z"), "0,3");
}

// -------------------------------------------------------- match_nosubs

// Back-references read the captures as they match, so match_nosubs is
// ignored for expressions that have them.
TEST(MatchNoSubs, IgnoredWhenBackReferencesReadTheCaptures)
{
   EXPECT_EQ(search<char>("(a)\\1", rc::perl, "aa", rc::match_nosubs), "0,2 0,1");
   EXPECT_EQ(search<char>("\\(a\\)\\1", rc::basic, "a", rc::match_nosubs), "none");
   EXPECT_EQ(search<char>("\\(a\\)\\1", rc::basic, "aa", rc::match_nosubs), "0,2 0,1");
   EXPECT_EQ(search<char>("(a)|b\\1", rc::perl, "b", rc::match_nosubs), "none");
   EXPECT_EQ(search<wchar_t>(L"(a)\\g{-1}", rc::perl, L"aa", rc::match_nosubs), "0,2 0,1");
   // Without them it still keeps the whole match only.
   EXPECT_EQ(search<char>("(a)b", rc::perl, "ab", rc::match_nosubs), "0,2");
   EXPECT_EQ(search<char>("\\(a\\)b", rc::basic, "ab", rc::match_nosubs), "0,2");
}

// Conditions and recursions read captures.
TEST(MatchNoSubs, IgnoredForConditionsAndRecursions)
{
   EXPECT_EQ(search<char>("(a)?(?(1)b|c)", rc::perl, "ab", rc::match_nosubs), "0,2 0,1");
   EXPECT_EQ(search<char>("(a)?(?(1)b|c)", rc::perl, "c", rc::match_nosubs), "0,1 -");
   EXPECT_EQ(search<char>("(a(?1)?b)", rc::perl, "aabb", rc::match_nosubs), "0,4 0,4");
}

// -------------------------------------------- waiting for other readers

// A \Q...\E run is one literal, and a repeat takes its last character
// only.
TEST(QuotedText, FollowedByARepeat)
{
   EXPECT_EQ(search<char>("\\Qab\\E*", rc::perl, "abbb"), "0,4");
   EXPECT_EQ(search<char>("\\Qab\\E*", rc::perl, "a"), "0,1");
   EXPECT_EQ(search<char>("\\Qa.\\E+", rc::perl, "a...x"), "0,4");
   EXPECT_THROW(morvik::regex("\\K*"), morvik::regex_error);
}

// A group that did not take part: no match under Perl rules, the empty
// string under POSIX rules.
TEST(BackReferences, ToAGroupThatDidNotMatch)
{
   EXPECT_EQ(search<char>("(a)?b\\1", rc::perl, "b"), "none");
   EXPECT_EQ(search<char>("(a)?b\\1", rc::perl, "b", rc::match_posix), "0,1 -");
   EXPECT_EQ(search<char>("(a)?b\\1", rc::extended & ~morvik::regbase::no_bk_refs, "b"), "0,1 -");
}

// Named groups.
TEST(BackReferences, ByName)
{
   EXPECT_EQ(search<char>("(?<n>a)\\k<n>", rc::perl, "aa"), "0,2 0,1");
   EXPECT_EQ(search<char>("(?'n'a)\\k'n'\\k{n}\\g{n}", rc::perl, "aaaa"), "0,4 0,1");
   EXPECT_EQ(search<char>("(?<n>a)|(?<n>b)\\k<n>", rc::perl, "bb"), "0,2 - 0,1");
   EXPECT_THROW(morvik::regex("(?<n>a)\\k<m>"), morvik::regex_error);
   EXPECT_THROW(morvik::regex("(?<n>a\\k<n>)"), morvik::regex_error);
   EXPECT_EQ(search<char>("(?<>a)\\k<>", rc::perl, "aa"), "0,2 0,1");
}
