/*
 * Literal prefilters: what the builder learns at sealing about the bytes a
 * match must start with, and the scans that jump a narrow search to the
 * next position where those bytes occur.
 *
 * The scans are compiled once, into the library (src/literal_scan.cpp),
 * where each picks SSE2 or AVX2 code at run time and falls back to plain
 * loops; the matcher templates reach them through the exported functions
 * below, so this header stays free of compiler extensions.  Only narrow
 * text over contiguous storage is scanned (contiguous_chars); every other
 * iterator keeps the start-map loop.
 *
 * Tested by tests/unit/literal_prefilter.cpp (the scans against plain
 * loops, searches against the unfiltered path) and fuzz/search_all.cpp.
 */
#ifndef MORVIK_REGEX_V4_LITERAL_SCAN_HPP
#define MORVIK_REGEX_V4_LITERAL_SCAN_HPP

#include <morvik/regex/config.hpp>
#include <morvik/regex/v4/literal_set_scan.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morvik {
namespace re_detail {

// Filled when the expression is sealed; all zero when nothing is known.
struct literal_prefilter {
   enum : unsigned { max_length = 16 };
   // Every match starts with `length` bytes; position i of them accepts
   // lo[i] or hi[i] (the same byte unless case is ignored there).
   std::uint8_t  length;
   std::uint8_t  rare[2]; // the two positions whose bytes are rarest in text
   unsigned char lo[max_length];
   unsigned char hi[max_length];
   // Every match starts with one of the first `set_size` bytes of `first`
   // (1 to 3; 0: more, or not known), the start map's entries.
   std::uint8_t  set_size;
   bool          set_from_repeat; // the set is the leading repeat's map, not the expression's
   unsigned char first[3];
   // The expression is the prefix and nothing else (no group, assertion or
   // other node): a hit of the prefix scan is the match itself.
   bool          whole;
   // A larger set of first bytes (the same map as `first`), scanned for
   // when it holds none of the bytes that fill most text (the space and
   // the lower-case letters).  Byte b is in it when bit (b >> 4) & 7 of
   // nibbles[b & 15] (b < 0x80) or of nibbles[16 + (b & 15)] is set.
   bool          set_scan;
   unsigned char nibbles[32];
   // Every match starts with one of a few alternative literals, scanned
   // for instead of the byte sets (v4/literal_set_scan.hpp); null when no
   // such set is known or it would not pay.  Points into the regex_data
   // that holds this prefilter.
   const literal_set* literals;
};

// The first position in [first, last) holding one of bytes[0..n), n 1 to
// 3; last when there is none.
MORVIK_REGEX_DECL const unsigned char* scan_any_byte(const unsigned char* first, const unsigned char* last,
                                                     const unsigned char* bytes, unsigned n);

// The first position p in [first, last) where the prefilter's `length`
// bytes all fit before last and each matches; last when there is none.
MORVIK_REGEX_DECL const unsigned char* scan_prefix(const unsigned char* first, const unsigned char* last,
                                                   const literal_prefilter& f);

// The first position in [first, last) holding a byte of f's nibble set
// (f.set_scan); last when there is none.
MORVIK_REGEX_DECL const unsigned char* scan_byte_set(const unsigned char* first, const unsigned char* last,
                                                     const literal_prefilter& f);

// Picks f.rare from f.lo / f.hi by a fixed table of how common each byte
// is in text; f.length must be set.
MORVIK_REGEX_DECL void plan_prefix_scan(literal_prefilter& f);

// Which iterators walk narrow characters laid out contiguously, and the
// address behind one that is not the end.
template <class It>
struct contiguous_chars {
   static const bool value = false;
};
template <>
struct contiguous_chars<const char*> {
   static const bool value = true;
   static const unsigned char* address(const char* p) { return reinterpret_cast<const unsigned char*>(p); }
};
template <>
struct contiguous_chars<char*> : contiguous_chars<const char*> {
};
template <>
struct contiguous_chars<std::string::const_iterator> {
   static const bool value = true;
   static const unsigned char* address(std::string::const_iterator i)
   {
      return reinterpret_cast<const unsigned char*>(std::addressof(*i));
   }
};
template <>
struct contiguous_chars<std::string::iterator> {
   static const bool value = true;
   static const unsigned char* address(std::string::iterator i)
   {
      return reinterpret_cast<const unsigned char*>(std::addressof(*i));
   }
};
template <>
struct contiguous_chars<std::vector<char>::const_iterator> {
   static const bool value = true;
   static const unsigned char* address(std::vector<char>::const_iterator i)
   {
      return reinterpret_cast<const unsigned char*>(std::addressof(*i));
   }
};

// scan_line_starts: the positions after a line separator (the bytes of
// line_separator_bytes()), for expressions that can only match at one.
// scan_byte_map: UTF-8 text only, a loop over a map of first bytes
// (u8_prefilter.hpp).  scan_set_literals: literal_prefilter::literals.
enum prefilter_scan {
   scan_none,
   scan_first_bytes,
   scan_literal_prefix,
   scan_line_starts,
   scan_set_members,
   scan_byte_map,
   scan_set_literals
};

// The narrow line separators as a byte set: \n, \f and \r.
inline const literal_prefilter& line_separator_bytes()
{
   static const literal_prefilter separators = {0, {0, 0}, {0}, {0}, 3, false, {'\n', '\f', '\r'}, false, false, {0}, nullptr};
   return separators;
}

// The next position from `position` on where the scan finds a candidate,
// or last.  Only iterators of contiguous narrow characters can be scanned;
// for the others the search never asks.
template <class It, bool = contiguous_chars<It>::value>
struct start_scanner {
   static bool worth_it(It, It) { return false; }
   static It next(It position, It, const literal_prefilter&, prefilter_scan) { return position; }
};
template <class It>
struct start_scanner<It, true> {
   // Below a vector's width a call into the scans costs more than the
   // map loop it replaces.
   static bool worth_it(It position, It last) { return last - position >= 32; }
   static It next(It position, It last, const literal_prefilter& f, prefilter_scan scan)
   {
      if (position == last)
         return last;
      const unsigned char* p = contiguous_chars<It>::address(position);
      const unsigned char* e = p + (last - position);
      const unsigned char* hit = scan == scan_literal_prefix ? scan_prefix(p, e, f)
                                 : scan == scan_set_members  ? scan_byte_set(p, e, f)
                                 : scan == scan_set_literals ? scan_literal_set(p, e, *f.literals)
                                                             : scan_any_byte(p, e, f.first, f.set_size);
      return position + (hit - p);
   }
};

} // namespace re_detail
} // namespace morvik

#endif
