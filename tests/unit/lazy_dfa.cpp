// The lazy DFA in front of the backtracker: which programs it serves, and a
// differential test that runs every search twice, once as usual and once
// with the DFA switched off for the expression, and wants the same answer
// (found or not, every group, prefix and suffix) over random patterns in
// Perl and POSIX syntax, random subjects with line breaks, random match
// flags, sub-ranges with text before them, whole-text matching, iteration
// and wide text.
#include <morvik/regex.hpp>

#include <gtest/gtest.h>

#include "pattern_generator.hpp"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace rc = morvik::regex_constants;
using morvik::re_detail::lazy_dfa_disable;
using morvik::re_detail::lazy_dfa_serves;

namespace {

TEST(LazyDfa, ServesTheRegularPrograms)
{
   static const struct {
      const char*            pattern;
      rc::syntax_option_type options;
      bool                   served;
   } cases[] = {
      {"abc", rc::perl, true},
      {"a(b|c)*d", rc::perl, true},
      {"^(a+)+$", rc::perl, true},
      {"(.*?,){13}z", rc::perl, true},
      {"\\b(?:(\\w{6})|(\\w{5}))\\b", rc::perl, true},
      {"\\Aab\\z|\\<x\\>|\\Bq", rc::perl, true},
      {"a{2,5}?b[[:alpha:]]+", rc::perl | rc::icase, true},
      {"a(?i)b(?-i)c", rc::perl, true},
      {"(a|b)*c", rc::extended, true},
      {"x{1001}", rc::perl, false},     // too many counts to follow
      {"(a|)*b", rc::perl, false},      // an iteration can be empty
      {"(a*)+b", rc::perl, false},
      {"(a)\\1", rc::perl, false},      // back-reference
      {"a(?=b)", rc::perl, false},      // look-ahead
      {"(?<=a)b", rc::perl, false},     // look-behind
      {"(?>a+)b", rc::perl, false},     // independent group
      {"a++b", rc::perl, false},        // possessive repeat
      {"(a)?(?(1)b|c)", rc::perl, false},
      {"a(?R)?b", rc::perl, false},     // recursion
      {"a\\Kb", rc::perl, false},
      {"\\Ga", rc::perl, false},
      {"a\\Z", rc::perl, false},
      {"\\X", rc::perl, false},
   };
   for (const auto& c : cases) {
      const morvik::regex e(c.pattern, c.options);
      EXPECT_EQ(lazy_dfa_serves(e), c.served) << c.pattern;
   }
   const morvik::wregex w(L"a[\u0100-\u0200]+b");
   EXPECT_TRUE(lazy_dfa_serves(w));
   EXPECT_TRUE(morvik::regex_search(L"xa\u0150\u0101b", w));
   EXPECT_FALSE(morvik::regex_search(L"xa\u0150\u0201b", w));
}

// A leading single-character repeat of at most one required character,
// then the match: every start the map admits is a match, so the search
// skips the DFA's pass and runs the backtracker's loop alone.
TEST(LazyDfa, SingleRunsSkipThePass)
{
   static const struct {
      const char* pattern;
      bool        single;
   } cases[] = {
      {"\\w+", true},      {"a*", true},        {"[a-z]+?", true}, {"(?:\\d+)", true},
      {"\\d{2,}", false},  {"(\\w+)", false}, {"\\w+b", false}, {"a", false},
      {"\\b\\w+", false},
   };
   for (const auto& c : cases) {
      const morvik::regex e(c.pattern);
      EXPECT_EQ(e.get_data().m_single_run, c.single) << c.pattern;
   }
}

TEST(LazyDfa, NestedQuantifiersAnswerWithoutTheStateLimit)
{
   const morvik::regex e("^(a+)+$");
   const std::string text = std::string(20, 'a') + "!";
   morvik::smatch m;
   EXPECT_FALSE(morvik::regex_search(text, m, e));
   EXPECT_FALSE(morvik::regex_match(text, e));
   // The backtracker alone runs into its limit on the same search.
   lazy_dfa_disable(e, true);
   EXPECT_THROW(morvik::regex_search(text, m, e), std::runtime_error);
   lazy_dfa_disable(e, false);

   const std::string yes(5000, 'a');
   ASSERT_TRUE(morvik::regex_search(yes, m, e));
   EXPECT_EQ(m.length(1), 5000);
   EXPECT_TRUE(morvik::regex_match(yes, e));
}

// Where only the whole match is asked for (no group, or match_nosubs),
// the DFA finds it alone: matches the backtracker reaches only after an
// exponential search are found in one pass, in Perl and POSIX rules, and
// a walk over a long text is linear.
TEST(LazyDfa, WholeMatchesNeedNoBacktracker)
{
   static const struct {
      const char*            pattern;
      rc::syntax_option_type options;
      std::size_t            as;     // text: this many a's, then "!"
      long                   position, length;
   } cases[] = {
      {"(?:a|a)+b|a", rc::perl, 30, 0, 1},       // the first branch fails after 2^30 paths
      {"(?:a|a)+b|a+!", rc::perl, 30, 0, 31},
      {"(?:a+)+b|a*", rc::perl, 30, 0, 30},
      {"(a|a)+b|a", rc::perl, 30, 0, 1},        // a group, but match_nosubs below
      {"(a|aa)+(b|!)", rc::extended, 30, 0, 31},  // POSIX: the longest from the leftmost start
      {"(a+)+c|a*", rc::extended, 30, 0, 30},
      {"x|(?:a+)+b|a{3}", rc::perl, 30, 0, 3},
   };
   for (const auto& c : cases) {
      const morvik::regex e(c.pattern, c.options);
      const std::string text = std::string(c.as, 'a') + "!";
      morvik::smatch m;
      ASSERT_TRUE(morvik::regex_search(text, m, e, rc::match_nosubs)) << c.pattern;
      EXPECT_EQ(m.position(0), c.position) << c.pattern;
      EXPECT_EQ(m.length(0), c.length) << c.pattern;
      // The backtracker alone runs into its limit on the same search.
      lazy_dfa_disable(e, true);
      EXPECT_THROW(morvik::regex_search(text, m, e, rc::match_nosubs), std::runtime_error) << c.pattern;
      lazy_dfa_disable(e, false);
   }
   const morvik::regex walk("a*a*b|a");
   const std::string many(20000, 'a');
   EXPECT_EQ(morvik::regex_replace(many, walk, std::string("-")), std::string(20000, '-'));
}

TEST(LazyDfa, SmallCacheIsClearedAndStillAnswers)
{
   // (.*?,){13}z keeps a count per thread: about 24 states, of which a
   // cache of 16 KiB holds fewer than half.
   const morvik::regex e("(.*?,){13}z");
   morvik::re_detail::lazy_dfa_set_cache_limit(e, 16384);
   std::string text;
   for (int i = 0; i < 200; ++i)
      text += "ab,c,,d,";
   morvik::smatch m;
   // The backtracker alone gives up on this one.
   EXPECT_FALSE(morvik::regex_search(text, m, e));
   const std::string yes = text.substr(0, 40) + "z";
   ASSERT_TRUE(morvik::regex_search(yes, m, e));
   EXPECT_EQ(m.position(0), 0);
   EXPECT_EQ(m.length(0), static_cast<long>(yes.size()));
}

std::string search_once(const morvik::regex& e, const std::string& s, std::size_t from, rc::match_flag_type f);

// Threads searching one expression at once each take a cache of their own
// from its pool (or a fresh one when all are out): the answers are those
// of a separate expression left to the backtracker, also while the small
// caches keep being cleared.
TEST(LazyDfa, ThreadsShareOneExpression)
{
   const char* pattern = "\\b(?:(\\w{6})|(\\w{5}))\\b|(.*?,){3}z";
   const morvik::regex shared(pattern);
   const morvik::regex reference(pattern);
   lazy_dfa_disable(reference, true);
   morvik::re_detail::lazy_dfa_set_cache_limit(shared, 8192);
   std::vector<std::string> texts;
   morvik_test::random_source r(42);
   for (int i = 0; i < 64; ++i) {
      std::string t;
      for (unsigned n = 4 + r.below(40); n; --n)
         t += "ab ,cdefgz"[r.below(10)];
      texts.push_back(t);
   }
   std::vector<std::string> expected;
   for (const std::string& t : texts)
      expected.push_back(search_once(reference, t, 0, rc::match_default));
   std::vector<int> wrong(8, 0);
   std::vector<std::thread> threads;
   for (int k = 0; k < 8; ++k) {
      threads.emplace_back([&, k] {
         for (int round = 0; round < 50; ++round) {
            for (std::size_t i = 0; i < texts.size(); ++i) {
               const std::size_t j = (i + static_cast<std::size_t>(k) * 7) % texts.size();
               if (search_once(shared, texts[j], 0, rc::match_default) != expected[j])
                  ++wrong[static_cast<std::size_t>(k)];
            }
         }
      });
   }
   for (std::thread& t : threads)
      t.join();
   for (int k = 0; k < 8; ++k)
      EXPECT_EQ(wrong[static_cast<std::size_t>(k)], 0) << "thread " << k;
}

// ------------------------------------------------------------ differential

std::string describe(bool found, const morvik::cmatch& m, const char* base)
{
   std::ostringstream os;
   os << (found ? "match" : "no match") << " size " << m.size();
   if (!found) {
      for (std::size_t i = 1; i < m.size(); ++i)
         os << (m[static_cast<int>(i)].matched ? " matched?" : "");
      return os.str();
   }
   for (int i = -2; i < static_cast<int>(m.size()); ++i) {
      const auto& s = m[i];
      if (s.matched || i < 0)
         os << " " << i << ":" << (s.first - base) << "," << (s.second - base) << (s.matched ? "" : "u");
      else
         os << " " << i << ":-";
   }
   return os.str();
}

struct outcome {
   std::string text;
   bool        limit = false;
};

template <class Run>
outcome run_guarded(const Run& run)
{
   outcome o;
   try {
      o.text = run();
   } catch (const std::runtime_error&) {
      o.limit = true;
   }
   return o;
}

// Wide text: the same subject with now and then a code unit beyond 0xFF (a
// letter, a line separator) in place of a character.
std::string wide_search(const morvik::wregex& e, const std::string& s, std::size_t from, rc::match_flag_type f,
                        unsigned salt)
{
   std::wstring w(s.begin(), s.end());
   static const wchar_t beyond[] = {L'\u0100', L'\u2028', L'\u0130', L'\u03a3'};
   if (!w.empty() && salt % 3 == 0)
      w[salt % w.size()] = beyond[salt % 4];
   morvik::wcmatch m;
   const wchar_t* b = w.data();
   const bool found = morvik::regex_search(b + from, b + w.size(), m, e, f, b);
   std::ostringstream os;
   os << found << " " << m.size();
   if (found) {
      for (int i = -2; i < static_cast<int>(m.size()); ++i)
         os << " " << m[i].matched << ":" << (m[i].first - b) << "," << (m[i].second - b);
   }
   return os.str();
}

std::string search_once(const morvik::regex& e, const std::string& s, std::size_t from, rc::match_flag_type f)
{
   morvik::cmatch m;
   const char* b = s.data();
   const bool found = morvik::regex_search(b + from, b + s.size(), m, e, f, b);
   return describe(found, m, b);
}

std::string match_once(const morvik::regex& e, const std::string& s, rc::match_flag_type f)
{
   morvik::cmatch m;
   const char* b = s.data();
   const bool found = morvik::regex_match(b, b + s.size(), m, e, f);
   return describe(found, m, b);
}

std::string iterate(const morvik::regex& e, const std::string& s, rc::match_flag_type f)
{
   std::ostringstream os;
   const char* b = s.data();
   int n = 0;
   for (morvik::cregex_iterator i(b, b + s.size(), e, f), end; i != end && n < 20; ++i, ++n)
      os << "[" << describe(true, *i, b) << "]";
   return os.str();
}

rc::match_flag_type random_flags(morvik_test::random_source& r)
{
   static const rc::match_flag_type all[] = {
      rc::match_not_bol,         rc::match_not_eol,      rc::match_not_bob,     rc::match_not_eob,
      rc::match_not_bow,         rc::match_not_eow,      rc::match_prev_avail,  rc::match_single_line,
      rc::match_not_dot_newline, rc::match_not_dot_null, rc::match_any,         rc::match_continuous,
      rc::match_nosubs,          rc::match_not_initial_null};
   rc::match_flag_type f = rc::match_default;
   for (rc::match_flag_type one : all) {
      if (r.chance(12))
         f |= one;
   }
   return f;
}

// Line breaks, a NUL, a space and upper case where the generator's subjects
// have none.
std::string roughen(morvik_test::random_source& r, std::string s)
{
   static const char extra[] = {'\n', '\r', ' ', 'A', '\0', 'B', '_'};
   const unsigned n = r.below(3);
   for (unsigned i = 0; i < n; ++i) {
      const std::size_t at = r.below(static_cast<unsigned>(s.size() + 1));
      if (r.chance(20))
         s.insert(at, "\r\n");
      else
         s.insert(at, 1, extra[r.below(sizeof extra)]);
   }
   return s;
}

// POSIX extended patterns: letters, sets, the dot, groups, alternation,
// repeats and anchors.
std::string posix_pattern(morvik_test::random_source& r, unsigned depth, std::string& sample)
{
   std::string p;
   const unsigned n = 1 + r.below(3);
   for (unsigned i = 0; i < n; ++i) {
      std::string atom, atom_sample;
      const unsigned roll = r.below(depth >= 2 ? 70 : 100);
      if (roll < 35) {
         atom = std::string(1, "abc"[r.below(3)]);
         atom_sample = atom;
      } else if (roll < 50) {
         static const char* sets[] = {"[ab]", "[^a]", ".", "[[:alpha:]]", "[b-c]"};
         atom = sets[r.below(5)];
         atom_sample = "b";
      } else if (roll < 60) {
         atom = r.chance(50) ? "^" : "$";
      } else if (roll < 70) {
         atom = "\\" + std::string(1, "<>`'bB"[r.below(6)]);
      } else {
         atom = "(" + posix_pattern(r, depth + 1, atom_sample) + ")";
      }
      if (roll < 50 || roll >= 70) {
         static const char* reps[] = {"", "", "*", "+", "?", "{2}", "{1,3}", "{0,2}"};
         const char* q = reps[r.below(8)];
         atom += q;
         if (*q == '*' || *q == '?' || (*q == '{' && q[1] == '0'))
            atom_sample.clear();
      }
      p += atom;
      sample += atom_sample;
   }
   if (r.chance(20)) {
      std::string other;
      p += "|" + posix_pattern(r, depth + 1, other);
   }
   return p;
}

// The Perl generator without the constructs the DFA never serves, with an
// anchor or an option switch now and then at either end.
std::string perl_pattern(morvik_test::pattern_generator& gen, morvik_test::random_source& r, std::string& sample)
{
   static const char* ends[] = {"", "", "", "", "^", "$", "\\A", "\\z", "\\<", "\\>", "\\b", "\\B", "(?i)", "(?s)", "(?m)", ".*", "\\n"};
   const unsigned k = sizeof ends / sizeof ends[0];
   return std::string(ends[r.below(k)]) + gen.generate(sample) + ends[r.below(k)];
}

unsigned pattern_count()
{
   const char* n = std::getenv("MORVIK_LAZY_DFA_PATTERNS");
   return n ? static_cast<unsigned>(std::strtoul(n, nullptr, 10)) : 2500;
}

std::uint64_t seed_offset()
{
   const char* s = std::getenv("MORVIK_LAZY_DFA_SEED");
   return s ? std::strtoull(s, nullptr, 10) : 0;
}

struct tally {
   unsigned served = 0, patterns = 0, searches = 0, differences = 0;
};

void compare_engines(const morvik::regex& e, const morvik::wregex& we, const std::string& pattern,
                     morvik_test::random_source& r, const std::string& sample, tally& t)
{
   ++t.patterns;
   if (!lazy_dfa_serves(e))
      return;
   ++t.served;
   for (unsigned k = 0; k < 4; ++k) {
      const std::string subject = roughen(r, morvik_test::make_subject(r, sample));
      const rc::match_flag_type f = random_flags(r);
      const std::size_t from = subject.empty() ? 0 : r.below(static_cast<unsigned>(subject.size() + 1));
      // match_prev_avail promises a character before the start.
      const rc::match_flag_type at_start = f & ~rc::match_prev_avail;
      const rc::match_flag_type at_from = from ? f : at_start;
      const unsigned salt = r.next();
      const auto both = [&](const char* what, const auto& run) {
         lazy_dfa_disable(e, false);
         lazy_dfa_disable(we, false);
         const outcome fast = run_guarded(run);
         lazy_dfa_disable(e, true);
         lazy_dfa_disable(we, true);
         const outcome slow = run_guarded(run);
         lazy_dfa_disable(e, false);
         lazy_dfa_disable(we, false);
         ++t.searches;
         // The backtracker may give up where the DFA answers; nothing else
         // may differ.
         if (slow.limit)
            return;
         if (fast.limit || fast.text != slow.text) {
            if (++t.differences <= 10)
               ADD_FAILURE() << what << " /" << pattern << "/ flags " << static_cast<unsigned>(f) << " subject \""
                             << subject << "\" from " << from << "\n  dfa:          "
                             << (fast.limit ? "limit" : fast.text) << "\n  backtracker:  " << slow.text;
         }
      };
      both("search", [&] { return search_once(e, subject, 0, at_start); });
      both("search from", [&] { return search_once(e, subject, from, at_from); });
      both("exists", [&] {
         const char* b = subject.data();
         const auto quick = morvik::re_detail::lazy_dfa_search(b + from, b + subject.size(), e, at_from);
         if (quick != morvik::re_detail::lazy_dfa_gave_up)
            return std::string(quick == morvik::re_detail::lazy_dfa_match ? "yes" : "no");
         return std::string(morvik::regex_search(b + from, b + subject.size(), e, at_from) ? "yes" : "no");
      });
      {
         // Where the first match to end ends: there is one exactly when the
         // backtracker finds one, and it ends no later than the leftmost
         // match the backtracker reports (nor before the search starts).
         const char* b = subject.data();
         const char* const last = b + subject.size();
         const char* end = nullptr;
         const auto quick = morvik::re_detail::lazy_dfa_first_end(b + from, last, e, at_from, end);
         lazy_dfa_disable(e, true);
         morvik::cmatch m;
         const outcome slow = run_guarded([&] {
            return std::string(morvik::regex_search(b + from, last, m, e, at_from) ? "yes" : "no");
         });
         lazy_dfa_disable(e, false);
         if (quick != morvik::re_detail::lazy_dfa_gave_up && !slow.limit) {
            ++t.searches;
            const bool found = quick == morvik::re_detail::lazy_dfa_match;
            const bool ok = found == (slow.text == "yes") &&
                            (!found || (end >= b + from && end <= last && end <= m[0].second));
            if (!ok && ++t.differences <= 10)
               ADD_FAILURE() << "first end /" << pattern << "/ flags " << static_cast<unsigned>(at_from)
                             << " subject \"" << subject << "\" from " << from << "\n  dfa: "
                             << (found ? std::to_string(end - b) : std::string("none"))
                             << "\n  backtracker: " << slow.text
                             << (slow.text == "yes" ? " ending at " + std::to_string(m[0].second - b) : "");
         }
      }
      // Only the whole match asked for: the DFA's answer alone, where the
      // backtracker, stopping at the first start that matches, is the
      // reference for where the match begins and ends.
      both("search, whole match only", [&] { return search_once(e, subject, from, at_from | rc::match_nosubs); });
      both("iterate, whole match only",
           [&] { return iterate(e, subject, (at_start & ~rc::match_continuous) | rc::match_nosubs); });
      both("match", [&] { return match_once(e, subject, at_start & ~rc::match_continuous); });
      both("iterate", [&] { return iterate(e, subject, at_start & ~rc::match_continuous); });
      if (we.status() == 0)
         both("wide search", [&] { return wide_search(we, subject, from, at_from, salt); });
   }
}

TEST(LazyDfa, AgreesWithTheBacktrackerOnPerlPatterns)
{
   morvik_test::random_source r(0x1a2b3c4d + seed_offset());
   const morvik_test::grammar g = {true, true, true, false, false, false, false, false, true};
   morvik_test::pattern_generator gen(r, g);
   static const rc::syntax_option_type options[] = {rc::perl, rc::perl | rc::icase, rc::perl | rc::no_mod_m,
                                                    rc::perl | rc::mod_s, rc::perl | rc::no_mod_s};
   tally t;
   for (unsigned i = 0, n = pattern_count(); i < n; ++i) {
      std::string sample;
      const std::string pattern = perl_pattern(gen, r, sample);
      const rc::syntax_option_type o = options[r.below(5)] | rc::no_except;
      const morvik::regex e(pattern, o);
      if (e.status() != 0)
         continue;
      const morvik::wregex we(std::wstring(pattern.begin(), pattern.end()), o);
      compare_engines(e, we, pattern, r, sample, t);
   }
   EXPECT_EQ(t.differences, 0u);
   std::printf("%u of %u patterns served, %u searches compared\n", t.served, t.patterns, t.searches);
   // Most of these patterns are the DFA's.
   EXPECT_GT(t.served * 2, t.patterns);
}

TEST(LazyDfa, AgreesWithTheBacktrackerOnPosixPatterns)
{
   morvik_test::random_source r(0x5e6f7a8b + seed_offset());
   static const rc::syntax_option_type options[] = {rc::extended, rc::extended | rc::icase, rc::egrep,
                                                    rc::extended | rc::no_mod_m};
   tally t;
   for (unsigned i = 0, n = pattern_count(); i < n; ++i) {
      std::string sample;
      const std::string pattern = posix_pattern(r, 0, sample);
      const rc::syntax_option_type o = options[r.below(4)] | rc::no_except;
      const morvik::regex e(pattern, o);
      if (e.status() != 0)
         continue;
      const morvik::wregex we(std::wstring(pattern.begin(), pattern.end()), o);
      compare_engines(e, we, pattern, r, sample, t);
   }
   EXPECT_EQ(t.differences, 0u);
   std::printf("%u of %u patterns served, %u searches compared\n", t.served, t.patterns, t.searches);
   EXPECT_GT(t.served * 2, t.patterns);
}

// Expressions that start only at line starts skip from separator to
// separator over contiguous text (texts long enough for the vector scans):
// every separator, lines that start with a match or just miss it, the
// scan's first position inside a line and right after a separator.
TEST(LazyDfa, LineAnchoredSearchesAgreeWithTheBacktracker)
{
   morvik_test::random_source r(0x11e5 + seed_offset());
   static const char* const bodies[] = {"[A-Z][a-z]+ [A-Z]", "a+b", "", "b|ab", "[^\\n]*c", "(a)(b)?", "\\w+$",
                                        "(?i)ab", ".*a", "\\s", "a{2,3}"};
   static const rc::syntax_option_type options[] = {rc::perl, rc::perl | rc::icase, rc::extended, rc::perl | rc::mod_s};
   static const rc::match_flag_type flag_sets[] = {rc::match_default,     rc::match_not_bol,  rc::match_prev_avail,
                                                   rc::match_not_null,    rc::match_nosubs,   rc::match_not_dot_newline,
                                                   rc::match_single_line, rc::match_any};
   unsigned line_kind = 0, differences = 0;
   for (unsigned i = 0; i < 600; ++i) {
      const std::string pattern = std::string(r.chance(50) ? "^" : "(?m)^") + bodies[r.below(11)];
      const rc::syntax_option_type o = options[r.below(4)] | rc::no_except;
      const morvik::regex e(pattern, o);
      if (e.status() != 0 || !lazy_dfa_serves(e))
         continue;
      line_kind += e.get_data().m_restart_type == morvik::regbase::restart_line;
      for (unsigned k = 0; k < 6; ++k) {
         std::string subject;
         const std::size_t n = 32 + r.below(160);
         while (subject.size() < n)
            subject += "aAbBc Zz\n\r\f"[r.below(r.chance(20) ? 11 : 8)];
         const std::size_t from = r.below(static_cast<unsigned>(subject.size() / 2));
         rc::match_flag_type f = flag_sets[r.below(8)];
         if (from == 0)
            f &= ~static_cast<rc::match_flag_type>(rc::match_prev_avail);
         for (int pass = 0; pass < 2; ++pass) {
            const auto run = [&] {
               return pass == 0 ? search_once(e, subject, from, f) : iterate(e, subject, f & ~rc::match_prev_avail);
            };
            lazy_dfa_disable(e, false);
            const outcome fast = run_guarded(run);
            lazy_dfa_disable(e, true);
            const outcome slow = run_guarded(run);
            lazy_dfa_disable(e, false);
            if (!slow.limit && (fast.limit || fast.text != slow.text) && ++differences <= 10)
               ADD_FAILURE() << "/" << pattern << "/ " << o << " flags " << f << " from " << from << " on \""
                             << subject << "\"\n  dfa:          " << fast.text << "\n  backtracker:  " << slow.text;
         }
      }
   }
   EXPECT_EQ(differences, 0u);
   EXPECT_GT(line_kind, 200u);
}

} // namespace
