// The scan for a set of alternative literals: against a plain loop over
// the literals as given, what sealing learns from an alternation, and
// searches that take the scan (pointers, string iterators; the lazy DFA's
// skip loop and the backtracker's restart loop) against the same searches
// through a deque's iterators, which no scan serves.
#include <morvik/regex.hpp>
#include <morvik/regex/v4/lazy_dfa.hpp>

#include "match_text.hpp"
#include "pattern_generator.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace rc = morvik::regex_constants;
namespace rd = morvik::re_detail;
using morvik_test::random_source;

namespace {

struct literal {
   std::string lo, hi; // the byte each position accepts, or its other case
};

// Exactly the text's bytes on the heap: a read past them is caught by the
// address sanitizer.
std::unique_ptr<unsigned char[]> exact_copy(const std::string& s)
{
   std::unique_ptr<unsigned char[]> p(new unsigned char[s.size() ? s.size() : 1]);
   for (std::size_t i = 0; i < s.size(); ++i)
      p[i] = static_cast<unsigned char>(s[i]);
   return p;
}

std::size_t plain_find(const std::string& text, std::size_t from, const std::vector<literal>& lits)
{
   for (std::size_t i = from; i < text.size(); ++i)
      for (const literal& l : lits) {
         if (text.size() - i < l.lo.size())
            continue;
         std::size_t j = 0;
         while (j < l.lo.size() && (text[i + j] == l.lo[j] || text[i + j] == l.hi[j]))
            ++j;
         if (j == l.lo.size())
            return i;
      }
   return text.size();
}

bool build_set(const std::vector<literal>& lits, rd::literal_set& s)
{
   s = rd::literal_set();
   for (const literal& l : lits)
      if (!rd::add_set_literal(s, reinterpret_cast<const unsigned char*>(l.lo.data()),
                               reinterpret_cast<const unsigned char*>(l.hi.data()), static_cast<unsigned>(l.lo.size())))
         return false;
   rd::plan_literal_set_scan(s);
   return true;
}

// The set as "lit|lit", a position with two bytes as "[lohi]".
std::string describe_set(const rd::literal_set& s)
{
   std::string out;
   for (unsigned i = 0; i < s.count; ++i) {
      if (i)
         out += '|';
      for (unsigned j = 0; j < s.length[i]; ++j) {
         const char lo = static_cast<char>(s.lo[i][j]), hi = static_cast<char>(s.hi[i][j]);
         out += lo == hi ? std::string(1, lo) : std::string("[") + lo + hi + "]";
      }
   }
   return out;
}

std::string set_of(const morvik::regex& e)
{
   const rd::literal_prefilter& f = e.get_data().m_prefilter;
   return f.literals ? describe_set(*f.literals) : std::string();
}

} // namespace

// Random sets (one to eight literals of 1 to 16 bytes, some case pairs,
// some literals prefixes of others) over texts built from pieces of them,
// scanned from every few starts; texts of every length around the vector
// widths put hits at their first and last bytes, across block boundaries,
// and literals that run past the end.
TEST(LiteralSetScan, AgreesWithAPlainLoop)
{
   random_source r(41);
   const char alphabet[] = "abcABC\xe9\n.";
   int found = 0, cut_off = 0;
   for (int round = 0; round < 4000; ++round) {
      std::vector<literal> lits(1 + r.below(8));
      for (literal& l : lits) {
         const unsigned n = 1 + (r.chance(70) ? r.below(4) : r.below(16));
         for (unsigned j = 0; j < n; ++j) {
            const char c = alphabet[r.below(sizeof(alphabet) - 1)];
            l.lo += c;
            // A case pair, or any other byte beside it.
            l.hi += r.chance(25) ? (c >= 'a' && c <= 'c' ? static_cast<char>(c - 32) : 'x') : c;
         }
      }
      if (r.chance(20) && lits.size() > 1) // one literal starts another
         lits[0] = literal{lits[1].lo.substr(0, 1 + r.below(static_cast<unsigned>(lits[1].lo.size()))),
                           lits[1].lo.substr(0, 1 + r.below(static_cast<unsigned>(lits[1].lo.size())))};
      if (lits[0].hi.size() != lits[0].lo.size())
         lits[0].hi = lits[0].lo;
      rd::literal_set s;
      ASSERT_TRUE(build_set(lits, s));
      ASSERT_LE(s.count, lits.size());
      for (int t = 0; t < 3; ++t) {
         std::string text;
         const std::size_t length = r.below(t == 0 ? 40 : 140);
         while (text.size() < length) {
            if (r.chance(15)) {
               const literal& l = lits[r.below(static_cast<unsigned>(lits.size()))];
               for (std::size_t j = 0; j < l.lo.size(); ++j)
                  text += r.chance(50) ? l.lo[j] : l.hi[j];
            } else {
               text += alphabet[r.below(sizeof(alphabet) - 1)];
            }
         }
         if (r.chance(30)) { // a literal cut short by the end
            const literal& l = lits[r.below(static_cast<unsigned>(lits.size()))];
            text += l.lo.substr(0, l.lo.size() - 1);
            ++cut_off;
         }
         const auto buf = exact_copy(text);
         const unsigned char* first = buf.get();
         const unsigned char* last = first + text.size();
         for (std::size_t from = 0; from <= text.size(); from += 1 + r.below(5)) {
            const std::size_t expected = plain_find(text, from, lits);
            found += expected != text.size();
            ASSERT_EQ(static_cast<std::size_t>(rd::scan_literal_set(first + from, last, s) - first), expected)
               << describe_set(s) << " in \"" << text << "\" from " << from;
         }
      }
   }
   EXPECT_GT(found, 10000);
   EXPECT_GT(cut_off, 1000);
}

