// The RegEx class on strings, through the exported library: compiling and
// its errors, the accessors in each place results come from (direct match
// results during a Grep callback and after a failed operation, the copies
// after a successful one), copies that keep their own results, and the
// Grep, Merge and Split forms.
#include <morvik/cregex.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using morvik::RegEx;

namespace {

// Defined ahead of no_group because constants in one source file are initialised in order of
// definition, and no_group copies this value.
const std::size_t npos = RegEx::npos;

// What the four accessors say about one group.
struct group_view {
   std::size_t position;
   std::size_t length;
   bool        matched;
   std::string what;
};

// EXPECT_EQ on two views needs this operator. Comparing all four answers together catches
// accessors that disagree, such as a group reported unmatched that still has a position.
bool operator==(const group_view& a, const group_view& b)
{
   return a.position == b.position && a.length == b.length && a.matched == b.matched && a.what == b.what;
}

// GoogleTest prints a failed comparison through this operator. The casts to a signed type make
// npos show as -1 where size_t has 64 bits, instead of a twenty-digit number.
std::ostream& operator<<(std::ostream& os, const group_view& g)
{
   return os << "{pos " << static_cast<long long>(g.position) << ", len " << static_cast<long long>(g.length)
             << ", " << (g.matched ? "matched" : "unmatched") << ", \"" << g.what << "\"}";
}

// Takes a const reference, so it also works on the object a Grep callback receives.
group_view view_of(const RegEx& r, int i)
{
   return group_view{r.Position(i), r.Length(i), r.Matched(i), r.What(i)};
}

// The answer for a group that took no part in the match or does not exist. It differs from an
// empty match, which has length 0 and is matched.
const group_view no_group = {npos, npos, false, ""};

void expect_no_match(const RegEx& r, const char* why)
{
   // Index 0 is the whole match, 1 and 2 are possible groups, and 7 lies past the last group of
   // each pattern this helper is used with.
   for (int i : {0, 1, 2, 7})
      EXPECT_EQ(view_of(r, i), no_group) << why << ", group " << i;
}

// Runs `op` and expects the object's refusal of a missing expression.
void expect_invalid_object(const std::function<void()>& op, const char* what)
{
   // The failures recorded here are non-fatal, so a loop over several operations goes on to the
   // next one. The catch-all comes last and turns an exception of another type into a labelled
   // failure instead of letting it leave the helper.
   try {
      op();
      ADD_FAILURE() << what << ": no exception";
   } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Invalid regular expression object") << what;
   } catch (...) {
      ADD_FAILURE() << what << ": another exception";
   }
}

} // namespace

TEST(RegExClass, NposIsAllBitsOfTheSizeType)
{
   // The parentheses around max keep a function-like macro of that name, as windows.h defines,
   // from being expanded here.
   EXPECT_EQ(RegEx::npos, (std::numeric_limits<std::size_t>::max)());
   EXPECT_EQ(RegEx::npos, static_cast<std::size_t>(-1));
}

TEST(RegExClass, ANewObjectHasNoExpressionAndNoResults)
{
   const RegEx r;
   EXPECT_EQ(r.Marks(), 0u);
   // Having no expression counts as an error state: the code is non-zero before anything was
   // compiled, while a successful compile sets it to 0.
   EXPECT_EQ(r.error_code(), 17u);
   EXPECT_EQ(r.Expression(), "");
   expect_no_match(r, "new object");
   EXPECT_EQ(r[0], "");
}

