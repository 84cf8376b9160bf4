// Literal prefilters: the vector scans against plain loops, what sealing
// learns about the bytes a match starts with, and searches that take the
// scans (narrow text through pointers and string iterators) against the
// same searches that cannot take them (a deque's iterators, a paged file
// view, wide text), which run the start-map loop: every answer, every
// group, must be the same.
#include <morvik/regex.hpp>
#include <morvik/regex/v4/fileiter.hpp>

#include "match_text.hpp"
#include "temp_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace rc = morvik::regex_constants;
namespace rd = morvik::re_detail;

namespace {

class random_source {
public:
   explicit random_source(std::uint64_t seed) : m_state(seed) {}
   std::uint32_t next()
   {
      m_state ^= m_state >> 12;
      m_state ^= m_state << 25;
      m_state ^= m_state >> 27;
      return static_cast<std::uint32_t>((m_state * 0x2545F4914F6CDD1DULL) >> 32);
   }
   unsigned below(unsigned n) { return next() % n; }

private:
   std::uint64_t m_state;
};

// Exactly `n` bytes on the heap, so that a read past them is caught by
// the address sanitizer.
std::unique_ptr<unsigned char[]> exact_copy(const std::string& s)
{
   std::unique_ptr<unsigned char[]> p(new unsigned char[s.size() ? s.size() : 1]);
   for (std::size_t i = 0; i < s.size(); ++i)
      p[i] = static_cast<unsigned char>(s[i]);
   return p;
}

std::size_t plain_any_byte(const std::string& s, std::size_t from, const unsigned char* bytes, unsigned n)
{
   for (std::size_t i = from; i < s.size(); ++i)
      for (unsigned k = 0; k < n; ++k)
         if (static_cast<unsigned char>(s[i]) == bytes[k])
            return i;
   return s.size();
}

std::size_t plain_prefix(const std::string& s, std::size_t from, const rd::literal_prefilter& f)
{
   for (std::size_t i = from; i + f.length <= s.size(); ++i) {
      bool ok = true;
      for (unsigned j = 0; j < f.length && ok; ++j) {
         const unsigned char c = static_cast<unsigned char>(s[i + j]);
         ok = c == f.lo[j] || c == f.hi[j];
      }
      if (ok)
         return i;
   }
   return s.size();
}

std::string random_text(random_source& r, std::size_t n, const char* alphabet)
{
   const std::string a(alphabet);
   std::string s;
   for (std::size_t i = 0; i < n; ++i)
      s += a[r.below(static_cast<unsigned>(a.size()))];
   return s;
}

} // namespace

// Texts of every length around the vector widths, hits at every offset
// (first and last byte included), scans from every start.
TEST(LiteralScans, AgreeWithPlainLoops)
{
   random_source r(7);
   for (int round = 0; round < 400; ++round) {
      const std::string text = random_text(r, r.below(100), "abcAB\xe9\n");
      const auto buf = exact_copy(text);
      const unsigned char* first = buf.get();
      const unsigned char* last = first + text.size();
      const unsigned char sets[][3] = {{'a', 'a', 'a'}, {'B', '\n', 'x'}, {0xe9, 'c', 'A'}};
      for (unsigned n = 1; n <= 3; ++n)
         for (const auto& bytes : sets)
            for (std::size_t from = 0; from <= text.size(); from += 1 + r.below(7))
               ASSERT_EQ(static_cast<std::size_t>(rd::scan_any_byte(first + from, last, bytes, n) - first),
                         plain_any_byte(text, from, bytes, n))
                  << text << " from " << from;

      rd::literal_prefilter f = rd::literal_prefilter();
      f.length = static_cast<std::uint8_t>(1 + r.below(5));
      for (unsigned j = 0; j < f.length; ++j) {
         f.lo[j] = static_cast<unsigned char>("abcAB"[r.below(5)]);
         f.hi[j] = r.below(2) ? f.lo[j] : static_cast<unsigned char>("abc\xe9"[r.below(4)]);
      }
      rd::plan_prefix_scan(f);
      ASSERT_LT(f.rare[0], f.length);
      ASSERT_LT(f.rare[1], f.length);
      for (std::size_t from = 0; from <= text.size(); ++from)
         ASSERT_EQ(static_cast<std::size_t>(rd::scan_prefix(first + from, last, f) - first),
                   plain_prefix(text, from, f))
            << text << " from " << from;
   }
}

