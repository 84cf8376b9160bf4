// Every misuse of the generic engine's pointer and count entry points, one
// table run over narrow and wide text: a null pattern, text, format or name,
// a range that runs backwards or has one null end, and a base after the
// start throw std::invalid_argument naming the entry point, and leave the
// expression and the results of an earlier search as they were.  A second
// table holds the edge cases that are no misuse and must be answered.  Like
// every API test this also runs under the sanitizers and under Wine.
#include <morvik/regex.hpp>

#include "char_type_names.hpp"
#include "widen.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace rc = morvik::regex_constants;
using morvik_test::widen;

// An expression, a text and the results of a search of one in the other,
// which no refused call may change.
template <class charT>
struct bench {
   typedef morvik::basic_regex<charT>        regex_type;
   typedef std::basic_string<charT>          string_type;
   typedef morvik::match_results<const charT*> results;

   // Declared before e because members are initialised in declaration order and e is compiled from
   // pattern.
   string_type pattern; // "a(?<n>b)c"
   string_type text;    // "xabcx"
   string_type name;    // "n"
   regex_type  e;
   results     m;
   // Both t and the positions in m point into text's own buffer, so text must not be modified, and
   // a copied bench would still refer to the original's characters.
   const charT* t;      // text.c_str()

   bench() : pattern(widen<charT>("a(?<n>b)c")), text(widen<charT>("xabcx")), name(widen<charT>("n")), e(pattern)
   {
      // Taken in the body, once text exists, and before the search, which stores positions
      // relative to it.
      t = text.c_str();
      // In "xabcx" the match "abc" covers offsets 1 to 4 and group n, "b", starts at 2. EXPECT is
      // used because the fatal ASSERT macros return from the function, which a constructor does
      // not allow.
      EXPECT_TRUE(morvik::regex_search(t, m, e));
   }

   // Compares positions as pointers rather than as text, so results refilled from equal characters
   // at another address would count as a change.
   bool unchanged() const
   {
      // Size 2 is the whole match plus the one group. It is tested before m[0] and m[1] are read,
      // so cleared results give false without looking at any position.
      return e.str() == pattern && e.status() == 0 && m.size() == 2 && m[0].first == t + 1 && m[0].second == t + 4 &&
             m[1].first == t + 2;
   }
};

// The counter is reached through a pointer, so copies of the functor made on the way all add to
// the same int, and operator() can be const.
template <class charT>
struct count_matches {
   int* n;
   template <class R>
   bool operator()(const R&) const
   {
      ++*n;
      return true;
   }
};

// call is a plain function pointer, so the lambda in a row must capture nothing; whatever it needs
// comes from the bench passed in or is made inside it.
template <class charT>
struct row {
   const char* what;            // the misuse
   const char* entry;           // the entry point the message must name
   void (*call)(bench<charT>&); // the call, which must throw
};

