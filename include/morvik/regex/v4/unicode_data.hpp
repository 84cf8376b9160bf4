/*
 * Unicode character data: general category, script, the binary properties
 * the character classes need, and the simple case mappings, for any code
 * point.  The tables are generated from the Unicode Character Database by
 * tools/gen_unicode_data.py and live in the shared libraries; `version()`
 * names the Unicode version they were made from.
 *
 * Values from 0x110000 up are no code points: they are unassigned (Cn),
 * of the Unknown script, without properties, and map to themselves.
 */
#ifndef MORVIK_REGEX_V4_UNICODE_DATA_HPP
#define MORVIK_REGEX_V4_UNICODE_DATA_HPP

#include <morvik/regex/config.hpp>

#include <cstdint>

namespace morvik {
namespace unicode {

// The general categories, in the order of their bits in the class masks of
// unicode_regex_traits.
enum general_category : unsigned char {
   gc_Lu, gc_Ll, gc_Lt, gc_Lm, gc_Lo, gc_Mn, gc_Mc, gc_Me, gc_Nd, gc_Nl, gc_No,
   gc_Pc, gc_Pd, gc_Ps, gc_Pe, gc_Pi, gc_Pf, gc_Po, gc_Sm, gc_Sc, gc_Sk, gc_So,
   gc_Zs, gc_Zl, gc_Zp, gc_Cc, gc_Cf, gc_Cs, gc_Co, gc_Cn,
   gc_count
};

// Binary properties, as bits of `properties`.
enum : std::uint32_t {
   prop_alphabetic  = 1u << 0,
   prop_white_space = 1u << 1,
   prop_uppercase   = 1u << 2,
   prop_lowercase   = 1u << 3,
   prop_hex_digit   = 1u << 4
};

// The Unicode version of the tables, "15.0.0" and the like.
MORVIK_REGEX_DECL const char* version();

MORVIK_REGEX_DECL general_category category(char32_t c);
// The script's index: 0 up to script_count() - 1, scripts sorted by long name.
MORVIK_REGEX_DECL unsigned script(char32_t c);
MORVIK_REGEX_DECL std::uint32_t properties(char32_t c);

MORVIK_REGEX_DECL unsigned script_count();
// The long ("Greek") and short ("Grek") name of a script index; null past
// the last.
MORVIK_REGEX_DECL const char* script_name(unsigned index);
MORVIK_REGEX_DECL const char* script_short_name(unsigned index);

// Simple (one to one) mappings: CaseFolding.txt's C and S entries, and
// UnicodeData.txt's lower and upper case fields.
MORVIK_REGEX_DECL char32_t simple_fold(char32_t c);
MORVIK_REGEX_DECL char32_t simple_lower(char32_t c);
MORVIK_REGEX_DECL char32_t simple_upper(char32_t c);
// The code points whose simple folding is `folded` (folded itself among
// them when it folds to itself), in ascending order: how many there are,
// the first `capacity` of them written to `out`.  No orbit has more than
// four members.
MORVIK_REGEX_DECL unsigned simple_fold_sources(char32_t folded, char32_t* out, unsigned capacity);

} // namespace unicode
} // namespace morvik

#endif