// Any set of byte values, high bytes included, against a plain loop over
// texts of every length around the vector width.
TEST(LiteralScans, ByteSetScanAgreesWithPlainLoop)
{
   random_source r(11);
   for (int round = 0; round < 300; ++round) {
      bool member[256] = {};
      rd::literal_prefilter f = rd::literal_prefilter();
      for (unsigned k = 0, n = 1 + r.below(40); k < n; ++k) {
         const unsigned b = r.below(4) == 0 ? r.below(256) : "AZ09!\xe9\xff\x80\x7f"[r.below(9)] & 0xFFu;
         member[b] = true;
         f.nibbles[(b & 0x80u ? 16u : 0u) + (b & 15u)] |= static_cast<unsigned char>(1u << ((b >> 4) & 7u));
      }
      std::string text;
      for (std::size_t i = 0, n = r.below(140); i < n; ++i)
         text += static_cast<char>(r.below(3) ? "abc xyz\n"[r.below(8)] : r.below(256));
      const auto buf = exact_copy(text);
      const unsigned char* first = buf.get();
      const unsigned char* last = first + text.size();
      for (std::size_t from = 0; from <= text.size(); ++from) {
         std::size_t expected = from;
         while (expected < text.size() && !member[static_cast<unsigned char>(text[expected])])
            ++expected;
         ASSERT_EQ(static_cast<std::size_t>(rd::scan_byte_set(first + from, last, f) - first), expected)
            << "round " << round << " from " << from;
      }
   }
}

TEST(LiteralScans, RarePairAvoidsCommonBytes)
{
   rd::literal_prefilter f = rd::literal_prefilter();
   const std::string lit = "the quiz";
   f.length = static_cast<std::uint8_t>(lit.size());
   for (std::size_t j = 0; j < lit.size(); ++j)
      f.lo[j] = f.hi[j] = static_cast<unsigned char>(lit[j]);
   rd::plan_prefix_scan(f);
   EXPECT_EQ(f.rare[0], 4u); // q
   EXPECT_EQ(f.rare[1], 7u); // z
}

namespace {

std::string bytes_of(const rd::literal_prefilter& f)
{
   std::string s;
   for (unsigned j = 0; j < f.length; ++j) {
      s += static_cast<char>(f.lo[j]);
      if (f.hi[j] != f.lo[j])
         s += static_cast<char>(f.hi[j]);
   }
   return s;
}

std::string prefix_of(const morvik::regex& e)
{
   return bytes_of(e.get_data().m_prefilter);
}

std::string first_bytes_of(const morvik::regex& e)
{
   const rd::literal_prefilter& f = e.get_data().m_prefilter;
   return std::string(reinterpret_cast<const char*>(f.first), f.set_size);
}

} // namespace

TEST(LiteralPrefilter, WhatSealingLearns)
{
   struct {
      const char*   pattern;
      std::uint32_t flags;
      const char*   prefix;      // lo then hi of each folded position
      const char*   first_bytes; // the map's entries, when 1 to 3
   } cases[] = {
      {"Sherlock", rc::perl, "Sherlock", "S"},
      {"a(b)(?:c)d", rc::perl, "abcd", "a"},
      {"(?i)ab", rc::perl, "AaBb", "Aa"},
      {"a(?i)b", rc::perl, "aBb", "a"},
      {"ab", rc::perl | rc::icase, "AaBb", "Aa"},
      {"\\bfoo\\B", rc::perl, "foo", "f"},
      {"(?=x)xy", rc::perl, "xy", "x"}, // the start map looks past look-arounds
      {"(?<=q)xy", rc::perl, "xy", "x"},
      {"(?!b)[ab]", rc::perl, "", "ab"},
      {"ab*c", rc::perl, "a", "a"},
      {"abcdefghijklmnopqrstu", rc::perl, "abcdefghijklmnop", "a"},
      {"a|b", rc::perl, "", "ab"},
      {"a+b", rc::perl, "", "a"}, // the leading repeat's own map
      {"[xyz]q", rc::perl, "", "xyz"},
      {"[w-z]q", rc::perl, "", ""},
      {"(?>ab)", rc::perl, "", "a"},
      {"\\Kab", rc::perl, "", "a"},
      {"(a)(?1)", rc::perl, "", "a"},
      {"a.c", rc::literal, "a.c", "a"},
      {"a.c", rc::extended, "a", "a"},
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(c.pattern);
      const morvik::regex e(c.pattern, c.flags);
      EXPECT_EQ(prefix_of(e), c.prefix);
      EXPECT_EQ(first_bytes_of(e), c.first_bytes);
   }
   EXPECT_EQ(morvik::wregex(L"abc").get_data().m_prefilter.length, 0u);
}

