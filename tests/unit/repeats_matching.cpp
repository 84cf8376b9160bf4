// Repeats matched end to end: bounds, greedy and lazy forms, possessive
// wrappers, the single-character fast forms and their backtracking, the
// null-iteration guard, nested counters, the leading-repeat restart, and
// the limits (state count, stack blocks) on runaway patterns.  Search
// cases run over const char*, std::string::const_iterator and
// const wchar_t*, which must agree.
#include <morvik/regex.hpp>
#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/mem_block_cache.hpp>
#include <morvik/regex/v4/perl_matcher.hpp>
#include <morvik/regex/v4/regex_search.hpp>
#include <morvik/regex/v4/regex_traits_defaults.hpp>

#include <gtest/gtest.h>

#include "match_text.hpp"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <cstring>
#include <string>
#include <vector>

namespace {

using morvik_test::widen;
using morvik_test::describe;

using namespace morvik::regex_constants;

std::string search(const std::string& pattern, syntax_option_type syntax, const std::string& text,
                   match_flag_type flags = match_default)
{
   const morvik::regex e(pattern, syntax);
   const morvik::wregex we(widen(pattern), syntax);
   morvik::cmatch cm;
   const char* p = text.c_str();
   const std::string narrow = describe(morvik::regex_search(p, p + text.size(), cm, e, flags), cm, p);
   morvik::smatch sm;
   EXPECT_EQ(describe(morvik::regex_search(text, sm, e, flags), sm, text.cbegin()), narrow)
      << "std::string iterators disagree on /" << pattern << "/";
   const std::wstring wtext = widen(text);
   morvik::wcmatch wm;
   const wchar_t* wp = wtext.c_str();
   EXPECT_EQ(describe(morvik::regex_search(wp, wp + wtext.size(), wm, we, flags), wm, wp), narrow)
      << "wide text disagrees on /" << pattern << "/";
   return narrow;
}

struct search_case {
   const char*        pattern;
   syntax_option_type syntax;
   const char*        text;
   match_flag_type    flags;
   const char*        expected;
};

void PrintTo(const search_case& c, std::ostream* os)
{
   *os << "/" << c.pattern << "/ on \"" << c.text << "\"";
}

const search_case search_cases[] = {
   // Bounds, greedy and lazy.
   {"a{2,3}", perl, "aaaa", match_default, "0,3"},
   {"a{2,3}?", perl, "aaaa", match_default, "0,2"},
   {"a{2,3}", perl, "a", match_default, "none"},
   {"a{2}", perl, "xaaa", match_default, "1,3"},
   {"a{0}b", perl, "aab", match_default, "2,3"},
   {"(ab){2,3}", perl, "abababab", match_default, "0,6 4,6"},
   {"(ab){2,3}?", perl, "abababab", match_default, "0,4 2,4"},
   {"(ab){2,}x", perl, "ababx", match_default, "0,5 2,4"},
   {"a+?b", perl, "aaab", match_default, "0,4"},
   {"a??b", perl, "ab", match_default, "0,2"},
   {"a??", perl, "a", match_default, "0,0"},
   {"x*", perl, "", match_default, "0,0"},
   {"abc*", perl, "abccab", match_default, "0,4"},
   {"abc*", perl, "acab", match_default, "2,4"},
   // Backtracking into a greedy run, and extending a lazy one.
   {"a*ab", perl, "aaab", match_default, "0,4"},
   {"x.*y", perl, "xyy", match_default, "0,3"},
   {"x.*?y", perl, "xyy", match_default, "0,2"},
   {".*?c", perl, "ab\nc", match_default, "0,4"},
   // The dot and line separators: the fast form, and the slow one when
   // the dot refuses separators.
   {".*", perl, "ab\ncd", match_default, "0,5"},
   {".*", perl, "ab\ncd", match_not_dot_newline, "0,2"},
   {".*", perl | no_mod_s, "ab\ncd", match_default, "0,2"},
   {".*?c", perl | no_mod_s, "ab\nc", match_default, "3,4"},
   {".{2,}", perl | no_mod_s, "a\nbc", match_default, "2,4"},
   {".+?$", perl | no_mod_s, "ab\ncd", match_default, "0,2"},
   // Set forms (the emacs word escape is a set): narrow map sets, and long
   // sets for wide text.
   {"\\w*d", emacs, "abcd", match_default, "0,4"},
   {"\\w*?c", emacs, "abcabc", match_default, "0,3"},
   {"\\W+", emacs, "ab, cd", match_default, "2,4"},
   {"\\w\\{2\\}", emacs, "a bcd", match_default, "2,4"},
   // match_any makes repeats lazy, except inside an independent group.
   {"a*", perl, "aaa", match_any, "0,0"},
   {"(a)*", perl, "aaa", match_any, "0,0 -"},
   {"a*+", perl, "aaa", match_any, "0,3"},
   // Possessive repeats never give back what they took.
   {"a*+a", perl, "aaa", match_default, "none"},
   {"a++b", perl, "aaab", match_default, "0,4"},
   {"a?+a", perl, "a", match_default, "none"},
   {"(ab)*+ab", perl, "ababab", match_default, "none"},
   // Lazy inside the possessive wrapper: it takes as little as it can and
   // is then fixed.
   {"a*?+b", perl, "aab", match_default, "2,3"},
   {"a*+{2}", perl, "aa", match_default, "0,2"},
   {"(a)|b*+{2}", perl, "bbx", match_default, "0,2 -"},
   {"(a)|b*+{2}", perl, "a", match_default, "0,1 0,1"},
   // Iterations that consume nothing end the repeat.
   {"(a|)*", perl, "aab", match_default, "0,2 2,2"},
   {"(a*)*", perl, "b", match_default, "0,0 0,0"},
   {"(a*)+", perl, "b", match_default, "0,0 0,0"},
   {"(a|){3,}", perl, "b", match_default, "0,0 0,0"},
   {"(a|){2}b", perl, "ab", match_default, "0,2 1,1"},
   {"(a*)*b", perl, "aab", match_default, "0,3 2,2"},
   {"(a*?)*?b", perl, "aab", match_default, "0,3 1,2"},
   // Nested counting: each entry of the inner repeat counts afresh.
   {"(a(b){2}){2}", perl, "abbabb", match_default, "0,6 3,6 5,6"},
   {"(a(b){2}){2}", perl, "abbab", match_default, "none"},
   {"(a(b){2}){2}", perl, "xabbabbabb", match_default, "1,7 4,7 6,7"},
   {"((a){2}b){2,}", perl, "aabaabaab", match_default, "0,9 6,9 7,8"},
   // A leading repeat lets a failed attempt resume behind its run, but a
   // lazy bounded one could have gone further from a later start.
   {"a*b", perl, "aaaac", match_default, "none"},
   {"a*ab", perl, "aaaxaab", match_default, "4,7"},
   {"a{0,2}?ab", perl, "aaaab", match_default, "1,5"},
   {"a{0,2}ab", perl, "aaaab", match_default, "1,5"},
   {"a{1,3}?ab", perl, "aaaaab", match_default, "1,6"},
   {"a*?ab", perl, "aaaab", match_default, "0,5"},
   {".{0,2}?ab", perl, "aaaab", match_default, "1,5"},
   {"\\w\\{0,2\\}?ab", emacs, "aaaab", match_default, "1,5"},
   // A lazy leading run that ends where its continuation cannot start
   // resumes the search behind it, without losing a later match.
   {"[a-z]+?ing", perl, "ab singing", match_default, "3,7"},
   {"a+?b", perl, "aaxab", match_default, "3,5"},
   {"[ab]+?c", perl, "abxbac", match_default, "3,6"},
   {"a*?b", perl, "aaxb", match_default, "3,4"},
   {"(a+?)b", perl, "aa ab", match_default, "3,5 3,4"},
   {"x+y", perl, "xxzxy", match_any, "3,5"},
   {"[a-z]+ing", extended, "abc doing", match_any, "4,9"},
   // A leading repeat that must run once: the search tries only the
   // positions its body can start at, and still finds every match (after
   // group marks, with a nullable body, at the end of the text, under POSIX
   // rules and with match_any).
   {"\\d{2,}", perl, "ab 1 234", match_default, "5,8"},
   {"\\d+", perl, "abc", match_default, "none"},
   {"(\\d+)x", perl, "9 12x", match_default, "2,5 2,4"},
   {"((a)+)b", perl, "xab", match_default, "1,3 1,2 1,2"},
   {"(?:ab)+c", perl, "aab abc ababc", match_default, "4,7"},
   {"(a?)+b", perl, "xxb", match_default, "2,3 2,2"},
   {"(a|)+$", perl, "xy", match_default, "2,2 2,2"},
   {"a{1,}$", perl, "baa", match_default, "1,3"},
   {"x+y", perl, "xxy", match_any, "0,3"},
   {"[a-z]+ing", extended, "Sing singing", match_default, "5,12"},
   {"a+", extended, "bbaaa", match_default, "2,5"},
   // A bare (?i) cannot be repeated, but a group with a body under its own
   // options is an atom like any other.
   {"(?i:a)*B", perl, "AaB", match_default, "0,3"},
   {"(?i:a)*B", perl, "Aab", match_default, "none"},
   {"(?i:a)??B", perl, "B", match_default, "0,1"},
   {"(?i)a*B", perl, "AAb", match_default, "0,3"},
   {"x(?i)(y)?z", perl, "xYZ", match_default, "0,3 1,2"},
   {"(?i)(?-i:a)+", perl, "aA", match_default, "0,1"},
   // POSIX rules and the basic group.
   {"a*", extended, "aaa", match_default, "0,3"},
   {"(ab|a)(c|bcd)", extended, "abcd", match_default, "0,4 0,1 1,4"},
   {"a\\{2\\}", basic, "aaa", match_default, "0,2"},
   {"\\(ab\\)*c", basic, "ababc", match_default, "0,5 2,4"},
   {"a\\+", basic | bk_plus_qm, "baa", match_default, "1,3"},
   {"a+?", emacs, "aaa", match_default, "0,1"},
};

class RepeatSearch : public ::testing::TestWithParam<search_case> {};

} // namespace

