// Runs the public regex suites (AT&T/Fowler, Spencer, Perl's re_tests,
// PCRE2's testinput1), converted to one tab-separated format, through the
// engine and compares every answer.
//
// The suites record other engines' answers.  Where this library answers
// differently on purpose, the case is listed with its reason in
// tests/data/conformance/<suite>.deviations; the test fails for any case
// that deviates without being listed, and for any listed case that no longer
// deviates, so the list always says exactly where we stand.
//
// The suites themselves are not part of the repository: the directory comes
// from MORVIK_CONFORMANCE_DIR, and the test skips when it is absent.
#include <morvik/regex.hpp>

#include <gtest/gtest.h>

#include "system_regex_names.hpp"
#include "widen.hpp"

#include <morvik/cregex.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace rc = morvik::regex_constants;

namespace {

struct suite_case {
   std::string id;
   std::string syntax;  // perl, ere, bre
   std::string flags;   // letters of imsx, or empty
   std::string pattern; // unescaped
   std::string subject; // unescaped
   std::string expect;  // nomatch, error, or spans
};

std::string unescape(const std::string& s)
{
   std::string out;
   for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] != '\\' || i + 1 == s.size()) {
         out += s[i];
         continue;
      }
      const char c = s[++i];
      switch (c) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 'x':
         if (i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
         } else {
            out += "\\x";
         }
         break;
      default: out += '\\'; out += c; break;
      }
   }
   return out;
}

std::vector<std::string> split_tabs(const std::string& line)
{
   std::vector<std::string> fields;
   std::string::size_type start = 0;
   for (;;) {
      std::string::size_type tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos)
         return fields;
      start = tab + 1;
   }
}

// Lines that are not six tab-separated fields are counted in `malformed`.
std::vector<suite_case> load_suite(const std::string& path, std::size_t& malformed)
{
   malformed = 0;
   std::vector<suite_case> cases;
   std::ifstream in(path.c_str(), std::ios::binary);
   std::string line;
   while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r')
         line.pop_back();
      if (line.empty() || line[0] == '#')
         continue;
      std::vector<std::string> f = split_tabs(line);
      if (f.size() != 6) {
         ++malformed;
         continue;
      }
      suite_case c;
      c.id = f[0];
      c.syntax = f[1];
      c.flags = f[2] == "-" ? std::string() : f[2];
      c.pattern = unescape(f[3]);
      c.subject = unescape(f[4]);
      c.expect = f[5];
      cases.push_back(c);
   }
   return cases;
}

// id -> reason
std::map<std::string, std::string> load_deviations(const std::string& path)
{
   std::map<std::string, std::string> out;
   std::ifstream in(path.c_str(), std::ios::binary);
   std::string line;
   while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#')
         continue;
      std::string::size_type tab = line.find('\t');
      out[line.substr(0, tab)] = tab == std::string::npos ? std::string() : line.substr(tab + 1);
   }
   return out;
}

// The suites' own notation, so that a failure report stays one line a case
// and can be pasted back into a table.
std::string escape(const std::string& s)
{
   static const char digits[] = "0123456789ABCDEF";
   std::string out;
   for (char ch : s) {
      const unsigned char u = static_cast<unsigned char>(ch);
      switch (ch) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
         if (u < 0x20 || u > 0x7E) {
            out += "\\x";
            out += digits[u >> 4];
            out += digits[u & 15];
         } else {
            out += ch;
         }
      }
   }
   return out;
}

bool has(const std::string& flags, char c) { return flags.find(c) != std::string::npos; }

