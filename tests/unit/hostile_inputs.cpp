// Inputs built to make the engine work without end: each must give the
// right answer or end with a clean error (regex_error while compiling,
// runtime_error from the step allowance or the stack), narrow and wide.
// How long they take is measured in bench/hostile.cpp, not here.
#include <morvik/regex.hpp>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace rc = morvik::regex_constants;

namespace {

std::string repeated(const std::string& s, std::size_t n)
{
   std::string r;
   r.reserve(s.size() * n);
   for (std::size_t i = 0; i < n; ++i)
      r += s;
   return r;
}

std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// What one way in made of a pattern and a text: "match", "no match",
// "N matches", "limit" (runtime_error) or "error N" (regex_error).
template <class charT>
using way_in = std::function<std::string(const morvik::basic_regex<charT>&, const std::basic_string<charT>&)>;

template <class charT>
std::string search(const morvik::basic_regex<charT>& e, const std::basic_string<charT>& text)
{
   morvik::match_results<typename std::basic_string<charT>::const_iterator> m;
   return morvik::regex_search(text, m, e) ? "match" : "no match";
}

template <class charT>
std::string iterate(const morvik::basic_regex<charT>& e, const std::basic_string<charT>& text)
{
   typedef morvik::regex_iterator<typename std::basic_string<charT>::const_iterator> iterator;
   std::size_t n = 0;
   for (iterator i(text.begin(), text.end(), e), j; i != j; ++i)
      ++n;
   return std::to_string(n) + " matches";
}

template <class charT>
std::string replace(const morvik::basic_regex<charT>& e, const std::basic_string<charT>& text)
{
   const std::basic_string<charT> format(1, charT('-'));
   const std::basic_string<charT> r = morvik::regex_replace(text, e, format);
   return std::to_string(r.size()) + " characters";
}

template <class charT>
std::string grep(const morvik::basic_regex<charT>& e, const std::basic_string<charT>& text)
{
   typedef morvik::match_results<typename std::basic_string<charT>::const_iterator> results;
   const unsigned n = morvik::regex_grep([](const results&) { return true; }, text, e);
   return std::to_string(n) + " matches";
}

template <class charT>
std::string split(const morvik::basic_regex<charT>& e, const std::basic_string<charT>& text)
{
   std::vector<std::basic_string<charT> > out;
   std::basic_string<charT> s = text;
   const std::size_t n = morvik::regex_split(std::back_inserter(out), s, e);
   return std::to_string(n) + " fields";
}

enum class way { search, iterate, replace, grep, split };

template <class charT>
std::string run(way w, const std::basic_string<charT>& pattern, rc::syntax_option_type options,
                const std::basic_string<charT>& text)
{
   morvik::basic_regex<charT> e;
   try {
      e.assign(pattern.data(), pattern.data() + pattern.size(), options);
   } catch (const morvik::regex_error& err) {
      return "error " + std::to_string(err.code());
   }
   // These inputs attack the backtracker's allowances; the lazy DFA would
   // decide some of them before the backtracker ran.
   morvik::re_detail::lazy_dfa_disable(e, true);
   try {
      switch (w) {
      case way::search: return search(e, text);
      case way::iterate: return iterate(e, text);
      case way::replace: return replace(e, text);
      case way::grep: return grep(e, text);
      case way::split: return split(e, text);
      }
   } catch (const std::runtime_error&) {
      return "limit";
   }
   return "";
}

struct hostile {
   std::string            name;     // what it attacks
   way                    how;      // the way in
   std::string            pattern;  // the pattern text
   rc::syntax_option_type options;  // its syntax
   std::string            text;     // the text
   std::string            expected; // as run() says it
};

void PrintTo(const hostile& c, std::ostream* os) { *os << c.name; }

std::vector<hostile> cases()
{
   const rc::syntax_option_type perl = rc::perl;
   const std::string a1000(1000, 'a'), a4000(4000, 'a'), a100000(100000, 'a');
   return {
      // A comment bought steps with the square of the pattern length.
      {"comment padding", way::search, "(?#" + std::string(1390, 'x') + ")(a+)+$", perl, a1000 + "!", "limit"},
      {"free-spacing padding", way::search, "(a+)+" + std::string(1390, ' ') + "$", perl | rc::mod_x, a1000 + "!",
       "limit"},
      // Characters a back-reference compares were not counted.
      {"back-reference runs", way::search, "(a*)\\1*b", perl, a100000 + "!b", "limit"},
      {"back-reference runs that match", way::search, "(a*)\\1*b", perl, a1000 + "b", "match"},
      // One allowance per search let a walk of N searches take N times it.
      {"walk: iterator", way::iterate, "a*a*b|a", perl, a4000, "limit"},
      {"walk: replace", way::replace, "a*a*b|a", perl, a4000, "limit"},
      {"walk: grep", way::grep, "a*a*b|a", perl, a4000, "limit"},
      {"walk: split", way::split, "a*a*b|a", perl, a4000, "limit"},
      // ... while an honest walk over the same text still ends.
      {"cheap walk: iterator", way::iterate, "a", perl, a4000, "4000 matches"},
      {"cheap walk: replace", way::replace, "a", perl, a4000, "4000 characters"},
      {"cheap walk: grep", way::grep, "a|b", perl, a4000, "4000 matches"},
      {"cheap walk: split", way::split, "a", perl, a4000 + "b", "1 fields"},
      // Resolving recursions walked the program once each, from its start
      // to the group they call.
      {"many recursions", way::search, repeated("(?1)", 16000) + "(a)", perl, "aaaa", "no match"},
      {"many recursions that match", way::search, repeated("(?1)", 2000) + "(a)", perl, std::string(2001, 'a'),
       "match"},
      // Each return keeps the captures on the stack: past its limit a clean
      // error (16,000 returns fit on 32-bit targets, not on 64-bit ones).
      {"many recursions over a long text", way::search, repeated("(?1)", 60000) + "(a)", perl,
       std::string(60001, 'a'), "limit"},
   };
}

class Hostile : public ::testing::TestWithParam<hostile> {};

TEST_P(Hostile, EndsWithItsOutcomeNarrowAndWide)
{
   const hostile& c = GetParam();
   EXPECT_EQ(c.expected, run(c.how, c.pattern, c.options, c.text));
   EXPECT_EQ(c.expected, run(c.how, widen(c.pattern), c.options, widen(c.text)));
}

std::string case_name(const ::testing::TestParamInfo<hostile>& info)
{
   std::string name;
   for (char ch : info.param.name)
      name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
   return name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, Hostile, ::testing::ValuesIn(cases()), case_name);

// A walk ends with the error a single search would give, not with a
// shorter answer.  (The group keeps the searches on the backtracker: the
// lazy DFA answers the same walk without one in linear time.)
TEST(HostileWalk, EndsWithTheComplexityError)
{
   const morvik::regex e("(a*)a*b|a");
   const std::string text(4000, 'a');
   try {
      morvik::regex_replace(text, e, std::string("-"));
      FAIL() << "the walk ended without an error";
   } catch (const std::runtime_error& err) {
      EXPECT_EQ(std::string(err.what()), morvik::re_detail::get_default_error_string(rc::error_complexity));
   }
}

// A pattern longer than the caller's limit is refused before it is read.
TEST(PatternLength, LimitIsSettable)
{
   const std::string pattern(101, 'a');
   morvik::set_max_pattern_length(100);
   EXPECT_EQ(100u, morvik::get_max_pattern_length());
   morvik::regex e;
   EXPECT_EQ(static_cast<unsigned>(rc::error_size), e.set_expression(pattern));
   EXPECT_EQ(0u, e.set_expression(pattern.substr(1)));
   morvik::wregex w;
   EXPECT_EQ(static_cast<unsigned>(rc::error_size), w.set_expression(widen(pattern)));
   morvik::set_max_pattern_length(0);
   EXPECT_EQ(0u, e.set_expression(pattern));
}

// A pattern of a megabyte compiles, and finds what it should.
TEST(PatternLength, MegabytePatternsCompile)
{
   std::string words;
   for (int i = 0; words.size() < (1u << 20); ++i)
      words += (i ? "|w" : "w") + std::to_string(i);
   const morvik::regex alternatives(words);
   EXPECT_TRUE(morvik::regex_search(std::string("x w77777 y"), alternatives));
   const morvik::regex literal(std::string(1u << 20, 'a'));
   EXPECT_TRUE(morvik::regex_search(std::string(1u << 20, 'a'), literal));
}

} // namespace
