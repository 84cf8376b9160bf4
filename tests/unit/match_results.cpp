// match_results and sub_match on their own: access by number and by name,
// prefix and suffix, the singular state, and the leftmost-longest merge,
// driven through the setters the matcher uses.
#include <morvik/regex/v4/match_results.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using morvik::cmatch;
using morvik::csub_match;

// Compared character by character below, so it has to equal the library's message exactly,
// spelling included.
const char* const k_logic_message = "Attempt to access an uninitialzed morvik::match_results<> class.";

// Takes a callable so that the access runs inside the try block. A logic_error with another text
// fails the comparison, and an exception of another type is not caught here and leaves the helper.
template <class F>
void expect_logic_error(F f)
{
   try {
      f();
      ADD_FAILURE() << "no exception";
   } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(), k_logic_message);
   }
}

// Records a whole match [b, e) with groups given as (start, end) offsets,
// -1 for an unmatched group, the way the matcher does.
struct recorded {
   // Borrowed, not copied: the text must outlive the struct, and every offset counts from it.
   const char* text;
   cmatch m;

   // The marks count includes the whole match, so 2 means entry 0 and group 1. The base is set to
   // the start of the text, so position() reads as an offset into it.
   recorded(const char* t, int marks) : text(t)
   {
      m.set_size(static_cast<std::size_t>(marks), text, text + std::char_traits<char>::length(text));
      m.set_base(text);
   }
   // Call this before group(): setting the whole match's start puts the groups back to unmatched,
   // so groups recorded earlier would be lost. The reference returned is to the member and lives
   // only as long as this struct.
   cmatch& whole(int b, int e)
   {
      m.set_first(text + b);
      m.set_second(text + e);
      return m;
   }
   // Leave the call out for an unmatched group rather than passing -1, which would form a pointer
   // before the text.
   void group(std::size_t n, int b, int e)
   {
      m.set_first(text + b, n);
      m.set_second(text + e, n);
   }
};

TEST(SubMatch, LengthStrAndComparison)
{
   const char* t = "hello";
   csub_match s;
   EXPECT_EQ(s.first, nullptr);
   EXPECT_FALSE(s.matched);
   EXPECT_EQ(s.length(), 0);
   // The range [1,4) of "hello" is "ell", but matched is still false, so length and text stay
   // empty until the flag is set.
   s.first = t + 1;
   s.second = t + 4;
   EXPECT_EQ(s.length(), 0) << "an unmatched entry has no length";
   EXPECT_EQ(s.str(), "");
   s.matched = true;
   EXPECT_EQ(s.length(), 3);
   EXPECT_EQ(s.str(), "ell");
   EXPECT_TRUE(s == "ell");
   EXPECT_TRUE(std::string("ell") == s);
   EXPECT_TRUE(s != "el");
   std::ostringstream os;
   os << s;
   EXPECT_EQ(os.str(), "ell");
   csub_match copy(s, true);
   EXPECT_TRUE(copy == s);
   // Built from one position, the entry is an empty range there and counts as unmatched.
   csub_match at(t + 2);
   EXPECT_EQ(at.first, t + 2);
   EXPECT_EQ(at.second, t + 2);
   EXPECT_FALSE(at.matched);
}

TEST(MatchResults, SingularResultRefusesAccess)
{
   cmatch m;
   EXPECT_EQ(m.size(), 0u);
   EXPECT_TRUE(m.empty());
   EXPECT_TRUE(m.begin() == m.end());
   expect_logic_error([&] { (void)m.prefix(); });
   expect_logic_error([&] { (void)m.suffix(); });
   expect_logic_error([&] { (void)m[0]; });
   expect_logic_error([&] { (void)m.length(0); });
   expect_logic_error([&] { (void)m.str(0); });
   expect_logic_error([&] { (void)m.get_last_closed_paren(); });
   expect_logic_error([&] { (void)m.named_subexpression("n"); });
   expect_logic_error([&] { (void)m.named_subexpression_index("n"); });
   // Sized but never given a whole match: entries exist, so indexing works,
   // everything else still refuses.
   const char* t = "abc";
   // This creates entry 0 without recording a match. Indexing needs only the entry; the prefix
   // needs a recorded whole match.
   m.set_size(1, t, t + 3);
   EXPECT_FALSE(m[0].matched);
   expect_logic_error([&] { (void)m.prefix(); });
}

