// Differential test of UTF-8 searching: random patterns over a pool of
// characters (ASCII, Latin-1 and Latin Extended letters, Greek, Cyrillic,
// Han, astral letters and symbols, several kinds of space and digit, and
// the characters with unusual case folds: long s, Kelvin sign, final sigma,
// micro sign, capital sharp s, the DŽ titlecase triple), searched in random
// UTF-8 texts over the same pool by u8regex_search and by PCRE2 with
// PCRE2_UTF | PCRE2_UCP, byte offsets compared.  Every other pattern ignores
// case.
//
// The grammar: literals, the dot, \w \W \d \D \s \S, \p and \P of
// categories and of the Latin, Greek, Cyrillic and Han scripts, sets with
// ranges and classes (at most one negated class each), capturing and non-capturing groups, alternation,
// greedy and lazy repeats of single-character atoms and of groups that
// cannot match empty, \b, ^ and $.  Left out where the two engines differ
// by design:
//  - marks, letter and other numbers, and connector punctuation other than
//    _ in the pool: our \w is Unicode's word class (Alphabetic, marks, Nd,
//    Pc, Join_Control), PCRE2's is L, N and _;
//  - characters whose Script_Extensions differ from their Script, which
//    PCRE2 matches \p{Greek} by;
//  - case-specific classes, scripts and ranges under icase: PCRE2 tests
//    classes on the text's character and closes ranges over case; we test
//    classes on the simple case folding of the character, as every traits
//    class's icase does, and fold the endpoints of ranges.
// Texts are valid UTF-8 (PCRE2 refuses others); invalid text is covered by
// tests/unit/unicode.cpp.  The generator is seeded: every run checks the
// same cases.
#include <morvik/regex/v4/u8regex.hpp>

#include "pattern_generator.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#ifdef MORVIK_HAVE_PCRE2
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif

namespace {

#ifdef MORVIK_HAVE_PCRE2
using morvik_test::random_source;

const char* const pool[] = {
   "a",  "b",  "k",  "s",  "A",  "K",  "S",  "_",  "1",  "7",  " ",  "-",  ".",  "!",  "\t",
   "é",  "É",  "ß",  "ẞ",  "ſ",  "K",  "ǅ",  "Ǆ",  "ǆ",  "σ",  "Σ",  "ς",  "µ",  "Μ",  "μ",
   "α",  "β",  "ж",  "Ж",  "中", "文", "٣",  "\u00A0", "\u2003", "\u3000", "€",  "«",  "»",
   "😀", "𝐀",  "𐐀",  "𐐨",
};
const unsigned pool_size = sizeof pool / sizeof pool[0];

const char* const classes[] = {
   "\\w",        "\\W",         "\\d",       "\\D",        "\\s",        "\\S",       "\\p{L}",
   "\\pL",       "\\P{L}",      "\\p{Lu}",   "\\p{Ll}",    "\\p{Lt}",    "\\p{N}",    "\\p{Nd}",
   "\\p{P}",     "\\p{Po}",     "\\p{S}",    "\\p{Sc}",    "\\p{Zs}",    "\\p{Z}",    "\\p{Greek}",
   "\\p{Latin}", "\\P{Latin}",  "\\p{Cyrillic}", "\\p{Han}",
   "\\p{L&}",    "\\p{So}",     "\\p{Pi}",
};
const unsigned class_count = sizeof classes / sizeof classes[0];

// Classes whose answer under icase differs by design: the case classes, and
// the scripts, which we test on the folded character (the micro sign folds
// to Greek mu, the Kelvin sign to Latin k) where PCRE2 tests the character.
bool case_specific(const std::string& c)
{
   return c.find("Lu") != std::string::npos || c.find("Ll") != std::string::npos ||
          c.find("Lt") != std::string::npos || c.find("L&") != std::string::npos ||
          c.find("Greek") != std::string::npos || c.find("Latin") != std::string::npos ||
          c.find("Cyrillic") != std::string::npos || c.find("Han") != std::string::npos;
}

// \W, \S, \D and \P{...}: a set holds at most one of them, as our sets
// take several negated classes as the complement of their union ([\S\D] is
// neither space nor digit) where PCRE2 takes the union of the complements.
bool negated(const std::string& c)
{
   return c.size() > 1 && c[1] >= 'A' && c[1] <= 'Z';
}

// A literal from the pool, escaped where it is special.
std::string literal(const char* c)
{
   const std::string s(c);
   if (s == "." || s == "-" || s == "!")
      return "\\" + s;
   if (s == "\t")
      return "\\t";
   if (s == " ")
      return "\\x20";
   return s;
}

class generator {
public:
   explicit generator(random_source& r) : m_r(r) {}