// Builds the table for one character type. The null arguments are mostly cast to const charT*
// because a bare nullptr has a type of its own, from which a template cannot deduce a character
// type and which could leave overloads ambiguous.
template <class charT>
std::vector<row<charT> > misuse()
{
   typedef bench<charT>                 b_t;
   typedef typename b_t::regex_type     regex_type;
   typedef typename b_t::string_type    string_type;
   return {
      {"a null pattern to the constructor", "morvik::basic_regex",
       [](b_t&) { regex_type r(static_cast<const charT*>(nullptr)); }},
      {"a null pattern to assign", "morvik::basic_regex",
       [](b_t& b) { b.e.assign(static_cast<const charT*>(nullptr)); }},
      {"a null pattern assigned", "morvik::basic_regex", [](b_t& b) { b.e = static_cast<const charT*>(nullptr); }},
      {"a null pattern to set_expression", "morvik::basic_regex",
       [](b_t& b) { b.e.set_expression(static_cast<const charT*>(nullptr)); }},
      {"a null pattern with a length", "morvik::basic_regex",
       [](b_t& b) { b.e.assign(static_cast<const charT*>(nullptr), 3, rc::perl); }},
      {"a pattern range that runs backwards", "morvik::basic_regex",
       [](b_t& b) { b.e.assign(b.pattern.c_str() + 3, b.pattern.c_str()); }},
      {"a pattern range with a null start", "morvik::basic_regex",
       [](b_t& b) { b.e.set_expression(nullptr, b.pattern.c_str()); }},

      {"regex_search of a null text", "morvik::regex_search",
       [](b_t& b) { morvik::regex_search(static_cast<const charT*>(nullptr), b.m, b.e); }},
      {"regex_search of a null text, no results", "morvik::regex_search",
       [](b_t& b) { morvik::regex_search(static_cast<const charT*>(nullptr), b.e); }},
      {"regex_search of a range that runs backwards", "morvik::regex_search",
       [](b_t& b) { morvik::regex_search(b.t + 3, b.t, b.m, b.e); }},
      {"regex_search of a range with a null start", "morvik::regex_search",
       [](b_t& b) { morvik::regex_search(static_cast<const charT*>(nullptr), b.t + 3, b.m, b.e); }},
      {"regex_search with the base after the start", "morvik::regex_search",
       [](b_t& b) { morvik::regex_search(b.t + 1, b.t + 4, b.m, b.e, rc::match_default, b.t + 2); }},
      {"regex_search of string positions that run backwards", "morvik::regex_search",
       [](b_t& b) {
          // The bench's results hold const charT* positions, so a search over string iterators
          // needs a results object of its own; unchanged() still checks that b.m kept its values.
          morvik::match_results<typename string_type::const_iterator> sm;
          morvik::regex_search(b.text.cend(), b.text.cbegin(), sm, b.e);
       }},
      {"regex_match of a null text", "morvik::regex_match",
       [](b_t& b) { morvik::regex_match(static_cast<const charT*>(nullptr), b.m, b.e); }},
      {"regex_match of a null text, no results", "morvik::regex_match",
       [](b_t& b) { morvik::regex_match(static_cast<const charT*>(nullptr), b.e); }},
      {"regex_match of a range that runs backwards", "morvik::regex_match",
       [](b_t& b) { morvik::regex_match(b.t + 3, b.t, b.m, b.e); }},
      {"regex_grep of a null text", "morvik::regex_grep",
       [](b_t& b) {
          // The count is not checked; it exists so that the functor is complete and the null text
          // is the only thing wrong with the call.
          int n = 0;
          morvik::regex_grep(count_matches<charT>{&n}, static_cast<const charT*>(nullptr), b.e);
       }},
      {"regex_grep of a range that runs backwards", "morvik::regex_grep",
       [](b_t& b) {
          int n = 0;
          morvik::regex_grep(count_matches<charT>{&n}, b.t + 3, b.t, b.e);
       }},
      {"regex_iterator over a range that runs backwards", "morvik::regex_iterator",
       [](b_t& b) { morvik::regex_iterator<const charT*> i(b.t + 3, b.t, b.e); }},
      {"regex_replace with a null format", "morvik::regex_replace",
       [](b_t& b) {
          string_type out;
          // t to t + 5 is all of "xabcx", a valid range, which leaves the null format as the only
          // misuse.
          morvik::regex_replace(std::back_inserter(out), b.t, b.t + 5, b.e, static_cast<const charT*>(nullptr));
       }},
      {"regex_replace of a string with a null format", "morvik::regex_replace",
       [](b_t& b) { morvik::regex_replace(b.text, b.e, static_cast<const charT*>(nullptr)); }},
      {"regex_replace of a range that runs backwards", "morvik::regex_replace",
       [](b_t& b) {
          string_type out;
          // A valid format, so that the backwards range alone can cause the exception.
          const string_type f = widen<charT>("[$1]");
          morvik::regex_replace(std::back_inserter(out), b.t + 3, b.t, b.e, f.c_str());
       }},
      {"match_results::format with a null format", "morvik::match_results::format",
       [](b_t& b) { b.m.format(static_cast<const charT*>(nullptr), rc::format_default, b.e); }},
      {"a group named by a null pointer", "morvik::match_results",
       [](b_t& b) { b.m.named_subexpression(static_cast<const charT*>(nullptr)); }},
      {"a group named by a null pointer, through []", "morvik::match_results",
       [](b_t& b) { b.m[static_cast<const charT*>(nullptr)]; }},
      {"a group name that runs backwards", "morvik::match_results",
       [](b_t& b) { b.m.named_subexpression(b.name.c_str() + 1, b.name.c_str()); }},
      {"a group name that runs backwards, asked for its number", "morvik::match_results",
       [](b_t& b) { b.m.named_subexpression_index(b.name.c_str() + 1, b.name.c_str()); }},
   };
}

