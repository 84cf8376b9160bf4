// Differential test: random patterns from a grammar on which our Perl rules
// and PCRE2's agree, each searched in a few random subjects, compared with
// PCRE2 (found through pkg-config; the comparison skips when it is absent)
// and across our own ways in: narrow, wide and std::string iterators must
// give the same answer, and so must Perl and POSIX rules on the patterns
// where leftmost-first and leftmost-longest coincide.
//
// The grammar: literals over a small alphabet, sets, class escapes and
// named classes, the dot, capturing and non-capturing groups, alternation,
// greedy, lazy and possessive repeats (bounded and unbounded), atomic
// groups, look-ahead, fixed-width look-behind, anchors, \b, and
// back-references to groups closed before them, outside any repeat; every
// other pattern against PCRE2 ignores case.  Subjects have no line breaks,
// so the line anchors mean the same in both engines.
//
// Left out on purpose, where our rules differ from PCRE2's by design:
//  - capturing groups inside atomic groups, look-arounds and possessive
//    repeats (which are atomic groups): we keep captures made inside them
//    where PCRE2 may not;
//  - a repeat whose body can match the empty string: our repeat stops at
//    its first empty iteration, PCRE2's goes on to its minimum and beyond;
//  - \B at the end of the text: it is only ever generated in front of a
//    literal, so it never meets the end.
// The generator is seeded, so every run checks the same cases; a failure
// prints the pattern and the subject.
#include <morvik/regex.hpp>

#include "widen.hpp"

#include <gtest/gtest.h>

#include "pattern_generator.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#ifdef MORVIK_HAVE_PCRE2
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif

namespace rc = morvik::regex_constants;

namespace {

using morvik_test::full_grammar;
using morvik_test::make_subject;
using morvik_test::pattern_generator;
using morvik_test::plain_grammar;
using morvik_test::random_source;

// One answer: no match, or the spans of entry 0 and every group (-1, -1
// for a group that did not take part); "limit" when a matcher gave up.
struct answer {
   bool                                      limit = false;
   bool                                      matched = false;
   std::vector<std::pair<long, long> >       spans;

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

template <class Iterator>
answer from_results(bool found, const morvik::match_results<Iterator>& m, Iterator base, std::size_t groups)
{
   answer a;
   a.matched = found;
   if (!found)
      return a;
   for (std::size_t i = 0; i < groups; ++i) {
      const auto& s = m[static_cast<int>(i)];
      if (s.matched)
         a.spans.push_back({static_cast<long>(s.first - base), static_cast<long>(s.second - base)});
      else
         a.spans.push_back({-1, -1});
   }
   return a;
}

template <class charT, class String>
answer ours_over_pointers(const morvik::basic_regex<charT>& e, const String& subject, rc::match_flag_type f)
{
   const charT* first = subject.data();
   morvik::match_results<const charT*> m;
   try {
      const bool found = morvik::regex_search(first, first + subject.size(), m, e, f);
      return from_results(found, m, first, e.mark_count());
   } catch (const std::runtime_error&) {
      answer a;
      a.limit = true;
      return a;
   }
}

answer ours_over_string(const morvik::regex& e, const std::string& subject)
{
   morvik::match_results<std::string::const_iterator> m;
   try {
      const bool found = morvik::regex_search(subject, m, e);
      return from_results(found, m, subject.begin(), e.mark_count());
   } catch (const std::runtime_error&) {
      answer a;
      a.limit = true;
      return a;
   }
}

#ifdef MORVIK_HAVE_PCRE2
// PCRE2 with its default options (no UTF, no multi-line), but without its
// optimisations, which PCRE2 10.42 gets wrong on patterns of this grammar:
// auto-possessification in front of a possessive optional group
// (b?(?:a)?+[a-c] finds nothing in b-) and the start-of-match analysis
// after a look-ahead ((?=b)c?b finds nothing in b).  The reference answer
// comes from the plain backtracking program.
class pcre2_pattern {
public:
   pcre2_pattern(const std::string& pattern, bool icase)
   {
      int error = 0;
      PCRE2_SIZE offset = 0;
      const std::uint32_t options =
         PCRE2_NO_AUTO_POSSESS | PCRE2_NO_START_OPTIMIZE | (icase ? PCRE2_CASELESS : std::uint32_t(0));
      m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error, &offset,
                             nullptr);
      if (m_code)
         m_data = pcre2_match_data_create_from_pattern(m_code, nullptr);
   }
   ~pcre2_pattern()
   {
      pcre2_match_data_free(m_data);
      pcre2_code_free(m_code);
   }
   pcre2_pattern(const pcre2_pattern&) = delete;
   pcre2_pattern& operator=(const pcre2_pattern&) = delete;