TEST_P(RepeatSearch, AgreesOverEveryIteratorType)
{
   const search_case& c = GetParam();
   EXPECT_EQ(search(c.pattern, c.syntax, c.text, c.flags), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Repeats, RepeatSearch, ::testing::ValuesIn(search_cases));

TEST(RepeatMatch, WholeTextMatching)
{
   struct {
      const char* pattern;
      const char* text;
      bool        expected;
   } cases[] = {
      {"a{2,3}", "aaa", true},   {"a{2,3}", "aaaa", false}, {"a{2,3}?", "aaa", true},
      {"(ab)*", "ababab", true}, {"(ab)*", "ababa", false}, {"a*?b*?", "aabb", true},
      {".*?", "xyz", true},      {"(a|b)*?c", "abbac", true},
   };
   for (const auto& c : cases) {
      const morvik::regex e(c.pattern);
      const std::string text = c.text;
      morvik::smatch m;
      EXPECT_EQ(morvik::regex_match(text, m, e), c.expected) << c.pattern << " against " << c.text;
   }
}

TEST(RepeatMatch, NulIsRefusedByTheDotOnlyUnderMatchNotDotNull)
{
   const std::string text("a\0b", 3);
   const morvik::regex e(".*");
   morvik::smatch m;
   ASSERT_TRUE(morvik::regex_search(text, m, e));
   EXPECT_EQ(m.length(0), 3);
   ASSERT_TRUE(morvik::regex_search(text, m, e, match_not_dot_null));
   EXPECT_EQ(m.length(0), 1);
   const morvik::regex lazy(".*?b");
   ASSERT_TRUE(morvik::regex_search(text, m, lazy, match_not_dot_null));
   EXPECT_EQ(m.position(0), 2);
   ASSERT_TRUE(morvik::regex_search(text, m, lazy));
   EXPECT_EQ(m.position(0), 0);
}

TEST(RepeatMatch, PartialMatchesOfRepeats)
{
   const std::string text = "aaa";
   for (const char* p : {"a+b", "a+?b", "(a)+b", "a{2,}b"}) {
      const morvik::regex e(p);
      morvik::smatch m;
      ASSERT_TRUE(morvik::regex_search(text, m, e, match_partial)) << p;
      EXPECT_FALSE(m[0].matched) << p;
      EXPECT_EQ(m.position(0), 0) << p;
      EXPECT_EQ(m[0].second - text.cbegin(), 3) << p;
      EXPECT_FALSE(morvik::regex_search(text, m, e)) << p;
   }
}

// ------------------------------------------------------------ limits

namespace {

std::uint32_t cached_blocks()
{
   morvik::scoped_static_mutex_lock g(morvik::re_detail::block_cache.mut, true);
   return morvik::re_detail::block_cache.cached_blocks;
}

// Fills the cache so that a block kept back shows as a shortfall.
void prime_block_cache()
{
   std::vector<void*> blocks;
   for (int i = 0; i < morvik::re_detail::max_cached_blocks; ++i)
      blocks.push_back(morvik::re_detail::get_mem_block());
   for (void* p : blocks)
      morvik::re_detail::put_mem_block(p);
}

template <class F>
std::string runtime_error_of(F f)
{
   try {
      f();
   } catch (const std::runtime_error& ex) {
      return ex.what();
   }
   return "no error";
}

} // namespace

// Exponentially many ways to split the run, none of which can end in the
// final letter: the state count stops each search.
TEST(RepeatLimits, RunawayBacktrackingRaisesTheComplexityError)
{
   const std::string complexity = morvik::re_detail::get_default_error_string(error_complexity);
   prime_block_cache();
   const std::uint32_t before = cached_blocks();
   for (const char* p : {"(a+)+b", "(x+x+)+y"}) {
      const char c = p[1];
      for (std::size_t n : {30u, 300u, 3000u}) {
         const morvik::regex e(p);
         // The lazy DFA would answer "no match": this is the backtracker's limit.
         morvik::re_detail::lazy_dfa_disable(e, true);
         // The final letter occurs, out of reach: the required literal
         // does not end the search.
         const std::string text = std::string(n, c) + "!" + p[std::strlen(p) - 1];
         EXPECT_EQ(runtime_error_of([&] {
                      morvik::smatch m;
                      morvik::regex_search(text, m, e);
                   }),
                   complexity)
            << p << " over " << n << " characters";
      }
   }
   EXPECT_EQ(cached_blocks(), before);
   // With the final letter the same patterns succeed at once.
   morvik::smatch m;
   const std::string good = std::string(3000, 'a') + "b";
   EXPECT_TRUE(morvik::regex_search(good, m, morvik::regex("(a+)+b")));
}

TEST(RepeatLimits, DeepGeneralRepeatRaisesTheStackErrorAndGivesBlocksBack)
{
   std::string text;
   text.reserve(2u << 20);
   while (text.size() < (2u << 20))
      text += "ab";
   const morvik::regex e("(a|b)*");
   prime_block_cache();
   const std::uint32_t before = cached_blocks();
   EXPECT_EQ(runtime_error_of([&] {
                morvik::smatch m;
                morvik::regex_search(text, m, e);
             }),
             morvik::re_detail::get_default_error_string(error_stack));
   EXPECT_EQ(cached_blocks(), before);
   // The matcher is still usable afterwards.
   morvik::smatch m;
   const std::string small = "abab";
   ASSERT_TRUE(morvik::regex_search(small, m, e));
   EXPECT_EQ(m.length(0), 4);
}

// One record holds every way back of a single-character repeat, however
// long its run.
TEST(RepeatLimits, SingleCharacterRunsNeedOneRecord)
{
   std::string text(10u << 20, 'a');
   for (std::size_t i = 1; i < text.size(); i += 2)
      text[i] = 'b';
   text += "c";
   struct {
      const char*        pattern;
      syntax_option_type syntax;
   } cases[] = {{".*c", perl}, {".*?c", perl}, {"\\w*c", emacs}, {"\\w*?c", emacs}};
   for (const auto& c : cases) {
      const morvik::regex e(c.pattern, c.syntax);
      morvik::smatch m;
      EXPECT_EQ(runtime_error_of([&] { morvik::regex_search(text, m, e); }), "no error") << c.pattern;
      EXPECT_EQ(m.length(0), static_cast<std::ptrdiff_t>(text.size())) << c.pattern;
   }
}

// ------------------------------------------------------------ huge texts

// Named, not anonymous: the iterator's operators are its interface even
// where this file does not call them.
namespace huge_text {

// A text of `size` characters, all 'a' but the last, 'z', held in no
// memory: the matcher only ever sees positions.
class virtual_text_iterator {
public:
   typedef std::random_access_iterator_tag iterator_category;
   typedef char                            value_type;
   typedef std::ptrdiff_t                  difference_type;
   typedef const char*                     pointer;
   typedef const char&                     reference;

   virtual_text_iterator() : m_pos(0), m_size(0) {}
   virtual_text_iterator(std::ptrdiff_t pos, std::ptrdiff_t size) : m_pos(pos), m_size(size) {}

   reference operator*() const { return m_pos + 1 == m_size ? last_char() : filler(); }
   reference operator[](difference_type n) const { return *(*this + n); }
   virtual_text_iterator& operator++() { ++m_pos; return *this; }
   virtual_text_iterator operator++(int) { virtual_text_iterator t(*this); ++m_pos; return t; }
   virtual_text_iterator& operator--() { --m_pos; return *this; }
   virtual_text_iterator operator--(int) { virtual_text_iterator t(*this); --m_pos; return t; }
   virtual_text_iterator& operator+=(difference_type n) { m_pos += n; return *this; }
   virtual_text_iterator& operator-=(difference_type n) { m_pos -= n; return *this; }
   friend virtual_text_iterator operator+(virtual_text_iterator i, difference_type n) { return i += n; }
   friend virtual_text_iterator operator+(difference_type n, virtual_text_iterator i) { return i += n; }
   friend virtual_text_iterator operator-(virtual_text_iterator i, difference_type n) { return i -= n; }
   friend difference_type operator-(const virtual_text_iterator& a, const virtual_text_iterator& b)
   {
      return a.m_pos - b.m_pos;
   }
   friend bool operator==(const virtual_text_iterator& a, const virtual_text_iterator& b) { return a.m_pos == b.m_pos; }
   friend bool operator!=(const virtual_text_iterator& a, const virtual_text_iterator& b) { return a.m_pos != b.m_pos; }
   friend bool operator<(const virtual_text_iterator& a, const virtual_text_iterator& b) { return a.m_pos < b.m_pos; }
   friend bool operator>(const virtual_text_iterator& a, const virtual_text_iterator& b) { return a.m_pos > b.m_pos; }
   friend bool operator<=(const virtual_text_iterator& a, const virtual_text_iterator& b) { return a.m_pos <= b.m_pos; }
   friend bool operator>=(const virtual_text_iterator& a, const virtual_text_iterator& b) { return a.m_pos >= b.m_pos; }

private:
   static const char& filler()
   {
      static const char c = 'a';
      return c;
   }
   static const char& last_char()
   {
      static const char c = 'z';
      return c;
   }
   std::ptrdiff_t m_pos;  // the position
   std::ptrdiff_t m_size; // the text's length
};

} // namespace huge_text

using huge_text::virtual_text_iterator;

// An unbounded repeat has no iteration limit, also past 2^32 characters.
TEST(RepeatLimits, UnboundedMeansUnboundedPastFourGiB)
{
   if (sizeof(std::ptrdiff_t) < 8)
      GTEST_SKIP() << "texts beyond 4 GiB need a 64-bit target";
   const std::ptrdiff_t size = static_cast<std::ptrdiff_t>((1ull << 32) + 10);
   const virtual_text_iterator first(0, size), last(size, size);
   morvik::match_results<virtual_text_iterator> m;
   ASSERT_TRUE(morvik::regex_search(first, last, m, morvik::regex(".*")));
   EXPECT_EQ(m[0].second - m[0].first, size);
   // Backtracking from the end of such a run finds the last character.
   ASSERT_TRUE(morvik::regex_search(first, last, m, morvik::regex(".*z")));
   EXPECT_EQ(m[0].second - m[0].first, size);
   // A bound is still a bound.
   ASSERT_TRUE(morvik::regex_search(first, last, m, morvik::regex(".{3,5}")));
   EXPECT_EQ(m[0].second - m[0].first, 5);
}

// ------------------------------------------------------------ waiting

TEST(RepeatSearchWaiting, IndependentGroupsAndRecursion)
{
   EXPECT_EQ(search("(?>a*)", perl, "aaa", match_any), "0,3");
   EXPECT_EQ(search("(?:a|b)*?c", perl, "abc"), "0,3");
   // A leading repeat reached again inside a recursion must not move the
   // search's restart point: from 0 the recursion fails at w, while a
   // fresh start at 1 matches.
   EXPECT_EQ(search("a*(?:x|y(?R)z)", perl, "yaaxw"), "1,4");
}

TEST(RepeatSearchWaiting, BracketSetRepeats)
{
   EXPECT_EQ(search("[ab]*c", perl, "abbac"), "0,5");
   EXPECT_EQ(search("[ab]*?b", perl, "aab"), "0,3");
   EXPECT_EQ(search("[a]{0,2}?ab", perl, "aaaab"), "1,5");
   EXPECT_EQ(search("[^x]{2}", perl, "xabx"), "1,3");
}
