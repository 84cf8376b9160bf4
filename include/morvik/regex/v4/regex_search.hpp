/*
 * regex_search: the first match of an expression anywhere in a range.
 *
 * Each call builds a matcher on the caller's stack, runs find() once and
 * returns its answer; the result object receives the match.  An
 * expression whose options carry failbit is refused without a matcher.
 * Forms without a result object use a local one.
 *
 * Tested in tests/api/matcher_search.cpp, tests/unit/matcher_programs.cpp.
 */
#ifndef MORVIK_REGEX_V4_REGEX_SEARCH_HPP
#define MORVIK_REGEX_V4_REGEX_SEARCH_HPP

#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/match_flags.hpp>
#include <morvik/regex/v4/match_results.hpp>
#include <morvik/regex/v4/perl_matcher.hpp>

#include <string>

namespace morvik {

// `base` is where the text really starts: the tests that look behind the
// current position (line and word anchors, look-behind) may reach back to
// it, also before `first`.
template <class BidiIterator, class Allocator, class charT, class traits>
bool regex_search(BidiIterator first, BidiIterator last, match_results<BidiIterator, Allocator>& m,
                  const basic_regex<charT, traits>& e, regex_constants::match_flag_type flags, BidiIterator base)
{
   re_detail::require_range(first, last, "morvik::regex_search: the text range runs backwards or has one null end");
   re_detail::require_range(base, first, "morvik::regex_search: the base lies after the start of the text");
   if (e.flags() & regex_constants::failbit)
      return false;
   BidiIterator candidate;
   const int scanned = re_detail::literal_scan_search(first, last, m, e, flags, candidate);
   if (scanned >= 0)
      return scanned != 0;
   re_detail::perl_matcher<BidiIterator, Allocator, traits> matcher(first, last, m, e, flags, base);
   if (candidate != first)
      matcher.start_hint(candidate);
   return matcher.find();
}

namespace re_detail {

// One search of a walk: as regex_search, spending the walk's steps.
template <class BidiIterator, class Allocator, class charT, class traits>
bool search_in_walk(BidiIterator first, BidiIterator last, match_results<BidiIterator, Allocator>& m,
                    const basic_regex<charT, traits>& e, regex_constants::match_flag_type flags, BidiIterator base,
                    walk_steps& steps)
{
   if (e.flags() & regex_constants::failbit)
      return false;
   perl_matcher<BidiIterator, Allocator, traits> matcher(first, last, m, e, flags, base);
   matcher.share_steps(&steps);
   return matcher.find();
}

} // namespace re_detail

template <class BidiIterator, class Allocator, class charT, class traits>
inline bool regex_search(BidiIterator first, BidiIterator last, match_results<BidiIterator, Allocator>& m,
                         const basic_regex<charT, traits>& e,
                         regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return regex_search(first, last, m, e, flags, first);
}

template <class charT, class Allocator, class traits>
inline bool regex_search(const charT* str, match_results<const charT*, Allocator>& m,
                         const basic_regex<charT, traits>& e,
                         regex_constants::match_flag_type flags = regex_constants::match_default)
{
   re_detail::require_string(str, "morvik::regex_search: the text is a null pointer");
   return regex_search(str, str + traits::length(str), m, e, flags);
}

template <class ST, class SA, class Allocator, class charT, class traits>
inline bool regex_search(const std::basic_string<charT, ST, SA>& s,
                         match_results<typename std::basic_string<charT, ST, SA>::const_iterator, Allocator>& m,
                         const basic_regex<charT, traits>& e,
                         regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return regex_search(s.begin(), s.end(), m, e, flags);
}

// The results would point into a string that is gone.
template <class ST, class SA, class Allocator, class charT, class traits>
bool regex_search(const std::basic_string<charT, ST, SA>&& s,
                  match_results<typename std::basic_string<charT, ST, SA>::const_iterator, Allocator>& m,
                  const basic_regex<charT, traits>& e,
                  regex_constants::match_flag_type flags = regex_constants::match_default) = delete;

template <class BidiIterator, class charT, class traits>
inline bool regex_search(BidiIterator first, BidiIterator last, const basic_regex<charT, traits>& e,
                         regex_constants::match_flag_type flags = regex_constants::match_default)
{
   match_results<BidiIterator> m;
   return regex_search(first, last, m, e, flags);
}

template <class charT, class traits>
inline bool regex_search(const charT* str, const basic_regex<charT, traits>& e,
                         regex_constants::match_flag_type flags = regex_constants::match_default)
{
   re_detail::require_string(str, "morvik::regex_search: the text is a null pointer");
   return regex_search(str, str + traits::length(str), e, flags);
}

template <class ST, class SA, class charT, class traits>
inline bool regex_search(const std::basic_string<charT, ST, SA>& s, const basic_regex<charT, traits>& e,
                         regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return regex_search(s.begin(), s.end(), e, flags);
}

} // namespace morvik

#endif
