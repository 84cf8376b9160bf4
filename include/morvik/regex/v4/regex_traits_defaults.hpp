/*
 * The library's default character tables, shared by every traits class.
 *
 * The syntax tables say which role each ASCII character plays in a pattern
 * (outside an escape, and after a backslash); codes from 128 up have no
 * role.  The collating-name tables give the POSIX names of the codes 0 to
 * 127 and a few digraphs.  The class-name table is a sorted list of 21
 * names searched by binary search; each traits class maps a name's
 * position to its own class mask.  The remaining helpers answer questions
 * that do not depend on a locale: line separators, combining marks, the
 * text that stands for \R, and reading a run of digits through a traits
 * object's `value`.
 *
 * Every test that indexes a 256-entry table, or asks "is this ASCII",
 * looks at the full code unit as the unsigned type of its width, so no
 * wide code unit above 0xFF (and no negative one, where wchar_t is
 * signed) can alias an entry for a narrow character.
 *
 * Tested in tests/unit/traits_defaults.cpp; the exported tables,
 * tests/api/traits_api.cpp.
 */
#ifndef MORVIK_REGEX_V4_REGEX_TRAITS_DEFAULTS_HPP
#define MORVIK_REGEX_V4_REGEX_TRAITS_DEFAULTS_HPP

#include <morvik/regex/config.hpp>
#include <morvik/regex/pattern_except.hpp>
#include <morvik/regex/v4/error_type.hpp>
#include <morvik/regex/v4/syntax_type.hpp>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace morvik {
namespace re_detail {

// ------------------------------------------------------------ exported

// The characters that have syntax type n by default, NUL-terminated; empty
// for 0, the unassigned values and everything from syntax_max up.
MORVIK_REGEX_DECL const char* get_default_syntax(regex_constants::syntax_type n);

// Role of a character outside an escape, and after a backslash, by its
// unsigned 8-bit code (0 for every code from 128 up).
MORVIK_REGEX_DECL regex_constants::syntax_type get_default_syntax_type(char c);
MORVIK_REGEX_DECL regex_constants::escape_syntax_type get_default_escape_syntax_type(char c);

// Whether a 16-bit code is a combining mark of the library's range table.
MORVIK_REGEX_DECL bool is_combining_implementation(std::uint_least16_t c);

// The characters of a POSIX collating-element name ("tab", "ch"), or the
// empty string.
MORVIK_REGEX_DECL std::string lookup_default_collate_name(const std::string& name);

// The C runtime's case mappings of the current locale.
MORVIK_REGEX_DECL char do_global_lower(char c);
MORVIK_REGEX_DECL wchar_t do_global_lower(wchar_t c);
MORVIK_REGEX_DECL char do_global_upper(char c);
MORVIK_REGEX_DECL wchar_t do_global_upper(wchar_t c);

// Names of the codes 0..127, then an empty terminator; digraph names, then
// an empty terminator.
extern MORVIK_REGEX_DECL const char* const def_coll_names[129];
extern MORVIK_REGEX_DECL const char* const def_multi_coll[22];

// ------------------------------------------------------------ shared, inline

// The code of a character as the unsigned type of its width.
template <class charT>
inline typename std::make_unsigned<charT>::type code_of(charT c)
{
   return static_cast<typename std::make_unsigned<charT>::type>(c);
}

// A name in a static table: [p1, p2).
template <class charT>
struct character_pointer_range {
   const charT* p1; // first character
   const charT* p2; // one past the last

