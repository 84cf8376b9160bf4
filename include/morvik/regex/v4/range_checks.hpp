/*
 * The ranges and pointers the generic engine is handed, and the checks its
 * entry points make on them before anything is read.
 *
 * A pattern, text or format string given as a null pointer, a range that
 * runs backwards, a range of which only one end is null, and a base (where
 * look-behind may reach back to) after the start of the text are refused
 * with std::invalid_argument, whose message names the entry point; the
 * objects involved are left as they were.  A range of null to null is an
 * empty range.  Ranges of other random-access positions are checked for
 * their order only; bidirectional ranges cannot be checked and stay the
 * caller's to keep valid, as for the standard algorithms.
 *
 * Tested in tests/api/engine_misuse.cpp; is_reversed_range in
 * tests/unit/reversed_matches.cpp.
 */
#ifndef MORVIK_REGEX_V4_RANGE_CHECKS_HPP
#define MORVIK_REGEX_V4_RANGE_CHECKS_HPP

#include <functional>
#include <iterator>
#include <stdexcept>
#include <type_traits>

namespace morvik {
namespace re_detail {

// Whether [first, second) runs backwards.  Only random-access positions
// can tell, and the matcher runs over nothing else.
template <class It>
inline bool is_reversed_range(const It& first, const It& second)
{
   if constexpr (std::is_pointer<It>::value)
      return std::less<It>()(second, first);
   else if constexpr (std::is_base_of<std::random_access_iterator_tag,
                                      typename std::iterator_traits<It>::iterator_category>::value)
      return second < first;
   else
      return false;
}

// p itself, when it is not null.
template <class charT>
inline const charT* require_string(const charT* p, const char* message)
{
   if (!p)
      throw std::invalid_argument(message);
   return p;
}

// Refuses a range that is none: backwards, or with one null end.
template <class It>
inline void require_range(const It& first, const It& last, const char* message)
{
   bool bad = is_reversed_range(first, last);
   if constexpr (std::is_pointer<It>::value)
      bad = bad || ((first == nullptr) != (last == nullptr));
   if (bad)
      throw std::invalid_argument(message);
}

} // namespace re_detail
} // namespace morvik

#endif