// The longest literal run every match holds, anywhere in it.
TEST(LiteralPrefilter, RequiredLiteralsAreKnown)
{
   struct {
      const char*   pattern;
      std::uint32_t flags;
      const char*   required; // lo then hi of each folded position
   } cases[] = {
      {"[a-z]+ing", rc::perl, "ing"},
      {"\\b\\w+ly\\b", rc::perl, "ly"},
      {"x\\d+(ab)c[0-9]de", rc::perl, "abc"}, // groups leave a run going; a set ends it
      {"(?i)a\\w+bc", rc::perl, "BbCc"},
      {"ab(?=x)cd", rc::perl, "abcd"},          // look-arounds consume nothing
      {"a+bcd", rc::perl, "bcd"},
      {"(ab)+cd", rc::perl, "cd"},              // a repeat's body is stepped over
      {"ab|cd", rc::perl, ""},                  // alternatives end the walk
      {"ab(c|d)efg", rc::perl, "ab"},
      {"(a)\\1bc", rc::perl, "bc"},
      {"abcdefghijklmnopqrstu", rc::perl, "abcdefghijklmnop"},
      {"[A-Za-z]{8,13}", rc::extended, ""},
      {"(?>ab)cd", rc::perl, ""},               // special groups end the walk
      {"(a)(?1)bc", rc::perl, ""},              // so does recursion
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(c.pattern);
      EXPECT_EQ(bytes_of(morvik::regex(c.pattern, c.flags).get_data().m_required), c.required);
   }
}

// A start set of more than three bytes is scanned for when it holds no
// space and no lower-case letter.
TEST(LiteralPrefilter, LargeStartSetsAreScannedWhenRare)
{
   struct {
      const char*   pattern;
      std::uint32_t flags;
      bool          scanned;
   } cases[] = {
      {"[A-Z]\\w+(?= Holmes)", rc::perl, true}, {"\\d{2,}", rc::perl, true},
      {"[^a-z ]x", rc::perl, true},               {"[A-Z]x", rc::perl | rc::icase, false},
      {"\\w+", rc::perl, false},                 {"[ABC]x", rc::perl, false}, // three bytes: the byte scan
      {"[A-Z ]x", rc::perl, false},
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(c.pattern);
      EXPECT_EQ(morvik::regex(c.pattern, c.flags).get_data().m_prefilter.set_scan, c.scanned);
   }
}

// An expression that is its prefix and nothing else is searched by the
// prefix scan alone.
TEST(LiteralPrefilter, WholeLiteralsAreKnown)
{
   struct {
      const char*   pattern;
      std::uint32_t flags;
      bool          whole;
   } cases[] = {
      {"Sherlock", rc::perl, true},
      {"(?i)ab", rc::perl, true},
      {"a(?i)b(?-i)c", rc::perl, true},
      {"(?:ab)c", rc::perl, true},
      {"a.c", rc::literal, true},
      {"ab", rc::extended | rc::icase, true},
      {"abcdefghijklmnop", rc::perl, true},
      {"abcdefghijklmnopq", rc::perl, false}, // longer than the prefix
      {"a(b)", rc::perl, false},
      {"ab|c", rc::perl, false},
      {"\\bab", rc::perl, false},
      {"ab$", rc::perl, false},
      {"ab\\K", rc::perl, false},
      {"ab*", rc::perl, false},
      {"(?=a)a", rc::perl, false},
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(c.pattern);
      EXPECT_EQ(morvik::regex(c.pattern, c.flags).get_data().m_prefilter.whole, c.whole);
   }
}

