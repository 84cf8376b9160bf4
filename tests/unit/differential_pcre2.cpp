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

// A small, fixed pseudo-random sequence (xorshift64*), the same on every
// platform, unlike the standard distributions.
class random_source {
public:
   explicit random_source(std::uint64_t seed) : m_state(seed ? seed : 1) {}
   std::uint32_t next()
   {
      m_state ^= m_state >> 12;
      m_state ^= m_state << 25;
      m_state ^= m_state >> 27;
      return static_cast<std::uint32_t>((m_state * 0x2545F4914F6CDD1DULL) >> 32);
   }
   unsigned below(unsigned n) { return next() % n; }
   bool chance(unsigned percent) { return below(100) < percent; }

private:
   std::uint64_t m_state; // never 0
};

// What the generator may use.
struct grammar {
   bool alternation;   // |
   bool group_repeats; // a quantifier on a group
   bool lazy;          // *? +? ?? {n,m}?
   bool possessive;    // *+ ++ ?+ {n,m}+
   bool atomic;        // (?>...)
   bool look_ahead;    // (?=...) (?!...)
   bool look_behind;   // (?<=...) (?<!...) over a fixed width
   bool backrefs;      // \1 to \9
   bool groups_ex;     // (?:...)
};

const grammar full_grammar = {true, true, true, true, true, true, true, true, true};
// Leftmost-first and leftmost-longest pick the same whole match when the
// pattern has no alternation and repeats only single characters: a
// repeated group is an alternation in disguise (a(bc)? is a|abc), and the
// extras change what the first match is.
const grammar plain_grammar = {false, false, false, false, false, false, false, false, false};

// One piece of pattern text, what the exclusions need to know of it, and
// a text it may match (exact for the plain constructs; assertions and
// back-references make it a guess), from which subjects are made.
struct piece {
   std::string text;     // the pattern text
   bool        nullable; // it can match the empty string
   std::string sample;   // a text it may match
};

class pattern_generator {
public:
   pattern_generator(random_source& r, const grammar& g) : m_random(r), m_grammar(g) {}

   // A new pattern; `sample` receives a text it may match.
   std::string generate(std::string& sample)
   {
      m_closed.clear();
      m_samples.assign(1, std::string());
      const piece p = alternatives(context(), 0);
      sample = p.sample;
      return p.text;
   }

private:
   // Where in the pattern a piece is generated.
   struct context {
      bool in_repeat = false;  // inside a repeated group: no back-references
      bool no_capture = false; // inside an atomic group, a look-around or a possessive repeat
   };

   enum : unsigned { max_depth = 3, max_groups = 9 };

   piece alternatives(const context& c, unsigned depth)
   {
      piece p = sequence(c, depth);
      if (!m_grammar.alternation)
         return p;
      while (m_random.chance(25)) {
         const piece q = sequence(c, depth);
         p.text += "|" + q.text;
         p.nullable = p.nullable || q.nullable;
         if (m_random.chance(50))
            p.sample = q.sample;
      }
      return p;
   }

   piece sequence(const context& c, unsigned depth)
   {
      piece p = {"", true, ""};
      const unsigned n = 1 + m_random.below(depth == 0 ? 4 : 3);
      for (unsigned i = 0; i < n; ++i) {
         const piece q = item(c, depth);
         p.text += q.text;
         p.nullable = p.nullable && q.nullable;
         p.sample += q.sample;
      }
      return p;
   }

   // An atom with an optional quantifier.  The quantifier is chosen first,
   // so that the atom knows whether it will be repeated; it is dropped when
   // the atom cannot take it (an assertion, a back-reference) or turns out
   // to be nullable (an excluded construct).
   piece item(const context& c, unsigned depth)
   {
      unsigned low = 1, high = 1;
      const std::string quant = m_random.chance(40) ? quantifier(low, high) : std::string();
      const bool possessive = quant.size() > 1 && quant.back() == '+';
      context inner = c;
      inner.in_repeat = c.in_repeat || high > 1;
      inner.no_capture = c.no_capture || possessive;
      bool single = false;
      bool repeatable = true;
      piece a = atom(inner, depth, single, repeatable);
      if (quant.empty() || a.nullable || !repeatable || (!single && !m_grammar.group_repeats))
         return a;
      a.text += quant;
      a.nullable = low == 0;
      const unsigned times = low + m_random.below(1 + std::min(high, low + 2) - low);
      std::string sample;
      for (unsigned i = 0; i < times; ++i)
         sample += a.sample;
      a.sample = sample;
      return a;
   }

   // A quantifier and the bounds it gives (an unbounded one counts as 9).
   std::string quantifier(unsigned& low, unsigned& high)
   {
      static const struct {
         const char* text;
         unsigned    low, high;
      } bases[] = {{"*", 0, 9},     {"+", 1, 9},     {"?", 0, 1},     {"{2}", 2, 2},  {"{1,2}", 1, 2},
                   {"{0,3}", 0, 3}, {"{2,}", 2, 9},  {"{1}", 1, 1},   {"{0,1}", 0, 1}};
      const unsigned pick = m_random.below(9);
      std::string q = bases[pick].text;
      low = bases[pick].low;
      high = bases[pick].high;
      const unsigned suffix = m_random.below(6);
      if (suffix == 0 && m_grammar.lazy)
         q += "?";
      else if (suffix == 1 && m_grammar.possessive)
         q += "+";
      return q;
   }

