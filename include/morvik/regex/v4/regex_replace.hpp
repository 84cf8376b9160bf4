/*
 * regex_replace: a copy of a text with every match (or the first) replaced
 * by the text a format string describes for it.
 *
 * The matches come from a regex_iterator, so empty matches are replaced
 * like any other and the iterator's step rule guarantees progress.  The
 * text between matches is copied unless format_no_copy is set;
 * format_first_only stops after the first replacement.  Each character is
 * written once: the work is linear in the text plus the replacements.
 *
 * The text before a match runs from the end of the previous match to the
 * start of this one.  Were a match to start before the previous one ended
 * (\K inside a look-behind could do that; the matcher refuses it), the
 * reversed piece would not be copied: nothing lies between the two.
 *
 * Tested in tests/api/algorithms.cpp, tests/unit/reversed_matches.cpp.
 */
#ifndef MORVIK_REGEX_V4_REGEX_REPLACE_HPP
#define MORVIK_REGEX_V4_REGEX_REPLACE_HPP

#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/match_flags.hpp>
#include <morvik/regex/v4/regex_format.hpp>
#include <morvik/regex/v4/regex_iterator.hpp>
#include <morvik/regex/v4/sub_match.hpp>

#include <string>

namespace morvik {
namespace re_detail {

template <class InputIterator, class OutputIterator>
OutputIterator copy_forward_range(InputIterator first, InputIterator last, OutputIterator out)
{
   if (is_reversed_range(first, last))
      return out;
   for (; first != last; ++first) {
      *out = *first;
      ++out;
   }
   return out;
}

} // namespace re_detail

template <class OutputIterator, class BidirectionalIterator, class traits, class charT>
OutputIterator regex_replace(OutputIterator out, BidirectionalIterator first, BidirectionalIterator last,
                             const basic_regex<charT, traits>& e, const charT* fmt,
                             regex_constants::match_flag_type flags = regex_constants::match_default)
{
   re_detail::require_range(first, last, "morvik::regex_replace: the text range runs backwards or has one null end");
   re_detail::require_string(fmt, "morvik::regex_replace: the format is a null pointer");
   regex_iterator<BidirectionalIterator, charT, traits> i(first, last, e, flags);
   const regex_iterator<BidirectionalIterator, charT, traits> j;
   const bool copy = (flags & regex_constants::format_no_copy) == 0;
   if (i == j) {
      if (copy)
         out = re_detail::copy_forward_range(first, last, out);
      return out;
   }
   BidirectionalIterator last_m = first;
   while (i != j) {
      if (copy)
         out = re_detail::copy_forward_range(last_m, (*i)[0].first, out);
      out = i->format(out, fmt, flags, e);
      last_m = (*i)[0].second;
      if (flags & regex_constants::format_first_only)
         break;
      ++i;
   }
   if (copy)
      out = re_detail::copy_forward_range(last_m, last, out);
   return out;
}

template <class OutputIterator, class BidirectionalIterator, class traits, class charT, class ST, class SA>
inline OutputIterator regex_replace(OutputIterator out, BidirectionalIterator first, BidirectionalIterator last,
                                    const basic_regex<charT, traits>& e, const std::basic_string<charT, ST, SA>& fmt,
                                    regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return regex_replace(out, first, last, e, fmt.c_str(), flags);
}

template <class traits, class charT>
std::basic_string<charT> regex_replace(const std::basic_string<charT>& s, const basic_regex<charT, traits>& e,
                                       const charT* fmt,
                                       regex_constants::match_flag_type flags = regex_constants::match_default)
{
   re_detail::require_string(fmt, "morvik::regex_replace: the format is a null pointer");
   std::basic_string<charT> result;
   regex_replace(string_out_iterator<std::basic_string<charT> >(result), s.begin(), s.end(), e, fmt, flags);
   return result;
}

template <class traits, class charT, class ST, class SA>
inline std::basic_string<charT> regex_replace(const std::basic_string<charT>& s, const basic_regex<charT, traits>& e,
                                              const std::basic_string<charT, ST, SA>& fmt,
                                              regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return regex_replace(s, e, fmt.c_str(), flags);
}

} // namespace morvik

#endif