// The options and match flags that give a case's syntax and flags their
// meaning in this library.  Perl: ^ and $ are line anchors only under m
// (we need no_mod_m otherwise), the dot matches a newline only under s.
// POSIX: s means plain compilation (anchors only at the ends of the text),
// m means REG_NEWLINE.  Our REG_NEWLINE keeps the dot off line separators
// and leaves ^ and $ line anchors; a negated bracket expression still takes
// a newline, which no option changes, so a case that relied on that would
// deviate and be listed.
void options_for(const suite_case& c, rc::syntax_option_type& opts, rc::match_flag_type& mflags)
{
   mflags = rc::match_default;
   if (c.syntax == "perl") {
      opts = rc::perl;
      if (!has(c.flags, 'm'))
         opts |= rc::no_mod_m;
      opts |= has(c.flags, 's') ? rc::mod_s : rc::no_mod_s;
      if (has(c.flags, 'x'))
         opts |= rc::mod_x;
   } else {
      opts = c.syntax == "ere" ? rc::extended : rc::basic;
      if (has(c.flags, 'm'))
         mflags |= rc::match_not_dot_newline;
      else
         mflags |= rc::match_single_line;
   }
   if (has(c.flags, 'i'))
      opts |= rc::icase;
}

// Each byte of a case becomes the code unit of the same value, so that the
// wide engine sees the text the narrow one sees.
using morvik_test::widen;

// The engine's answer in the suites' notation, for either character type.
// Every exception is turned into an answer, so that one bad case cannot end
// the run.
// How a case is run: a search of the whole subject, whole-text matching,
// or a search that starts some way into the subject (see `from`).
enum class driver { search, whole_text, search_from };

// With driver::search_from the range starts `from` characters into the
// subject, with the subject's start as the base the matcher may look back
// to; spans are still measured from the subject's start.
template <class charT, class traits = morvik::c_regex_traits<charT> >
std::string engine_answer(const std::basic_string<charT>& pattern, const std::basic_string<charT>& subject,
                          rc::syntax_option_type opts, rc::match_flag_type mflags, driver how = driver::search,
                          std::size_t from = 0)
{
   typedef typename std::basic_string<charT>::const_iterator iterator;
   morvik::basic_regex<charT, traits> e;
   try {
      e.assign(pattern.data(), pattern.data() + pattern.size(), opts);
   } catch (const morvik::regex_error&) {
      return "error";
   } catch (const std::exception& ex) {
      return std::string("compile exception: ") + ex.what();
   }
   morvik::match_results<iterator> m;
   bool found;
   try {
      switch (how) {
      case driver::whole_text:
         found = morvik::regex_match(subject.begin(), subject.end(), m, e, mflags);
         break;
      case driver::search_from:
         found = morvik::regex_search(subject.begin() + static_cast<std::ptrdiff_t>(from), subject.end(), m, e,
                                      mflags, subject.begin());
         break;
      default:
         found = morvik::regex_search(subject.begin(), subject.end(), m, e, mflags);
         break;
      }
   } catch (const std::runtime_error& ex) {
      return std::string("runtime_error: ") + ex.what();
   } catch (const std::exception& ex) {
      return std::string("exception: ") + ex.what();
   }
   if (!found)
      return "nomatch";
   std::string out;
   for (std::size_t i = 0; i < m.size(); ++i) {
      if (i)
         out += ' ';
      if (m[i].matched)
         out += std::to_string(m[i].first - subject.begin()) + "," + std::to_string(m[i].second - subject.begin());
      else
         out += '-';
   }
   return out;
}

std::string run_case(const suite_case& c)
{
   rc::syntax_option_type opts;
   rc::match_flag_type mflags;
   options_for(c, opts, mflags);
   return engine_answer(c.pattern, c.subject, opts, mflags);
}

// The same case through the locale traits (the traits behind RegEx).
std::string run_case_locale_traits(const suite_case& c)
{
   rc::syntax_option_type opts;
   rc::match_flag_type mflags;
   options_for(c, opts, mflags);
   return engine_answer<char, morvik::regex_traits<char, morvik::cpp_regex_traits<char> > >(c.pattern, c.subject,
                                                                                            opts, mflags);
}

// The first token of an answer: the whole match, or the word for no
// match, an error or an exception.
bool is_exception(const std::string& answer) { return answer.find(':') != std::string::npos; }

