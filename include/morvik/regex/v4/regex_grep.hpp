/*
 * regex_grep: hands every match of an expression in a range to a
 * predicate, until the range is exhausted or the predicate says stop.
 *
 * One matcher serves the whole scan: each find() goes on where the previous
 * match ended, and after an empty match one character further on.  Before
 * that step, an empty match is followed by one more attempt at the same
 * position for a non-empty match (match_not_null | match_continuous), so
 * a* over aab reports aa, the empty match at b and the one at the end.  A
 * match whose end is not after its start counts as empty (the matcher
 * refuses the reversed ones \K inside a look-around would make), so the
 * scan always moves on.
 *
 * Tested in tests/api/algorithms.cpp, tests/unit/reversed_matches.cpp.
 */
#ifndef MORVIK_REGEX_V4_REGEX_GREP_HPP
#define MORVIK_REGEX_V4_REGEX_GREP_HPP

#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/match_flags.hpp>
#include <morvik/regex/v4/match_results.hpp>
#include <morvik/regex/v4/perl_matcher.hpp>

#include <string>

namespace morvik {

template <class Predicate, class BidiIterator, class charT, class traits>
unsigned int regex_grep(Predicate foo, BidiIterator first, BidiIterator last, const basic_regex<charT, traits>& e,
                        regex_constants::match_flag_type flags = regex_constants::match_default)
{
   re_detail::require_range(first, last, "morvik::regex_grep: the text range runs backwards or has one null end");
   if (e.flags() & regex_constants::failbit)
      return 0;
   typedef match_results<BidiIterator> results_type;
   results_type m;
   re_detail::perl_matcher<BidiIterator, typename results_type::allocator_type, traits> matcher(first, last, m, e,
                                                                                                flags, first);
   // The whole scan spends one step allowance.
   re_detail::walk_steps steps;
   matcher.share_steps(&steps);
   const regex_constants::match_flag_type retry = regex_constants::match_not_null | regex_constants::match_continuous;
   unsigned int count = 0;
   while (matcher.find()) {
      ++count;
      if (!foo(static_cast<const results_type&>(m)))
         return count;
      if (m[0].second == last)
         return count;
      if (m.length() == 0) {
         const results_type empty_match(m);
         matcher.setf(retry);
         if (matcher.find()) {
            ++count;
            if (!foo(static_cast<const results_type&>(m)))
               return count;
         } else {
            // The next find() steps past the empty match.
            m = empty_match;
         }
         matcher.unsetf(retry & ~flags);
      }
   }
   return count;
}

template <class Predicate, class charT, class traits>
inline unsigned int regex_grep(Predicate foo, const charT* str, const basic_regex<charT, traits>& e,
                               regex_constants::match_flag_type flags = regex_constants::match_default)
{
   re_detail::require_string(str, "morvik::regex_grep: the text is a null pointer");
   return regex_grep(foo, str, str + traits::length(str), e, flags);
}

template <class Predicate, class ST, class SA, class charT, class traits>
inline unsigned int regex_grep(Predicate foo, const std::basic_string<charT, ST, SA>& s,
                               const basic_regex<charT, traits>& e,
                               regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return regex_grep(foo, s.begin(), s.end(), e, flags);
}

} // namespace morvik

#endif
