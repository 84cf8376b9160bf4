/*
 * regex_match: whether an expression matches a whole range.
 *
 * Each call builds a matcher on the caller's stack and runs match() once:
 * the match must start at the first character and end at the last.
 * Forms without a result object use a local one.
 *
 * Tested in tests/api/matcher_search.cpp, tests/unit/matcher_programs.cpp.
 */
#ifndef MORVIK_REGEX_V4_REGEX_MATCH_HPP
#define MORVIK_REGEX_V4_REGEX_MATCH_HPP

#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/match_flags.hpp>
#include <morvik/regex/v4/match_results.hpp>
#include <morvik/regex/v4/perl_matcher.hpp>

#include <string>

namespace morvik {

// The other overloads end up here, so the null, range and matching rules are settled in one place.
// For example, the expression ab over the text abc gives false, because c is left over, while
// regex_search would find ab in it.
template <class BidiIterator, class Allocator, class charT, class traits>
bool regex_match(BidiIterator first, BidiIterator last, match_results<BidiIterator, Allocator>& m,
                 const basic_regex<charT, traits>& e,
                 regex_constants::match_flag_type flags = regex_constants::match_default)
{
   // Checked before the matcher is built, since everything after this line relies on last being
   // reachable from first.
   re_detail::require_range(first, last, "morvik::regex_match: the text range runs backwards or has one null end");
   // The final argument is the limit for tests that look behind. Passing first means that line and
   // word anchors and look-behind see no text before the range, even if the caller's buffer has
   // some.
   re_detail::perl_matcher<BidiIterator, Allocator, traits> matcher(first, last, m, e, flags, first);
   return matcher.match();
}

template <class charT, class Allocator, class traits>
inline bool regex_match(const charT* str, match_results<const charT*, Allocator>& m,
                        const basic_regex<charT, traits>& e,
                        regex_constants::match_flag_type flags = regex_constants::match_default)
{
   // This has to come before traits::length, which would read through the pointer.
   re_detail::require_string(str, "morvik::regex_match: the text is a null pointer");
   // The results hold pointers into str, so the caller's array must outlive any use of m.
   return regex_match(str, str + traits::length(str), m, e, flags);
}

// The results hold iterators into s, so they become invalid once s is destroyed or reallocates. A
// temporary string selects the deleted overload below instead.
template <class ST, class SA, class Allocator, class charT, class traits>
inline bool regex_match(const std::basic_string<charT, ST, SA>& s,
                        match_results<typename std::basic_string<charT, ST, SA>::const_iterator, Allocator>& m,
                        const basic_regex<charT, traits>& e,
                        regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return regex_match(s.begin(), s.end(), m, e, flags);
}

// The results would point into a string that is gone.
template <class ST, class SA, class Allocator, class charT, class traits>
bool regex_match(const std::basic_string<charT, ST, SA>&& s,
                 match_results<typename std::basic_string<charT, ST, SA>::const_iterator, Allocator>& m,
                 const basic_regex<charT, traits>& e,
                 regex_constants::match_flag_type flags = regex_constants::match_default) = delete;

// For callers that need only the yes or no answer; the captures are dropped on return.
template <class BidiIterator, class charT, class traits>
inline bool regex_match(BidiIterator first, BidiIterator last, const basic_regex<charT, traits>& e,
                        regex_constants::match_flag_type flags = regex_constants::match_default)
{
   // The matcher needs a result object to write to, even when nobody reads it.
   match_results<BidiIterator> m;
   return regex_match(first, last, m, e, flags);
}

template <class charT, class traits>
inline bool regex_match(const charT* str, const basic_regex<charT, traits>& e,
                        regex_constants::match_flag_type flags = regex_constants::match_default)
{
   // Checked here as well, because the length is taken before the range form runs.
   re_detail::require_string(str, "morvik::regex_match: the text is a null pointer");
   return regex_match(str, str + traits::length(str), e, flags);
}

// A temporary string is fine here, as no iterator into s survives the call.
template <class ST, class SA, class charT, class traits>
inline bool regex_match(const std::basic_string<charT, ST, SA>& s, const basic_regex<charT, traits>& e,
                        regex_constants::match_flag_type flags = regex_constants::match_default)
{
   // The range comes from the string's own bounds, so an embedded null character is matched as
   // ordinary text.
   return regex_match(s.begin(), s.end(), e, flags);
}

} // namespace morvik

#endif
