/*
 * c_regex_traits<wchar_t>: the wide C-runtime traits.
 *
 * The <cwctype> functions get the whole code unit as a wint_t: on Linux
 * wchar_t is 32-bit and signed and holds code points beyond U+FFFF, so
 * nothing here cuts a code unit to 16 bits.
 */
#include "c_regex_traits_core.hpp"

#include <morvik/regex/v4/c_regex_traits.hpp>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <cwctype>

namespace morvik {

namespace {

typedef c_regex_traits<wchar_t> traits_type;

std::wint_t code(wchar_t c)
{
   return static_cast<std::wint_t>(c);
}

} // namespace

wchar_t c_regex_traits<wchar_t>::translate_nocase(wchar_t c) const
{
   return static_cast<wchar_t>(std::towlower(code(c)));
}

std::wstring c_regex_traits<wchar_t>::transform(const wchar_t* p1, const wchar_t* p2)
{
   return re_detail::c_collation_key(p1, p2, [](wchar_t* dst, const wchar_t* src, std::size_t n) {
      return std::wcsxfrm(dst, src, n);
   });
}

std::wstring c_regex_traits<wchar_t>::transform_primary(const wchar_t* p1, const wchar_t* p2)
{
   return re_detail::c_transform_primary<traits_type>(p1, p2);
}

c_regex_traits<wchar_t>::char_class_type c_regex_traits<wchar_t>::lookup_classname(const wchar_t* p1,
                                                                                  const wchar_t* p2)
{
   return re_detail::c_lookup_classname<traits_type>(p1, p2);
}

std::wstring c_regex_traits<wchar_t>::lookup_collatename(const wchar_t* p1, const wchar_t* p2)
{
   // The default names are narrow.  Only a name whose every code unit fits
   // in 8 bits can be one of them; cutting wider units to their low byte
   // would read U+0141 as "A".
   const bool narrowable = std::all_of(p1, p2, [](wchar_t c) { return re_detail::code_of(c) < 0x100u; });
   if (narrowable) {
      std::string name;
      for (const wchar_t* p = p1; p != p2; ++p)
         name.push_back(static_cast<char>(static_cast<unsigned char>(re_detail::code_of(*p))));
      const std::string found = re_detail::lookup_default_collate_name(name);
      if (!found.empty()) {
         std::wstring result;
         for (char c : found)
            result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
         return result;
      }
   }
   if (p2 - p1 == 1)
      return std::wstring(1, *p1);
   return std::wstring();
}

bool c_regex_traits<wchar_t>::isctype(wchar_t c, char_class_type mask)
{
   const std::wint_t u = code(c);
   return ((mask & char_class_space) && std::iswspace(u)) ||
          ((mask & char_class_print) && std::iswprint(u)) ||
          ((mask & char_class_cntrl) && std::iswcntrl(u)) ||
          ((mask & char_class_upper) && std::iswupper(u)) ||
          ((mask & char_class_lower) && std::iswlower(u)) ||
          ((mask & char_class_alpha) && std::iswalpha(u)) ||
          ((mask & char_class_digit) && std::iswdigit(u)) ||
          ((mask & char_class_punct) && std::iswpunct(u)) ||
          ((mask & char_class_xdigit) && std::iswxdigit(u)) ||
          ((mask & char_class_blank) && std::iswspace(u) && !re_detail::is_separator(c)) ||
          ((mask & char_class_word) && c == L'_') ||
          ((mask & char_class_unicode) && re_detail::is_extended(c)) ||
          ((mask & char_class_vertical) && (re_detail::is_separator(c) || c == L'\v')) ||
          ((mask & char_class_horizontal) && std::iswspace(u) && !re_detail::is_separator(c) && c != L'\v');
}

int c_regex_traits<wchar_t>::value(wchar_t c, int radix)
{
   const wchar_t b[2] = {c, L'\0'};
   wchar_t* end = nullptr;
   const long v = std::wcstol(b, &end, radix);
   if (end == b)
      return -1;
   return static_cast<int>(v);
}

} // namespace morvik