// Hits placed at each offset of texts of each length up to three AVX2
// blocks, in a text that has none otherwise.
TEST(LiteralSetScan, FindsHitsAtEveryOffset)
{
   const std::vector<literal> lits = {{"Holmes", "HOLMES"}, {"Watson", "watson"}, {"ab", "AB"}, {"Adler", "Adler"}};
   rd::literal_set s;
   ASSERT_TRUE(build_set(lits, s));
   EXPECT_EQ(s.width, 2u); // the shortest literal's length
   for (const literal& l : lits) {
      for (std::size_t size = l.lo.size(); size <= 100; ++size) {
         for (std::size_t at = 0; at + l.lo.size() <= size; ++at) {
            std::string text(size, 'h');
            text.replace(at, l.lo.size(), at % 2 ? l.hi : l.lo);
            const auto buf = exact_copy(text);
            ASSERT_EQ(static_cast<std::size_t>(rd::scan_literal_set(buf.get(), buf.get() + size, s) - buf.get()), at)
               << text;
            // One byte short of the end: no hit.
            text.resize(at + l.lo.size() - 1);
            const auto cut = exact_copy(text);
            ASSERT_EQ(rd::scan_literal_set(cut.get(), cut.get() + text.size(), s), cut.get() + text.size()) << text;
         }
      }
   }
}

TEST(LiteralSetScan, HoldsAtMostEightLiterals)
{
   rd::literal_set s = rd::literal_set();
   const unsigned char bytes[] = "abcdefghij";
   for (unsigned i = 0; i < 8; ++i)
      ASSERT_TRUE(rd::add_set_literal(s, bytes + i, bytes + i, 2));
   // One another literal starts adds nothing; one more distinct overflows.
   EXPECT_TRUE(rd::add_set_literal(s, bytes, bytes, 3));
   EXPECT_EQ(s.count, 8u);
   EXPECT_FALSE(rd::add_set_literal(s, bytes + 8, bytes + 8, 2));
   // A shorter literal replaces those it starts.
   rd::literal_set t = rd::literal_set();
   ASSERT_TRUE(rd::add_set_literal(t, bytes, bytes, 4));
   ASSERT_TRUE(rd::add_set_literal(t, bytes, bytes, 2));
   EXPECT_EQ(describe_set(t), "ab");
   // A case pair does not start a literal that accepts one case only.
   rd::literal_set u = rd::literal_set();
   const unsigned char upper[] = "ABCD";
   ASSERT_TRUE(rd::add_set_literal(u, bytes, bytes, 3));
   ASSERT_TRUE(rd::add_set_literal(u, bytes, upper, 2));
   EXPECT_EQ(describe_set(u), "[aA][bB]");
   ASSERT_TRUE(rd::add_set_literal(u, bytes, upper, 3));
   EXPECT_EQ(describe_set(u), "[aA][bB]");
}

