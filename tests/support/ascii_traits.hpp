// A complete, locale-free traits class for tests of the parser, the builder
// and the matcher: ASCII classification and case folding, the library's
// syntax roles for codes 0..127, code-unit collation, and a few collating
// names including the digraphs "ch" and "ll".  Every answer is fixed, so a
// test's expectations do not depend on the machine's locales.
//
// dictionary_traits orders letters as A a B b ... in transform (so a range
// such as [a-b] under `collate` contains B), and folds case in
// transform_primary, for tests of collation-ordered ranges.
#ifndef MORVIK_TEST_ASCII_TRAITS_HPP
#define MORVIK_TEST_ASCII_TRAITS_HPP

#include <morvik/regex/pattern_except.hpp>
#include <morvik/regex/v4/error_type.hpp>
#include <morvik/regex/v4/syntax_type.hpp>

#include "widen.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

// Members that inspect a character first turn it into an unsigned code, then decide by table
// lookup or by range. Syntax roles come from two 128-entry tables, each built on first use and
// constant afterwards. Class tests pair a mask from lookup_classname with the bits from
// classes_of, and toi builds on value. Objects hold no data, so any two behave alike.
// dictionary_traits derives from this class and replaces only transform, inheriting the rest.
template <class charT>
class ascii_traits {
public:
   typedef charT                    char_type;
   typedef std::size_t              size_type;
   typedef std::basic_string<charT> string_type;
   typedef std::uint32_t            char_class_type;
   struct locale_type {};
   typedef morvik::regex_constants::syntax_type regex_constants_syntax;

   // Each basic class has its own bit and the compound ones are unions, so a character belongs to
   // class_word if it has any one of the bits in it. The fixed underlying type keeps enumerators
   // and masks the same width.
   enum : char_class_type {
      class_space   = 1u << 0,
      class_upper   = 1u << 1,
      class_lower   = 1u << 2,
      class_alpha   = 1u << 3,
      class_digit   = 1u << 4,
      class_punct   = 1u << 5,
      class_cntrl   = 1u << 6,
      class_xdigit  = 1u << 7,
      class_blank   = 1u << 8,
      class_print   = 1u << 9,
      class_under   = 1u << 10, // '_' is a word character
      class_unicode = 1u << 11, // code units above 0xFF
      class_alnum   = class_alpha | class_digit,
      class_graph   = class_alnum | class_punct,
      class_word    = class_alnum | class_under
   };

   // Counts units up to the terminating zero, so p must not be null.
   static size_type length(const char_type* p)
   {
      size_type n = 0;
      while (p[n])
         ++n;
      return n;
   }

   regex_constants_syntax syntax_type(char_type c) const
   {
      // Fetched on the first call and then reused; the pointer stays good because the table behind
      // it is static too.
      static const char* const table = syntax_table();
      const unsigned u = code(c);
      // The range test also guards the index: codes from 128 up are outside the table and get 0,
      // the same answer as an ASCII character with no role.
      return u < 128 ? static_cast<regex_constants_syntax>(table[u]) : 0;
   }

   regex_constants_syntax escape_syntax_type(char_type c) const
   {
      static const char* const table = escape_table();
      const unsigned u = code(c);
      return u < 128 ? static_cast<regex_constants_syntax>(table[u]) : 0;
   }

   char_type translate(char_type c) const { return c; }
   char_type translate_nocase(char_type c) const { return lower(c); }
   char_type translate(char_type c, bool icase) const { return icase ? lower(c) : c; }
   char_type tolower(char_type c) const { return lower(c); }
   char_type toupper(char_type c) const
   {
      const unsigned u = code(c);
      return (u >= 'a' && u <= 'z') ? static_cast<char_type>(u - 'a' + 'A') : c;
   }

   // The key is the text itself, so keys compare by code unit and B sorts before a.
   string_type transform(const char_type* p1, const char_type* p2) const { return string_type(p1, p2); }
   // Folding each letter makes case variants share a key: "Ab" and "aB" both give "ab".
   string_type transform_primary(const char_type* p1, const char_type* p2) const
   {
      string_type s;
      for (; p1 != p2; ++p1)
         s.push_back(lower(*p1));
      return s;
   }