namespace {

// Every match of a repeated search, as in regex_iterator: "b,e b,e ... |"
// per match, "none" at the end, offsets from the text's start.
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

std::string via_pointers(const std::string& text, std::size_t from, const morvik::regex& e, rc::match_flag_type f)
{
   const char* p = text.data();
   morvik::match_results<const char*> m;
   const bool found = morvik::regex_search(p + from, p + text.size(), m, e, f, p);
   std::string out = morvik_test::describe(found, m, p) + " / " + all_matches(p, p + from, p + text.size(), e, f);
   const bool whole = morvik::regex_match(p + from, p + text.size(), m, e, f);
   return out + " / " + morvik_test::describe(whole, m, p);
}

std::string via_deque(const std::string& text, std::size_t from, const morvik::regex& e, rc::match_flag_type f)
{
   const std::deque<char> d(text.begin(), text.end());
   using It = std::deque<char>::const_iterator;
   morvik::match_results<It> m;
   const It b = d.begin();
   const bool found = morvik::regex_search(b + static_cast<std::ptrdiff_t>(from), d.end(), m, e, f, b);
   std::string out = morvik_test::describe(found, m, b) + " / " +
                     all_matches(b, b + static_cast<std::ptrdiff_t>(from), d.end(), e, f);
   const bool whole = morvik::regex_match(b + static_cast<std::ptrdiff_t>(from), d.end(), m, e, f);
   return out + " / " + morvik_test::describe(whole, m, b);
}

std::string via_string(const std::string& text, std::size_t from, const morvik::regex& e, rc::match_flag_type f)
{
   using It = std::string::const_iterator;
   morvik::match_results<It> m;
   const It b = text.begin();
   const bool found = morvik::regex_search(b + static_cast<std::ptrdiff_t>(from), text.end(), m, e, f, b);
   std::string out = morvik_test::describe(found, m, b) + " / " +
                     all_matches(b, b + static_cast<std::ptrdiff_t>(from), text.end(), e, f);
   const bool whole = morvik::regex_match(b + static_cast<std::ptrdiff_t>(from), text.end(), m, e, f);
   return out + " / " + morvik_test::describe(whole, m, b);
}

std::string via_wide(const std::wstring& text, std::size_t from, const morvik::wregex& e, rc::match_flag_type f)
{
   const wchar_t* p = text.data();
   morvik::match_results<const wchar_t*> m;
   const bool found = morvik::regex_search(p + from, p + text.size(), m, e, f, p);
   std::string out = morvik_test::describe(found, m, p) + " / ";
   const bool whole = morvik::regex_match(p + from, p + text.size(), m, e, f);
   const std::string matched = " / " + morvik_test::describe(whole, m, p);
   // The repeated search, spelled out for wide text.
   morvik::match_results<const wchar_t*> all;
   const wchar_t* start = p + from;
   rc::match_flag_type g = f;
   for (int n = 0; n < 50; ++n) {
      bool hit;
      try {
         hit = morvik::regex_search(start, p + text.size(), all, e, g, p);
      } catch (const std::exception& ex) {
         return out + "throws " + ex.what() + matched;
      }
      out += morvik_test::describe(hit, all, p);
      if (!hit || all[0].first == p + text.size() || !all[0].matched)
         break;
      out += " | ";
      start = all[0].second;
      g = f | rc::match_prev_avail;
      if (all[0].first == all[0].second) {
         if (start == p + text.size())
            break;
         ++start;
      }
   }
   return out + matched;
}

// Patterns whose starts the prefilters describe, and some they do not.
std::string random_pattern(random_source& r)
{
   static const char* const heads[] = {"",     "\\b",   "\\B",  "(?=a)", "(?!b)", "(?<=a)", "(?i)",  "(",
                                       "(?:",  "^",     "\\<",   "(?i:", "\\A",   "(?<!c)", "\\w*", "[ab]+?",
                                       ".*",   "a.",    "(c+)", "\\s?", "[A-C.]", "[^a-z ]", "\\d*[AB0-9]"};
   static const char* const lits[] = {"ab", "abc", "b", "aB", "ca", "abab", "c\\n", "a\\.", "ba"};
   static const char* const tails[] = {"",   "c*",  "(a|b)", "\\w+", ".",    "$",  "\\b", "(b)?",
                                       "\\1", "a+?", "[ab]",  "x?",  "\\Z", "|c", "|a+", ""};
   std::string p = heads[r.below(sizeof(heads) / sizeof(heads[0]))];
   const bool opened = p == "(" || p == "(?:" || p == "(?i:";
   p += lits[r.below(sizeof(lits) / sizeof(lits[0]))];
   if (r.below(3) == 0)
      p += lits[r.below(sizeof(lits) / sizeof(lits[0]))];
   if (opened)
      p += ")";
   p += tails[r.below(sizeof(tails) / sizeof(tails[0]))];
   return p;
}

} // namespace

