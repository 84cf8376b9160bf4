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

std::vector<suite_case> load_suite(const std::string& path)
{
   std::vector<suite_case> cases;
   std::ifstream in(path.c_str(), std::ios::binary);
   std::string line;
   while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r')
         line.pop_back();
      if (line.empty() || line[0] == '#')
         continue;
      std::vector<std::string> f = split_tabs(line);
      if (f.size() != 6)
         continue;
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

bool has(const std::string& flags, char c) { return flags.find(c) != std::string::npos; }

// The options and match flags that give a case's syntax and flags their
// meaning in this library.  Perl: ^ and $ are line anchors only under m
// (we need no_mod_m otherwise), the dot matches a newline only under s.
// POSIX: s means plain compilation (anchors only at the ends of the text),
// m means REG_NEWLINE (the dot does not match a newline).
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

// The engine's answer in the suites' notation.
std::string run_case(const suite_case& c)
{
   rc::syntax_option_type opts;
   rc::match_flag_type mflags;
   options_for(c, opts, mflags);
   morvik::regex e;
   try {
      e.assign(c.pattern.data(), c.pattern.data() + c.pattern.size(), opts);
   } catch (const morvik::regex_error&) {
      return "error";
   }
   morvik::match_results<std::string::const_iterator> m;
   bool found;
   try {
      found = morvik::regex_search(c.subject.begin(), c.subject.end(), m, e, mflags);
   } catch (const std::runtime_error& ex) {
      return std::string("runtime_error: ") + ex.what();
   }
   if (!found)
      return "nomatch";
   std::string out;
   for (std::size_t i = 0; i < m.size(); ++i) {
      if (i)
         out += ' ';
      if (m[i].matched)
         out += std::to_string(m.position(i)) + "," + std::to_string(m.position(i) + m.length(i));
      else
         out += '-';
   }
   return out;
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

std::string conformance_dir()
{
   return MORVIK_CONFORMANCE_DIR;
}

bool file_exists(const std::string& p)
{
   std::ifstream f(p.c_str());
   return static_cast<bool>(f);
}

class ConformanceSuite : public ::testing::TestWithParam<const char*> {};

TEST_P(ConformanceSuite, AgreesExceptWhereListed)
{
   const std::string name = GetParam();
   const std::string path = conformance_dir() + "/" + name + ".tsv";
   if (!file_exists(path))
      GTEST_SKIP() << "conformance suite not found: " << path;
   const std::vector<suite_case> cases = load_suite(path);
   ASSERT_FALSE(cases.empty()) << path;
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
         unexpected.push_back(c.id + "\t" + c.syntax + "\t" + (c.flags.empty() ? "-" : c.flags) + "\t/" +
                              c.pattern + "/ on \"" + c.subject + "\": expected " + c.expect + ", got " + actual);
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

INSTANTIATE_TEST_SUITE_P(Suites, ConformanceSuite,
                         ::testing::Values("fowler-basic", "fowler-categorize", "fowler-forcedassoc",
                                           "fowler-leftassoc", "fowler-rightassoc", "fowler-nullsubexpr", "fowler-repetition",
                                           "spencer", "perl-re_tests", "pcre2-testinput1"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                            std::string n = info.param;
                            for (char& ch : n)
                               if (ch == '-')
                                  ch = '_';
                            return n;
                         });

} // namespace