   std::string pattern(bool icase)
   {
      m_icase = icase;
      m_groups = 0;
      std::string p = icase ? "(?i)" : "";
      if (m_r.chance(15))
         p += "^";
      p += alternation(0);
      if (m_r.chance(15))
         p += "$";
      return p;
   }

private:
   std::string alternation(int depth)
   {
      std::string s = sequence(depth);
      while (m_r.chance(20))
         s += "|" + sequence(depth);
      return s;
   }
   std::string sequence(int depth)
   {
      std::string s;
      for (unsigned i = 0, n = 1 + m_r.below(4); i < n; ++i)
         s += piece(depth);
      return s;
   }
   std::string quantifier()
   {
      static const char* const q[] = {"?", "*", "+", "{2}", "{1,3}", "{0,2}"};
      std::string s = q[m_r.below(6)];
      if (m_r.chance(30))
         s += "?";
      return s;
   }
   std::string piece(int depth)
   {
      const unsigned roll = m_r.below(depth >= 2 ? 90 : 100);
      if (roll < 8)
         return "\\b";
      if (roll < 90) {
         std::string a = atom();
         if (m_r.chance(30))
            a += quantifier();
         return a;
      }
      // A group of single-character atoms, which cannot match empty.
      std::string body = atom();
      for (unsigned i = 0, n = m_r.below(3); i < n; ++i)
         body += atom();
      while (m_r.chance(30))
         body += "|" + atom();
      const bool capture = m_r.chance(50);
      std::string g = (capture ? "(" : "(?:") + body + ")";
      if (capture)
         ++m_groups;
      if (m_r.chance(40))
         g += quantifier();
      return g;
   }
   std::string atom()
   {
      const unsigned roll = m_r.below(100);
      if (roll < 50)
         return literal(pool[m_r.below(pool_size)]);
      if (roll < 58)
         return ".";
      if (roll < 85) {
         std::string c;
         do
            c = classes[m_r.below(class_count)];
         while (m_icase && case_specific(c));
         return c;
      }
      return set();
   }
   std::string set()
   {
      std::string s = m_r.chance(25) ? "[^" : "[";
      bool negated_class = false;
      for (unsigned i = 0, n = 1 + m_r.below(3); i < n; ++i) {
         const unsigned roll = m_r.below(100);
         if (roll < 50) {
            s += literal(pool[m_r.below(pool_size)]);
         } else if (roll < 75 && !m_icase) {
            // A range between two pool characters in code point order.
            const char* a = pool[m_r.below(pool_size)];
            const char* b = pool[m_r.below(pool_size)];
            const std::u32string ua = morvik::re_detail::utf8_to_u32(a, a + std::strlen(a));
            const std::u32string ub = morvik::re_detail::utf8_to_u32(b, b + std::strlen(b));
            if (ua[0] > ub[0])
               std::swap(a, b);
            s += literal(a) + "-" + literal(b);
         } else {
            std::string c;
            do
               c = classes[m_r.below(class_count)];
            while ((m_icase && case_specific(c)) || (negated_class && negated(c)));
            negated_class = negated_class || negated(c);
            s += c;
         }
      }
      return s + "]";
   }

