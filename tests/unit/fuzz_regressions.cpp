// Inputs the fuzz harnesses found, kept as regression tests, and the
// pathological patterns of their seed corpus: each must end with a result
// or a clean error (regex_error while compiling, runtime_error from a
// matcher limit), narrow and wide.
#include "pathological_patterns.hpp"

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

std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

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

// What the fuzzers found, reduced: a search that must end with the given
// outcome, narrow and wide.
const rc::syntax_option_type perl = rc::perl;

std::vector<morvik_test::pathological_case> findings()
{
   const std::string a5000(5000, 'a');
   return {
      // A recursion inside an independent group (here a possessive repeat)
      // nested one loop of the matcher per level on the machine stack,
      // unbounded: a stack overflow before the record stack's limit.
      {"recursion through possessive repeat", "(?(DEFINE)(a|ab))(?0){1}+c", perl, "abc", "limit"},
      {"recursion through condition", "(?(?=(?0))a)", perl, "abc", "limit"},
      // The same nesting with progress at every level: deeper than the
      // cap on nested loops, an error rather than a deep machine stack.
      {"deep independent recursion", "(?>a(?0)?)", perl, a5000, "limit"},
      {"shallow independent recursion", "(?>a(?0)?)", perl, std::string(200, 'a'), "match"},
   };
}

class FuzzFinding : public Pathological {};

TEST_P(FuzzFinding, EndsWithItsOutcome)
{
   const morvik_test::pathological_case& c = GetParam();
   EXPECT_EQ(c.expected, outcome(c.pattern, c.options, c.text));
   EXPECT_EQ(c.expected, outcome(widen(c.pattern), c.options, widen(c.text)));
}

INSTANTIATE_TEST_SUITE_P(Found, FuzzFinding, ::testing::ValuesIn(findings()), case_name);

} // namespace