TEST(RegExClass, CompilingReportsCodesAndKeepsThePattern)
{
   struct compile_case {
      const char* pattern;
      bool        icase;
      unsigned    code;
      // Marks() counts the whole match as group 0, so "a(b)c" gives 2 and "(a)(b)?" gives 3. A
      // pattern that fails to compile gives 0, the same as a new object.
      std::size_t marks;
      const char* text;
      bool        found;
   };
   const compile_case cases[] = {
      {"a(b)c", false, 0, 2, "xabcx", true},
      {"ABC", true, 0, 1, "xabc", true},
      {"ABC", false, 0, 1, "xabc", false},
      {"(a)(b)?", false, 0, 3, "b", false},
      {"a(b", false, 8, 0, "", false},   // missing parenthesis
      {"a[b", false, 7, 0, "", false},   // missing bracket
      {"*a", false, 13, 0, "", false},   // nothing to repeat
   };
   for (const compile_case& c : cases) {
      RegEx r;
      EXPECT_EQ(r.SetExpression(c.pattern, c.icase), c.code) << c.pattern;
      EXPECT_EQ(r.error_code(), c.code) << c.pattern;
      EXPECT_EQ(r.Marks(), c.marks) << c.pattern;
      // A search is possible only for the rows that compile; on the others it would throw
      // std::invalid_argument, so their text and found columns stay unused.
      if (c.code == 0) {
         EXPECT_EQ(r.Expression(), c.pattern);
         EXPECT_EQ(r.Search(c.text), c.found) << c.pattern;
      } else {
         EXPECT_EQ(r.Expression(), "") << "a failed expression has no text: " << c.pattern;
      }
   }

   // A failed compile replaces a good expression; a good one replaces it again.
   RegEx r("abc");
   // The old pattern "abc" must be gone after the failure. The search below uses a text it would
   // have matched, so the exception shows that it is not still in use.
   EXPECT_NE(r.SetExpression("a(b"), 0u);
   EXPECT_EQ(r.Expression(), "");
   expect_invalid_object([&] { r.Search("abc"); }, "after a failed replacement");
   r = "b+";
   EXPECT_EQ(r.error_code(), 0u);
   EXPECT_TRUE(r.Search("abbc"));
   EXPECT_EQ(r.What(0), "bb");

   // The string forms forward to the pointer forms.
   RegEx s(std::string("x(y)"));
   EXPECT_EQ(s.Marks(), 2u);
   // The pattern is upper case and the text lower case, so the Match below succeeds only if the
   // string overload passes the case flag on.
   EXPECT_EQ(s.SetExpression(std::string("Q"), true), 0u);
   EXPECT_TRUE(s.Match(std::string("q")));
   s = std::string("(z)z");
   EXPECT_TRUE(s.Search(std::string("azz")));
   EXPECT_EQ(s[1], "z");
   EXPECT_EQ(s.Position(1), 1u);
}

TEST(RegExClass, EveryOperationRefusesAMissingOrFailedExpression)
{
   RegEx never;
   RegEx failed("a(b");
   // Both ways of lacking an expression must behave alike: one that was never set, and one whose
   // compile failed.
   for (RegEx* r : {&never, &failed}) {
      std::vector<std::string> strings;
      std::vector<unsigned int> offsets;
      std::string text = "a b";
      expect_invalid_object([&] { r->Match("ab"); }, "Match");
      expect_invalid_object([&] { r->Search("ab"); }, "Search");
      expect_invalid_object([&] { r->Grep([](const RegEx&) { return true; }, "ab"); }, "Grep with a callback");
      expect_invalid_object([&] { r->Grep(strings, "ab"); }, "Grep into strings");
      expect_invalid_object([&] { r->Grep(offsets, "ab"); }, "Grep into offsets");
      expect_invalid_object([&] { r->Merge("ab", "x"); }, "Merge of pointers");
      expect_invalid_object([&] { r->Merge(std::string("ab"), std::string("x")); }, "Merge of strings");
      expect_invalid_object([&] { r->Split(strings, text); }, "Split");
      // A count of 0 asks for no work, and on a compiled expression it simply returns 0. Here it
      // must still throw, so the expression is checked before the count.
      expect_invalid_object([&] { r->Split(strings, text, morvik::regex_constants::match_default, 0); },
                            "Split of no field");
      EXPECT_TRUE(strings.empty());
      EXPECT_TRUE(offsets.empty());
      EXPECT_EQ(text, "a b");
      expect_no_match(*r, "after refused operations");
   }
}

TEST(RegExClass, AccessorsAfterASuccessfulSearch)
{
   RegEx r("b(c)?");
   // The match is "b" at offset 1. The next character is "d", so the optional group 1 takes no
   // part and reads the same as the nonexistent group 5.
   ASSERT_TRUE(r.Search("abd"));
   struct group_case {
      int        group;
      group_view view;
   };
   const group_case cases[] = {
      {0, {1, 1, true, "b"}},
      {1, no_group},
      {5, no_group},
      {-1, no_group}, // only groups 0 to Marks() - 1 are kept
      {-2, no_group},
   };
   for (const group_case& c : cases)
      EXPECT_EQ(view_of(r, c.group), c.view) << "group " << c.group;

   RegEx g("(\\d+)-(\\d+)(x)?");
   ASSERT_TRUE(g.Match("555-1234"));
   // Match has to cover the whole text, hence offset 0 and length 8. The dash sits at offset 3, so
   // group 2 starts at 4, and the optional group 3 finds no "x" to take.
   EXPECT_EQ(view_of(g, 0), (group_view{0, 8, true, "555-1234"}));
   EXPECT_EQ(view_of(g, 1), (group_view{0, 3, true, "555"}));
   EXPECT_EQ(view_of(g, 2), (group_view{4, 4, true, "1234"}));
   EXPECT_EQ(view_of(g, 3), no_group);
   EXPECT_EQ(g[2], "1234");

   // An empty match is a match: offset and length 0, not npos.
   RegEx e("x*");
   ASSERT_TRUE(e.Search("abc"));
   EXPECT_EQ(view_of(e, 0), (group_view{0, 0, true, ""}));
}