   random_source& m_r;
   bool           m_icase = false;
   unsigned       m_groups = 0;
};

std::string text(random_source& r)
{
   std::string s;
   for (unsigned i = 0, n = r.below(12); i < n; ++i)
      s += pool[r.below(pool_size)];
   return s;
}

struct answer {
   bool                                 limit = false;
   bool                                 matched = false;
   std::vector<std::pair<long, long> >  spans;
   bool operator==(const answer& o) const
   {
      return limit == o.limit && matched == o.matched && (!matched || spans == o.spans);
   }
   std::string str() const
   {
      if (limit)
         return "limit";
      if (!matched)
         return "no match";
      std::ostringstream out;
      for (const auto& s : spans)
         out << "(" << s.first << "," << s.second << ")";
      return out.str();
   }
};

answer ours(const morvik::u32regex& e, const std::string& subject)
{
   answer a;
   morvik::u8smatch m;
   try {
      a.matched = morvik::u8regex_search(subject, m, e);
   } catch (const std::runtime_error&) {
      a.limit = true;
      return a;
   }
   if (a.matched)
      for (std::size_t i = 0; i < e.mark_count(); ++i) {
         const int k = static_cast<int>(i);
         if (m[k].matched)
            a.spans.push_back({static_cast<long>(m[k].first - subject.begin()),
                               static_cast<long>(m[k].second - subject.begin())});
         else
            a.spans.push_back({-1, -1});
      }
   return a;
}

// Without PCRE2's optimisations, as in differential_pcre2.cpp: 10.42 gets
// some of them wrong, and the plain program is the reference.
answer theirs(const std::string& pattern, const std::string& subject, std::size_t groups, bool& compiled)
{
   answer a;
   int error = 0;
   PCRE2_SIZE offset = 0;
   pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                    PCRE2_UTF | PCRE2_UCP | PCRE2_NO_AUTO_POSSESS | PCRE2_NO_START_OPTIMIZE,
                                    &error, &offset, nullptr);
   compiled = code != nullptr;
   if (!code)
      return a;
   pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
   const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data,
                              nullptr);
   if (rc >= 0) {
      a.matched = true;
      const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
      const std::size_t pairs = pcre2_get_ovector_count(data);
      for (std::size_t i = 0; i < groups; ++i) {
         if (i < pairs && ov[2 * i] != PCRE2_UNSET)
            a.spans.push_back({static_cast<long>(ov[2 * i]), static_cast<long>(ov[2 * i + 1])});
         else
            a.spans.push_back({-1, -1});
      }
   } else if (rc != PCRE2_ERROR_NOMATCH) {
      a.limit = true;
   }
   pcre2_match_data_free(data);
   pcre2_code_free(code);
   return a;
}

unsigned pattern_count()
{
   const char* n = std::getenv("MORVIK_DIFFERENTIAL_PATTERNS");
   return n ? static_cast<unsigned>(std::strtoul(n, nullptr, 10)) : 4000u;
}

#endif

TEST(DifferentialUtf8, AgreesWithPcre2InUtfMode)
{
#ifndef MORVIK_HAVE_PCRE2
   GTEST_SKIP() << "PCRE2 (libpcre2-8) was not found by pkg-config when this was built";
#else
   const char* s = std::getenv("MORVIK_DIFFERENTIAL_SEED");
   random_source r(20261231u + (s ? std::strtoull(s, nullptr, 10) : 0));
   generator gen(r);
   unsigned cases = 0, matched = 0, differences = 0, limits = 0;
   for (unsigned i = 0, n = pattern_count(); i < n; ++i) {
      const std::string pattern = gen.pattern(i % 2 == 1);
      const morvik::u32regex e = morvik::make_u32regex(pattern);
      for (unsigned j = 0; j < 4; ++j) {
         const std::string subject = text(r);
         bool compiled = false;
         const answer b = theirs(pattern, subject, e.mark_count(), compiled);
         ASSERT_TRUE(compiled) << "PCRE2 refused " << pattern;
         const answer a = ours(e, subject);
         // Our matcher's work limit ends some searches PCRE2 finishes (lazy
         // repeats of overlapping alternatives): counted, not compared.
         if (a.limit) {
            ++limits;
            continue;
         }
         ++cases;
         if (a.matched)
            ++matched;
         if (!(a == b) && ++differences <= 20)
            ADD_FAILURE() << "pattern " << pattern << " subject '" << subject << "': ours " << a.str()
                          << ", PCRE2 " << b.str();
      }
   }
   EXPECT_EQ(differences, 0u);
   EXPECT_LT(limits, cases / 100);
   // The grammar must exercise both outcomes.
   EXPECT_GT(matched, cases / 5);
   EXPECT_LT(matched, cases - cases / 10);
#endif
}

} // namespace