// a(b)?d over xady: the whole match [1,3), group 1 unmatched.
TEST(MatchResults, EntriesPrefixSuffixAndOutOfRange)
{
   // Two marks: the whole match "ad" and group 1, which is never recorded and so keeps its
   // unmatched state.
   recorded r("xady", 2);
   const cmatch& m = r.whole(1, 3);
   EXPECT_EQ(m.size(), 2u);
   EXPECT_FALSE(m.empty());
   EXPECT_TRUE(m[0].matched);
   EXPECT_EQ(m[0].first, r.text + 1);
   EXPECT_EQ(m[0].second, r.text + 3);
   EXPECT_EQ(m.position(0), 1);
   EXPECT_FALSE(m[1].matched);
   EXPECT_EQ(m.position(1), -1);
   EXPECT_FALSE(m[2].matched) << "out of range gives the null entry";
   // The null entry sits at the end of the whole match, offset 3, not at the end of the text.
   EXPECT_EQ(m[2].first, r.text + 3);
   EXPECT_EQ(m[2].second, r.text + 3);
   EXPECT_TRUE(m.prefix().matched);
   EXPECT_EQ(m.prefix().str(), "x");
   EXPECT_TRUE(m.suffix().matched);
   EXPECT_EQ(m.suffix().str(), "y");
   // Index -1 stands for the prefix, here "x", and -2 for the suffix.
   EXPECT_EQ(m.length(-1), 1);
   EXPECT_EQ(m.length(-2), 0) << "the suffix's length reads as 0";
   EXPECT_EQ(m.length(7), 0);
   EXPECT_EQ(m.str(1), "");
   EXPECT_EQ(m.str(0), "ad");
   EXPECT_EQ(m.str(-1), "x");
   EXPECT_EQ(m.str(9), "");
   // Iteration covers the two numbered entries and leaves out the prefix, the suffix and the null
   // entry.
   EXPECT_TRUE(m.begin() + 2 == m.end());
}

TEST(MatchResults, MatchAtEitherEndHasEmptyUnmatchedPrefixOrSuffix)
{
   recorded r("abc", 1);
   const cmatch& m = r.whole(0, 3);
   EXPECT_FALSE(m.prefix().matched);
   EXPECT_EQ(m.prefix().first, m.prefix().second);
   EXPECT_FALSE(m.suffix().matched);
   EXPECT_EQ(m.suffix().first, m.suffix().second);
}

TEST(MatchResults, SetSizeResetsEveryEntryButKeepsTheResultNonSingular)
{
   recorded r("abcd", 3);
   r.whole(0, 2);
   r.group(1, 0, 1);
   // Sizes the results again as a search starting at offset 2 would. Entries move to the new end,
   // offset 4, and the prefix starts at 2; the whole match recorded above is what keeps the prefix
   // readable.
   r.m.set_size(3, r.text + 2, r.text + 4);
   EXPECT_EQ(r.m.size(), 3u);
   EXPECT_FALSE(r.m[1].matched);
   EXPECT_EQ(r.m[1].first, r.text + 4);
   EXPECT_EQ(r.m.prefix().first, r.text + 2);
   EXPECT_NO_THROW((void)r.m.prefix()) << "stays non-singular across later searches";
   r.m.set_size(1, r.text, r.text + 4);
   EXPECT_EQ(r.m.size(), 1u) << "surplus entries are erased";
}

TEST(MatchResults, CopiesCarryTheBaseAndTheNullEntry)
{
   recorded r("abc", 1);
   // Copied while still singular: the one entry comes along although no match has been recorded.
   cmatch copy(r.m);
   EXPECT_EQ(copy.size(), 1u);
   r.whole(1, 2);
   cmatch later(r.m);
   // The offset 1 comes out only if the base was copied too, since position() measures from it.
   EXPECT_EQ(later.position(0), 1);
   EXPECT_EQ(later[5].first, r.text + 2) << "the null entry follows the match once there is one";
   cmatch assigned;
   assigned = r.m;
   EXPECT_TRUE(assigned == r.m);
}

TEST(MatchResults, LastClosedParen)
{
   recorded r("ab", 3);
   r.whole(0, 2);
   EXPECT_FALSE(r.m.get_last_closed_paren().matched);
   r.group(1, 0, 1);
   // Recorded last, so its text [1,2), "b", is the one returned.
   r.group(2, 1, 2);
   EXPECT_TRUE(r.m.get_last_closed_paren().matched);
   EXPECT_EQ(r.m.get_last_closed_paren().str(), "b");
}