std::string whole_match(const std::string& answer)
{
   return answer.substr(0, answer.find(' '));
}

// The whole match with groups, or, where that search reached the matcher's
// limits, the suite's own answer: without groups the lazy DFA answers alone
// and reaches no limit, so it must find what the suite expects.
std::string run_case_whole_or_expected(const suite_case& c)
{
   const std::string answer = whole_match(run_case(c));
   return is_exception(answer) ? whole_match(c.expect) : answer;
}

// Under match_nosubs the groups are not recorded (unless the pattern reads
// them back), which must not change what the whole match is.
std::string run_case_nosubs_whole(const suite_case& c)
{
   rc::syntax_option_type opts;
   rc::match_flag_type mflags;
   options_for(c, opts, mflags);
   return whole_match(engine_answer(c.pattern, c.subject, opts, mflags | rc::match_nosubs));
}

bool any_case(const suite_case&) { return true; }


// regex_match's answer for a case: the whole subject must match.  Empty
// (no comparison) when a resource limit was hit: the two calls count their
// states differently.
std::string run_case_whole_text(const suite_case& c)
{
   rc::syntax_option_type opts;
   rc::match_flag_type mflags;
   options_for(c, opts, mflags);
   const std::string answer = engine_answer(c.pattern, c.subject, opts, mflags, driver::whole_text);
   return is_exception(answer) ? std::string() : answer;
}

// What regex_match must answer, judged from the search: the search's answer
// when it found the whole text (or an error), no match when it found
// nothing that starts at 0, and empty (no judgement) for a shorter match at
// 0 or a resource limit.
std::string whole_text_from_search(const suite_case& c)
{
   const std::string searched = run_case(c);
   const std::string whole = whole_match(searched);
   if (is_exception(searched))
      return std::string();
   if (searched == "error" || whole == "0," + std::to_string(c.subject.size()))
      return searched;
   if (whole == "nomatch" || whole.compare(0, 2, "0,") != 0)
      return "nomatch";
   return std::string();
}

// The search resumed where the first match starts.  Empty (no comparison)
// when the case has no match past 0, hits a resource limit, or uses \G
// (which holds where a search starts) or \K (which moves the reported
// start away from where the attempt began).
std::string run_case_resumed(const suite_case& c)
{
   const std::string first = run_case(c);
   if (first == "error" || first == "nomatch" || is_exception(first) || c.pattern.find("\\G") != std::string::npos ||
       c.pattern.find("\\K") != std::string::npos)
      return std::string();
   const std::size_t start = std::stoul(first);
   if (start == 0)
      return std::string();
   rc::syntax_option_type opts;
   rc::match_flag_type mflags;
   options_for(c, opts, mflags);
   const std::string again = engine_answer(c.pattern, c.subject, opts,
                                           mflags | rc::match_prev_avail | rc::match_continuous,
                                           driver::search_from, start);
   return is_exception(again) ? std::string() : again;
}

std::string run_case_if_resumable(const suite_case& c)
{
   return run_case_resumed(c).empty() ? std::string() : run_case(c);
}

// The whole pattern inside (?:...), for a pattern that compiles (the group
// could balance a stray parenthesis).  Under free spacing the group closes
// on a line of its own, after any comment.
std::string run_case_grouped(const suite_case& c)
{
   if (c.pattern.find("(?#") != std::string::npos || c.pattern.find("\\Q") != std::string::npos)
      return std::string(); // a comment or a quote would take in the closing parenthesis
   rc::syntax_option_type opts;
   rc::match_flag_type mflags;
   options_for(c, opts, mflags);
   return engine_answer("(?:" + c.pattern + (has(c.flags, 'x') ? "\n)" : ")"), c.subject, opts, mflags);
}

std::string run_case_if_it_compiles(const suite_case& c)
{
   const std::string answer = run_case(c);
   return answer == "error" ? std::string() : answer;
}

