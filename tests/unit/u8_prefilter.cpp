// The byte-level search of UTF-8 text (v4/u8_prefilter.hpp,
// v4/perl_matcher_u8.hpp) against the decoding search it replaces: the
// same u32regex searched over u8_iterator on const char* (contiguous bytes:
// the byte scans run) and over u8_iterator on a plain bidirectional
// iterator (every unit decoded, the start map tested on each), with
// identical answers required: the return value, every group's byte
// offsets, the partial flag.  Random patterns (literals with case variants
// of unequal length, classes, \b, look-arounds, anchors, alternation,
// repeats, possessive and independent groups, conditions,
// back-references, -i), random texts with invalid bytes, searches from
// later starts with the text before them readable, and the flags that
// change where a search may start or what it accepts.  Seeded: every run
// checks the same cases.
#include <morvik/regex/v4/u8regex.hpp>

#include "pattern_generator.hpp"
#include "plain_bytes.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using morvik::u32regex;
namespace rc = morvik::regex_constants;

using morvik_test::plain_bytes;

using morvik_test::random_source;

// Characters whose case variants differ in length (k, K, U+212A; s, S,
// U+017F), in their lead byte (σ, ς, Σ), or not at all in length (é, É),
// and bytes that decode as invalid units: lone continuation bytes, cut
// sequences, overlong and surrogate forms, bytes that never occur.
const char* const text_pool[] = {
   "a", "b", "k", "s", "A", "K", "S", "_", "1", " ", "\n", "\r", "-", "x", "e",
   "\xC3\xA9", "\xC3\x89", "\xC3\x9F", "\xE1\xBA\x9E", "\xC5\xBF", "\xE2\x84\xAA", "\xCF\x83", "\xCE\xA3",
   "\xCF\x82", "\xD0\xB6", "\xD0\x96", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8",
   "\x80", "\xBF", "\xA9", "\xC3", "\xE2\x84", "\xF0\x9F\x98", "\xC0\xAF", "\xFF", "\xED\xA0\x80", "\xF5",
};

const char* const literal_pool[] = {
   "a", "k", "s", "K", "S", "e", "x", "1", " ", "ab", "ke", "sk", "\xC3\xA9", "\xC3\x89", "\xC3\x9F",
   "\xE1\xBA\x9E", "\xC5\xBF", "\xE2\x84\xAA", "\xCF\x83", "\xCF\x82", "\xD0\xB6", "\xE4\xB8\xAD",
   "\xF0\x9F\x98\x80", "\xF0\x90\x90\xA8", "\xC3\xA9x", "a\xC3\xA9", "\xD0\xB6\xD0\x96",
   // Raw invalid bytes in a pattern stand for the same invalid units.
   "\x80", "\xA9", "\xFF", "\xC3",
};

const char* const class_pool[] = {
   "\\w", "\\W", "\\d", "\\s", "\\S", "\\p{L}", "\\p{Lu}", "\\P{L}", "\\p{Greek}", "[a-k]", "[^a]",
   "[\xC3\xA9\xC3\x9F]", "[\\x{DC80}-\\x{DCFF}]", "\\x{DCA9}", "\\p{Cs}", "[ks]", "[\xD0\xB0-\xD1\x8F]", ".",
};

const char* const zero_width_pool[] = {
   "\\b", "\\B", "^", "$", "\\A", "(?=a)", "(?!k)", "(?<=a)", "(?<!\xC3\xA9)", "(?<=\\w)", "(?<!\\x{DCA9})",
};

std::string random_text(random_source& r)
{
   std::string t;
   const unsigned n = r.below(40);
   for (unsigned i = 0; i < n; ++i)
      t += r.pick(text_pool);
   return t;
}

std::string random_atom(random_source& r, int depth);

std::string random_sequence(random_source& r, int depth)
{
   std::string s;
   const unsigned n = 1 + r.below(3);
   for (unsigned i = 0; i < n; ++i)
      s += random_atom(r, depth);
   return s;
}

std::string random_atom(random_source& r, int depth)
{
   std::string a;
   switch (r.below(depth > 2 ? 3 : 6)) {
   case 0:
      a = r.pick(literal_pool);
      break;
   case 1:
      a = r.pick(class_pool);
      break;
   case 2:
      a = r.pick(zero_width_pool);
      return a;
   case 3:
      a = std::string(r.chance(50) ? "(" : "(?:") + random_sequence(r, depth + 1) + "|" +
          random_sequence(r, depth + 1) + ")";
      break;
   case 4: {
      static const char* const opens[] = {"(", "(?>", "(?:(?i)", "(?(1)"};
      a = r.pick(opens) + random_sequence(r, depth + 1) + ")";
      break;
   }
   default:
      a = r.chance(50) ? "(?i)" : "(?-i)";
      return a;
   }
   switch (r.below(8)) {
   case 0:
      a += "*";
      break;
   case 1:
      a += "+";
      break;
   case 2:
      a += "?";
      break;
   case 3:
      a += "{1,2}";
      break;
   case 4:
      a += "+?";
      break;
   case 5:
      a += r.chance(50) ? "++" : "*+";
      break;
   default:
      break;
   }
   return a;
}