TEST(RegExClass, AFailedOperationNeverReportsAnEarlierMatch)
{
   struct failing_case {
      const char*                        name;
      std::function<bool(RegEx&)>        op; // true when it failed as it should
   };
   // The Match row uses "xabx", which contains "ab" but is not equal to it: a search would succeed
   // there while a whole-text match fails. The other rows use a text without any "a" or "b".
   const failing_case cases[] = {
      {"Search", [](RegEx& r) { return !r.Search("zzzz"); }},
      {"Match", [](RegEx& r) { return !r.Match("xabx"); }},
      {"Grep with a callback", [](RegEx& r) { return r.Grep([](const RegEx&) { return true; }, "zzzz") == 0; }},
      {"Grep into strings",
       [](RegEx& r) {
          std::vector<std::string> v;
          return r.Grep(v, "zzzz") == 0 && v.empty();
       }},
      {"Grep into offsets",
       [](RegEx& r) {
          std::vector<unsigned int> v;
          return r.Grep(v, "zzzz") == 0 && v.empty();
       }},
   };
   for (const failing_case& c : cases) {
      // Each row gets a fresh object holding a real result, group 2 at offset 3, so that there is
      // something stale to report. The assertion on Matched(2) proves it before the failing call.
      RegEx r("(a)(b)");
      ASSERT_TRUE(r.Search("xxab"));
      ASSERT_TRUE(r.Matched(2));
      EXPECT_TRUE(c.op(r)) << c.name;
      expect_no_match(r, c.name);
      // Index -1 is the prefix while results are read directly from a match; after a failure it
      // has to be unmatched as well.
      EXPECT_FALSE(r.Matched(-1)) << c.name;
   }
}

TEST(RegExClass, GrepCollectsEveryMatch)
{
   RegEx r("a");
   // The 99 is a marker already in the vector. Grep returns 3, the number of matches found, not
   // the resulting size of 4.
   std::vector<unsigned int> offsets(1, 99);
   EXPECT_EQ(r.Grep(offsets, "banana"), 3u);
   EXPECT_EQ(offsets, (std::vector<unsigned int>{99, 1, 3, 5})) << "appended, not replaced";
   EXPECT_EQ(r.Position(0), 5u) << "the last match";

   std::vector<std::string> words;
   RegEx w("\\w+");
   EXPECT_EQ(w.Grep(words, std::string("one, two;three")), 3u);
   EXPECT_EQ(words, (std::vector<std::string>{"one", "two", "three"}));
   EXPECT_EQ(view_of(w, 0), (group_view{9, 5, true, "three"}));

   // Empty matches are reported once each, including the one at the end.
   RegEx e("x*");
   std::vector<unsigned int> at;
   // The pattern matches nothing at offsets 0 and 1 and at the end, 2. The scan has to step
   // forward after an empty match, or it would find the same one forever.
   EXPECT_EQ(e.Grep(at, "ab"), 3u);
   EXPECT_EQ(at, (std::vector<unsigned int>{0, 1, 2}));
}

namespace {

// What a Grep callback saw of the object, one entry per call.
std::vector<std::vector<group_view>> seen;
// The number of calls after which record_match answers false; 0 lets the scan run to its end. It
// outlives a single test, as seen does, so a test sets both before calling Grep.
unsigned stop_after = 0;

// Stores the answers by value during the call, because the object shows the next match when the
// callback runs again. Entries 0 to 5 hold groups 0, 1, 2 and 9, then the prefix (-1) and the
// suffix (-2).
bool record_match(const RegEx& r)
{
   std::vector<group_view> groups;
   for (int i : {0, 1, 2, 9, -1, -2})
      groups.push_back(view_of(r, i));
   seen.push_back(groups);
   // The size is compared after this call was added: with stop_after at 1, the first call finds 1
   // < 1 false and ends the scan.
   return stop_after == 0 || seen.size() < stop_after;
}

} // namespace