// Holds no state: each test makes its own bench, and the fixture exists only so that the tests can
// be instantiated per character type.
template <class charT>
class EngineMisuse : public ::testing::Test {};

typedef ::testing::Types<char, wchar_t> char_types;
// The third argument supplies readable names for the type instances in place of the default index
// numbers.
TYPED_TEST_SUITE(EngineMisuse, char_types, char_type_names);

// Runs each row on a fresh bench, so damage done by one row cannot hide or cause a failure in the
// next. Only std::invalid_argument is caught; an exception of another type leaves the loop and
// fails the test.
TYPED_TEST(EngineMisuse, EveryMisuseThrowsAndChangesNothing)
{
   for (const row<TypeParam>& r : misuse<TypeParam>()) {
      // Adds the row's description to failures reported inside the loop body, which otherwise
      // would all show the same lines.
      SCOPED_TRACE(r.what);
      bench<TypeParam> b;
      try {
         r.call(b);
         // Not fatal, so the state check below and the remaining rows still run.
         ADD_FAILURE() << "no exception";
      } catch (const std::invalid_argument& x) {
         // rfind with position 0 can only match at the start, so a result of 0 means the message
         // begins with the entry name. Text after the name is free.
         EXPECT_EQ(std::string(x.what()).rfind(r.entry, 0), 0u) << x.what();
      }
      // Stands after the try block so that it is checked whether or not the call threw.
      EXPECT_TRUE(b.unchanged());
   }
}

// What looks close to misuse but is not: empty ranges of null pointers,
// a length of 0, counts of 0 and group numbers past the last.
TYPED_TEST(EngineMisuse, EdgeCasesThatAreNoMisuseAreAnswered)
{
   typedef morvik::basic_regex<TypeParam> regex_type;
   typedef std::basic_string<TypeParam>   string_type;
   // A typed null pointer, so that the templates can deduce the character type from it.
   const TypeParam* const none = nullptr;

   regex_type empty;
   // Both ends are equal, so this is a range of no characters; the misuse table has the case where
   // only the start is null.
   EXPECT_EQ(empty.set_expression(none, none), 0u) << "null to null is an empty pattern";
   EXPECT_EQ(empty.str(), string_type());
   // The same null pointer with a length of 3 is a row of the misuse table; only the length makes
   // the difference.
   regex_type also_empty(none, std::size_t(0), rc::perl);
   EXPECT_EQ(also_empty.status(), 0);

   morvik::match_results<const TypeParam*> m;
   EXPECT_TRUE(morvik::regex_search(none, none, m, empty)) << "an empty text, given as null to null";
   EXPECT_EQ(m.length(0), 0);
   // The pattern needs one character, so the answer is a plain false and not an exception.
   EXPECT_FALSE(morvik::regex_match(none, none, regex_type(widen<TypeParam>("a"))));

   const string_type text = widen<TypeParam>("xabcx");
   bench<TypeParam> b;
   // The bench's results have size 2, so valid group numbers are 0 and 1.
   EXPECT_FALSE(b.m[99].matched) << "a group number past the last";
   EXPECT_EQ(b.m.length(99), 0);
   EXPECT_EQ(b.m.str(99), string_type());
   EXPECT_FALSE(b.m[widen<TypeParam>("nosuch")].matched);

   // A copy, because regex_split takes the string it splits by reference and can remove what it
   // has consumed.
   string_type s = text;
   std::vector<string_type> fields;
   // The text contains a match, "abc", so a count above 0 would have found something to split at.
   EXPECT_EQ(morvik::regex_split(std::back_inserter(fields), s, b.e, rc::match_default, 0), 0u);
   EXPECT_EQ(s, text) << "a count of 0 splits nothing";
   EXPECT_TRUE(fields.empty());
}

} // namespace