   bool ok() const { return m_code != nullptr; }

   answer search(const std::string& subject, std::size_t groups) const
   {
      answer a;
      const int rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0,
                                 m_data, nullptr);
      if (rc == PCRE2_ERROR_NOMATCH)
         return a;
      if (rc < 0) {
         a.limit = true;
         return a;
      }
      a.matched = true;
      const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(m_data);
      const std::size_t pairs = pcre2_get_ovector_count(m_data);
      for (std::size_t i = 0; i < groups; ++i) {
         if (i < pairs && ov[2 * i] != PCRE2_UNSET)
            a.spans.push_back({static_cast<long>(ov[2 * i]), static_cast<long>(ov[2 * i + 1])});
         else
            a.spans.push_back({-1, -1});
      }
      return a;
   }

private:
   pcre2_code*       m_code = nullptr; // the compiled pattern, null if it failed
   pcre2_match_data* m_data = nullptr; // its ovector
};
#endif

// Collects the differences of one comparison; prints the first few.
class difference_log {
public:
   explicit difference_log(const char* what) : m_what(what) {}
   void compare(const std::string& pattern, const std::string& subject, const answer& ours, const answer& theirs,
                const char* ours_name, const char* theirs_name)
   {
      ++m_cases;
      if (ours.matched)
         ++m_matched;
      if (ours == theirs)
         return;
      if (++m_differences <= 20)
         ADD_FAILURE() << m_what << ": pattern " << pattern << " subject '" << subject << "': " << ours_name << " "
                       << ours.str() << ", " << theirs_name << " " << theirs.str();
   }
   unsigned cases() const { return m_cases; }
   unsigned differences() const { return m_differences; }
   unsigned matched() const { return m_matched; }

private:
   const char* m_what;            // which comparison
   unsigned    m_cases = 0;       // pairs compared
   unsigned    m_differences = 0; // pairs that differed
   unsigned    m_matched = 0;     // pairs where ours matched
};

enum : unsigned { default_pattern_count = 5000, subjects_per_pattern = 4 };

// CI runs the fixed default; a longer hunt sets MORVIK_DIFFERENTIAL_PATTERNS
// (how many) and MORVIK_DIFFERENTIAL_SEED (added to each test's seed).
unsigned pattern_count()
{
   const char* n = std::getenv("MORVIK_DIFFERENTIAL_PATTERNS");
   return n ? static_cast<unsigned>(std::strtoul(n, nullptr, 10)) : default_pattern_count;
}

std::uint64_t seed(std::uint64_t base)
{
   const char* s = std::getenv("MORVIK_DIFFERENTIAL_SEED");
   return base + (s ? std::strtoull(s, nullptr, 10) : 0);
}

using morvik_test::widen;