   // Names are compared exactly, including case, so "alpha" is found but "Alpha" gives 0, the
   // answer for an unknown name. An empty range gives 0 as well.
   char_class_type lookup_classname(const char_type* p1, const char_type* p2) const
   {
      static const struct {
         const char*     name;
         char_class_type mask;
      } names[] = {
         {"alnum", class_alnum}, {"alpha", class_alpha},     {"blank", class_blank}, {"cntrl", class_cntrl},
         {"d", class_digit},     {"digit", class_digit},     {"graph", class_graph}, {"l", class_lower},
         {"lower", class_lower}, {"print", class_print},     {"punct", class_punct}, {"s", class_space},
         {"space", class_space}, {"u", class_upper},         {"unicode", class_unicode},
         {"upper", class_upper}, {"w", class_word},          {"word", class_word},   {"xdigit", class_xdigit},
      };
      for (const auto& n : names)
         if (equals(p1, p2, n.name))
            return n.mask;
      return 0;
   }

   // Tries the named elements first, then lets a single character stand for itself. "tab" gives
   // one tab, "ch" gives two units, "q" gives "q", and an unknown longer name gives an empty
   // string.
   string_type lookup_collatename(const char_type* p1, const char_type* p2) const
   {
      static const char* const names[][2] = {
         {"NUL", "\0"}, {"tab", "\t"}, {"space", " "}, {"hyphen", "-"}, {"ch", "ch"}, {"ll", "ll"},
      };
      // The element for NUL looks like an empty C string, so widening it would give no characters.
      // It is built as a string of one zero unit instead, which keeps it distinct from the empty
      // result that means not found.
      for (const auto& n : names)
         if (equals(p1, p2, n[0]))
            return n[1][0] ? widen(n[1]) : string_type(1, char_type(0));
      if (p2 - p1 == 1)
         return string_type(p1, p2);
      return string_type();
   }

   // One shared bit is enough, so a compound mask asks whether c is in any of its classes; a mask
   // of 0 matches nothing.
   bool isctype(char_type c, char_class_type mask) const { return (classes_of(c) & mask) != 0; }

   // Reads letters as 10 to 35 in either case, then applies the radix: 'f' in base 16 is 15, while
   // '8' in base 8 is -1. A character that is neither digit nor letter keeps the initial -1.
   int value(char_type c, int radix) const
   {
      const unsigned u = code(c);
      int v = -1;
      if (u >= '0' && u <= '9')
         v = static_cast<int>(u - '0');
      else if (u >= 'a' && u <= 'z')
         v = static_cast<int>(u - 'a' + 10);
      else if (u >= 'A' && u <= 'Z')
         v = static_cast<int>(u - 'A' + 10);
      return v < radix ? v : -1;
   }

   // Moves p1, which is a reference, past the digits it reads. "12x" in base 10 gives 12 and
   // leaves p1 at x. With no digit at the start it returns -1 and p1 stays where it was.
   int toi(const char_type*& p1, const char_type* p2, int radix) const
   {
      if (p1 == p2 || value(*p1, radix) < 0)
         return -1;
      long long result = 0;
      for (; p1 != p2 && value(*p1, radix) >= 0; ++p1) {
         // Clamping in each round keeps the next product well inside long long, however many
         // digits follow. Excess digits are still consumed, so 99999999999 gives 2147483647 with
         // p1 after the last 9.
         result = result * radix + value(*p1, radix);
         if (result > 0x7FFFFFFF)
            result = 0x7FFFFFFF;
      }
      return static_cast<int>(result);
   }

   std::string error_string(morvik::regex_constants::error_type e) const
   {
      return morvik::re_detail::get_default_error_string(e);
   }