TEST(LiteralPrefilter, SearchesAgreeWithTheUnfilteredPath)
{
   random_source r(19);
   const std::uint32_t syntaxes[] = {rc::perl, rc::perl | rc::icase, rc::extended, rc::perl | rc::no_mod_m,
                                     rc::literal, rc::extended | rc::icase};
   const rc::match_flag_type flag_sets[] = {rc::match_default,     rc::match_partial,      rc::match_prev_avail,
                                            rc::match_not_bol,     rc::match_not_null,     rc::match_nosubs,
                                            rc::match_not_bow,     rc::match_single_line,  rc::match_posix,
                                            rc::match_partial | rc::match_prev_avail, rc::match_continuous,
                                            rc::match_any | rc::match_posix,   rc::match_all};
   int compared = 0, with_prefix = 0, with_bytes = 0, with_whole = 0, with_set_scan = 0, with_required = 0;
   for (int round = 0; round < 3000; ++round) {
      const std::string pattern = random_pattern(r);
      const std::uint32_t syntax = syntaxes[r.below(sizeof(syntaxes) / sizeof(syntaxes[0]))];
      morvik::regex e;
      morvik::wregex w;
      try {
         e.assign(pattern, syntax);
         w.assign(morvik_test::widen(pattern), syntax);
      } catch (const morvik::regex_error&) {
         continue;
      }
      with_prefix += e.get_data().m_prefilter.length != 0;
      with_bytes += e.get_data().m_prefilter.set_size != 0;
      with_whole += e.get_data().m_prefilter.whole;
      with_set_scan += e.get_data().m_prefilter.set_scan;
      const rd::literal_prefilter& must = e.get_data().m_required;
      with_required += must.length != 0;
      for (int t = 0; t < 4; ++t) {
         const std::string text = random_text(r, r.below(120), "abcABab\n .\r\f9\xe9");
         const std::size_t from = text.empty() ? 0 : r.below(static_cast<unsigned>(text.size()) + 1);
         rc::match_flag_type f = flag_sets[r.below(sizeof(flag_sets) / sizeof(flag_sets[0]))];
         if (from == 0) // nothing before the text to look at
            f &= ~static_cast<rc::match_flag_type>(rc::match_prev_avail);
         const std::string expected = via_deque(text, from, e, f);
         ASSERT_EQ(via_pointers(text, from, e, f), expected)
            << "/" << pattern << "/ " << syntax << " on \"" << text << "\" from " << from << " flags " << f;
         ASSERT_EQ(via_string(text, from, e, f), expected) << "/" << pattern << "/ on \"" << text << "\"";
         // Wide text classifies bytes above 0x7F by the platform's wide
         // classes (Windows takes \xe9 for a letter, the C locale does
         // not): it is compared on ASCII texts only.
         const bool ascii = std::find_if(text.begin(), text.end(), [](char c) {
                               return static_cast<unsigned char>(c) > 0x7F;
                            }) == text.end();
         if (ascii) {
            ASSERT_EQ(via_wide(morvik_test::widen(text), from, w, f), expected)
               << "/" << pattern << "/ on \"" << text << "\"";
         }
         // Every match holds the required literal.
         if (must.length) {
            try {
               for (morvik::sregex_iterator i(text.begin(), text.end(), e), j; i != j; ++i) {
                  const unsigned char* b = reinterpret_cast<const unsigned char*>(text.data()) + i->position();
                  const unsigned char* x = b + i->length();
                  ASSERT_NE(rd::scan_prefix(b, x, must), x)
                     << "/" << pattern << "/ " << syntax << " on \"" << text << "\" at " << i->position();
               }
            } catch (const std::runtime_error&) {
            }
         }
         ++compared;
      }
   }
   EXPECT_GT(with_required, 1000);
   EXPECT_GT(compared, 5000);
   EXPECT_GT(with_prefix, 1000);
   EXPECT_GT(with_bytes, 1000);
   EXPECT_GT(with_whole, 200);
   EXPECT_GT(with_set_scan, 100);
}