TEST(MatchResults, NamedSubexpressionsSharingOneName)
{
   auto names = std::make_shared<morvik::re_detail::named_subexpressions>();
   const char n[] = "n";
   const char other[] = "m";
   // The name is given as a range that excludes the terminator. Groups 1 and 2 share "n", which
   // makes the lookup choose between them.
   names->set_name(n, n + 1, 1);
   names->set_name(n, n + 1, 2);
   names->set_name(other, other + 1, 3);
   recorded r("xy", 4);
   r.m.set_named_subs(names);
   r.whole(0, 2);
   // Only group 2 is matched, so the lookup passes over group 1 and gives index 2.
   r.group(2, 1, 2);
   EXPECT_EQ(r.m.named_subexpression("n").str(), "y") << "the first that matched";
   EXPECT_EQ(r.m.named_subexpression_index("n"), 2);
   EXPECT_EQ(r.m["n"].str(), "y");
   // With both matched, the lower number wins, and the result changes from "y" to "x".
   r.group(1, 0, 1);
   EXPECT_EQ(r.m.named_subexpression(std::string("n")).str(), "x");
   // Setting the start of the whole match again clears the groups, leaving neither holder of "n"
   // matched.
   r.m.set_first(r.text);
   r.m.set_second(r.text + 2);
   EXPECT_FALSE(r.m.named_subexpression("n").matched);
   EXPECT_EQ(r.m.named_subexpression_index("n"), 1) << "none matched: the first of them";
   // An unknown name gives -20, which differs from the index of a known but unmatched group, as
   // "m" shows with 3.
   EXPECT_EQ(r.m.named_subexpression_index("zz"), -20);
   EXPECT_FALSE(r.m.named_subexpression("zz").matched);
   EXPECT_EQ(r.m.named_subexpression_index("m"), 3);
}

TEST(MatchResults, NoNameTable)
{
   recorded r("ab", 1);
   r.whole(0, 1);
   EXPECT_FALSE(r.m.named_subexpression("n").matched);
   EXPECT_EQ(r.m.named_subexpression_index("n"), -20);
}

// One candidate against the best so far: offsets of the whole match and
// of group 1 (-1: unmatched).
struct assign_case {
   int cur_b, cur_e, cur_g1b, cur_g1e;
   int cand_b, cand_e, cand_g1b, cand_g1e;
   // False also for a tie, where the current result stays.
   bool candidate_wins;
};

// Empty fixture: it only carries the parameter type.
class MaybeAssign : public ::testing::TestWithParam<assign_case> {};

TEST_P(MaybeAssign, LeftmostThenLongestThenFirstDifferingGroup)
{
   const assign_case& c = GetParam();
   const char* text = "abcdef";
   // Both results point into the same text, so their positions can be compared with each other.
   recorded cur(text, 2), cand(text, 2);
   cur.whole(c.cur_b, c.cur_e);
   if (c.cur_g1b >= 0)
      cur.group(1, c.cur_g1b, c.cur_g1e);
   cand.whole(c.cand_b, c.cand_e);
   if (c.cand_g1b >= 0)
      cand.group(1, c.cand_g1b, c.cand_g1e);
   // Merging into a copy leaves cur untouched for the comparison when the candidate loses.
   cmatch best = cur.m;
   best.maybe_assign(cand.m);
   if (c.candidate_wins)
      EXPECT_TRUE(best == cand.m);
   else
      EXPECT_TRUE(best == cur.m);
}

// Each row holds the current offsets, the candidate's, then the outcome. In the fifth, the
// candidate is five characters long against one, yet it loses because it starts at 1 and not 0.
INSTANTIATE_TEST_SUITE_P(
   Cases, MaybeAssign,
   ::testing::Values(assign_case{0, 1, -1, -1, 0, 2, -1, -1, true},   // longer wins
                     assign_case{0, 2, -1, -1, 0, 1, -1, -1, false},  // shorter loses
                     assign_case{0, 2, 0, 1, 0, 2, 0, 2, true},       // equal whole: longer group 1
                     assign_case{0, 2, 0, 2, 0, 2, 0, 1, false},
                     assign_case{0, 1, -1, -1, 1, 6, -1, -1, false},  // starts later: never replaces
                     assign_case{0, 2, -1, -1, 0, 2, 0, 1, true},     // matched group beats unmatched
                     assign_case{0, 2, 0, 1, 0, 2, -1, -1, false},
                     assign_case{0, 2, 0, 1, 0, 2, 1, 2, false},      // group further left wins
                     assign_case{0, 2, 0, 1, 0, 2, 0, 1, false}));    // tie keeps the current

