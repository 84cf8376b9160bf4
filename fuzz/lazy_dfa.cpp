/*
 * Harness: the lazy DFA against the backtracker.  Any pattern and syntax
 * options (narrow, the C runtime's traits or, with mode bit 2, the locale
 * traits), any text and match flags; when the DFA serves the expression,
 * every search and whole-text match runs once as usual and once with the
 * DFA switched off for the expression, and the two must agree on whether
 * there is a match and on every entry of the results.  A limit the
 * backtracker hits where the DFA answered is no finding: removing those is
 * what the DFA is for.
 *
 * Same input encoding as compile_match (fuzz_input.hpp): word0 the syntax
 * options, word1 the match flags, `start` where the search begins.
 */
#include "fuzz_checks.hpp"
#include "fuzz_input.hpp"

#include <morvik/regex.hpp>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace rc = morvik::regex_constants;

typedef morvik::basic_regex<char, morvik::regex_traits<char, morvik::cpp_regex_traits<char> > > locale_regex;

// What one call gave: -1 for a limit, else found and every entry's offsets.
struct answer {
   int                    state = 0;
   std::vector<long long> spans;
   bool operator==(const answer& o) const { return state == o.state && spans == o.spans; }
};

template <class Regex, class Call>
answer ask(const Regex& e, const char* text, const Call& call)
{
   answer a;
   morvik::match_results<const char*> m;
   try {
      a.state = call(m) ? 1 : 0;
   } catch (const std::runtime_error&) {
      a.state = -1;
      return a;
   } catch (const std::logic_error&) {
      a.state = -2;
      return a;
   }
   a.spans.push_back(static_cast<long long>(m.size()));
   if (a.state == 0) {
      for (std::size_t i = 1; i < m.size(); ++i)
         a.spans.push_back(m[static_cast<int>(i)].matched);
      return a;
   }
   (void)e;
   for (int i = -2; i < static_cast<int>(m.size()); ++i) {
      a.spans.push_back(m[i].matched);
      if (m[i].matched || i < 0) {
         a.spans.push_back(m[i].first - text);
         a.spans.push_back(m[i].second - text);
      }
   }
   return a;
}

template <class Regex, class Call>
void compare(const Regex& e, const char* text, const Call& call, const char* what)
{
   morvik::re_detail::lazy_dfa_disable(e, false);
   const answer fast = ask(e, text, call);
   morvik::re_detail::lazy_dfa_disable(e, true);
   const answer slow = ask(e, text, call);
   morvik::re_detail::lazy_dfa_disable(e, false);
   if (slow.state == -1)
      return;
   if (!(fast == slow))
      morvik_fuzz::finding(what);
}

template <class Regex>
void run(const morvik_fuzz::raw_input& in)
{
   std::vector<char> pattern = morvik_fuzz::decode_units<char>(in.pattern);
   std::vector<char> text = morvik_fuzz::decode_units<char>(in.text);
   morvik_fuzz::fit_to_budget(pattern, text, morvik_fuzz::single_search_budget);
   const morvik_fuzz::exact_buffer<char> p(pattern);
   Regex e;
   try {
      e.assign(p.begin(), p.end(), in.word0 | rc::no_except);
   } catch (const morvik::regex_error&) {
      return;
   }
   if (e.status() != 0 || !morvik::re_detail::lazy_dfa_serves(e))
      return;
   const morvik_fuzz::exact_buffer<char> t(text);
   const std::size_t start = in.start % (text.size() + 1);
   rc::match_flag_type flags = in.word1 & ~static_cast<rc::match_flag_type>(rc::match_init);
   if (start == 0)
      flags &= ~rc::match_prev_avail;
   const char* first = t.begin() + start;
   const char* last = t.end();
   const char* base = t.begin();
   compare(e, base, [&](morvik::match_results<const char*>& m) {
      return morvik::regex_search(first, last, m, e, flags, base);
   }, "lazy DFA and backtracker differ on a search");
   // Only the whole match asked for: the DFA finds where it begins and
   // ends without the backtracker.
   compare(e, base, [&](morvik::match_results<const char*>& m) {
      return morvik::regex_search(first, last, m, e, flags | rc::match_nosubs, base);
   }, "lazy DFA and backtracker differ on a search for the whole match only");
   compare(e, base, [&](morvik::match_results<const char*>& m) {
      return morvik::regex_match(first, last, m, e, flags);
   }, "lazy DFA and backtracker differ on a whole-text match");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
   morvik_fuzz::raw_input in;
   if (!morvik_fuzz::split_input(data, size, in))
      return 0;
   if (in.mode & 4)
      run<locale_regex>(in);
   else
      run<morvik::regex>(in);
   return 0;
}