std::string random_pattern(random_source& r)
{
   std::string p;
   if (r.chance(30))
      p += "(?i)";
   p += random_sequence(r, 0);
   if (r.chance(25))
      p += "|" + random_sequence(r, 0);
   if (r.chance(10))
      p += "(\\w)\\1";
   return p;
}

// Offsets of every entry, -1 for an unmatched one, and the partial flag.
template <class Results, class Address>
std::string describe(bool found, const Results& m, const char* base, Address addr)
{
   std::ostringstream o;
   o << found;
   if (!found)
      return o.str();
   o << (m[0].matched ? " full" : " partial");
   for (std::size_t i = 0; i < m.size(); ++i) {
      if (m[i].matched || i == 0)
         o << ' ' << (addr(m[i].first) - base) << '-' << (addr(m[i].second) - base);
      else
         o << " -";
   }
   return o.str();
}

const char* addr_of(const char* p)
{
   return p;
}
const char* addr_of_plain(plain_bytes p)
{
   return p.get();
}

// The first unit boundary at or after byte `at`, decoding from the start:
// a search starts on one (the iterator's backward steps agree with its
// forward ones only there).
std::size_t unit_boundary(const std::string& t, std::size_t at)
{
   const char* b = t.data();
   const char* l = b + t.size();
   morvik::u8_iterator<const char*> i(b, b, l);
   while (i.base() != l && static_cast<std::size_t>(i.base() - b) < at)
      ++i;
   return static_cast<std::size_t>(i.base() - b);
}

// A search from byte `start` of the text decoded from its first byte: the
// fast path, then the decoding one.
std::string search_fast(const std::string& t, std::size_t start, const u32regex& e, rc::match_flag_type f)
{
   const char* b = t.data();
   const char* l = b + t.size();
   typedef morvik::u8_iterator<const char*> it;
   morvik::match_results<it> what;
   const bool found = morvik::regex_search(it(b + start, b, l), it(l, b, l), what, e, f, it(b, b, l));
   return describe(found, what, b, [](const it& i) { return i.base(); });
}
std::string search_plain(const std::string& t, std::size_t start, const u32regex& e, rc::match_flag_type f)
{
   const char* b = t.data();
   const char* l = b + t.size();
   typedef morvik::u8_iterator<plain_bytes> it;
   const plain_bytes pb(b), pl(l);
   morvik::match_results<it> what;
   const bool found = morvik::regex_search(it(plain_bytes(b + start), pb, pl), it(pl, pb, pl), what, e, f, it(pb, pb, pl));
   return describe(found, what, b, [](const it& i) { return i.base().get(); });
}

// Every match of a walk over the whole text.
std::string walk_fast(const std::string& t, const u32regex& e, rc::match_flag_type f)
{
   std::string s;
   const char* b = t.data();
   for (morvik::u8cregex_iterator i(b, b + t.size(), e, f), j; i != j; ++i)
      s += describe(true, *i, b, addr_of) + ";";
   return s;
}
std::string walk_plain(const std::string& t, const u32regex& e, rc::match_flag_type f)
{
   std::string s;
   const char* b = t.data();
   for (morvik::u8regex_iterator<plain_bytes> i(plain_bytes(b), plain_bytes(b + t.size()), e, f), j; i != j; ++i)
      s += describe(true, *i, b, addr_of_plain) + ";";
   return s;
}

const rc::match_flag_type flag_sets[] = {
   rc::match_default,
   rc::match_not_bol,
   rc::match_prev_avail,
   rc::match_continuous,
   rc::match_partial,
   rc::match_any,
   rc::match_not_null,
   rc::match_posix,
   rc::match_posix | rc::match_partial,
   rc::match_not_dot_newline | rc::match_not_bow,
   rc::match_prev_avail | rc::match_not_eow,
};

