/*
 * What a search of UTF-8 text can learn from the bytes alone, for
 * char32_t programs under the Unicode traits: the UTF-8 bytes every match
 * starts with, and which bytes can begin a unit that can begin a match.
 * The builder fills it at sealing (basic_regex_creator.hpp); the matcher's
 * restart loop over u8_iterator on contiguous bytes (perl_matcher_u8.hpp)
 * jumps over the bytes with the narrow scans (literal_scan.hpp) and
 * decodes only at the candidates, where it rebuilds the iterator over the
 * same decoding range, so that look-behinds and \b still see the
 * characters before.
 *
 * A candidate is a unit boundary whenever its byte is ASCII or not a
 * continuation byte (0x80..0xBF): a well-formed sequence holds only its
 * lead and continuation bytes, and every other byte is a unit of its own.
 * Continuation bytes are admitted only when a match may start with an
 * invalid unit (U+DC80..U+DCFF); a hit on one is then checked
 * (utf8_unit_starts_at).
 *
 * Tested by tests/unit/u8_prefilter.cpp (searches against the decoding
 * path they replace) and fuzz/utf8_search.cpp.
 */
#ifndef MORVIK_REGEX_V4_U8_PREFILTER_HPP
#define MORVIK_REGEX_V4_U8_PREFILTER_HPP

#include <morvik/regex/v4/literal_scan.hpp>
#include <morvik/regex/v4/utf8_iterator.hpp>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace morvik {

namespace re_detail {

// Traits that say their icase is simple case folding (the Unicode traits).
template <class T, class = void>
struct has_simple_case_folding : std::false_type {};
template <class T>
struct has_simple_case_folding<T, std::void_t<decltype(T::simple_case_folding)> >
   : std::integral_constant<bool, T::simple_case_folding> {};

// The prefix (length, lo, hi, rare) and the byte set of `starts` in the
// narrow scans' form (set_size and first, or set_scan and nibbles), which
// the scans read through the base; `whole` and `set_from_repeat` are not
// used.
struct u8_prefilter : literal_prefilter {
   u8_prefilter() : literal_prefilter() {}
   // Nothing is known: the search decodes every unit.
   bool known = false;
   // A match may start with an invalid unit; one in 0x80..0xBF makes a
   // continuation byte a candidate, to be checked to start a unit.
   bool invalid = false;
   bool continuation = false;
   // Every unit a match can start with is below U+0100: a candidate can be
   // handed to code that indexes 256-entry maps by the unit (the lazy
   // DFA's skip loop, through start_scanner).
   bool latin1_starts = false;
   // Byte b can begin a unit that can begin a match.
   bool starts[256] = {};
};

// The first candidate byte in [p, e) by the scan `scan` picks (the
// prefix, the byte set, or the byte map for scan_none and scan_byte_map);
// e when none.
inline const unsigned char* u8_scan_bytes(const u8_prefilter& f, const unsigned char* p, const unsigned char* e,
                                          prefilter_scan scan)
{
   if (scan == scan_literal_prefix)
      return scan_prefix(p, e, f);
   if (scan == scan_first_bytes)
      return scan_any_byte(p, e, f.first, f.set_size);
   if (scan == scan_set_members)
      return scan_byte_set(p, e, f);
   while (p != e && !f.starts[*p])
      ++p;
   return p;
}

// The scan over UTF-8 the lazy DFA asks for: `scan` is one u8_prefilter
// picked and `f` is the u8_prefilter itself (perl_matcher_common.hpp's
// pre-step hands it only for programs with latin1_starts).  Every
// candidate returned decodes to a unit below U+0100 whose first byte the
// map admits; the start map decides on it after.
template <class It>
struct start_scanner<u8_iterator<It>, false> {
   static bool worth_it(u8_iterator<It>, u8_iterator<It>) { return false; }
   static u8_iterator<It> next(u8_iterator<It> position, u8_iterator<It> last, const literal_prefilter& base,
                               prefilter_scan scan)
   {
      if constexpr (contiguous_chars<It>::value) {
         const u8_prefilter& f = static_cast<const u8_prefilter&>(base);
         const It end = last.base();
         const It to = position.range_end();
         It at = position.base();
         while (at != end) {
            const unsigned char* p = contiguous_chars<It>::address(at);
            const unsigned char* e = p + (end - at);
            const unsigned char* hit = u8_scan_bytes(f, p, e, scan);
            at += hit - p;
            if (hit == e)
               break;
            const unsigned char b = *hit;
            // Only ASCII and the leads of U+0080..U+00FF can qualify; a
            // lead not followed by a continuation byte is an invalid unit.
            const bool unit_ok = f.starts[b] && (b < 0x80 || ((b == 0xC2 || b == 0xC3) && to - at >= 2 &&
                                                               (hit[1] & 0xC0) == 0x80));
            if (unit_ok)
               return u8_iterator<It>(at, position.range_begin(), to);
            ++at;
         }
         return last;
      } else {
         (void)last;
         (void)base;
         (void)scan;
         return position;
      }
   }
};

// Which matcher positions are u8_iterator over contiguous bytes.
template <class It>
struct u8_contiguous : std::false_type {};
template <class It>
struct u8_contiguous<u8_iterator<It> > : std::integral_constant<bool, contiguous_chars<It>::value> {};

// Whether the byte at p, a continuation byte, is a unit of its own: no
// lead byte within the three before it (no further back than `begin`)
// starts a well-formed sequence reaching over it.  Decoding from any unit
// boundary before p finds the same answer, since every other byte is a
// unit of its own.
inline bool utf8_unit_starts_at(const unsigned char* begin, const unsigned char* p, const unsigned char* end)
{
   const unsigned char* lead = p;
   for (unsigned k = 1; k <= 3 && lead != begin; ++k) {
      --lead;
      const unsigned char b = *lead;
      if (b >= 0x80 && b <= 0xBF)
         continue;
      unsigned n;
      utf8_decode(lead, end, n);
      return n <= k;
   }
   return true;
}

// The UTF-8 form of a code point below U+110000 that is no surrogate;
// its length.
inline unsigned utf8_encode(char32_t c, unsigned char* out)
{
   const std::uint32_t u = static_cast<std::uint32_t>(c);
   if (u < 0x80) {
      out[0] = static_cast<unsigned char>(u);
      return 1;
   }
   if (u < 0x800) {
      out[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
      out[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
      return 2;
   }
   if (u < 0x10000) {
      out[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
      out[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
      out[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
      return 3;
   }
   out[0] = static_cast<unsigned char>(0xF0 | (u >> 18));
   out[1] = static_cast<unsigned char>(0x80 | ((u >> 12) & 0x3F));
   out[2] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
   out[3] = static_cast<unsigned char>(0x80 | (u & 0x3F));
   return 4;
}

// Whether UTF-8 text can hold the code point as a well-formed sequence.
inline bool utf8_encodable(char32_t c)
{
   const std::uint32_t u = static_cast<std::uint32_t>(c);
   return u < 0x110000u && (u < 0xD800u || u > 0xDFFFu);
}

} // namespace re_detail
} // namespace morvik

#endif
