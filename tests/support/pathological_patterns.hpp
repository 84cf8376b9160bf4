/*
 * Pathological patterns: the inputs that hurt backtracking engines, each
 * with a text that makes it work hard.  Nested quantifiers, deep nesting,
 * long alternations, huge repeat bounds, many groups, long sets and
 * literals.  The unit tests run every one and expect it to end with the
 * listed result or clean error ("error N" for a regex_error with code N
 * while compiling, "limit" for the runtime_error of a matcher limit); the
 * fuzz seed writer puts them all in the corpus.
 *
 * Texts stay short enough that the matcher's own limit, which grows with
 * the pattern and text lengths, is reached quickly.  Nested quantifiers
 * whose bodies cannot match the empty string are decided by the lazy DFA,
 * which answers instead of reaching that limit, and finds the match itself
 * when no group is asked for.
 */
#ifndef MORVIK_REGEX_TEST_PATHOLOGICAL_PATTERNS_HPP
#define MORVIK_REGEX_TEST_PATHOLOGICAL_PATTERNS_HPP

#include <morvik/regex/v4/regbase.hpp>

#include <string>
#include <vector>

namespace morvik_test {

struct pathological_case {
   std::string                                  name;    // what it stresses
   std::string                                  pattern; // the pattern text
   morvik::regex_constants::syntax_option_type  options; // syntax options
   std::string                                  text;    // the text to search
   std::string                                  expected; // "error N", "limit", "match", "no match"; "" for any
   // Where wide text ends otherwise: narrow text alone is scanned for the
   // literal every match holds, whose absence ends a search that would
   // reach the limit.  "" for the same as narrow.
   std::string                                  wide_expected = "";
};

inline std::string repeated(const std::string& s, std::size_t n)
{
   std::string out;
   out.reserve(s.size() * n);
   for (std::size_t i = 0; i < n; ++i)
      out += s;
   return out;
}

inline std::string alternation(std::size_t n)
{
   std::string out;
   for (std::size_t i = 0; i < n; ++i) {
      if (i)
         out += '|';
      out += static_cast<char>('a' + i % 26);
      out += static_cast<char>('a' + (i / 26) % 26);
   }
   return out;
}

inline std::vector<pathological_case> pathological_cases()
{
   namespace rc = morvik::regex_constants;
   const rc::syntax_option_type perl = rc::perl;
   const rc::syntax_option_type ere = rc::extended;
   const rc::syntax_option_type bre = rc::basic;
   const std::string a30(30, 'a');
   const std::string a300(300, 'a');
   return {
      // Nested quantifiers: exponential paths over a text that never matches.
      {"nested star", "(a*)*b", perl, a30, "no match", "limit"},
      {"nested star, b out of reach", "(a*)*b", perl, a30 + "!b", "limit"},
      {"nested plus", "(a+)+b", perl, a30, "no match"},
      {"triple nesting", "((a*)*)*b", perl, a30 + "!b", "limit"},
      {"ambiguous alternation", "(a|a)*b", perl, a30, "no match"},
      {"overlapping alternation", "(a|aa)+$", perl, a30 + "!", "no match"},
      {"nested dot", "(.*)*x", perl, a300, "no match", "limit"},
      {"classic", "(x+x+)+y", perl, std::string(40, 'x'), "no match"},
      {"nested bounded", "((a{0,30}){0,30}){0,30}b", perl, a30 + "!b", "limit"},
      {"nested star posix", "(a*)*b", ere, a30 + "!b", "limit"},
      {"nested plus posix", "(a+)+b", ere, a30, "no match"},
      {"nested basic", "\\(a*\\)*b", bre, a30 + "!b", "limit"},
      {"back-references", "(a*)\\1\\1\\1\\1b", perl, a300 + "!b", "limit"},
      {"back-reference repeat", "(.*)\\1*x", perl, a300, "no match", "limit"},
      // Without groups the lazy DFA finds the match itself; with one the
      // backtracker still has to.
      {"many optional", repeated("a?", 40) + repeated("a", 40), perl, std::string(40, 'a'), "match"},
      {"many optional posix", repeated("a?", 40) + repeated("a", 40), ere, std::string(40, 'a'), "match"},
      {"many optional, grouped", "(" + repeated("a?", 40) + ")" + repeated("a", 40), perl, std::string(40, 'a'),
       "limit"},
      {"lazy nested", "(a*?)*?b", perl, a30 + "!b", "limit"},
      {"possessive nested", "(a*+)*b", perl, a30, "no match"},
      // Deep nesting, at the limit and past it.
      {"nesting 499", repeated("(", 499) + "a" + repeated(")", 499), perl, "a", "match"},
      {"nesting 500", repeated("(", 500) + "a" + repeated(")", 500), perl, "a", "match"},
      {"nesting 501", repeated("(", 501) + "a" + repeated(")", 501), perl, "a", "error 15"},
      {"nesting 20000", repeated("(", 20000) + "a" + repeated(")", 20000), perl, "a", "error 15"},
      {"unclosed 20000", repeated("(", 20000), perl, "a", "error 15"},
      {"closers 20000", repeated(")", 20000), perl, "a", "error 8"},
      {"nested repeats 400", repeated("(", 400) + "a" + repeated(")*", 400), perl, a30, "limit"},
      {"nested repeats posix", repeated("(", 400) + "a" + repeated(")*", 400) + "b", ere, a30 + "!b", "limit"},
      {"nesting basic", repeated("\\(", 600) + "a" + repeated("\\)", 600), bre, "a", "error 15"},
      {"nested non-capturing", repeated("(?:", 600) + "a" + repeated(")", 600), perl, "a", ""},
      {"nested look-ahead", repeated("(?=", 600) + "a" + repeated(")", 600), perl, "a", ""},
      {"nested independent", repeated("(?>", 400) + "a*" + repeated(")*", 400), perl, a30, ""},
      // Long alternations.
      {"alternation 5000", alternation(5000), perl, a300 + "zz", "match"},
      {"alternation group", "(" + alternation(500) + ")*!", perl, std::string(100, 'a'), "no match"},
      {"alternation posix", alternation(5000), ere, a300 + "zz", "match"},
      {"empty alternatives", "x" + repeated("|", 20000), perl, a30, "match"},
      {"alternation nested", repeated("(a|", 300) + "b" + repeated(")", 300), perl, a30, "match"},
      // Huge repeat bounds.
      {"bound 2^32-1", "a{4294967295}", perl, a30, "error 10"},
      {"bound 2^32-2", "a{4294967294}", perl, a30, "error 10"},
      {"bound 2^31-1", "(ab){2147483647}", perl, "abab", "no match"},
      {"bound overflow", "a{99999999999999999999}", perl, a30, "error 10"},
      {"bound range", "a{0,4294967295}b", perl, a30, "error 10"},
      {"bounds nested", "((a{1000}){1000}){1000}", perl, a300, "no match"},
      {"bound dot", ".{65535}x", perl, a300, "no match"},
      {"bounded groups", "(a{2,}){2,}b", perl, a30, "no match"},
      {"bound basic", "a\\{4294967295\\}", bre, a30, "error 10"},
      {"bound min above max", "a{4294967295,1}", perl, a30, "error 10"},
      // Many groups, long sets and literals.
      {"groups 20000", repeated("(a)", 20000), perl, a300, "no match"},
      {"empty groups", repeated("()", 20000) + "b", perl, a30, "no match"},
      {"back-reference to many", repeated("(a)", 40) + "\\9", perl, std::string(41, 'a'), "match"},
      {"long set", "[" + repeated("abcdefghij", 2000) + "]+!", perl, a300, "no match"},
      {"long ranges", "[" + repeated("a-z0-9", 3000) + "]*!", perl, a300, "no match"},
      {"long literal", repeated("ab", 20000), perl, repeated("ab", 200), "no match"},
      {"long quoted", "\\Q" + repeated("a*", 20000), perl, a300, "no match"},
      {"long free spacing", repeated("a ", 10000) + "#" + repeated("x", 1000), perl | rc::mod_x, a300, "no match"},
   };
}

} // namespace morvik_test

#endif
