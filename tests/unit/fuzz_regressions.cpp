// Inputs the fuzz harnesses found, kept as regression tests, and the
// pathological patterns of their seed corpus: each must end with a result
// or a clean error (regex_error while compiling, runtime_error from a
// matcher limit), narrow and wide.
#include "pathological_patterns.hpp"
#include "widen.hpp"

#include <morvik/regex.hpp>

#include <gtest/gtest.h>

#include "system_regex_names.hpp"

#include <morvik/cregex.hpp>

#include <cctype>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace rc = morvik::regex_constants;

namespace morvik_test {
// Test names carry the case; the parameter itself prints as its name.
inline void PrintTo(const pathological_case& c, std::ostream* os) { *os << c.name; }
} // namespace morvik_test

namespace {

// How a pattern ended: "error N" for a compile error with code N,
// "limit" for a matcher limit, "match" or "no match".
template <class charT>
std::string outcome(const std::basic_string<charT>& pattern, rc::syntax_option_type options,
                    const std::basic_string<charT>& text)
{
   morvik::basic_regex<charT> e;
   try {
      e.assign(pattern.data(), pattern.data() + pattern.size(), options);
   } catch (const morvik::regex_error& err) {
      return "error " + std::to_string(err.code());
   }
   morvik::match_results<const charT*> m;
   try {
      return morvik::regex_search(text.data(), text.data() + text.size(), m, e) ? "match" : "no match";
   } catch (const std::runtime_error&) {
      return "limit";
   }
}

using morvik_test::widen;

class Pathological : public ::testing::TestWithParam<morvik_test::pathological_case> {};

TEST_P(Pathological, EndsCleanlyNarrowAndWide)
{
   const morvik_test::pathological_case& c = GetParam();
   const std::string narrow = outcome(c.pattern, c.options, c.text);
   const std::string wide = outcome(widen(c.pattern), c.options, widen(c.text));
   EXPECT_EQ(wide, c.wide_expected.empty() ? narrow : c.wide_expected);
   if (!c.expected.empty()) {
      EXPECT_EQ(narrow, c.expected);
   }
}

std::string case_name(const ::testing::TestParamInfo<morvik_test::pathological_case>& info)
{
   std::string name;
   for (char ch : info.param.name)
      name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
   return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, Pathological, ::testing::ValuesIn(morvik_test::pathological_cases()), case_name);

// What the fuzzers found, reduced (and the cases next to each that show
// the fault plainly): a search that must end with the given outcome,
// narrow and wide.
struct finding {
   std::string         name;     // what went wrong
   std::string         pattern;  // the pattern text
   rc::match_flag_type flags;    // match flags of the search
   std::string         text;     // the text searched
   std::string         expected; // as outcome() says it
};

void PrintTo(const finding& c, std::ostream* os) { *os << c.name; }

std::vector<finding> findings()
{
   const rc::match_flag_type none = rc::match_default;
   const std::string a5000(5000, 'a');
   const std::string ax3000 = "a" + morvik_test::repeated("ax", 3000);
   return {
      // A recursion inside an independent group (here a possessive repeat)
      // or a look-around condition nested one loop of the matcher per
      // level on the machine stack, without bound: a stack overflow
      // before the record stack ran out.
      {"recursion through possessive repeat", "(?(DEFINE)(a|ab))(?0){1}+c", none, "abc", "limit"},
      {"recursion through condition", "(?(?=(?0))a)", none, "abc", "limit"},
      // The same nesting with progress at every level: past the cap on
      // nested loops an error, below it a match.
      {"deep independent recursion", "(?>a(?0)?)", none, a5000, "limit"},
      {"shallow independent recursion", "(?>a(?0)?)", none, std::string(200, 'a'), "match"},
      // Every recursion level copied every capture's history (match_extra)
      // to the heap, outside the record stack's limit: quadratic memory,
      // gigabytes before the stack ran out.
      {"capture history copied per level", "()()*?()()()()()()((?0))(\\012)xyz", rc::match_extra, "", "limit"},
      {"capture history over a deep recursion", "()()()()()()()()a(?0)?", rc::match_extra, std::string(1500, 'a'),
       "limit"},
      {"capture history over a shallow recursion", "()()()()()()()()a(?0)?", rc::match_extra, std::string(100, 'a'),
       "match"},
      // And every return copied all the captures twice: thousands of
      // groups times thousands of returns.
      {"captures copied per return", "(a)" + morvik_test::repeated("()", 5000) + "(?:(?1)x)*", none, ax3000, "limit"},
      {"few captures copied per return", "(a)()()()()()(?:(?1)x)*", none, ax3000, "match"},
   };
}

template <class charT>
std::string search_outcome(const finding& c, const std::basic_string<charT>& pattern,
                           const std::basic_string<charT>& text)
{
   morvik::basic_regex<charT> e;
   try {
      e.assign(pattern.data(), pattern.data() + pattern.size(), rc::perl);
   } catch (const morvik::regex_error& err) {
      return "error " + std::to_string(err.code());
   }
   morvik::match_results<const charT*> m;
   try {
      return morvik::regex_search(text.data(), text.data() + text.size(), m, e, c.flags) ? "match" : "no match";
   } catch (const std::runtime_error&) {
      return "limit";
   }
}

class FuzzFinding : public ::testing::TestWithParam<finding> {};

TEST_P(FuzzFinding, EndsWithItsOutcome)
{
   const finding& c = GetParam();
   EXPECT_EQ(c.expected, search_outcome(c, c.pattern, c.text));
   EXPECT_EQ(c.expected, search_outcome(c, widen(c.pattern), widen(c.text)));
}

std::string finding_name(const ::testing::TestParamInfo<finding>& info)
{
   std::string name;
   for (char ch : info.param.name)
      name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
   return name;
}

INSTANTIATE_TEST_SUITE_P(Found, FuzzFinding, ::testing::ValuesIn(findings()), finding_name);

} // namespace