TEST(LiteralSetScan, WhatSealingLearns)
{
   struct {
      const char*   pattern;
      std::uint32_t flags;
      const char*   set; // empty: none kept
   } cases[] = {
      {"Sherlock Holmes|John Watson|Irene Adler", rc::perl, "Sherlock Holmes|John Watson|Irene Adler"},
      {"(?i)ab|cd", rc::perl, "[Aa][Bb]|[Cc][Dd]"},
      {"ab|cd", rc::perl | rc::icase, "[Aa][Bb]|[Cc][Dd]"},
      {"ab|(?i)cd", rc::perl, "ab|[Cc][Dd]"},
      {"(?i:ab|cd)ef", rc::perl, "[Aa][Bb]ef|[Cc][Dd]ef"}, // a branch's jump is followed, case restored
      {"(ab)|(cd)", rc::perl, "ab|cd"},
      {"(?:ab|cd)|ef", rc::perl, "ab|cd|ef"},
      {"\\bab|^cd\\b", rc::perl, "ab|cd"},
      {"(?=x)ab|cd(?!y)", rc::perl, "ab|cd"},
      {"foo|foobar|bar", rc::perl, "foo|bar"},
      {"ab(c|d)|xy", rc::perl, "ab|xy"},
      {"abcdefghijklmnopqrs|xy", rc::perl, "abcdefghijklmnop|xy"},
      {"ab|cd", rc::extended, "ab|cd"},
      {"a1|a2|a3|a4|a5|a6|a7|a8", rc::perl, "a1|a2|a3|a4|a5|a6|a7|a8"},
      {"a1|a2|a3|a4|a5|a6|a7|a8|a9", rc::perl, ""}, // more than eight
      {"ab|c", rc::perl, ""},                         // a one-byte fingerprint
      {"Holmes|Hudson", rc::perl, ""},                // one first byte: memchr
      {"holmes|hudson", rc::perl, "holmes|hudson"},   // unless text is full of it
      {"ab|", rc::perl, ""},                          // an empty branch
      {"ab|c*d", rc::perl, ""},
      {"ab|[cd]e", rc::perl, ""},
      {"xab|xcd", rc::perl, "xab|xcd"},               // the prefix walk stops at the alternative
      {"x(?:ab|cd)", rc::perl, ""},
      {"(a)(?1)|bc", rc::perl, ""},                   // recursion
      {"(?>ab|cd)", rc::perl, ""},                    // a special group
      {"ab|cd", rc::literal, ""},
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(c.pattern);
      EXPECT_EQ(set_of(morvik::regex(c.pattern, c.flags)), c.set);
   }
   EXPECT_EQ(morvik::wregex(L"ab|cd").get_data().m_prefilter.literals, nullptr);
   // The set replaces the word-start loop.
   EXPECT_FALSE(morvik::regex("\\b(?:abc|bcd)").get_data().m_starts_at_words);
}

namespace {

// Every match of a repeated search, as regex_iterator walks them.
template <class It>
std::string all_matches(It base, It first, It last, const morvik::regex& e, rc::match_flag_type flags)
{
   std::string out;
   morvik::match_results<It> m;
   It start = first;
   rc::match_flag_type f = flags;
   for (int n = 0; n < 50; ++n) {
      bool found;
      try {
         found = morvik::regex_search(start, last, m, e, f, base);
      } catch (const std::exception& ex) {
         return out + "throws " + ex.what();
      }
      out += morvik_test::describe(found, m, base);
      if (!found || m[0].first == last || !m[0].matched)
         break;
      out += " | ";
      start = m[0].second;
      f = flags | rc::match_prev_avail;
      if (m[0].first == m[0].second) {
         if (start == last)
            break;
         ++start;
      }
   }
   return out;
}

template <class It>
std::string searches(It b, It e, std::size_t from, const morvik::regex& re, rc::match_flag_type f)
{
   morvik::match_results<It> m;
   const It first = b + static_cast<std::ptrdiff_t>(from);
   const bool found = morvik::regex_search(first, e, m, re, f, b);
   return morvik_test::describe(found, m, b) + " / " + all_matches(b, first, e, re, f);
}

std::string via_pointers(const std::string& text, std::size_t from, const morvik::regex& e, rc::match_flag_type f)
{
   const auto buf = exact_copy(text);
   const char* p = reinterpret_cast<const char*>(buf.get());
   return searches(p, p + text.size(), from, e, f);
}

std::string via_deque(const std::string& text, std::size_t from, const morvik::regex& e, rc::match_flag_type f)
{
   const std::deque<char> d(text.begin(), text.end());
   return searches(d.begin(), d.end(), from, e, f);
}

std::string via_wide(const std::string& text, std::size_t from, const morvik::wregex& e, rc::match_flag_type f)
{
   const std::wstring w = morvik_test::widen(text);
   morvik::match_results<std::wstring::const_iterator> m;
   const bool found = morvik::regex_search(w.begin() + static_cast<std::ptrdiff_t>(from), w.end(), m, e, f, w.begin());
   return morvik_test::describe(found, m, w.begin());
}

std::string random_alternation(random_source& r, std::vector<std::string>& words)
{
   static const char* const words_[] = {"Holmes", "Watson", "ab",   "abc",  "ba",    "Adler", "cab",
                                        "HOLM",   "a.b",    "b\\n", "aB",   "Lestr", "ca",    "bb"};
   static const char* const heads[] = {"", "", "", "\\b", "(", "(?:", "(?i)", "(?=[a-zA-Z])", "^", "(?<=[ .])"};
   static const char* const tails[] = {"", "", "", "\\b", "s?", "[a-c]", "(x)?", "$", "\\w*", "(?!a)"};
   std::string p;
   words.clear();
   const unsigned n = 2 + r.below(6);
   for (unsigned i = 0; i < n; ++i) {
      if (i)
         p += '|';
      const std::string head = r.pick(heads);
      const std::string word = r.pick(words_);
      words.push_back(word);
      p += head + word;
      if (head == "(" || head == "(?:")
         p += ')';
      p += r.pick(tails);
   }
   if (r.chance(20))
      p = "(?:" + p + ")" + r.pick(tails);
   return p;
}

} // namespace