   // Codes above 0xFF get class_unicode alone and 128 to 255 get no class, so the tests below see
   // only ASCII. 'b' ends up with lower, alpha, xdigit and print.
   static char_class_type classes_of(char_type c)
   {
      const unsigned u = code(c);
      if (u > 0xFF)
         return class_unicode;
      if (u > 127)
         return 0;
      char_class_type m = 0;
      // 9 to 13 are the control characters from tab to carriage return, so a tab is space, blank
      // and cntrl at once.
      if (u == ' ' || (u >= 9 && u <= 13))
         m |= class_space;
      if (u == ' ' || u == '\t')
         m |= class_blank;
      if (u >= 'A' && u <= 'Z')
         m |= class_upper | class_alpha;
      if (u >= 'a' && u <= 'z')
         m |= class_lower | class_alpha;
      if (u >= '0' && u <= '9')
         m |= class_digit;
      if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))
         m |= class_xdigit;
      if (u < 32 || u == 127)
         m |= class_cntrl;
      if (u >= 32 && u < 127)
         m |= class_print;
      // Reads the letter and digit bits, so it must come after they are set, or letters would
      // count as punctuation. Code 32 is left out, which makes the space printable but not
      // graphic.
      if (u > 32 && u < 127 && !(m & (class_alpha | class_digit)))
         m |= class_punct;
      // Added to the punctuation bit, not in place of it: '_' is in both class_punct and
      // class_word.
      if (u == '_')
         m |= class_under;
      return m;
   }

private:
   // The character's code as the unsigned type of its width.
   static unsigned long code(char_type c)
   {
      // Going through the unsigned type of the same width stops sign extension: where char is
      // signed, the byte 0xE9 is -23 but yields 233, not a huge value.
      return static_cast<unsigned long>(static_cast<typename std::make_unsigned<char_type>::type>(c));
   }

   static char_type lower(char_type c)
   {
      const unsigned long u = code(c);
      return (u >= 'A' && u <= 'Z') ? static_cast<char_type>(u - 'A' + 'a') : c;
   }

   // Matches only when the range and the name end together. A range longer than the name fails
   // inside the loop, and a shorter one, such as "alph" against "alpha", fails at the final test.
   static bool equals(const char_type* p1, const char_type* p2, const char* name)
   {
      for (; p1 != p2; ++p1, ++name)
         if (!*name || code(*p1) != static_cast<unsigned char>(*name))
            return false;
      return *name == 0;
   }

   static string_type widen(const char* s) { return morvik_test::widen<char_type>(s); }

   // Wraps the array in a type with a constructor, so that a function-local static is filled as
   // part of its own initialisation.
   struct syntax_table_type {
      char t[128];
      syntax_table_type();
   };
   static const char* syntax_table()
   {
      static const syntax_table_type table;
      return table.t;
   }
   static void fill_syntax_table(char* t)
   {
      using namespace morvik::regex_constants;
      {
         const struct { char c; morvik::regex_constants::syntax_type s; } roles[] = {
            {'\n', syntax_newline}, {'!', syntax_not},       {'#', syntax_hash},        {'$', syntax_dollar},
            {'\'', escape_type_end_buffer},                   {'(', syntax_open_mark},   {')', syntax_close_mark},
            {'*', syntax_star},     {'+', syntax_plus},      {',', syntax_comma},       {'-', syntax_dash},
            {'.', syntax_dot},      {':', syntax_colon},     {'<', escape_type_left_word},
            {'=', syntax_equal},    {'>', escape_type_right_word},                      {'?', syntax_question},
            {'[', syntax_open_set}, {'\\', syntax_escape},   {']', syntax_close_set},   {'^', syntax_caret},
            {'{', syntax_open_brace},                        {'|', syntax_or},          {'}', syntax_close_brace},
         };
         // The index goes through unsigned char because plain char may be signed.
         for (const auto& r : roles)
            t[static_cast<unsigned char>(r.c)] = static_cast<char>(r.s);
         for (char c = '0'; c <= '9'; ++c)
            t[static_cast<unsigned char>(c)] = static_cast<char>(syntax_digit);
      }
   }

   struct escape_table_type {
      char t[128];
      escape_table_type();
   };
   static const char* escape_table()
   {
      static const escape_table_type table;
      return table.t;
   }
   static void fill_escape_table(char* t)
   {
      using namespace morvik::regex_constants;
      {
         // The broad roles for letters and digits go in first and the list below then overwrites
         // some of them. 'd' stays escape_type_class and 'D' stays escape_type_not_class, but 'b'
         // becomes escape_type_word_assert. In the reverse order those special roles would be
         // lost.
         for (char c = 'a'; c <= 'z'; ++c)
            t[static_cast<unsigned char>(c)] = static_cast<char>(escape_type_class);
         for (char c = 'A'; c <= 'Z'; ++c)
            t[static_cast<unsigned char>(c)] = static_cast<char>(escape_type_not_class);
         for (char c = '0'; c <= '9'; ++c)
            t[static_cast<unsigned char>(c)] = static_cast<char>(escape_type_decimal);
         const struct { char c; morvik::regex_constants::escape_syntax_type s; } roles[] = {
            {'\'', escape_type_end_buffer}, {'(', syntax_open_mark},        {')', syntax_close_mark},
            {'+', syntax_plus},             {'<', escape_type_left_word},   {'>', escape_type_right_word},
            {'?', syntax_question},         {'{', syntax_open_brace},       {'|', syntax_or},
            {'}', syntax_close_brace},      {'`', escape_type_start_buffer},
            {'A', escape_type_start_buffer}, {'B', escape_type_not_word_assert}, {'C', escape_type_C},
            {'E', escape_type_E},           {'G', escape_type_G},           {'K', escape_type_reset_start_mark},
            {'N', escape_type_named_char},  {'P', escape_type_not_property}, {'Q', escape_type_Q},
            {'R', escape_type_line_ending}, {'X', escape_type_X},           {'Z', escape_type_Z},
            {'a', escape_type_control_a},   {'b', escape_type_word_assert}, {'c', escape_type_ascii_control},
            {'e', escape_type_e},           {'f', escape_type_control_f},   {'g', escape_type_extended_backref},
            {'k', escape_type_extended_backref}, {'n', escape_type_control_n}, {'p', escape_type_property},
            {'r', escape_type_control_r},   {'t', escape_type_control_t},   {'v', escape_type_control_v},
            {'x', escape_type_hex},         {'z', escape_type_end_buffer},
         };
         for (const auto& r : roles)
            t[static_cast<unsigned char>(r.c)] = static_cast<char>(r.s);
      }
   }
};