   char letter() { return "abc"[m_random.below(3)]; }

   piece literal()
   {
      const std::string s(1, letter());
      return {s, false, s};
   }

   // A class and one of its members.
   piece char_class()
   {
      static const struct {
         const char* text;
         const char* members;
      } classes[] = {{"[ab]", "ab"}, {"[^a]", "bc-"}, {"[a-c]", "abc"}, {"[bc]", "bc"}, {"[^bc]", "a-"}, {".", "abc-"},
                   {"\\w", "abc"}, {"\\W", "-"}, {"[[:alpha:]]", "abc"}, {"\\S", "abc-"}, {"[\\w-]", "abc-"}, {"[^\\W]", "abc"}};
      const unsigned pick = m_random.below(sizeof classes / sizeof classes[0]);
      const std::string members = classes[pick].members;
      return {classes[pick].text, false, std::string(1, members[m_random.below(static_cast<unsigned>(members.size()))])};
   }

   piece atom(const context& c, unsigned depth, bool& single, bool& repeatable)
   {
      const unsigned roll = m_random.below(depth >= max_depth ? 40 : 100);
      single = roll < 40;
      if (roll < 25)
         return literal();
      if (roll < 40)
         return char_class();
      if (roll < 50) {
         repeatable = false;
         return assertion();
      }
      if (roll < 56 && m_grammar.backrefs && !c.in_repeat && !m_closed.empty()) {
         // Not repeated: a reference to an empty capture would be an
         // empty iteration.
         repeatable = false;
         const int n = m_closed[m_random.below(static_cast<unsigned>(m_closed.size()))];
         return {"\\" + std::to_string(n), true, m_samples[static_cast<std::size_t>(n)]};
      }
      if (roll < 60) {
         const piece a = literal(), b = literal();
         return {a.text + b.text, false, a.sample + b.sample};
      }
      if (roll < 75 && !c.no_capture && m_samples.size() <= max_groups)
         return capture(c, depth);
      if (roll < 82 && m_grammar.groups_ex)
         return group("(?:", c, depth);
      if (roll < 87 && m_grammar.atomic) {
         context inner = c;
         inner.no_capture = true;
         return group("(?>", inner, depth);
      }
      if (roll < 94 && m_grammar.look_ahead) {
         context inner = c;
         inner.no_capture = true;
         repeatable = false;
         piece p = group(m_random.chance(50) ? "(?=" : "(?!", inner, depth);
         p.nullable = true;
         p.sample.clear();
         return p;
      }
      if (m_grammar.look_behind) {
         repeatable = false;
         return look_behind();
      }
      single = true;
      return literal();
   }

   piece capture(const context& c, unsigned depth)
   {
      const std::size_t number = m_samples.size();
      m_samples.push_back(std::string());
      const piece body = alternatives(c, depth + 1);
      // Closed only now: the group may not refer to itself.
      m_closed.push_back(static_cast<int>(number));
      m_samples[number] = body.sample;
      return {"(" + body.text + ")", body.nullable, body.sample};
   }

   piece group(const char* open, const context& c, unsigned depth)
   {
      const piece body = alternatives(c, depth + 1);
      return {open + body.text + ")", body.nullable, body.sample};
   }

   piece assertion()
   {
      switch (m_random.below(4)) {
      case 0: return {"^", true, ""};
      case 1: return {"$", true, ""};
      case 2: return {"\\b", true, ""};
      default: {
         // Never at the end of the text: a literal follows.
         const piece p = literal();
         return {"\\B" + p.text, false, p.sample};
      }
      }
   }

   // A body of one to three single characters: its width is fixed.
   piece look_behind()
   {
      std::string body;
      const unsigned n = 1 + m_random.below(3);
      for (unsigned i = 0; i < n; ++i)
         body += m_random.chance(60) ? literal().text : char_class().text;
      return {(m_random.chance(50) ? "(?<=" : "(?<!") + body + ")", true, ""};
   }

   random_source&           m_random;  // shared with the subject generator
   const grammar&           m_grammar; // what may be used
   std::vector<int>         m_closed;  // groups closed so far, the back-reference targets
   std::vector<std::string> m_samples; // per group number (from 1), the sample of its body
};

// A subject: mostly the pattern's sample with a little around it or a
// character changed (now and then to upper case, for the patterns that
// ignore case), sometimes anything; never a line break.
std::string make_subject(random_source& r, const std::string& sample)
{
   static const char alphabet[] = "abc-";
   const auto random_text = [&r](unsigned n) {
      std::string s;
      for (unsigned i = 0; i < n; ++i)
         s += alphabet[r.below(4)];
      return s;
   };
   const unsigned kind = r.below(5);
   if (kind == 0)
      return random_text(r.below(9));
   std::string s = random_text(r.below(3)) + sample + random_text(r.below(3));
   if (kind == 1 && !s.empty())
      s[r.below(static_cast<unsigned>(s.size()))] = alphabet[r.below(4)];
   if (kind == 2 && !s.empty()) {
      char& c = s[r.below(static_cast<unsigned>(s.size()))];
      if (c >= 'a' && c <= 'z')
         c = static_cast<char>(c - 'a' + 'A');
   }
   return s;
}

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
