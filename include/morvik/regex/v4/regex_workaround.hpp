/*
 * Bounded string copies.  The path buffers of the file iterators are
 * written through these, so a too-long source is reported, never written
 * past the end.
 *
 * Tested through its user, in tests/unit/wildcard_listing.cpp.
 */
#ifndef MORVIK_REGEX_V4_REGEX_WORKAROUND_HPP
#define MORVIK_REGEX_V4_REGEX_WORKAROUND_HPP

#include <cstddef>
#include <cstring>

namespace morvik {
namespace re_detail {

// Copies the NUL-terminated `src` into `dst` of `size` characters.  Returns
// false, writing nothing, when it does not fit with its terminator.
template <class charT>
inline bool bounded_strcpy(charT* dst, std::size_t size, const charT* src)
{
   std::size_t n = 0;
   while (src[n])
      ++n;
   if (n >= size)
      return false;
   std::memcpy(dst, src, (n + 1) * sizeof(charT));
   return true;
}

// Appends the NUL-terminated `src` to the NUL-terminated string in `dst`
// of `size` characters.  Returns false, changing nothing, when the result
// would not fit with its terminator (or `dst` holds no terminator).
template <class charT>
inline bool bounded_strcat(charT* dst, std::size_t size, const charT* src)
{
   std::size_t used = 0;
   while (used < size && dst[used])
      ++used;
   if (used == size)
      return false;
   return bounded_strcpy(dst + used, size - used, src);
}

// The forms the path code calls: 0 on success, 1 (nothing written) when the
// result would not fit in `size` characters with its terminator.
inline unsigned strcpy_s(char* dst, std::size_t size, const char* src)
{
   return bounded_strcpy(dst, size, src) ? 0u : 1u;
}

inline unsigned strcat_s(char* dst, std::size_t size, const char* src)
{
   return bounded_strcat(dst, size, src) ? 0u : 1u;
}

} // namespace re_detail
} // namespace morvik

#endif