// Expressions whose matches start words skip to the first character of each
// run the start map admits (narrow text only): they must find what wide
// text, which tries every position, finds.
TEST(LiteralPrefilter, WordStartSearchesAgreeWithWideText)
{
   random_source r(23);
   static const char* const heads[] = {"\\b", "(\\b", "\\b(?:", "\\b("};
   static const char* const bodies[] = {"\\w+",      "[a-c]+x", "[A-C]\\w*", "(?<c>\\w)\\k<c>", "\\w{2}\\b",
                                        "[ab]c|bd", "\\w+?a",  "[bc][ab]*",  "\\w\\W"};
   static const rc::match_flag_type flag_sets[] = {rc::match_default, rc::match_prev_avail, rc::match_not_bow,
                                                   rc::match_partial, rc::match_not_bob,    rc::match_posix};
   int word_starts = 0;
   for (int round = 0; round < 600; ++round) {
      const char* head = heads[r.below(4)];
      std::string pattern = std::string(head) + bodies[r.below(9)];
      if (head[0] == '(' || head[std::strlen(head) - 1] == '(' || head[std::strlen(head) - 1] == ':')
         pattern += ")";
      const std::uint32_t syntax = r.below(2) ? rc::perl : rc::perl | rc::icase;
      const morvik::regex e(pattern, syntax);
      const morvik::wregex w(morvik_test::widen(pattern), syntax);
      word_starts += e.get_data().m_starts_at_words;
      for (int t = 0; t < 4; ++t) {
         const std::string text = random_text(r, r.below(90), "abcAB x_\n");
         const std::size_t from = text.empty() ? 0 : r.below(static_cast<unsigned>(text.size()) + 1);
         rc::match_flag_type f = flag_sets[r.below(6)];
         if (from == 0)
            f &= ~static_cast<rc::match_flag_type>(rc::match_prev_avail);
         ASSERT_EQ(via_pointers(text, from, e, f), via_wide(morvik_test::widen(text), from, w, f))
            << "/" << pattern << "/ on \"" << text << "\" from " << from << " flags " << f;
      }
   }
   EXPECT_GT(word_starts, 300);
}

// Candidates at the text's edges, straddling its end, with every flag that
// changes what an edge means.
TEST(LiteralPrefilter, CandidatesAtTheEdges)
{
   struct {
      const char*         pattern;
      const char*         text; // '|': 40 bytes of filler
      rc::match_flag_type flags;
      const char*         expected; // entry 0 of the first search, "p" when partial
   } cases[] = {
      {"abc", "abc|", rc::match_default, "0,3"},
      {"abc", "|abc", rc::match_default, "40,43"},
      {"abc", "|ab", rc::match_default, "none"},
      {"abc", "|ab", rc::match_partial, "40,42p"}, // only part of the literal fits
      {"abc", "|a", rc::match_partial, "40,41p"},
      {"(?i)abc", "|AB", rc::match_partial, "40,42p"},
      {"abc", "abc|ab", rc::match_partial, "0,3"},
      {"\\babc", "xabc|abc", rc::match_default, "44,47"},
      {"\\babc", "abc|", rc::match_prev_avail, "none"}, // the text before is 'x'
      {"[xyz]", "|z", rc::match_default, "40,41"},
      {"[xyz]", "", rc::match_default, "none"},
      {"a+b", "aaac|", rc::match_partial, "none"},
      {"a+b", "c|aaa", rc::match_partial, "41,44p"},
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.pattern) + " on " + c.text);
      const morvik::regex e(c.pattern);
      // Long enough for the scans: '|' stands for 40 bytes of filler.
      std::string text = c.text;
      const std::size_t bar = text.find('|');
      if (bar != std::string::npos)
         text.replace(bar, 1, std::string(40, '-'));
      // match_prev_avail looks at the byte before the range: start at 1.
      const std::size_t from = (c.flags & rc::match_prev_avail) ? 1 : 0;
      const std::string whole = "x" + text;
      const std::string& subject = from ? whole : text;
      morvik::match_results<const char*> m;
      const char* p = subject.data();
      const bool found = morvik::regex_search(p + from, p + subject.size(), m, e, c.flags, p);
      const std::string got = !found ? "none"
                                     : std::to_string(m[0].first - (p + from)) + "," +
                                          std::to_string(m[0].second - (p + from)) + (m[0].matched ? "" : "p");
      EXPECT_EQ(got, c.expected);
      EXPECT_EQ(via_pointers(subject, from, e, c.flags), via_deque(subject, from, e, c.flags));
   }
}

