// Stand-ins for helpers that other parts of the library provide (line
// separators and combining marks from the traits layer, long-set membership
// from the builder) until they are merged; include after basic_regex.hpp
// and before the matcher.
#ifndef MORVIK_TEST_PENDING_DEPS_HPP
#define MORVIK_TEST_PENDING_DEPS_HPP

#include <morvik/regex/v4/basic_regex.hpp>

namespace morvik {
namespace re_detail {

inline bool is_separator(char c) { return c == '\n' || c == '\r' || c == '\f'; }
inline bool is_separator(wchar_t c)
{
   return c == L'\n' || c == L'\r' || c == L'\f' || c == static_cast<wchar_t>(0x85) ||
          c == static_cast<wchar_t>(0x2028) || c == static_cast<wchar_t>(0x2029);
}
inline bool is_combining(char) { return false; }
inline bool is_combining(wchar_t c) { return c >= 0x300 && c <= 0x361; }

template <class iterator, class charT, class traits_type, class char_classT>
iterator re_is_set_member(iterator next, iterator, const re_set_long<char_classT>*, const regex_data<charT, traits_type>&, bool)
{
   return next;
}

} // namespace re_detail
} // namespace morvik

#endif
