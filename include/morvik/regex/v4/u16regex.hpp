/*
 * UTF-16 text: u32regex expressions searched over UTF-16 code units
 * (char16_t, and wchar_t where it is 16 bits, as on Windows), as the u8
 * algorithms do over UTF-8 (u8regex.hpp): the matcher runs over
 * u16_iterator, and the results are over the caller's own unit positions,
 * never splitting a surrogate pair.
 *
 *   make_u32regex(utf16 pattern [, flags])   compile a UTF-16 pattern
 *   u16regex_match, u16regex_search          over iterator pairs of units and
 *                                            std::u16string (std::wstring
 *                                            where wchar_t is 16 bits)
 *   u16regex_iterator, u16regex_replace
 *
 * A surrogate that is not half of a pair is one unit of its own
 * (utf16_iterator.hpp).
 */
#ifndef MORVIK_REGEX_V4_U16REGEX_HPP
#define MORVIK_REGEX_V4_U16REGEX_HPP

#include <morvik/regex/v4/u8regex.hpp>
#include <morvik/regex/v4/utf16_iterator.hpp>

#include <cwchar>
#include <string>

namespace morvik {

typedef match_results<const char16_t*>                 u16cmatch;
typedef match_results<std::u16string::const_iterator> u16smatch;

template <class It>
u32regex make_u32regex_utf16(It first, It last, regex_constants::syntax_option_type f = regex_constants::normal)
{
   std::u32string s;
   for (u16_iterator<It> i(first, first, last), j(last, first, last); i != j; ++i)
      s.push_back(*i);
   return u32regex(s, f);
}
inline u32regex make_u32regex(const std::u16string& s, regex_constants::syntax_option_type f = regex_constants::normal)
{
   return make_u32regex_utf16(s.begin(), s.end(), f);
}
#if WCHAR_MAX <= 0xFFFF
inline u32regex make_u32regex(const std::wstring& s, regex_constants::syntax_option_type f = regex_constants::normal)
{
   return make_u32regex_utf16(s.begin(), s.end(), f);
}
#endif

template <class It>
bool u16regex_match(It first, It last, match_results<It>& m, const u32regex& e,
                    regex_constants::match_flag_type flags = regex_constants::match_default)
{
   match_results<u16_iterator<It> > what;
   if (!regex_match(u16_iterator<It>(first, first, last), u16_iterator<It>(last, first, last), what, e, flags)) {
      m = match_results<It>();
      return false;
   }
   re_detail::u8_copy_results(what, m, e);
   return true;
}
template <class It>
bool u16regex_search(It first, It last, match_results<It>& m, const u32regex& e,
                     regex_constants::match_flag_type flags = regex_constants::match_default)
{
   match_results<u16_iterator<It> > what;
   if (!regex_search(u16_iterator<It>(first, first, last), u16_iterator<It>(last, first, last), what, e, flags)) {
      m = match_results<It>();
      return false;
   }
   re_detail::u8_copy_results(what, m, e);
   return true;
}
template <class charT>
bool u16regex_match(const std::basic_string<charT>& s, match_results<typename std::basic_string<charT>::const_iterator>& m,
                    const u32regex& e, regex_constants::match_flag_type flags = regex_constants::match_default)
{
   static_assert(sizeof(charT) == 2, "UTF-16 text has 16-bit units");
   return u16regex_match(s.begin(), s.end(), m, e, flags);
}
template <class charT>
bool u16regex_search(const std::basic_string<charT>& s,
                     match_results<typename std::basic_string<charT>::const_iterator>& m, const u32regex& e,
                     regex_constants::match_flag_type flags = regex_constants::match_default)
{
   static_assert(sizeof(charT) == 2, "UTF-16 text has 16-bit units");
   return u16regex_search(s.begin(), s.end(), m, e, flags);
}

template <class It>
using u16regex_iterator = re_detail::decoding_regex_iterator<u16_iterator<It> >;

template <class OutputIterator, class It, class charT>
OutputIterator u16regex_replace(OutputIterator out, It first, It last, const u32regex& e, const charT* fmt,
                                regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return re_detail::decoding_replace<u16_iterator<It> >(out, first, last, e, fmt, flags);
}
template <class charT>
std::basic_string<charT> u16regex_replace(const std::basic_string<charT>& s, const u32regex& e, const charT* fmt,
                                          regex_constants::match_flag_type flags = regex_constants::match_default)
{
   static_assert(sizeof(charT) == 2, "UTF-16 text has 16-bit units");
   std::basic_string<charT> result;
   u16regex_replace(string_out_iterator<std::basic_string<charT> >(result), s.begin(), s.end(), e, fmt, flags);
   return result;
}

} // namespace morvik

#endif