// The paged file view is searched with the start-map loop; the same bytes
// in memory are scanned.  Candidates sit on both sides of each 4096-byte
// page boundary and across it.
TEST(LiteralPrefilter, PagedFileAgreesAtPageBoundaries)
{
   morvik_test::temp_tree tree;
   std::string text(3 * 4096 + 10, '-');
   // Ending at a boundary, across one, starting at one, at both ends.
   const std::size_t at[] = {0, 4090, 4099, 8189, 8195, 3 * 4096 - 1, text.size() - 6};
   for (std::size_t k : at)
      text.replace(k, 6, k % 2 ? "Holmes" : "hOLMES");
   morvik_test::temp_tree::write("pages.txt", text);
   rd::mapfile file("pages.txt");
   ASSERT_TRUE(file.valid());
   const char* patterns[] = {"Holmes", "(?i)holmes", "[Hh]", "\\bHolmes", "H|h"};
   for (const char* pattern : patterns) {
      SCOPED_TRACE(pattern);
      const morvik::regex e(pattern);
      std::string in_memory, in_file;
      for (morvik::regex_iterator<const char*> i(text.data(), text.data() + text.size(), e), end; i != end; ++i)
         in_memory += std::to_string(i->position()) + " ";
      for (morvik::regex_iterator<rd::mapfile_iterator> i(file.begin(), file.end(), e), end; i != end; ++i)
         in_file += std::to_string(i->position()) + " ";
      EXPECT_EQ(in_memory, in_file);
      EXPECT_FALSE(in_memory.empty());
   }
}

namespace {

// What a caller may read of a result, singular or not, relative to
// `base`: size, every entry with its flag, prefix, suffix, position and a
// named group's lookup.  After a failed search only the size and the
// flags are meaningful (`found` false).
template <class It>
std::string result_state(const morvik::match_results<It>& m, It base, bool found = true)
{
   std::string out = "size " + std::to_string(m.size()) + (m.empty() ? " empty" : "");
   const auto entry = [&](const morvik::sub_match<It>& s) {
      if (!found)
         return std::string(s.matched ? "+" : "-");
      return std::to_string(std::distance(base, s.first)) + "," + std::to_string(std::distance(base, s.second)) +
             (s.matched ? "+" : "-");
   };
   try {
      for (std::size_t i = 0; i < m.size(); ++i)
         out += " " + entry(m[static_cast<int>(i)]);
      if (!found)
         return out;
      out += " prefix " + entry(m.prefix()) + " suffix " + entry(m.suffix());
      out += " position " + std::to_string(m.position());
      out += " named " + std::string(m["first"].matched ? "matched" : "unmatched");
   } catch (const std::logic_error&) {
      out += " singular";
   }
   return out;
}

} // namespace

// A search the prefix scan answers alone (a whole literal, or a short text
// without the prefix every match starts with) skips the matcher; the
// results it leaves must be the matcher's own (run here directly), also
// when they held an earlier search of another expression (more groups, a
// name table) or none.  Where it finds a match, text the scan cannot take
// (a deque) must find the same.
TEST(LiteralPrefilter, ScannedResultsMatchTheMatchersWhateverTheyHeld)
{
   typedef morvik::match_results<const char*> results;
   const morvik::regex groups("(?<first>a)(b)(c)?");
   const char* const patterns[] = {"abc", "abc\\b", "(?<first>abc)(d)?", "(?i)abC+", "abc(?=x)"};
   const char* const texts[] = {"xxabcxx", "xxabxx", "", "abc", "ab", "abcabc", "xABCxAbcc"};
   const char* const before[] = {"", "ab", "zz"}; // what the results held: nothing, a match, a miss
   const rc::match_flag_type flag_sets[] = {rc::match_default, rc::match_continuous, rc::match_not_null,
                                            rc::match_prev_avail, rc::match_perl, rc::match_nosubs};
   for (const char* pattern : patterns) {
      const morvik::regex e(pattern);
      ASSERT_NE(e.get_data().m_prefilter.length, 0) << pattern;
      for (const char* t : texts) {
         const std::string text = t;
         const char* p = text.data();
         const std::deque<char> deq(text.begin(), text.end());
         for (const char* b : before) {
            const std::string held = b;
            for (rc::match_flag_type f : flag_sets) {
               const std::string where = std::string(pattern) + " on " + text + " after " + held + " flags " +
                                         std::to_string(f);
               results quick, direct;
               if (!held.empty()) {
                  morvik::regex_search(held.data(), held.data() + held.size(), quick, groups);
                  morvik::regex_search(held.data(), held.data() + held.size(), direct, groups);
               }
               const bool found = morvik::regex_search(p, p + text.size(), quick, e, f);
               rd::perl_matcher<const char*, results::allocator_type, morvik::regex::traits_type> matcher(
                  p, p + text.size(), direct, e, f, p);
               EXPECT_EQ(found, matcher.find()) << where;
               EXPECT_EQ(result_state(quick, p, found), result_state(direct, p, found)) << where;
               morvik::match_results<std::deque<char>::const_iterator> dm;
               EXPECT_EQ(morvik::regex_search(deq.begin(), deq.end(), dm, e, f), found) << where;
               if (found) {
                  EXPECT_EQ(result_state(quick, p), result_state(dm, deq.begin())) << where;
               }
            }
         }
      }
   }
}