namespace {

// Wrong answers a hunt found against Perl and PCRE2 (and under POSIX rules
// against the longest match found by brute force): the whole match and
// every group, narrow and wide.
struct wrong_answer {
   std::string              name;     // what went wrong
   std::string              pattern;  // the pattern text
   rc::syntax_option_type   options;  // its syntax
   std::string              text;     // the text searched
   std::string              expected; // as spans() writes it
};

void PrintTo(const wrong_answer& c, std::ostream* os) { *os << c.name; }

// "[0,1) 1:[0,0) 2:-", or "no match".
template <class charT>
std::string spans(const std::basic_string<charT>& pattern, rc::syntax_option_type options,
                  const std::basic_string<charT>& text)
{
   const morvik::basic_regex<charT> e(pattern.data(), pattern.data() + pattern.size(), options);
   morvik::match_results<const charT*> m;
   if (!morvik::regex_search(text.data(), text.data() + text.size(), m, e))
      return "no match";
   std::string s;
   for (std::size_t i = 0; i < m.size(); ++i) {
      if (i)
         s += " " + std::to_string(i) + ":";
      if (!m[static_cast<int>(i)].matched)
         s += "-";
      else
         s += "[" + std::to_string(m[static_cast<int>(i)].first - text.data()) + "," +
              std::to_string(m[static_cast<int>(i)].second - text.data()) + ")";
   }
   return s;
}

std::vector<wrong_answer> wrong_answers()
{
   const rc::syntax_option_type perl = rc::perl, ere = rc::extended;
   return {
      // A repeat whose body matches only at the end of the text never
      // took its body there: the analysis of what an iteration may start
      // with read its own half-built map when the body led back to it
      // having matched nothing.
      {"repeated end anchor", "a(?:$)+", perl, "a", "[0,1)"},
      {"repeated captured end anchor", "($){2}", perl, "", "[0,0) 1:[0,0)"},
      {"repeated end anchor and boundary", "($\\b)+", perl, "a", "[1,1) 1:[1,1)"},
      {"repeated end anchor, extended", "a($)+", ere, "a", "[0,1) 1:[1,1)"},
      {"repeated call of a group that can match empty", "(b?)(?1)+c", perl, "c", "[0,1) 1:[0,0)"},
      // A group's close was not taken back by backtracking: a condition
      // or a back-reference read the capture of a path already abandoned.
      {"condition on its own group", "^(b|(?(1)c|))b$", perl, "b", "[0,1) 1:[0,0)"},
      {"condition on its own group in a repeat", "(?:(b|(?(1)b))[^a]){2}", perl, "bbb", "[0,3) 1:[1,2)"},
      {"back-reference to a group open through a recursion", "(|(?+1)c)(\\1)a", perl, "cca",
       "[2,3) 1:[2,2) 2:[2,2)"},
      // \K inside a negative condition moved the start of the match.
      {"keep-out in a negative condition", "a(?(?!\\K))", perl, "a", "[0,1)"},
      {"captures of a negative condition stay", "^(?(?!(a))def|abc)", perl, "abc", "[0,3) 1:[0,1)"},
      // An empty iteration below the minimum ended the repeat, so the
      // iterations still owed could not take text any more.
      {"empty iteration before the owed one, extended", "(^[[:alnum:]]*){2}-", ere, "a-", "[0,2) 1:[0,1)"},
      {"empty iteration before the owed one, longest", "(^a?){2}", ere, "a", "[0,1) 1:[0,1)"},
      {"empty iteration before the owed one, Perl", "(^a?){2}", perl, "a", "[0,1) 1:[0,1)"},
      // ... while an empty last iteration still decides the captures.
      {"empty last iteration keeps its capture", "(a*){2}(x)", ere, "ax", "[0,2) 1:[1,1) 2:[1,2)"},
      {"empty iteration ends an unbounded repeat", "(a|)*", perl, "aab", "[0,2) 1:[2,2)"},
   };
}

class WrongAnswer : public ::testing::TestWithParam<wrong_answer> {};

TEST_P(WrongAnswer, IsRightNarrowAndWide)
{
   const wrong_answer& c = GetParam();
   EXPECT_EQ(c.expected, spans(c.pattern, c.options, c.text));
   EXPECT_EQ(c.expected, spans(widen(c.pattern), c.options, widen(c.text)));
}

std::string wrong_answer_name(const ::testing::TestParamInfo<wrong_answer>& info)
{
   std::string name;
   for (char ch : info.param.name)
      name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
   return name;
}

INSTANTIATE_TEST_SUITE_P(Found, WrongAnswer, ::testing::ValuesIn(wrong_answers()), wrong_answer_name);

} // namespace

namespace morvik {
namespace {

// The C functions take the same path.
TEST(WrongAnswer, RepeatedEndAnchorThroughTheCFunctions)
{
   regex_tA re;
   ASSERT_EQ(0, regcompA(&re, "a($)+", REG_EXTENDED));
   regmatch_t m[2];
   EXPECT_EQ(0, regexecA(&re, "a", 2, m, 0));
   EXPECT_EQ(0, m[0].rm_so);
   EXPECT_EQ(1, m[0].rm_eo);
   regfreeA(&re);
   regex_tW wre;
   ASSERT_EQ(0, regcompW(&wre, L"a($)+", REG_EXTENDED));
   EXPECT_EQ(0, regexecW(&wre, L"a", 2, m, 0));
   EXPECT_EQ(1, m[0].rm_eo);
   regfreeW(&wre);
}

} // namespace
} // namespace morvik
