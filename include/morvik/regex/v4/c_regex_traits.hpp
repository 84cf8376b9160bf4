/*
 * c_regex_traits: character knowledge taken from the C runtime and its
 * current global locale (classification, case, strxfrm/wcsxfrm keys,
 * strtol/wcstol digits).  The traits of the POSIX-style C functions.
 *
 * The classes hold no state and carry no locale: a later setlocale changes
 * every answer from then on, except the sort-key syntax that
 * transform_primary detects on its first call and keeps for the process.
 * Narrow operations hand the runtime the character's unsigned 8-bit code;
 * wide ones hand it the whole code unit (16-bit unsigned on Windows,
 * 32-bit signed on Linux).
 *
 * The engine sees these classes through default_wrapper, which adds the
 * operations they lack (syntax types, toi, error texts, two-argument
 * translate) from the default tables.
 *
 * Tested in tests/unit/c_traits.cpp, tests/unit/c_traits_latin1_keys.cpp
 * and tests/unit/cpp_traits_versus_c_traits.cpp; the exported members,
 * tests/api/traits_api.cpp.
 */
#ifndef MORVIK_REGEX_V4_C_REGEX_TRAITS_HPP
#define MORVIK_REGEX_V4_C_REGEX_TRAITS_HPP

#include <morvik/regex/config.hpp>
#include <morvik/regex/v4/regex_traits_defaults.hpp>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

namespace morvik {

template <class charT>
class c_regex_traits;

// Class bits of the C-runtime traits; alnum, graph and w are unions.
struct c_regex_traits_classes {
   typedef std::uint32_t char_class_type;

   enum : char_class_type {
      char_class_space      = 1 << 0,
      char_class_print      = 1 << 1,
      char_class_cntrl      = 1 << 2,
      char_class_upper      = 1 << 3,
      char_class_lower      = 1 << 4,
      char_class_alpha      = 1 << 5,
      char_class_digit      = 1 << 6,
      char_class_punct      = 1 << 7,
      char_class_xdigit     = 1 << 8,
      char_class_alnum      = char_class_alpha | char_class_digit,
      char_class_graph      = char_class_alpha | char_class_digit | char_class_punct,
      char_class_blank      = 1 << 9,
      char_class_word       = 1 << 10,
      char_class_unicode    = 1 << 11,
      char_class_horizontal = 1 << 12,
      char_class_vertical   = 1 << 13
   };
};

template <>
class MORVIK_REGEX_DECL c_regex_traits<char> : public c_regex_traits_classes {
public:
   typedef char        char_type;
   typedef std::size_t size_type;
   typedef std::string string_type;
   struct locale_type {};

   c_regex_traits() {}

   static size_type length(const char_type* p) { return std::strlen(p); }

   char_type translate(char_type c) const { return c; }
   char_type translate_nocase(char_type c) const;

   static string_type transform(const char_type* p1, const char_type* p2);
   static string_type transform_primary(const char_type* p1, const char_type* p2);

   static char_class_type lookup_classname(const char_type* p1, const char_type* p2);
   static string_type lookup_collatename(const char_type* p1, const char_type* p2);

   static bool isctype(char_type c, char_class_type mask);
   static int value(char_type c, int radix);
};

template <>
class MORVIK_REGEX_DECL c_regex_traits<wchar_t> : public c_regex_traits_classes {
public:
   typedef wchar_t      char_type;
   typedef std::size_t  size_type;
   typedef std::wstring string_type;
   struct locale_type {};

   c_regex_traits() {}

   static size_type length(const char_type* p) { return std::wcslen(p); }

   char_type translate(char_type c) const { return c; }
   char_type translate_nocase(char_type c) const;

   static string_type transform(const char_type* p1, const char_type* p2);
   static string_type transform_primary(const char_type* p1, const char_type* p2);

   static char_class_type lookup_classname(const char_type* p1, const char_type* p2);
   static string_type lookup_collatename(const char_type* p1, const char_type* p2);

   static bool isctype(char_type c, char_class_type mask);
   static int value(char_type c, int radix);
};

namespace re_detail {

// The full collation key of [p1, p2) through `xfrm` (strxfrm or wcsxfrm,
// or a stand-in in tests).  The buffer starts at 10 characters and grows
// until the key fits with its terminator: when the key is exactly as long
// as the buffer, the buffer's contents are unspecified, so that case grows
// too.  A length of INT_MAX or more is the runtime's failure value (the
// Windows runtime returns INT_MAX and sets errno), never a key to allocate:
// the key is then empty.
template <class charT, class Xfrm>
std::basic_string<charT> c_collation_key(const charT* p1, const charT* p2, Xfrm xfrm)
{
   // The runtime reads a NUL-terminated copy, so an embedded NUL ends the
   // text it sees.
   const std::basic_string<charT> src(p1, p2);
   std::basic_string<charT> key(10, charT(' '));
   for (;;) {
      const std::size_t s = key.size();
      const std::size_t r = xfrm(&key[0], src.c_str(), s);
      if (r >= static_cast<std::size_t>(INT_MAX))
         return std::basic_string<charT>();
      if (r < s) {
         key.resize(r);
         return key;
      }
      key.append(r - s + 3, charT(' '));
   }
}

} // namespace re_detail
} // namespace morvik

#endif
