/*
 * Sort-key analysis: how to cut a full collation key down to its primary
 * part (the part that ignores case and accents), for equivalence classes.
 *
 * The platform's keys are opaque, so the shape is guessed once from the
 * keys of "a", "A" and ";": keys equal to the text itself mean the C
 * locale; a character at the end of the part where the keys of "a" and
 * "A" agree, and that occurs equally often in all three keys, is taken for
 * the delimiter between weight levels; failing that, keys of one length
 * suggest a fixed-width primary part.  Anything else is "unknown", and the
 * traits fall back to keys of the lower-cased text.
 *
 * Generic over the traits class: the C-runtime traits and the locale traits
 * both run it over their own `transform`.
 *
 * Tested in tests/unit/c_traits.cpp (SortSyntax),
 * tests/unit/c_traits_latin1_keys.cpp, tests/unit/cpp_traits.cpp.
 */
#ifndef MORVIK_REGEX_V4_PRIMARY_TRANSFORM_HPP
#define MORVIK_REGEX_V4_PRIMARY_TRANSFORM_HPP

#include <cstddef>

namespace morvik {
namespace re_detail {

enum {
   sort_C       = 0, // keys are the characters themselves
   sort_fixed   = 1, // the primary part is a prefix of fixed width
   sort_delim   = 2, // the primary part ends at a delimiter character
   sort_unknown = 3  // nothing is known about the keys
};

// Number of positions of s that hold c.
template <class S, class charT>
unsigned count_chars(const S& s, charT c)
{
   unsigned count = 0;
   for (std::size_t pos = 0; pos < s.size(); ++pos) {
      if (s[pos] == c)
         ++count;
   }
   return count;
}

// Detects the sort-key syntax of pt->transform; stores the delimiter (or
// the fixed width) in *delim.
template <class traits, class charT>
unsigned find_sort_syntax(const traits* pt, charT* delim)
{
   typedef typename traits::string_type string_type;
   typedef typename traits::char_type   char_type;

   // Each text is followed by a NUL, as the locale traits' transform needs.
   static const char_type a[2] = {char_type('a'), char_type(0)};
   static const char_type A[2] = {char_type('A'), char_type(0)};
   static const char_type semi[2] = {char_type(';'), char_type(0)};

   const string_type sa(pt->transform(a, a + 1));
   if (sa == a) {
      *delim = 0;
      return sort_C;
   }
   const string_type sA(pt->transform(A, A + 1));
   const string_type sc(pt->transform(semi, semi + 1));

   // s[s.size()] is the terminating NUL, so the walk may step one past the
   // end of the shorter key and no further.
   std::size_t pos = 0;
   while (pos <= sa.size() && pos <= sA.size() && sa[pos] == sA[pos])
      ++pos;
   if (pos == 0) {
      *delim = 0;
      return sort_unknown;
   }
   --pos;

   const charT maybe_delim = static_cast<charT>(sa[pos]);
   if (pos != 0 && count_chars(sa, maybe_delim) == count_chars(sA, maybe_delim) &&
       count_chars(sa, maybe_delim) == count_chars(sc, maybe_delim)) {
      *delim = maybe_delim;
      return sort_delim;
   }
   if (sa.size() == sA.size() && sa.size() == sc.size()) {
      *delim = static_cast<charT>(pos + 1);
      return sort_fixed;
   }
   *delim = 0;
   return sort_unknown;
}

} // namespace re_detail
} // namespace morvik

#endif