TEST(Differential, AgreesWithPcre2)
{
#ifndef MORVIK_HAVE_PCRE2
   GTEST_SKIP() << "PCRE2 (libpcre2-8) was not found by pkg-config when this was built";
#else
   random_source r(seed(20240611));
   pattern_generator gen(r, full_grammar);
   difference_log log("PCRE2");
   unsigned limits = 0;
   for (unsigned i = 0, n = pattern_count(); i < n; ++i) {
      std::string sample;
      const std::string pattern = gen.generate(sample);
      // Every other pattern ignores case (ASCII only: both engines then
      // fold the same way).
      const bool icase = (i % 2) == 1;
      morvik::regex e;
      ASSERT_EQ(0u, e.set_expression(pattern, icase ? rc::perl | rc::icase : rc::perl)) << pattern;
      const pcre2_pattern theirs(pattern, icase);
      ASSERT_TRUE(theirs.ok()) << "PCRE2 refuses " << pattern;
      for (unsigned j = 0; j < subjects_per_pattern; ++j) {
         const std::string subject = make_subject(r, sample);
         const answer a = ours_over_pointers(e, subject, rc::match_default);
         const answer b = theirs.search(subject, e.mark_count());
         if (a.limit || b.limit) {
            ++limits;
            continue;
         }
         log.compare(pattern, subject, a, b, "ours", "PCRE2");
      }
   }
   EXPECT_EQ(0u, log.differences()) << "of " << log.cases() << " cases";
   // Subjects that never match would make the comparison say little.
   EXPECT_GT(log.matched(), log.cases() / 3) << log.matched() << " of " << log.cases() << " matched";
   EXPECT_LT(limits, log.cases() / 100) << "too many searches hit a limit";
#endif
}

TEST(Differential, NarrowWideAndStringIteratorsAgree)
{
   random_source r(seed(777));
   pattern_generator gen(r, full_grammar);
   difference_log wide_log("wide");
   difference_log string_log("std::string");
   for (unsigned i = 0, n = pattern_count(); i < n; ++i) {
      std::string sample;
      const std::string pattern = gen.generate(sample);
      morvik::regex e;
      morvik::wregex w;
      ASSERT_EQ(0u, e.set_expression(pattern)) << pattern;
      ASSERT_EQ(0u, w.set_expression(widen(pattern))) << pattern;
      for (unsigned j = 0; j < subjects_per_pattern; ++j) {
         const std::string subject = make_subject(r, sample);
         const answer narrow = ours_over_pointers(e, subject, rc::match_default);
         wide_log.compare(pattern, subject, narrow, ours_over_pointers(w, widen(subject), rc::match_default),
                          "narrow", "wide");
         string_log.compare(pattern, subject, narrow, ours_over_string(e, subject), "pointers", "string");
      }
   }
   EXPECT_EQ(0u, wide_log.differences()) << "of " << wide_log.cases() << " cases";
   // Subjects that never match would make the comparison say little.
   EXPECT_GT(wide_log.matched(), wide_log.cases() / 3) << wide_log.matched() << " of " << wide_log.cases() << " matched";
   EXPECT_EQ(0u, string_log.differences()) << "of " << string_log.cases() << " cases";
}

TEST(Differential, PerlAndPosixRulesAgreeWithoutAlternation)
{
   random_source r(seed(4242));
   pattern_generator gen(r, plain_grammar);
   difference_log log("POSIX rules");
   for (unsigned i = 0, n = pattern_count(); i < n; ++i) {
      std::string sample;
      const std::string pattern = gen.generate(sample);
      morvik::regex e;
      ASSERT_EQ(0u, e.set_expression(pattern)) << pattern;
      for (unsigned j = 0; j < subjects_per_pattern; ++j) {
         const std::string subject = make_subject(r, sample);
         answer perl = ours_over_pointers(e, subject, rc::match_perl);
         answer posix = ours_over_pointers(e, subject, rc::match_posix);
         // Only the whole match is compared: leftmost-longest picks among
         // the ways to split it differently.
         perl.spans.resize(perl.spans.empty() ? 0 : 1);
         posix.spans.resize(posix.spans.empty() ? 0 : 1);
         log.compare(pattern, subject, perl, posix, "Perl", "POSIX");
      }
   }
   EXPECT_EQ(0u, log.differences()) << "of " << log.cases() << " cases";
   // Subjects that never match would make the comparison say little.
   EXPECT_GT(log.matched(), log.cases() / 3) << log.matched() << " of " << log.cases() << " matched";
}

} // namespace
