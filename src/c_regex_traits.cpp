/*
 * c_regex_traits<char>: the narrow C-runtime traits.
 *
 * Every call into the runtime's <cctype> functions passes the character's
 * unsigned 8-bit code: a plain char from 0x80 up is negative here, and
 * negative arguments other than EOF are undefined for those functions.
 */
#include "c_regex_traits_core.hpp"

#include <morvik/regex/v4/c_regex_traits.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace morvik {

namespace {

// Answers the regex engine's questions about narrow characters from the C runtime, so case,
// classes and sort keys follow the current C locale. Name lookup and primary keys go to the shared
// templates, which call back into translate_nocase and transform here. A mask from
// lookup_classname is what isctype later tests, one bit at a time.
typedef c_regex_traits<char> traits_type;

int code(char c)
{
   return static_cast<unsigned char>(c);
}

} // namespace

char c_regex_traits<char>::translate_nocase(char c) const
{
   return static_cast<char>(std::tolower(code(c)));
}

std::string c_regex_traits<char>::transform(const char* p1, const char* p2)
{
   // strxfrm obeys LC_COLLATE, so keys compare meaningfully only when made under the same locale.
   return re_detail::c_collation_key(p1, p2, [](char* dst, const char* src, std::size_t n) {
      return std::strxfrm(dst, src, n);
   });
}

std::string c_regex_traits<char>::transform_primary(const char* p1, const char* p2)
{
   return re_detail::c_transform_primary<traits_type>(p1, p2);
}

c_regex_traits<char>::char_class_type c_regex_traits<char>::lookup_classname(const char* p1, const char* p2)
{
   // A name unknown both as written and lower-cased yields mask 0, which isctype matches to
   // nothing.
   return re_detail::c_lookup_classname<traits_type>(p1, p2);
}

std::string c_regex_traits<char>::lookup_collatename(const char* p1, const char* p2)
{
   std::string result = re_detail::lookup_default_collate_name(std::string(p1, p2));
   // A single character names itself; a longer unknown name stays empty.
   if (result.empty() && p2 - p1 == 1)
      result.assign(1, *p1);
   return result;
}

bool c_regex_traits<char>::isctype(char c, char_class_type mask)
{
   const int u = code(c);
   // One matching bit is enough. The word bit adds only the underscore: letters and digits of \w
   // come from the alpha and digit bits set beside it.
   return ((mask & char_class_space) && std::isspace(u)) ||
          ((mask & char_class_print) && std::isprint(u)) ||
          ((mask & char_class_cntrl) && std::iscntrl(u)) ||
          ((mask & char_class_upper) && std::isupper(u)) ||
          ((mask & char_class_lower) && std::islower(u)) ||
          ((mask & char_class_alpha) && std::isalpha(u)) ||
          ((mask & char_class_digit) && u >= '0' && u <= '9') ||
          ((mask & char_class_punct) && std::ispunct(u)) ||
          ((mask & char_class_xdigit) && std::isxdigit(u)) ||
          ((mask & char_class_blank) && std::isspace(u) && !re_detail::is_separator(c)) ||
          ((mask & char_class_word) && c == '_') ||
          ((mask & char_class_vertical) && (re_detail::is_separator(c) || c == '\v')) ||
          ((mask & char_class_horizontal) && std::isspace(u) && !re_detail::is_separator(c) && c != '\v');
}

int c_regex_traits<char>::value(char c, int radix)
{
   const char b[2] = {c, '\0'};
   char* end = nullptr;
   const long v = std::strtol(b, &end, radix);
   // No digit was consumed: '8' in radix 8 gives -1, while 'f' in radix 16 gives 15.
   if (end == b)
      return -1;
   return static_cast<int>(v);
}

} // namespace morvik
