// Inputs the fuzz harnesses found, kept as regression tests, and the
// pathological patterns of their seed corpus: each must end with a result
// or a clean error (regex_error while compiling, runtime_error from a
// matcher limit), narrow and wide.
#include "pathological_patterns.hpp"
#include "widen.hpp"

#include <morvik/regex.hpp>

#include <gtest/gtest.h>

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
   EXPECT_EQ(narrow, wide);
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
