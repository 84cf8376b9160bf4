/*
 * A small set of alternative literals every match starts with (such as the
 * branches of `Holmes|Watson|Adler`), and the scan that jumps a narrow
 * search to the next position where one of them starts.
 *
 * The builder collects the literals at sealing (basic_regex_creator.hpp,
 * plan_literal_set); the scan is compiled into the library
 * (src/literal_set_scan.cpp), where it picks AVX2 or SSSE3 code at run
 * time and falls back to a plain loop.  Up to eight literals, one bucket
 * bit each.  The first `width` bytes of every literal (1 to 3, no more
 * than the shortest has) are fingerprinted: for fingerprint position k,
 * low[k][n] holds the bits of the literals whose byte k may have low
 * nibble n, high[k][n] those whose byte k may have high nibble n.  A vector
 * of text positions looks up both nibbles of each byte, and a position
 * whose bits survive all the positions is a candidate, verified against
 * each literal of its bits in full.
 *
 * Tested by tests/unit/literal_set_scan.cpp (the scan against a plain
 * loop, searches against the unfiltered path) and fuzz/compile_match.cpp.
 */
#ifndef MORVIK_REGEX_V4_LITERAL_SET_SCAN_HPP
#define MORVIK_REGEX_V4_LITERAL_SET_SCAN_HPP

#include <morvik/regex/config.hpp>

#include <cstdint>

namespace morvik {
namespace re_detail {

// All zero when there is no set.
struct literal_set {
   enum : unsigned { max_literals = 8, max_length = 16, max_width = 3 };
   std::uint8_t  count;    // literals held
   std::uint8_t  width;    // fingerprint bytes, 1 to 3
   std::uint8_t  shortest; // the shortest literal's length
   std::uint8_t  length[max_literals];
   // Position j of literal i accepts lo[i][j] or hi[i][j] (the same byte
   // unless case is ignored there).
   unsigned char lo[max_literals][max_length];
   unsigned char hi[max_literals][max_length];
   unsigned char low[max_width][16];
   unsigned char high[max_width][16];
};

// Adds a literal of n bytes (1 to max_length) to s.  A literal that
// another one starts (with no fewer bytes accepted at each position) adds
// nothing, and one it starts is dropped: positions where the longer one
// starts are found by the shorter.  False when the set would hold more
// than max_literals.
MORVIK_REGEX_DECL bool add_set_literal(literal_set& s, const unsigned char* lo, const unsigned char* hi, unsigned n);

// Fills width, shortest and the nibble tables from the literals.
MORVIK_REGEX_DECL void plan_literal_set_scan(literal_set& s);

// The first position p in [first, last) where some literal of s starts
// and fits before last; last when there is none.
MORVIK_REGEX_DECL const unsigned char* scan_literal_set(const unsigned char* first, const unsigned char* last,
                                                        const literal_set& s);

} // namespace re_detail
} // namespace morvik

#endif