// The case compiled with the collate option turned the other way (on for
// Perl cases, off for the POSIX dialects, which have it).
std::string run_case_collate_flipped(const suite_case& c)
{
   rc::syntax_option_type opts;
   rc::match_flag_type mflags;
   options_for(c, opts, mflags);
   return engine_answer(c.pattern, c.subject, opts ^ rc::collate, mflags);
}

// A Perl case with flags, its flags written into the pattern as a leading
// (?imsx) group instead of passed as options.
bool has_inline_form(const suite_case& c)
{
   return c.syntax == "perl" && !c.flags.empty();
}

std::string run_case_inline(const suite_case& c)
{
   return engine_answer("(?" + c.flags + ")" + c.pattern, c.subject, rc::perl | rc::no_mod_m | rc::no_mod_s,
                        rc::match_default);
}

std::string run_case_wide(const suite_case& c)
{
   rc::syntax_option_type opts;
   rc::match_flag_type mflags;
   options_for(c, opts, mflags);
   return engine_answer(widen(c.pattern), widen(c.subject), opts, mflags);
}

// The C functions' flags for a POSIX case.  They have no single-line mode:
// without REG_NEWLINE, ^ and $ still match at line breaks, so a case with
// the s flag is compared with the generic engine under the default flags.
int c_flags_for(const suite_case& c)
{
   int f = c.syntax == "ere" ? morvik::REG_EXTENDED : morvik::REG_BASIC;
   if (has(c.flags, 'm'))
      f |= morvik::REG_NEWLINE;
   if (has(c.flags, 'i'))
      f |= morvik::REG_ICASE;
   return f;
}

// The generic engine's answer under the meaning regcompA gives c_flags_for.
std::string run_case_as_c_functions(const suite_case& c)
{
   rc::syntax_option_type opts;
   rc::match_flag_type mflags;
   options_for(c, opts, mflags);
   mflags &= ~rc::match_single_line;
   return engine_answer(c.pattern, c.subject, opts, mflags);
}

// regcompA/regexecA or regcompW/regexecW on a case.  REG_PEND and
// REG_STARTEND pass the whole pattern and subject, embedded NULs included.
// With a lead, the subject sits that many characters into the buffer and
// the range starts there; the spans, which the functions measure from the
// buffer, are reported from the subject's start.
template <class charT, class Record, class Compile, class Exec, class Free>
std::string c_answer(const std::basic_string<charT>& pattern, const std::basic_string<charT>& subject, int flags,
                     Compile compile, Exec exec, Free release, std::size_t lead = 0)
{
   Record r = Record();
   r.re_endp = pattern.c_str() + pattern.size();
   const int code = compile(&r, pattern.c_str(), flags | morvik::REG_PEND);
   if (code != 0)
      return "error";
   // The lead is a line feed and a word character, which a look at the
   // character before the range would notice.
   std::basic_string<charT> buffer;
   for (std::size_t i = 0; i < lead; ++i)
      buffer += static_cast<charT>(i % 2 ? 'a' : '\n');
   buffer += subject;
   std::vector<morvik::regmatch_t> spans(r.re_nsub + 1);
   spans[0].rm_so = static_cast<morvik::regoff_t>(lead);
   spans[0].rm_eo = static_cast<morvik::regoff_t>(buffer.size());
   const int found = exec(&r, buffer.c_str(), static_cast<morvik::regsize_t>(spans.size()), spans.data(),
                          morvik::REG_STARTEND);
   release(&r);
   if (found == morvik::REG_NOMATCH)
      return "nomatch";
   if (found != 0)
      return "regexec code " + std::to_string(found);
   std::string out;
   for (std::size_t i = 0; i < spans.size(); ++i) {
      if (i)
         out += ' ';
      if (spans[i].rm_so >= 0)
         out += std::to_string(spans[i].rm_so - static_cast<morvik::regoff_t>(lead)) + "," +
                std::to_string(spans[i].rm_eo - static_cast<morvik::regoff_t>(lead));
      else
         out += '-';
   }
   return out;
}

