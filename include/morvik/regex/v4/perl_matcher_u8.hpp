/*
 * perl_matcher over UTF-8 bytes: the restart loop of u8_iterator positions
 * on contiguous bytes (pointers, std::string iterators) for programs whose
 * byte-level knowledge the builder derived (u8_prefilter.hpp).  The bytes
 * are scanned without decoding, with the narrow scans where the byte set
 * or the literal prefix fits them; the iterator is rebuilt at a candidate,
 * over the same decoding range, and the start map decides there as in
 * find_restart_any.
 *
 * Included by perl_matcher.hpp; not meant to be included on its own.
 *
 * Tested by tests/unit/u8_prefilter.cpp against the decoding loop it
 * replaces, and by fuzz/utf8_search.cpp.
 */
#ifndef MORVIK_REGEX_V4_PERL_MATCHER_U8_HPP
#define MORVIK_REGEX_V4_PERL_MATCHER_U8_HPP

#include <morvik/regex/v4/perl_matcher.hpp>
#include <morvik/regex/v4/u8_prefilter.hpp>

namespace morvik {
namespace re_detail {

// As choose_scan: the prefix is not used under match_partial, and a short
// text is walked byte by byte.
template <class BidiIterator, class Allocator, class traits>
prefilter_scan perl_matcher<BidiIterator, Allocator, traits>::u8_choose_scan() const
{
   if constexpr (u8_contiguous<BidiIterator>::value) {
      const u8_prefilter& f = re.get_data().m_u8_prefilter;
      if (last.base() - position.base() < 32)
         return scan_none;
      if (f.length && !(m_match_flags & regex_constants::match_partial))
         return scan_literal_prefix;
      if (f.set_size)
         return scan_first_bytes;
      if (f.set_scan)
         return scan_set_members;
   }
   return scan_none;
}

// Moves `position` to the first unit from it on where a match can begin
// by the bytes and by `map`, or to `last`; scan_none walks the byte map.
template <class BidiIterator, class Allocator, class traits>
void perl_matcher<BidiIterator, Allocator, traits>::u8_next_start(const unsigned char* map, unsigned char mask,
                                                                 prefilter_scan scan)
{
   if constexpr (u8_contiguous<BidiIterator>::value) {
      typedef decltype(position.base()) It;
      const u8_prefilter& f = re.get_data().m_u8_prefilter;
      // Units are those of decoding forward from where this search began:
      // no look back goes before it.
      const It from = search_base.base();
      const It to = position.range_end();
      const It end = last.base();
      It at = position.base();
      while (at != end) {
         const unsigned char* p = contiguous_chars<It>::address(at);
         const unsigned char* e = p + (end - at);
         const unsigned char* hit = u8_scan_bytes(f, p, e, scan);
         at += hit - p;
         if (hit == e)
            break;
         const unsigned char b = *hit;
         // A continuation byte inside a character is no unit; the prefix
         // scan may stop at a byte the map rules out.
         if (!f.starts[b] ||
             (b >= 0x80 && b < 0xC0 && !utf8_unit_starts_at(hit - (at - from), hit, hit + (to - at)))) {
            ++at;
            continue;
         }
         position = BidiIterator(at, position.range_begin(), to);
         if (b < 0x80 || can_start(*position, map, mask))
            return;
         ++position;
         at = position.base();
      }
      position = last;
   } else {
      (void)map;
      (void)mask;
      (void)scan;
   }
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::find_restart_u8(const unsigned char* map, unsigned char mask)
{
   const prefilter_scan scan = u8_choose_scan();
   for (;;) {
      u8_next_start(map, mask, scan);
      if (position == last)
         return re.can_be_null() ? match_prefix() : false;
      if (match_prefix())
         return true;
      if (position == last)
         return false;
      ++position;
   }
}

} // namespace re_detail
} // namespace morvik

#endif
