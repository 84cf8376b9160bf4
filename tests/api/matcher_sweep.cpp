// A generated sweep: small patterns of literals, dots, groups, alternation
// and anchors, searched in short texts, compared with std::regex as a peer
// engine.  Under Perl rules (ECMAScript for the peer) the whole match and
// every group must agree; under POSIX extended rules the whole match (the
// leftmost-longest one) must.  Wide text must agree with narrow text.
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 warns about its own std::regex internals at low optimisation
// levels (a false positive inside std::function); the peer is not ours.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <morvik/regex.hpp>

#include "widen.hpp"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

namespace {

// pattern() starts a new pattern and groups() then counts that one, until the next call. Patterns
// and texts draw from the same generator, so one more or one fewer pick() changes every case after
// it.
class pattern_maker {
public:
   explicit pattern_maker(unsigned seed) : m_rng(seed) {}

   std::string pattern(bool allow_empty_branch)
   {
      m_groups = 0;
      m_empty = allow_empty_branch;
      return alternation(0);
   }
   // Gives 0 to 6 letters, so the empty text is part of the sweep.
   std::string text()
   {
      std::string t;
      const int n = pick(7);
      for (int i = 0; i < n; ++i)
         t.push_back("abc"[pick(3)]);
      return t;
   }
   int groups() const { return m_groups; }

private:
   // Uniform over 0 to n - 1, so n must be at least 1. The standard fixes the output of mt19937
   // but not how the distribution maps it, so another standard library may produce another sweep.
   int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

   std::string alternation(int depth)
   {
      std::string s = sequence(depth);
      // One time in three the first branch gets one or two more, which makes three branches at
      // most on a level.
      const int more = pick(3) == 0 ? 1 + pick(2) : 0;
      for (int i = 0; i < more; ++i)
         s += "|" + sequence(depth);
      return s;
   }
   std::string sequence(int depth)
   {
      std::string s;
      // Gives 0 to 2 atoms when empty branches are allowed, otherwise 1 to 3.
      const int n = (m_empty ? 0 : 1) + pick(3);
      for (int i = 0; i < n; ++i)
         s += atom(depth);
      return s.empty() && !m_empty ? "a" : s;
   }
   std::string atom(int depth)
   {
      // Choices 6 and 7 open a group and exist only at depths 0 and 1. At depth 2 the pick stops
      // at 5, so groups nest two deep at most and the recursion ends.
      switch (pick(depth < 2 ? 8 : 6)) {
      case 0:
      case 1:
         return "a";
      case 2:
         return "b";
      case 3:
         return ".";
      case 4:
         return pick(4) == 0 ? "^" : "c";
      case 5:
         return pick(4) == 0 ? "$" : "a";
      default:
         ++m_groups;
         return "(" + alternation(depth + 1) + ")";
      }
   }

   std::mt19937 m_rng;    // deterministic: the same sweep every run
   int          m_groups; // groups in the pattern being made
   bool         m_empty;  // empty alternatives allowed
};

// The three overloads write the same form, such as "0,2 - 0,1 ", so results of different engines
// and character types compare as strings. The iterators in m must belong to the text passed here.
std::string spans_of(const morvik::smatch& m, const std::string& text, std::size_t n)
{
   std::string r;
   for (std::size_t i = 0; i < n; ++i) {
      const auto& s = m[static_cast<int>(i)];
      r += s.matched ? std::to_string(s.first - text.begin()) + "," + std::to_string(s.second - text.begin()) : "-";
      r += ' ';
   }
   return r;
}

std::string spans_of(const morvik::wsmatch& m, const std::wstring& text, std::size_t n)
{
   std::string r;
   for (std::size_t i = 0; i < n; ++i) {
      const auto& s = m[static_cast<int>(i)];
      r += s.matched ? std::to_string(s.first - text.begin()) + "," + std::to_string(s.second - text.begin()) : "-";
      r += ' ';
   }
   return r;
}

std::string spans_of(const std::smatch& m, const std::string& text, std::size_t n)
{
   std::string r;
   for (std::size_t i = 0; i < n; ++i) {
      const auto& s = m[i];
      r += s.matched ? std::to_string(s.first - text.begin()) + "," + std::to_string(s.second - text.begin()) : "-";
      r += ' ';
   }
   return r;
}

TEST(Sweep, PerlRulesAgreeWithAnEcmaScriptPeer)
{
   pattern_maker make(20261231);
   int compared = 0;
   for (int i = 0; i < 1500; ++i) {
      const std::string p = make.pattern(true);
      // Read before the next pattern() resets the count; the extra one is the whole match.
      const std::size_t n = static_cast<std::size_t>(make.groups()) + 1;
      morvik::regex ours(p, morvik::regex_constants::perl);
      std::regex peer(p, std::regex::ECMAScript);
      morvik::wregex wide(morvik_test::widen(p), morvik::regex_constants::perl);
      for (int t = 0; t < 6; ++t) {
         const std::string text = make.text();
         morvik::smatch m;
         std::smatch pm;
         const bool found = morvik::regex_search(text, m, ours);
         // The message carries pattern and text because the first disagreement ends the test, and
         // those two are enough to repeat the case.
         ASSERT_EQ(found, std::regex_search(text, pm, peer)) << "/" << p << "/ on \"" << text << "\"";
         if (found) {
            ASSERT_EQ(spans_of(m, text, n), spans_of(pm, text, n)) << "/" << p << "/ on \"" << text << "\"";
         }
         // The texts hold only a, b and c, so copying character by character widens them exactly
         // and keeps the offsets equal.
         const std::wstring wtext(text.begin(), text.end());
         morvik::wsmatch wm;
         ASSERT_EQ(found, morvik::regex_search(wtext, wm, wide)) << "/" << p << "/ on \"" << text << "\"";
         if (found) {
            ASSERT_EQ(spans_of(m, text, n), spans_of(wm, wtext, n)) << "/" << p << "/ on \"" << text << "\"";
         }
         ++compared;
      }
   }
   // 1500 patterns with 6 texts each; guards against a sweep that shrinks unnoticed.
   EXPECT_EQ(compared, 9000);
}

TEST(Sweep, PosixRulesFindTheLeftmostLongestMatch)
{
   pattern_maker make(1231);
   for (int i = 0; i < 1500; ++i) {
      // Branches here have at least one atom, unlike in the Perl sweep.
      const std::string p = make.pattern(false);
      morvik::regex ours(p, morvik::regex_constants::extended);
      std::regex peer(p, std::regex::extended);
      for (int t = 0; t < 6; ++t) {
         const std::string text = make.text();
         morvik::smatch m;
         std::smatch pm;
         const bool found = morvik::regex_search(text, m, ours);
         ASSERT_EQ(found, std::regex_search(text, pm, peer)) << "/" << p << "/ on \"" << text << "\"";
         if (found) {
            // A count of 1 limits the comparison to the whole match and leaves the groups out.
            ASSERT_EQ(spans_of(m, text, 1), spans_of(pm, text, 1)) << "/" << p << "/ on \"" << text << "\"";
         }
      }
   }
}

} // namespace