// Random alternations of literals over texts full of them: the scanned
// searches (the lazy DFA's, and the backtracker's with the DFA switched
// off) find what the deque's searches find, down to every group; wide
// text, which no narrow scan serves, agrees on the first match.
TEST(LiteralSetScan, SearchesAgreeWithTheUnfilteredPath)
{
   random_source r(43);
   const std::uint32_t syntaxes[] = {rc::perl, rc::perl | rc::icase, rc::extended, rc::perl | rc::no_mod_m};
   const rc::match_flag_type flag_sets[] = {rc::match_default,  rc::match_partial,    rc::match_prev_avail,
                                            rc::match_not_bol,  rc::match_not_null,   rc::match_not_bow,
                                            rc::match_posix,    rc::match_continuous, rc::match_any,
                                            rc::match_partial | rc::match_prev_avail, rc::match_nosubs};
   static const char filler[] = {'a', 'b', 'c', 'A', 'H', 'W', ' ', '.', '\n', 's', 'x'};
   int compared = 0, with_set = 0;
   std::vector<std::string> words;
   for (int round = 0; round < 2500; ++round) {
      const std::string pattern = random_alternation(r, words);
      const std::uint32_t syntax = r.pick(syntaxes);
      morvik::regex e;
      morvik::wregex w;
      try {
         e.assign(pattern, syntax);
         w.assign(morvik_test::widen(pattern), syntax);
      } catch (const morvik::regex_error&) {
         continue;
      }
      with_set += e.get_data().m_prefilter.literals != nullptr;
      for (int t = 0; t < 4; ++t) {
         std::string text;
         const std::size_t length = r.below(100);
         while (text.size() < length) {
            if (r.chance(10)) {
               std::string word = words[r.below(static_cast<unsigned>(words.size()))];
               for (char& c : word)
                  if (c == '\\')
                     c = '\n';
               if (r.chance(30))
                  for (char& c : word)
                     c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
               text += word;
            } else {
               text += r.pick(filler);
            }
         }
         const std::size_t from = text.empty() ? 0 : r.below(static_cast<unsigned>(text.size()) + 1);
         rc::match_flag_type f = r.pick(flag_sets);
         if (from == 0)
            f &= ~static_cast<rc::match_flag_type>(rc::match_prev_avail);
         const std::string expected = via_deque(text, from, e, f);
         ASSERT_EQ(via_pointers(text, from, e, f), expected)
            << "/" << pattern << "/ " << syntax << " on \"" << text << "\" from " << from << " flags " << f;
         rd::lazy_dfa_disable(e, true);
         ASSERT_EQ(via_pointers(text, from, e, f), expected)
            << "backtracker: /" << pattern << "/ " << syntax << " on \"" << text << "\" from " << from;
         rd::lazy_dfa_disable(e, false);
         const std::string first = expected.substr(0, expected.find(" / "));
         ASSERT_EQ(via_wide(text, from, w, f), first) << "/" << pattern << "/ on \"" << text << "\"";
         ++compared;
      }
   }
   EXPECT_GT(compared, 7000);
   EXPECT_GT(with_set, 800);
}