std::string run_case_narrow_c(const suite_case& c)
{
   return c_answer<char, morvik::regex_tA>(c.pattern, c.subject, c_flags_for(c), morvik::regcompA,
                                           morvik::regexecA, morvik::regfreeA);
}

std::string run_case_wide_c(const suite_case& c)
{
   return c_answer<wchar_t, morvik::regex_tW>(widen(c.pattern), widen(c.subject), c_flags_for(c),
                                              morvik::regcompW, morvik::regexecW, morvik::regfreeW);
}

std::string run_case_narrow_c_after_lead(const suite_case& c)
{
   return c_answer<char, morvik::regex_tA>(c.pattern, c.subject, c_flags_for(c), morvik::regcompA,
                                           morvik::regexecA, morvik::regfreeA, 4);
}

std::string run_case_wide_c_after_lead(const suite_case& c)
{
   return c_answer<wchar_t, morvik::regex_tW>(widen(c.pattern), widen(c.subject), c_flags_for(c),
                                              morvik::regcompW, morvik::regexecW, morvik::regfreeW, 4);
}

// Wide text gives code units above 0x7F a meaning of their own: U+0085 is a
// line separator, and \x{...} reaches 0xFFFF where a narrow pattern stops at
// 0x7F.  The classes of such characters also come from other tables (the
// wide C runtime, a std::locale), and wchar_t is 16 bits on Windows and 32
// bits here.  Cases that use them answer differently on purpose, so the
// comparisons between widths and between traits classes leave them out.
bool plain_ascii(const suite_case& c)
{
   for (const std::string* s : {&c.pattern, &c.subject})
      for (char ch : *s)
         if (static_cast<unsigned char>(ch) > 0x7F)
            return false;
   return c.pattern.find("\\x{") == std::string::npos;
}

// Compares an answer with a suite's expectation: the listed spans must agree,
// and groups beyond them must not take part unless the list ends in "...".
bool agrees(const std::string& expect, const std::string& actual)
{
   if (expect == "nomatch" || expect == "error")
      return actual == expect;
   std::vector<std::string> want, got;
   std::istringstream ws(expect), gs(actual);
   for (std::string t; ws >> t;)
      want.push_back(t);
   for (std::string t; gs >> t;)
      got.push_back(t);
   bool open_ended = !want.empty() && want.back() == "...";
   if (open_ended)
      want.pop_back();
   if (got.size() < want.size() || got.empty() || got[0] == "error" || got[0] == "nomatch")
      return false;
   for (std::size_t i = 0; i < want.size(); ++i)
      if (want[i] != got[i])
         return false;
   if (!open_ended)
      for (std::size_t i = want.size(); i < got.size(); ++i)
         if (got[i] != "-")
            return false;
   return true;
}

// Found by tests/CMakeLists.txt when the build is configured; empty when
// the suites are not on this machine.
std::string conformance_dir()
{
   return MORVIK_CONFORMANCE_DIR;
}

bool file_exists(const std::string& p)
{
   std::ifstream f(p.c_str());
   return static_cast<bool>(f);
}

std::string describe(const suite_case& c)
{
   return c.id + "\t" + c.syntax + "\t" + (c.flags.empty() ? "-" : c.flags) + "\t/" + escape(c.pattern) + "/ on \"" +
          escape(c.subject) + "\"";
}

class ConformanceSuite : public ::testing::TestWithParam<const char*> {
protected:
   // Loads the suite named by the parameter; false (after skipping) when
   // the suites are not on this machine.
   bool load()
   {
      m_name = GetParam();
      if (conformance_dir().empty()) {
         m_skip_reason = "no folder of public regex suites was configured (MORVIK_CONFORMANCE_DIR)";
         return false;
      }
      const std::string path = conformance_dir() + "/" + m_name + ".tsv";
      if (!file_exists(path)) {
         m_skip_reason = "conformance suite not found: " + path;
         return false;
      }
      std::size_t malformed;
      m_cases = load_suite(path, malformed);
      EXPECT_EQ(malformed, 0u) << "lines of " << path << " that are not six tab-separated fields";
      return true;
   }