// t() zeroes the array before the body runs. That is needed because the fill function writes only
// characters that have a role, and the others must read as 0.
template <class charT>
ascii_traits<charT>::syntax_table_type::syntax_table_type() : t()
{
   fill_syntax_table(t);
}

template <class charT>
ascii_traits<charT>::escape_table_type::escape_table_type() : t()
{
   fill_escape_table(t);
}

// Letters collate as A a B b ... Z z, before every other code; case is
// ignored by the primary key.
template <class charT>
class dictionary_traits : public ascii_traits<charT> {
public:
   // The base depends on charT, so its string_type is not found by plain name lookup and has to be
   // named again here.
   typedef typename ascii_traits<charT>::string_type string_type;

   // Hides the base version rather than overriding it, since neither is virtual, so it takes
   // effect only through the derived type. Keys are joined in text order: "aB" gives the units 1,
   // 2, 1, 3.
   string_type transform(const charT* p1, const charT* p2) const
   {
      string_type s;
      for (; p1 != p2; ++p1)
         key(*p1, s);
      return s;
   }

private:
   // Two units per character: a group (letters first), then the rank.
   static void key(charT c, string_type& s)
   {
      // Repeats the conversion of the base's code(), which is private and so out of reach here.
      const unsigned long u = static_cast<unsigned long>(static_cast<typename std::make_unsigned<charT>::type>(c));
      if (u >= 'A' && u <= 'Z') {
         s.push_back(charT(1));
         // Capitals take odd ranks and small letters even ones: A 1, a 2, B 3, b 4, up to Z 51 and
         // z 52. A range from a to b therefore spans 2 to 4, which takes in B but not A.
         s.push_back(static_cast<charT>(1 + 2 * (u - 'A')));
      } else if (u >= 'a' && u <= 'z') {
         s.push_back(charT(1));
         s.push_back(static_cast<charT>(2 + 2 * (u - 'a')));
      } else {
         // Never a zero unit: keys are stored as terminated strings.
         s.push_back(static_cast<charT>(2 + (u >> 7)));
         // The code is split between the two units, its low seven bits here and the rest in the
         // group above, so order by code is kept. '0', code 48, gives 2 and 49; code 233 gives 3
         // and 106.
         s.push_back(static_cast<charT>((u & 0x7F) + 1));
      }
   }
};

#endif