TEST(RegExClass, AGrepCallbackSeesTheCurrentMatch)
{
   seen.clear();
   stop_after = 0;
   RegEx r("(\\d)(x)?");
   EXPECT_EQ(r.Grep(&record_match, "a1b2xc"), 2u);
   // Fatal on a mismatch, because the loop below indexes seen[0] and seen[1].
   ASSERT_EQ(seen.size(), 2u);
   // Groups 0 to 2, an index past the last group, the prefix and the
   // suffix, all offsets from the start of the text.
   const std::vector<group_view> first = {
      {1, 1, true, "1"}, {1, 1, true, "1"}, no_group, no_group, {0, 1, true, "a"}, {2, 4, true, "b2xc"}};
   // The prefix of a later match starts where the previous match ended, not at the start of the
   // text: "1" ended at offset 2, so the prefix is "b" at 2. The suffix runs to the end of the
   // text.
   const std::vector<group_view> second = {
      {3, 2, true, "2x"}, {3, 1, true, "2"}, {4, 1, true, "x"}, no_group, {2, 1, true, "b"}, {5, 1, true, "c"}};
   for (std::size_t g = 0; g < first.size(); ++g) {
      EXPECT_EQ(seen[0][g], first[g]) << "first call, entry " << g;
      EXPECT_EQ(seen[1][g], second[g]) << "second call, entry " << g;
   }
   // Afterwards the object holds the last match as copies.
   EXPECT_EQ(view_of(r, 2), (group_view{4, 1, true, "x"}));

   seen.clear();
   stop_after = 1;
   // The match for which the callback answers false is still counted and stays as the object's
   // result.
   EXPECT_EQ(r.Grep(&record_match, "1 2 3"), 1u) << "a callback answering false ends the scan";
   EXPECT_EQ(seen.size(), 1u);
   EXPECT_EQ(r.What(0), "1");
   stop_after = 0;
}

TEST(RegExClass, MergeReplacesWithoutTouchingTheResults)
{
   struct merge_case {
      const char* pattern;
      const char* text;
      const char* format;
      // Decides whether text outside the matches is kept. For "aXbXc" with "-", true gives "a-b-c"
      // and false gives only the replacements, "--"; without a match, false gives an empty string.
      bool        copy;
      morvik::regex_constants::match_flag_type flags;
      const char* expected;
   };
   using namespace morvik::regex_constants;
   const merge_case cases[] = {
      {"X", "aXbXc", "-", true, match_default, "a-b-c"},
      {"X", "aXbXc", "-", false, match_default, "--"},
      {"(\\w)(\\d)", "a1 b2", "$2$1", true, match_default, "1a 2b"},
      {"(\\w)(\\d)", "a1 b2", "\\2\\1", true, format_sed, "1a 2b"},
      {"X", "aXbXc", "-", true, format_first_only, "a-bXc"},
      {"Z", "abc", "-", true, match_default, "abc"},
      {"Z", "abc", "-", false, match_default, ""},
   };
   RegEx r;
   for (const merge_case& c : cases) {
      // One object serves all rows, so each compile also replaces the expression of the row
      // before.
      r.SetExpression(c.pattern);
      EXPECT_EQ(r.Merge(c.text, c.format, c.copy, c.flags), c.expected) << c.pattern << " on " << c.text;
      EXPECT_EQ(r.Merge(std::string(c.text), std::string(c.format), c.copy, c.flags), c.expected)
         << c.pattern << " on " << c.text << " (strings)";
   }

   RegEx k("b");
   ASSERT_TRUE(k.Search("abc"));
   EXPECT_EQ(k.Merge("bbb", "x"), "xxx");
   EXPECT_EQ(view_of(k, 0), (group_view{1, 1, true, "b"})) << "Merge leaves the results as they were";
}

