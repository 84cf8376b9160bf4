/*
 * unicode_regex_traits: character knowledge over char32_t code points from
 * the library's Unicode tables (unicode_data.hpp), independent of any
 * locale, and the u32 names of the expression types over it.
 *
 * Classes: the POSIX names and \d \s \w take their Unicode meanings (alpha
 * is Alphabetic, upper and lower Uppercase and Lowercase, space and \s
 * White_Space, digit and \d gc=Nd, \w Alphabetic, marks, Nd, Pc and
 * Join_Control; punct is gc=P and the ASCII symbols).  \p{...} and \P{...}
 * name general categories, their groups and scripts by any of their long or
 * short names (Lu, Uppercase_Letter, L, Letter, L&, Greek, Grek), loosely
 * (case, spaces, hyphens and underscores do not count), optionally after
 * gc= or sc= (script=, general_category=); \p{^Lu} is \P{Lu}.  A few binary
 * properties and the POSIX names are accepted there too.
 *
 * Case: icase compares by simple case folding, so (?i)ſ matches s and S,
 * and (?i)K (Kelvin sign) matches k; classes are tested on the folded
 * character, a case class standing for every cased letter, and a script
 * seeing the script of the folding ((?i)\p{Greek} matches the micro sign,
 * which folds to Greek mu).  Ranges compare code points, or the foldings
 * of their endpoints under icase.
 */
#ifndef MORVIK_REGEX_V4_UNICODE_REGEX_TRAITS_HPP
#define MORVIK_REGEX_V4_UNICODE_REGEX_TRAITS_HPP

#include <morvik/regex/config.hpp>
#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/match_results.hpp>
#include <morvik/regex/v4/regex_traits_defaults.hpp>
#include <morvik/regex/v4/unicode_data.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvik {

// A class mask of the Unicode traits: 256 bits, a union of classes.  Bits
// 0-29 are the general categories, 32-63 derived properties, 64 up the
// scripts by index.
struct unicode_class_mask {
   std::uint32_t w[8];

   constexpr unicode_class_mask() : w{} {}
   // Only 0 converts: the engine initialises and compares masks with it.
   constexpr unicode_class_mask(std::uint32_t low) : w{low, 0, 0, 0, 0, 0, 0, 0} {}

   bool test(unsigned bit) const { return (w[bit >> 5] >> (bit & 31u)) & 1u; }
   void set(unsigned bit) { w[bit >> 5] |= 1u << (bit & 31u); }

   explicit operator bool() const
   {
      std::uint32_t any = 0;
      for (std::uint32_t x : w)
         any |= x;
      return any != 0;
   }
   unicode_class_mask& operator|=(const unicode_class_mask& o)
   {
      for (unsigned i = 0; i < 8; ++i)
         w[i] |= o.w[i];
      return *this;
   }
   unicode_class_mask& operator&=(const unicode_class_mask& o)
   {
      for (unsigned i = 0; i < 8; ++i)
         w[i] &= o.w[i];
      return *this;
   }
   friend unicode_class_mask operator|(unicode_class_mask a, const unicode_class_mask& b) { return a |= b; }
   friend unicode_class_mask operator&(unicode_class_mask a, const unicode_class_mask& b) { return a &= b; }
   friend bool operator==(const unicode_class_mask& a, const unicode_class_mask& b)
   {
      for (unsigned i = 0; i < 8; ++i)
         if (a.w[i] != b.w[i])
            return false;
      return true;
   }
   friend bool operator!=(const unicode_class_mask& a, const unicode_class_mask& b) { return !(a == b); }
};

class MORVIK_REGEX_DECL unicode_regex_traits {
public:
   typedef char32_t           char_type;
   typedef std::size_t        size_type;
   typedef std::u32string     string_type;
   typedef unicode_class_mask char_class_type;
   struct locale_type {};

   // Derived-property bits of the masks (bit 32 + n).
   enum : unsigned {
      bit_alphabetic = 32,
      bit_white_space,
      bit_uppercase,
      bit_lowercase,
      bit_hex_digit,
      bit_join_control,
      bit_graph,      // not White_Space, Cc, Cs or Cn
      bit_blank,      // tab and Zs
      bit_vertical,   // LF VT FF CR NEL LS PS
      bit_unicode,    // above U+00FF
      bit_ascii,      // below U+0080
      bit_any,        // every value
      bit_ascii_symbol, // the ASCII symbols punct takes in: $+<=>^`|~
      bit_script = 64
   };

   unicode_regex_traits() {}

   // icase is the simple case folding of code points, and no answer
   // depends on a locale: what the builder learns about the UTF-8 bytes
   // of a program holds for every search (u8_prefilter.hpp).
   static constexpr bool simple_case_folding = true;

   static size_type length(const char_type* p)
   {
      size_type n = 0;
      while (p[n] != U'\0')
         ++n;
      return n;
   }

   char_type translate(char_type c) const { return c; }
   char_type translate_nocase(char_type c) const { return unicode::simple_fold(c); }
   char_type tolower(char_type c) const { return unicode::simple_lower(c); }
   char_type toupper(char_type c) const { return unicode::simple_upper(c); }

   // Sort keys are the code points themselves; the primary key of
   // [[=x=]] is the simple case folding.
   static string_type transform(const char_type* p1, const char_type* p2) { return string_type(p1, p2); }
   static string_type transform_primary(const char_type* p1, const char_type* p2);

   // The POSIX class names and the class escape letters.
   static char_class_type lookup_classname(const char_type* p1, const char_type* p2);
   // The name of a property escape; a leading ^ flips `negate`.
   static char_class_type lookup_property(const char_type* p1, const char_type* p2, bool& negate);
   static string_type lookup_collatename(const char_type* p1, const char_type* p2);

   static bool isctype(char_type c, const char_class_type& mask);
   // Under icase classes see the folded character, so a case category
   // stands for all three (Lu, Ll, Lt): (?i)\p{Lu} matches a and A.
   static char_class_type icase_classes(const char_class_type& mask);
   static int value(char_type c, int radix);
};

typedef basic_regex<char32_t, unicode_regex_traits> u32regex;
typedef match_results<const char32_t*>             u32cmatch;
typedef match_results<std::u32string::const_iterator> u32smatch;

} // namespace morvik

#endif
