/*
 * c_regex_traits<char>: the narrow C-runtime traits.
 *
 * Every call into the runtime's <cctype> functions passes the character's
 * unsigned 8-bit code: a plain char from 0x80 up is negative here, and
 * negative arguments other than EOF are undefined for those functions.
 */
#include <morvik/regex/v4/c_regex_traits.hpp>
#include <morvik/regex/v4/primary_transform.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace morvik {

namespace {

typedef c_regex_traits<char> traits_type;

int code(char c)
{
   return static_cast<unsigned char>(c);
}

// Mask of each default class name, by class id + 1 (entry 0: not found).
const traits_type::char_class_type s_class_masks[22] = {
   0,
   traits_type::char_class_alnum,
   traits_type::char_class_alpha,
   traits_type::char_class_blank,
   traits_type::char_class_cntrl,
   traits_type::char_class_digit,
   traits_type::char_class_digit,
   traits_type::char_class_graph,
   traits_type::char_class_horizontal,
   traits_type::char_class_lower,
   traits_type::char_class_lower,
   traits_type::char_class_print,
   traits_type::char_class_punct,
   traits_type::char_class_space,
   traits_type::char_class_space,
   traits_type::char_class_upper,
   traits_type::char_class_unicode,
   traits_type::char_class_upper,
   traits_type::char_class_vertical,
   traits_type::char_class_word | traits_type::char_class_alpha | traits_type::char_class_digit,
   traits_type::char_class_word | traits_type::char_class_alpha | traits_type::char_class_digit,
   traits_type::char_class_xdigit,
};

std::string lower_case_copy(const char* p1, const char* p2)
{
   std::string s(p1, p2);
   for (char& c : s)
      c = static_cast<char>(std::tolower(code(c)));
   return s;
}

} // namespace

char c_regex_traits<char>::translate_nocase(char c) const
{
   return static_cast<char>(std::tolower(code(c)));
}

std::string c_regex_traits<char>::transform(const char* p1, const char* p2)
{
   return re_detail::c_collation_key(p1, p2, [](char* dst, const char* src, std::size_t n) {
      return std::strxfrm(dst, src, n);
   });
}

std::string c_regex_traits<char>::transform_primary(const char* p1, const char* p2)
{
   // Detected once per process; the guarded static makes concurrent first
   // calls wait for the one that runs the analysis.
   static char s_delim;
   const traits_type self;
   static const unsigned s_collate_type = re_detail::find_sort_syntax(&self, &s_delim);
   std::string result;
   switch (s_collate_type) {
   case re_detail::sort_C:
   case re_detail::sort_unknown: {
      const std::string lower = lower_case_copy(p1, p2);
      result = transform(lower.data(), lower.data() + lower.size());
      break;
   }
   case re_detail::sort_fixed:
      // The width is read as an unsigned 8-bit value: it is stored in a
      // char, and reading it signed would turn a width from 128 up into a
      // negative one.
      result = transform(p1, p2);
      result.resize(std::min(result.size(), static_cast<std::size_t>(static_cast<unsigned char>(s_delim))));
      break;
   case re_detail::sort_delim:
      result = transform(p1, p2);
      if (!result.empty() && result[0] == s_delim)
         break;
      result = result.substr(0, result.find(s_delim));
      break;
   default:
      break;
   }
   if (result.empty())
      result = std::string(1, '\0');
   return result;
}

c_regex_traits<char>::char_class_type c_regex_traits<char>::lookup_classname(const char* p1, const char* p2)
{
   int id = re_detail::get_default_class_id(p1, p2);
   if (id < 0) {
      const std::string lower = lower_case_copy(p1, p2);
      id = re_detail::get_default_class_id(lower.data(), lower.data() + lower.size());
   }
   return s_class_masks[id + 1];
}

std::string c_regex_traits<char>::lookup_collatename(const char* p1, const char* p2)
{
   std::string result = re_detail::lookup_default_collate_name(std::string(p1, p2));
   if (result.empty() && p2 - p1 == 1)
      result.assign(1, *p1);
   return result;
}

bool c_regex_traits<char>::isctype(char c, char_class_type mask)
{
   const int u = code(c);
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
   if (end == b)
      return -1;
   return static_cast<int>(v);
}

} // namespace morvik
