// Every misuse of the RegEx class, one table: a null pattern, text, format,
// wildcard or callback throws std::invalid_argument whose message names
// the member, and leaves the object as it was (its expression, and the
// results of the search before).  The edge cases that are no misuse are
// answered.  Like every API test this also runs under the sanitizers and
// under Wine.
#include <morvik/cregex.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

using morvik::RegEx;

namespace {

const char* const pattern = "(\\d+)-(\\d+)";

bool keep_going(const RegEx&)
{
   return true;
}
bool keep_going_file(const char*, const RegEx&)
{
   return true;
}
bool keep_going_name(const char*)
{
   return true;
}

// The state every refused call must leave: the pattern, and the results
// of Search("call 555-1234").
bool unchanged(const RegEx& r)
{
   return r.Expression() == pattern && r.error_code() == 0 && r.Marks() == 3 && r.Position(0) == 5 &&
          r.Position(2) == 9 && r.What(1) == "555" && r.Length(2) == 4;
}

struct row {
   const char* what;        // the misuse
   const char* message;     // what the exception says
   void (*call)(RegEx&);    // the call, which must throw
};

const row rows[] = {
   {"SetExpression", "morvik::RegEx: the pattern is a null pointer",
    [](RegEx& r) { r.SetExpression(static_cast<const char*>(nullptr)); }},
   {"SetExpression, case-blind", "morvik::RegEx: the pattern is a null pointer",
    [](RegEx& r) { r.SetExpression(static_cast<const char*>(nullptr), true); }},
   {"assignment of a pattern", "morvik::RegEx: the pattern is a null pointer",
    [](RegEx& r) { r = static_cast<const char*>(nullptr); }},
   {"Match", "morvik::RegEx::Match: the text is a null pointer",
    [](RegEx& r) { r.Match(static_cast<const char*>(nullptr)); }},
   {"Search", "morvik::RegEx::Search: the text is a null pointer",
    [](RegEx& r) { r.Search(static_cast<const char*>(nullptr)); }},
   {"Grep with a callback", "morvik::RegEx::Grep: the text is a null pointer",
    [](RegEx& r) { r.Grep(keep_going, static_cast<const char*>(nullptr)); }},
   {"Grep with a null callback", "morvik::RegEx::Grep: the callback is a null pointer",
    [](RegEx& r) { r.Grep(static_cast<RegEx::GrepCallback>(nullptr), "1-2"); }},
   {"Grep into strings", "morvik::RegEx::Grep: the text is a null pointer",
    [](RegEx& r) {
       std::vector<std::string> v;
       r.Grep(v, static_cast<const char*>(nullptr));
    }},
   {"Grep into offsets", "morvik::RegEx::Grep: the text is a null pointer",
    [](RegEx& r) {
       std::vector<unsigned int> v;
       r.Grep(v, static_cast<const char*>(nullptr));
    }},
   {"GrepFiles with a null wildcard", "morvik::RegEx::GrepFiles: the wildcard is a null pointer",
    [](RegEx& r) { r.GrepFiles(keep_going_file, static_cast<const char*>(nullptr)); }},
   {"GrepFiles with a null callback", "morvik::RegEx::GrepFiles: the callback is a null pointer",
    [](RegEx& r) { r.GrepFiles(static_cast<RegEx::GrepFileCallback>(nullptr), "*.none"); }},
   {"FindFiles with a null wildcard", "morvik::RegEx::FindFiles: the wildcard is a null pointer",
    [](RegEx& r) { r.FindFiles(keep_going_name, static_cast<const char*>(nullptr), true); }},
   {"FindFiles with a null callback", "morvik::RegEx::FindFiles: the callback is a null pointer",
    [](RegEx& r) { r.FindFiles(static_cast<RegEx::FindFilesCallback>(nullptr), "*.none"); }},
   {"Merge of a null text", "morvik::RegEx::Merge: the text is a null pointer",
    [](RegEx& r) { r.Merge(static_cast<const char*>(nullptr), "$2"); }},
   {"Merge with a null format", "morvik::RegEx::Merge: the format is a null pointer",
    [](RegEx& r) { r.Merge("1-2", static_cast<const char*>(nullptr)); }},
};

TEST(RegExMisuse, EveryMisuseThrowsAndChangesNothing)
{
   for (const row& c : rows) {
      SCOPED_TRACE(c.what);
      RegEx r(pattern);
      ASSERT_TRUE(r.Search("call 555-1234"));
      try {
         c.call(r);
         ADD_FAILURE() << "no exception";
      } catch (const std::invalid_argument& x) {
         EXPECT_STREQ(x.what(), c.message);
      }
      EXPECT_TRUE(unchanged(r));
   }
}

TEST(RegExMisuse, ANullPatternRefusesTheConstruction)
{
   try {
      RegEx r(static_cast<const char*>(nullptr));
      FAIL() << "constructed";
   } catch (const std::invalid_argument& x) {
      EXPECT_STREQ(x.what(), "morvik::RegEx: the pattern is a null pointer");
   }
   EXPECT_THROW(RegEx(static_cast<const char*>(nullptr), true), std::invalid_argument);
}

// Group numbers past the last and below -2, a count of 0, and operations
// on an object that has no expression: answered, never undefined.
TEST(RegExMisuse, EdgeCasesThatAreNoMisuseAreAnswered)
{
   RegEx r(pattern);
   ASSERT_TRUE(r.Search("call 555-1234"));
   for (int i : {3, 99, -3, -1000}) {
      EXPECT_EQ(r.Position(i), RegEx::npos) << i;
      EXPECT_EQ(r.Length(i), RegEx::npos) << i;
      EXPECT_FALSE(r.Matched(i)) << i;
      EXPECT_EQ(r.What(i), "") << i;
      EXPECT_EQ(r[i], "") << i;
   }
   std::vector<std::string> fields;
   std::string text = "1-2 3-4";
   EXPECT_EQ(r.Split(fields, text, morvik::regex_constants::match_default, 0), 0u);
   EXPECT_EQ(text, "1-2 3-4");
   EXPECT_TRUE(fields.empty());
   EXPECT_TRUE(unchanged(r));

   RegEx none;
   EXPECT_EQ(none.Expression(), "");
   EXPECT_EQ(none.Marks(), 0u);
   EXPECT_THROW(none.Search("x"), std::invalid_argument);
   EXPECT_EQ(none.Position(0), RegEx::npos);
}

} // namespace