   bool operator<(const character_pointer_range& r) const
   {
      const charT* a = p1;
      const charT* b = r.p1;
      for (; a != p2 && b != r.p2; ++a, ++b) {
         if (*a != *b)
            return *a < *b;
      }
      return a == p2 && b != r.p2;
   }
   bool operator==(const character_pointer_range& r) const
   {
      if (p2 - p1 != r.p2 - r.p1)
         return false;
      for (const charT *a = p1, *b = r.p1; a != p2; ++a, ++b) {
         if (*a != *b)
            return false;
      }
      return true;
   }
};

// Line separators: LF, FF and CR; for wide text also NEL, LS and PS.
inline bool is_separator(char c)
{
   return c == '\n' || c == '\f' || c == '\r';
}
template <class charT>
inline bool is_separator(charT c)
{
   const std::uint32_t u = code_of(c);
   if (u == 0x0A || u == 0x0C || u == 0x0D)
      return true;
   return sizeof(charT) > 1 && (u == 0x85 || u == 0x2028 || u == 0x2029);
}

// Combining marks are a wide-text notion.  The range table covers 16-bit
// codes only; a wider code unit (Linux's 32-bit wchar_t) would be truncated
// into a false answer, so it is no combining mark.
inline bool is_combining(char)
{
   return false;
}
template <class charT>
inline bool is_combining(charT c)
{
   if constexpr (sizeof(charT) > 2) {
      if (static_cast<std::uint32_t>(code_of(c)) > 0xFFFFu)
         return false;
   }
   return is_combining_implementation(static_cast<std::uint_least16_t>(code_of(c)));
}

// Membership of the "unicode" class: a code beyond Latin-1.
inline bool is_extended(char)
{
   return false;
}
template <class charT>
inline bool is_extended(charT c)
{
   return static_cast<std::uint32_t>(code_of(c)) > 0xFFu;
}

// The pattern text the parser reads in place of \R: CR LF, or one of the
// vertical separators.
template <class charT>
const charT* get_escape_R_string();

template <>
inline const char* get_escape_R_string<char>()
{
   static const char e[] = {'(', '?', '>', '\r', '\n', '?', '|', '[', '\n', '\v', '\f',
                            static_cast<char>(0x85), ']', ')', '\0'};
   return e;
}
template <>
inline const wchar_t* get_escape_R_string<wchar_t>()
{
   static const wchar_t e[] = L"(?>\r\n?|[\n\v\f\x85\\x{2028}\\x{2029}])";
   return e;
}
template <>
inline const char32_t* get_escape_R_string<char32_t>()
{
   static const char32_t e[] = U"(?>\r\n?|[\n\v\f\x85\\x{2028}\\x{2029}])";
   return e;
}

// Compares the name [p1, p2) with the NUL-terminated ASCII `entry`, code
// unit by code unit: negative, zero or positive.
template <class charT>
inline int compare_class_name(const charT* p1, const charT* p2, const char* entry)
{
   for (; p1 != p2 && *entry; ++p1, ++entry) {
      const charT e = static_cast<charT>(*entry);
      if (*p1 != e)
         return *p1 < e ? -1 : 1;
   }
   if (p1 != p2)
      return 1;
   return *entry ? -1 : 0;
}

// Position (0..20) of a class name in the sorted default table, or -1.
// Exact and case-sensitive: the traits retry with a lower-cased copy.
template <class charT>
int get_default_class_id(const charT* p1, const charT* p2)
{
   static const char* const names[21] = {
      "alnum", "alpha", "blank", "cntrl", "d",       "digit", "graph",
      "h",     "l",     "lower", "print", "punct",   "s",     "space",
      "u",     "unicode", "upper", "v",   "w",       "word",  "xdigit",
   };
   // Lower bound: the first entry not below the name.
   int lo = 0;
   int hi = 21;
   while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (compare_class_name(p1, p2, names[mid]) > 0)
         lo = mid + 1;
      else
         hi = mid;
   }
   if (lo < 21 && compare_class_name(p1, p2, names[lo]) == 0)
      return lo;
   return -1;
}

// Reads the longest run of digits of `radix` at p1 through t.value and
// advances p1 past it.  Returns -1, p1 unchanged, when there is no digit or
// when the run's value does not fit in an int: a wrapped value would be
// taken for a valid, smaller one (a{4294967298} read as a{2}).
template <class charT, class traits>
int global_toi(const charT*& p1, const charT* p2, int radix, const traits& t)
{
   if (p1 == p2)
      return -1;
   int v = t.value(*p1, radix);
   if (v < 0 || v >= radix)
      return -1;
   const charT* p = p1;
   int result = 0;
   for (; p != p2; ++p) {
      v = t.value(*p, radix);
      if (v < 0 || v >= radix)
         break;
      if (result > (INT_MAX - v) / radix)
         return -1;
      result = result * radix + v;
   }
   p1 = p;
   return result;
}

} // namespace re_detail
} // namespace morvik

#endif