// A text that lacks the literal every match holds has no match: narrow
// contiguous text is answered so at once, where the backtracker alone
// would give up at its limit.  With the literal present but out of reach
// the backtracker still runs, and still gives up; a partial match need not
// hold the whole literal, so it keeps the backtracker too.
TEST(LiteralPrefilter, AnAbsentRequiredLiteralEndsTheSearch)
{
   struct case_t {
      const char* pattern;
      const char* required;
   };
   const case_t cases[] = {{"(a*)*b", "b"}, {"(a|aa|)*cd", "cd"}, {"(a*)\\1*(?=a)*xyz", "xyz"}};
   const std::string a = std::string(300, 'a');
   for (const case_t& c : cases) {
      const morvik::regex e(c.pattern);
      const rd::literal_prefilter& must = e.get_data().m_required;
      ASSERT_EQ(std::string(must.lo, must.lo + must.length), c.required) << c.pattern;
      morvik::smatch m;
      bool found = true;
      EXPECT_NO_THROW(found = morvik::regex_search(a, m, e)) << c.pattern;
      EXPECT_FALSE(found) << c.pattern;
      EXPECT_EQ(m.size(), e.mark_count()) << c.pattern;
      const std::string out_of_reach = a + "!" + c.required;
      EXPECT_THROW(morvik::regex_search(out_of_reach, m, e), std::runtime_error) << c.pattern;
      // A partial match at the end, or the limit: never the shortcut's "no".
      bool partial_or_limit = false;
      try {
         partial_or_limit = morvik::regex_search(a, m, e, rc::match_partial);
      } catch (const std::runtime_error&) {
         partial_or_limit = true;
      }
      EXPECT_TRUE(partial_or_limit) << c.pattern;
   }
}

// An expression that starts with a look-behind of one literal is searched
// from the occurrences of that literal (m_behind), which may lie before the
// search's first character, back to the base: the same matches as text the
// scan cannot take.
TEST(LiteralPrefilter, LookBehindLiteralSearchesAgreeWithTheUnfilteredPath)
{
   random_source r(23);
   static const char* const behinds[] = {"a", "ab", "b a", "aB", "\\.", "abcab"};
   static const char* const rests[] = {"[a-c]\\w*", "\\w+?", ".", "(a|b)c", "[^ ]+", "\\d*[ab]", "[A-C]{2}"};
   static const char* const heads[] = {"", "(", "(?i)", "(?:"};
   const rc::match_flag_type flag_sets[] = {rc::match_default, rc::match_prev_avail, rc::match_not_bol,
                                            rc::match_continuous, rc::match_posix, rc::match_partial};
   int planned = 0;
   for (int round = 0; round < 600; ++round) {
      const std::string head = heads[r.below(4)];
      std::string pattern = head + "(?<=" + behinds[r.below(6)] + ")" + rests[r.below(7)];
      if (head == "(" || head == "(?:")
         pattern += ")";
      const morvik::regex e(pattern);
      planned += e.get_data().m_behind.length != 0;
      for (int t = 0; t < 6; ++t) {
         const std::string text = random_text(r, 20 + r.below(150), "abcABa b.9\n");
         const std::size_t from = r.below(static_cast<unsigned>(text.size()) + 1);
         rc::match_flag_type f = flag_sets[r.below(sizeof(flag_sets) / sizeof(flag_sets[0]))];
         if (from == 0)
            f &= ~static_cast<rc::match_flag_type>(rc::match_prev_avail);
         ASSERT_EQ(via_pointers(text, from, e, f), via_deque(text, from, e, f))
            << "/" << pattern << "/ on \"" << text << "\" from " << from << " flags " << f;
      }
   }
   EXPECT_GT(planned, 400);
}
