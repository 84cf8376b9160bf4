/*
 * fuzz_checks: the size caps the harnesses put on their inputs, and the
 * checks they make on every answer.
 *
 * The checks are facts that hold for every pattern: a reported range lies
 * inside the text and does not run backwards; a whole-text match covers the
 * text; a failed expression refuses to search.  A violated check aborts, so
 * the fuzzer keeps the input as a finding.
 */
#ifndef MORVIK_REGEX_FUZZ_CHECKS_HPP
#define MORVIK_REGEX_FUZZ_CHECKS_HPP

#include <morvik/regex.hpp>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace morvik_fuzz {

// Pattern and text caps, in units.  The matcher's state limit is about
// L*L*N + 100000 states per search (L*L alone for an empty text), so the
// product is capped as well: the text is cut until it fits, and a pattern
// whose square alone is over the budget is cut first.  States that enter
// a recursion cost a microsecond or so each under the sanitizers, which
// sets the budgets: a single input at the limit stays within a second or
// two on a busy machine.
enum : std::size_t {
   max_pattern_units      = 4096,
   max_text_units         = 1024,
   single_search_budget   = std::size_t(1) << 20, // L*L*N for one search
   repeated_search_budget = std::size_t(1) << 17  // L*L*N*N for a search per position
};

// Cuts the text, and the pattern only when it alone is over a cap, until
// the work it can cause fits `budget`; `per_position` counts one search
// per text position.
template <class charT>
void fit_to_budget(std::vector<charT>& pattern, std::vector<charT>& text, std::size_t budget,
                   bool per_position = false)
{
   if (pattern.size() > max_pattern_units)
      pattern.resize(max_pattern_units);
   std::size_t root = 1;
   while ((root + 1) * (root + 1) <= budget)
      ++root;
   if (pattern.size() > root)
      pattern.resize(root);
   if (text.size() > max_text_units)
      text.resize(max_text_units);
   const std::size_t l = pattern.empty() ? 1 : pattern.size();
   const std::size_t l2 = l * l;
   std::size_t n = text.size();
   while (n > 0 && ((n * l2) > budget || (per_position && n * n * l2 > budget)))
      n /= 2;
   if (n < text.size())
      text.resize(n);
}

[[noreturn]] inline void finding(const char* what)
{
   std::fprintf(stderr, "fuzz check failed: %s\n", what);
   std::abort();
}

template <class Iterator>
bool inside(Iterator p, Iterator begin, Iterator end)
{
   return !(p < begin) && !(end < p);
}

template <class Iterator, class Sub>
void check_range(const Sub& s, Iterator begin, Iterator end)
{
   if (!inside(s.first, begin, end) || !inside(s.second, begin, end))
      finding("entry outside the text");
   if (s.second < s.first)
      finding("entry runs backwards");
}

// Every entry that took part, every capture kept under match_extra, the
// prefix and the suffix lie in [begin, end] and run forwards; the readers
// of the results agree with the entries.
template <class Iterator, class Regex>
void check_results(const morvik::match_results<Iterator>& m, const Regex& e, Iterator begin, Iterator end)
{
   if (m.size() == 0 || m.size() > e.mark_count())
      finding("result size");
   for (std::size_t i = 0; i < m.size(); ++i) {
      const int k = static_cast<int>(i);
      const auto& s = m[k];
      for (const auto& c : m.captures(k))
         check_range(c, begin, end);
      if (!s.matched)
         continue;
      check_range(s, begin, end);
      if (m.length(k) != s.second - s.first || m.str(k).size() != static_cast<std::size_t>(s.second - s.first))
         finding("length disagrees with the entry");
   }
   if (m.prefix().matched)
      check_range(m.prefix(), begin, end);
   if (m.suffix().matched)
      check_range(m.suffix(), begin, end);
   const auto& last = m.get_last_closed_paren();
   if (last.matched)
      check_range(last, begin, end);
}

template <class Iterator, class Regex>
void check_whole_match(const morvik::match_results<Iterator>& m, const Regex& e, Iterator first, Iterator begin,
                       Iterator end)
{
   check_results(m, e, begin, end);
   if (m[0].matched && (m[0].first != first || m[0].second != end))
      finding("whole-text match does not cover the text");
}

// An expression whose compile failed under no_except must refuse to search.
template <class Regex, class charT>
void check_failed_expression(const Regex& e, const std::vector<charT>& text)
{
   if (!e.empty())
      finding("failed expression is not empty");
   morvik::match_results<const charT*> m;
   const charT* first = text.data();
   try {
      if (morvik::regex_search(first, first + text.size(), m, e))
         finding("failed expression matched");
      if (!(e.flags() & morvik::regex_constants::failbit))
         finding("failed expression searched");
   } catch (const std::invalid_argument&) {
   }
}

} // namespace morvik_fuzz

#endif