TEST(U8Prefilter, SearchesAgreeWithTheDecodingPath)
{
   random_source r(20261231);
   unsigned compared = 0, with_prefilter = 0;
   for (int round = 0; round < 4000; ++round) {
      const std::string pattern = random_pattern(r);
      u32regex e;
      try {
         e = morvik::make_u32regex(pattern);
      } catch (const morvik::regex_error&) {
         continue;
      }
      if (e.get_data().m_u8_prefilter.known)
         ++with_prefilter;
      for (int k = 0; k < 6; ++k) {
         const std::string text = random_text(r);
         const std::size_t start = unit_boundary(text, text.empty() ? 0 : r.below(static_cast<unsigned>(text.size() / 2 + 1)));
         rc::match_flag_type f = r.pick(flag_sets);
         // Before the first byte there is nothing to read.
         if (start == 0)
            f &= ~static_cast<rc::match_flag_type>(rc::match_prev_avail);
         std::string expected;
         try {
            expected = search_plain(text, start, e, f);
         } catch (const std::runtime_error&) {
            continue; // a step limit the fast path may not reach
         }
         ASSERT_EQ(search_fast(text, start, e, f), expected)
            << "pattern " << pattern << " text " << testing::PrintToString(text) << " start " << start
            << " flags " << f;
         ++compared;
      }
   }
   // The generator must reach the fast path often, or this test says
   // nothing.
   EXPECT_GT(with_prefilter, 1000u);
   EXPECT_GT(compared, 15000u);
}

TEST(U8Prefilter, WalksAgreeWithTheDecodingPath)
{
   random_source r(31122026);
   for (int round = 0; round < 2000; ++round) {
      const std::string pattern = random_pattern(r);
      u32regex e;
      try {
         e = morvik::make_u32regex(pattern);
      } catch (const morvik::regex_error&) {
         continue;
      }
      const std::string text = random_text(r) + random_text(r);
      const rc::match_flag_type f = r.chance(20) ? rc::match_posix : rc::match_default;
      std::string expected;
      try {
         expected = walk_plain(text, e, f);
      } catch (const std::runtime_error&) {
         continue;
      }
      ASSERT_EQ(walk_fast(text, e, f), expected) << "pattern " << pattern << " text " << testing::PrintToString(text);
   }
}

// What the builder derives, where a wrong answer would lose matches: the
// prefix stops before a character whose variants differ in length, and
// continuation bytes are candidates only when an invalid unit can start.
TEST(U8Prefilter, WhatTheBuilderDerives)
{
   struct expect {
      const char* pattern;
      unsigned    prefix_length;
      bool        continuation;
   };
   const expect cases[] = {
      {"Kr\xC3\xBCger", 7, false},
      {"(?i)\xC3\xA9""cole", 6, false},
      {"(?i)ak", 1, false},          // k, K and U+212A
      {"(?i)\xC3\xA9s", 2, false},   // s, S and U+017F
      {"(?i)\xCF\x83x", 0, false},   // three variants, two lead bytes
      {"\\bfoo(?<=o)", 3, false},
      {"\\x{DCA9}a", 0, true},
      {"[^a]b", 0, true},
      {"Kr\xC3\xBCger|\xC3\xA9""cole", 0, false},
   };
   for (const expect& c : cases) {
      const u32regex e = morvik::make_u32regex(c.pattern);
      const morvik::re_detail::u8_prefilter& u = e.get_data().m_u8_prefilter;
      EXPECT_EQ(u.length, c.prefix_length) << c.pattern;
      EXPECT_EQ(u.continuation, c.continuation) << c.pattern;
   }
   // Both first bytes, and no other, for an alternation of two words.
   const u32regex e = morvik::make_u32regex("Kr\xC3\xBCger|\xC3\xA9""cole");
   const morvik::re_detail::u8_prefilter& u = e.get_data().m_u8_prefilter;
   for (unsigned b = 0; b < 256; ++b)
      EXPECT_EQ(u.starts[b], b == 'K' || b == 0xC3) << b;
}

// The case variants the prefix and the first bytes are built from: every
// code point that folds to the given one, in order.
TEST(U8Prefilter, FoldSourcesAreWholeOrbits)
{
   struct orbit {
      char32_t              folded;
      std::vector<char32_t> sources;
   };
   const orbit cases[] = {
      {U'k', {U'K', U'k', U'\u212A'}},
      {U's', {U'S', U's', U'\u017F'}},
      {U'\u03C3', {U'\u03A3', U'\u03C2', U'\u03C3'}}, // Σ ς σ
      {U'\u00E9', {U'\u00C9', U'\u00E9'}},
      {U'\u01C6', {U'\u01C4', U'\u01C5', U'\u01C6'}}, // DŽ Dž dž
      {U'1', {U'1'}},
      {U'\u4E2D', {U'\u4E2D'}},
   };
   for (const orbit& c : cases) {
      char32_t out[8];
      const unsigned n = morvik::unicode::simple_fold_sources(c.folded, out, 8);
      EXPECT_EQ(std::vector<char32_t>(out, out + (n < 8 ? n : 8)), c.sources) << static_cast<unsigned>(c.folded);
   }
   // A code point that is no folding's result has no sources, not even itself.
   char32_t out[8];
   EXPECT_EQ(morvik::unicode::simple_fold_sources(U'K', out, 8), 0u);
}

} // namespace