   typedef std::string (*runner)(const suite_case&);

   // Over the cases that `take` accepts, `one` and `other` must give the
   // same answer; the failure lists every case where they do not.  A runner
   // that answers with an empty string leaves its case out.  Unless
   // `may_compare_none`, at least one case must have been compared.
   void expect_same_answers(const char* where, bool (*take)(const suite_case&), const char* one_name, runner one,
                            const char* other_name, runner other, bool may_compare_none = false) const
   {
      std::ostringstream report;
      std::size_t compared = 0, differing = 0;
      for (const suite_case& c : m_cases) {
         if (!take(c))
            continue;
         const std::string a = one(c), b = other(c);
         if (a.empty() || b.empty())
            continue;
         ++compared;
         if (a != b) {
            ++differing;
            report << "  " << describe(c) << ": " << one_name << " " << a << ", " << other_name << " " << b << "\n";
         }
      }
      if (!may_compare_none) {
         EXPECT_GT(compared, 0u) << m_name;
      }
      EXPECT_EQ(differing, 0u) << differing << " of " << compared << " cases of " << m_name
                               << " answer differently " << where << ":\n"
                               << report.str();
   }

   std::string              m_name;        // suite name, the file stem
   std::string              m_skip_reason; // why load() found nothing
   std::vector<suite_case>  m_cases;       // the suite's cases in file order
};

TEST_P(ConformanceSuite, AgreesExceptWhereListed)
{
   if (!load())
      GTEST_SKIP() << m_skip_reason;
   const std::string& name = m_name;
   const std::vector<suite_case>& cases = m_cases;
   ASSERT_FALSE(cases.empty()) << name;
   const std::string dev_path = std::string(MORVIK_TEST_DATA_DIR) + "/conformance/" + name + ".deviations";
   const std::map<std::string, std::string> deviations = load_deviations(dev_path);

   std::vector<std::string> unexpected, fixed;
   std::set<std::string> seen;
   for (const suite_case& c : cases) {
      seen.insert(c.id);
      const std::string actual = run_case(c);
      const bool ok = agrees(c.expect, actual);
      const bool listed = deviations.count(c.id) != 0;
      if (!ok && !listed)
         unexpected.push_back(describe(c) + ": expected " + c.expect + ", got " + actual);
      else if (ok && listed)
         fixed.push_back(c.id);
   }
   for (const auto& d : deviations)
      if (!seen.count(d.first))
         ADD_FAILURE() << "listed deviation " << d.first << " is not a case of " << name;

   std::ostringstream report;
   for (const std::string& u : unexpected)
      report << "  " << u << "\n";
   EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " of " << cases.size() << " cases of " << name
                                   << " deviate without being listed in " << dev_path << ":\n"
                                   << report.str();
   std::ostringstream gone;
   for (const std::string& f : fixed)
      gone << "  " << f << "\n";
   EXPECT_TRUE(fixed.empty()) << fixed.size() << " listed deviations of " << name
                              << " now agree; remove them from " << dev_path << ":\n"
                              << gone.str();
}

// The wide engine runs the same program logic over wchar_t: on text that
// means the same in both widths it must give the narrow engine's answer,
// listed deviations included.
TEST_P(ConformanceSuite, WideEngineAgreesWithNarrow)
{
   if (!load())
      GTEST_SKIP() << m_skip_reason;
   expect_same_answers("in wide text", plain_ascii, "narrow", run_case, "wide", run_case_wide);
}

// The suites of Perl-syntax cases.
class PerlSuite : public ConformanceSuite {};

// A leading (?imsx) group must mean what the same options mean: case
// folding, line anchors, the dot and free spacing all follow the flags in
// force, whichever way they were set.