TEST(RegExClass, SplitCutsFieldsAndConsumesTheString)
{
   RegEx r(" +");
   std::vector<std::string> v(1, "kept");
   std::string s = "a b";
   // The limit is far above the number of fields, so the whole string is used up: the text after
   // the last separator becomes the final field and s ends empty. The marker "kept" is not counted
   // in the result.
   EXPECT_EQ(r.Split(v, s, morvik::regex_constants::match_default, 0xFFFFFFFFu), 2u);
   EXPECT_EQ(v, (std::vector<std::string>{"kept", "a", "b"}));
   EXPECT_EQ(s, "");

   std::vector<std::string> two;
   std::string t = "x  y z w";
   // The limit stops the split after "y". The space behind it at offset 4 is removed too, so the
   // rest starts at offset 5 and a further call could continue from there.
   EXPECT_EQ(r.Split(two, t, morvik::regex_constants::match_default, 2), 2u);
   EXPECT_EQ(two, (std::vector<std::string>{"x", "y"}));
   EXPECT_EQ(t, "z w") << "consumed through the last separator used";

   RegEx k("(q)");
   ASSERT_TRUE(k.Search("aqa"));
   std::vector<std::string> groups;
   std::string u = "1q2q3";
   // The pieces "1", "2" and "3" between the matches are not returned once the pattern has a
   // group.
   EXPECT_EQ(k.Split(groups, u), 2u) << "with a group, the groups are the fields";
   EXPECT_EQ(groups, (std::vector<std::string>{"q", "q"}));
   EXPECT_EQ(view_of(k, 1), (group_view{1, 1, true, "q"})) << "Split leaves the results as they were";
}

TEST(RegExClass, CopiesKeepTheirOwnResults)
{
   RegEx a("(b+)");
   ASSERT_TRUE(a.Search("abbc"));

   RegEx copy(a);
   RegEx assigned("zzz");
   assigned = a;
   // Both copies hold "bb" from "abbc". The source now finds "b" at the same offset 1 and then
   // gets a new pattern, so length and text would betray results or an expression shared with the
   // copies.
   ASSERT_TRUE(a.Search("xb"));
   ASSERT_TRUE(a.SetExpression("q") == 0);
   for (const RegEx* r : {&copy, &assigned}) {
      EXPECT_EQ(view_of(*r, 1), (group_view{1, 2, true, "bb"}));
      EXPECT_EQ(r->Expression(), "(b+)");
   }
   EXPECT_EQ(view_of(a, 1), (group_view{1, 1, true, "b"})) << "the last search; SetExpression keeps results";

   // The copy's expression works on its own results.
   ASSERT_TRUE(copy.Search("bbbb"));
   // The two copies came from the same source, so they must be independent of each other too: this
   // one now has length 4, the other keeps 2.
   EXPECT_EQ(copy.Length(1), 4u);
   EXPECT_EQ(assigned.Length(1), 2u);

   // A copy taken while results are read straight from the text (after a
   // failed search) reports no match as well.
   ASSERT_FALSE(copy.Search("zzz"));
   const RegEx failed_copy(copy);
   expect_no_match(failed_copy, "copy of a failed search");

   RegEx& self = assigned;
   // Source and target are the same object; an assignment that discarded the old state before
   // reading the source would lose "bb".
   assigned = self;
   EXPECT_EQ(assigned.What(1), "bb") << "self-assignment";

   // A copy made inside a Grep callback holds that match as copies.
   static std::vector<RegEx> kept;
   // The vector is static so that the lambda below can use it without a capture. It therefore
   // survives the test and is emptied before and after use.
   kept.clear();
   RegEx d("\\d");
   EXPECT_EQ(d.Grep(
                [](const RegEx& r) {
                   kept.push_back(r);
                   return true;
                },
                std::string("a1b2").c_str()),
             2u);
   ASSERT_EQ(kept.size(), 2u);
   // The searched text was a temporary that ended with the Grep statement. Reading the results
   // here works only because the copies own their strings and offsets.
   EXPECT_EQ(view_of(kept[0], 0), (group_view{1, 1, true, "1"}));
   EXPECT_EQ(view_of(kept[1], 0), (group_view{3, 1, true, "2"}));
   kept.clear();
}

TEST(RegExClass, TheReadmeExample)
{
   std::ostringstream out;
   morvik::RegEx e("(\\d+)-(\\d+)");
   // In "call 555-1234" the digits start at offset 5 and the dash is at 8, so group 2 is at 9,
   // counted from the start of the text.
   if (e.Search("call 555-1234"))
      out << e.What(1) << ' ' << e.Position(2) << '\n';
   EXPECT_EQ(out.str(), "555 9\n");
}