TEST(MatchResults, MaybeAssignIntoSingularCopies)
{
   recorded cand("abc", 1);
   cand.whole(1, 2);
   cmatch best;
   // A singular target has no match to compare with, so it takes the candidate whole, base
   // included: position 0 reads 1.
   best.maybe_assign(cand.m);
   EXPECT_TRUE(best == cand.m);
   EXPECT_EQ(best.position(0), 1);
}

TEST(MatchResults, CaptureHistory)
{
   recorded r("abab", 2);
   r.whole(0, 4);
   EXPECT_TRUE(r.m.captures(1).empty());
   r.group(1, 0, 2);
   r.m.push_capture(1);
   // The count is 1 here. Truncating to it later drops the capture pushed in between and keeps the
   // first, "ab" at offset 0.
   std::size_t mark = r.m.capture_count(1);
   r.group(1, 2, 4);
   r.m.push_capture(1);
   ASSERT_EQ(r.m.captures(1).size(), 2u);
   EXPECT_EQ(r.m.captures(1)[0].str(), "ab");
   EXPECT_EQ(r.m.captures(1)[1].first, r.text + 2);
   r.m.truncate_captures(1, mark);
   EXPECT_EQ(r.m.captures(1).size(), 1u);
   EXPECT_TRUE(r.m.captures(0).empty());
   // A group number out of range gives an empty history rather than an error.
   EXPECT_TRUE(r.m.captures(9).empty());
}


// A position over a char array that also holds a share of a token, so a
// test can count the positions still alive (as a paged file's positions
// hold a reference on their page).
struct tracked_iterator {
   typedef std::bidirectional_iterator_tag iterator_category;
   typedef char                            value_type;
   typedef std::ptrdiff_t                  difference_type;
   typedef const char*                     pointer;
   typedef const char&                     reference;

   const char*          p = nullptr;
   // Each copy of a position adds one to the token's use count. A default-constructed position has
   // no token and adds nothing.
   std::shared_ptr<int> token;

   reference operator*() const { return *p; }
   tracked_iterator& operator++()
   {
      ++p;
      return *this;
   }
   tracked_iterator operator++(int)
   {
      tracked_iterator old(*this);
      ++p;
      return old;
   }
   tracked_iterator& operator--()
   {
      --p;
      return *this;
   }
   tracked_iterator operator--(int)
   {
      tracked_iterator old(*this);
      --p;
      return old;
   }
   // Only the pointer counts; positions with different tokens, or none, can be equal.
   bool operator==(const tracked_iterator& that) const { return p == that.p; }
   bool operator!=(const tracked_iterator& that) const { return p != that.p; }
};

TEST(MatchResults, ResultsThatBecomeSingularHoldNoPosition)
{
   typedef morvik::match_results<tracked_iterator> tracked_results;
   const char* const text = "abc";
   const std::shared_ptr<int> token = std::make_shared<int>(0);
   // With the token itself, b and e bring the use count to 3, the baseline for the checks below.
   // The lambdas capture by reference and add no share.
   const tracked_iterator b{text, token};
   const tracked_iterator e{text + 3, token};
   const auto matched = [&](tracked_results& m) {
      m.set_size(1, b, e);
      m.set_base(b);
      m.set_first(b);
      m.set_second(e);
   };
   // No whole match is set, so the results stay singular while still holding copies of b and e.
   const auto failed = [&](tracked_results& m) { // a search that found nothing
      m.set_size(1, b, e);
      m.set_base(b);
   };

   {
      tracked_results m;
      matched(m);
      // Shows that the results really hold positions; without this, a count of 3 afterwards would
      // prove nothing.
      ASSERT_GT(token.use_count(), 3);
      m = tracked_results();
      EXPECT_EQ(token.use_count(), 3) << "assigning fresh results keeps no base and no null entry";
   }
   {
      tracked_results m;
      matched(m);
      tracked_results none;
      failed(none);
      m = none;
      // Clears the source first, so that a share left over at the check can only belong to one of
      // the two results after their reset.
      none = tracked_results();
      m = tracked_results();
      EXPECT_EQ(token.use_count(), 3) << "nor does assigning the results of a failed search";
   }
   {
      tracked_results a;
      matched(a);
      tracked_results fresh;
      a.swap(fresh);
      // After the swap, fresh owns the positions. Emptying it leaves a as the only results object
      // that could still hold one.
      fresh = tracked_results();
      EXPECT_EQ(token.use_count(), 3) << "the side a swap leaves singular holds nothing";
      EXPECT_THROW((void)a.position(0), std::logic_error);
   }
   EXPECT_EQ(token.use_count(), 3) << "b, e and the token";
}

} // namespace