TEST_P(PerlSuite, InlineOptionsAgreeWithCompileOptions)
{
   if (!load())
      GTEST_SKIP() << m_skip_reason;
   expect_same_answers("with the flags written as (?imsx)", has_inline_form, "options", run_case, "inline",
                       run_case_inline);
}

// Leaving the groups out (a smaller scratch result under POSIX rules, no
// capture records, the lazy DFA's answer alone) must find the same whole
// match, and the suite's where the search with groups reached a limit.
TEST_P(ConformanceSuite, NoSubsKeepsTheWholeMatch)
{
   if (!load())
      GTEST_SKIP() << m_skip_reason;
   expect_same_answers("under match_nosubs", any_case, "with groups", run_case_whole_or_expected, "without",
                       run_case_nosubs_whole);
}

// Whole-text matching explores the same paths as the search from the
// start of the text, keeping only those that reach its end.  So when the
// search finds the whole text, matching gives the very same answer, groups
// included; when the search finds nothing that starts at 0, matching fails.
TEST_P(ConformanceSuite, WholeTextMatchAgreesWithSearch)
{
   if (!load())
      GTEST_SKIP() << m_skip_reason;
   expect_same_answers("between searching and whole-text matching", any_case, "search", whole_text_from_search,
                       "whole-text match", run_case_whole_text);
}

// Resuming the search where the first match starts, as a continuous
// search that may look at the characters before it (anchors, word
// boundaries and look-behinds then see what the first search saw), brings
// the same match back.
TEST_P(ConformanceSuite, ResumedSearchFindsTheSameMatch)
{
   if (!load())
      GTEST_SKIP() << m_skip_reason;
   // Some suites have no match past the start of a subject.
   expect_same_answers("when the search resumes at the match", any_case, "search", run_case_if_resumable,
                       "resumed", run_case_resumed, true);
}

// In the C locale the collation order is the order of the codes, so ranges
// compared by sort key (the collate option) take the same characters as
// ranges compared by code.
TEST_P(ConformanceSuite, CollatingRangesAgreeInTheCLocale)
{
   if (!load())
      GTEST_SKIP() << m_skip_reason;
   expect_same_answers("with the collate option flipped", any_case, "as compiled", run_case, "flipped",
                       run_case_collate_flipped);
}

// A non-capturing group around the whole pattern changes nothing: every
// construct means the same one level deeper.
TEST_P(PerlSuite, GroupingTheWholePatternChangesNothing)
{
   if (!load())
      GTEST_SKIP() << m_skip_reason;
   expect_same_answers("inside (?:...)", any_case, "plain", run_case_if_it_compiles, "grouped", run_case_grouped);
}

// Each list opens with its reasons and how many entries give each; the
// counts are what a reader of the list trusts, so they must match the
// entries, and every entry must give one of the reasons listed.
TEST_P(ConformanceSuite, DeviationListCountsItsReasons)
{
   const std::string dev_path = std::string(MORVIK_TEST_DATA_DIR) + "/conformance/" + GetParam() + ".deviations";
   std::ifstream in(dev_path.c_str(), std::ios::binary);
   if (!in)
      return; // a suite without deviations has no list
   std::map<std::string, long> declared, counted;
   std::string line;
   while (std::getline(in, line)) {
      if (line.empty())
         continue;
      if (line[0] == '#') {
         // "#", spaces, the count, two spaces, the reason
         std::string::size_type digits = line.find_first_not_of(" ", 1);
         std::string::size_type gap = line.find("  ", digits == std::string::npos ? line.size() : digits);
         if (digits != std::string::npos && gap != std::string::npos && gap > digits &&
             line.find_first_not_of("0123456789", digits) == gap)
            declared[line.substr(gap + 2)] = std::stol(line.substr(digits, gap - digits));
         continue;
      }
      std::string::size_type tab = line.find('\t');
      EXPECT_NE(tab, std::string::npos) << "entry without a reason in " << dev_path << ": " << line;
      if (tab != std::string::npos)
         ++counted[line.substr(tab + 1)];
   }
   for (const auto& d : declared)
      EXPECT_EQ(d.second, counted.count(d.first) ? counted[d.first] : 0)
          << "the header of " << dev_path << " miscounts: " << d.first;
   for (const auto& c : counted)
      EXPECT_TRUE(declared.count(c.first)) << c.second << " entries of " << dev_path
                                           << " give a reason the header does not list: " << c.first;
}

// The locale traits (those behind RegEx) read the same syntax roles and
// class names from a std::locale that the C-runtime traits read from the C
// library: on ASCII text in the classic locale every answer must be the same.
TEST_P(ConformanceSuite, LocaleTraitsAgreeWithCRuntimeTraits)
{
   if (!load())
      GTEST_SKIP() << m_skip_reason;
   expect_same_answers("through the locale traits", plain_ascii, "C-runtime traits", run_case, "locale traits",
                       run_case_locale_traits);
}

// The POSIX-style functions compile through the same parser and search
// with the same matcher; over the POSIX suites they must give the generic
// engine's answer under the flags they stand for.
class PosixSuite : public ConformanceSuite {};

TEST_P(PosixSuite, CFunctionsAgreeWithGenericEngine)
{
   if (!load())
      GTEST_SKIP() << m_skip_reason;
   std::ostringstream report;
   std::size_t compared = 0, differing = 0;
   for (const suite_case& c : m_cases) {
      if (c.syntax == "perl")
         continue;
      ++compared;
      const std::string generic = run_case_as_c_functions(c);
      const std::string narrow = run_case_narrow_c(c), wide = run_case_wide_c(c);
      if (generic != narrow || generic != wide) {
         ++differing;
         report << "  " << describe(c) << ": generic " << generic << ", regexecA " << narrow << ", regexecW "
                << wide << "\n";
      }
   }
   EXPECT_GT(compared, 0u) << m_name;
   EXPECT_EQ(differing, 0u) << differing << " of " << compared << " cases of " << m_name
                            << " answer differently through the C functions:\n"
                            << report.str();
}

bool posix_case(const suite_case& c) { return c.syntax != "perl"; }

// A range that starts inside the buffer is searched as if the buffer began
// there (nothing before it is looked at), and every offset is still
// measured from the buffer.
TEST_P(PosixSuite, CFunctionsSearchFromTheRangeStart)
{
   if (!load())
      GTEST_SKIP() << m_skip_reason;
   expect_same_answers("through regexecA from an offset", posix_case, "at the buffer start", run_case_narrow_c,
                       "after a lead", run_case_narrow_c_after_lead);
   expect_same_answers("through regexecW from an offset", posix_case, "at the buffer start", run_case_wide_c,
                       "after a lead", run_case_wide_c_after_lead);
}

std::string suite_test_name(const ::testing::TestParamInfo<const char*>& info)
{
   std::string n = info.param;
   for (char& ch : n)
      if (ch == '-')
         ch = '_';
   return n;
}

INSTANTIATE_TEST_SUITE_P(Suites, ConformanceSuite,
                         ::testing::Values("fowler-basic", "fowler-categorize", "fowler-forcedassoc",
                                           "fowler-leftassoc", "fowler-rightassoc", "fowler-nullsubexpr",
                                           "fowler-repetition", "spencer", "perl-re_tests", "pcre2-testinput1"),
                         suite_test_name);

INSTANTIATE_TEST_SUITE_P(Suites, PerlSuite, ::testing::Values("perl-re_tests", "pcre2-testinput1"), suite_test_name);

INSTANTIATE_TEST_SUITE_P(Suites, PosixSuite,
                         ::testing::Values("fowler-basic", "fowler-categorize", "fowler-forcedassoc",
                                           "fowler-leftassoc", "fowler-rightassoc", "fowler-nullsubexpr",
                                           "fowler-repetition", "spencer"),
                         suite_test_name);

} // namespace
