/*
 * The default tables: syntax roles of pattern characters, POSIX collating
 * names, the combining-mark ranges, and the C runtime's case mappings.
 *
 * The two 256-entry syntax tables are built at compile time from short
 * lists of (characters, role), so each table reads as the list of roles it
 * encodes; every code not listed, and every code from 128 up, is 0.
 */
#include <morvik/regex/v4/regex_traits_defaults.hpp>

#include <array>
#include <cctype>
#include <cwctype>

namespace morvik {
namespace re_detail {

namespace {

namespace rc = regex_constants;

struct role {
   const char*     chars; // the characters that play it
   rc::syntax_type value; // the role
};

typedef std::array<rc::syntax_type, 256> syntax_table;

template <std::size_t N>
constexpr syntax_table make_syntax_table(const role (&roles)[N])
{
   syntax_table t{};
   for (std::size_t i = 0; i < N; ++i) {
      for (const char* p = roles[i].chars; *p; ++p)
         t[static_cast<unsigned char>(*p)] = roles[i].value;
   }
   return t;
}

constexpr role syntax_roles[] = {
   {"\n", rc::syntax_newline},     {"!", rc::syntax_not},
   {"#", rc::syntax_hash},         {"$", rc::syntax_dollar},
   {"'", rc::escape_type_end_buffer},
   {"(", rc::syntax_open_mark},    {")", rc::syntax_close_mark},
   {"*", rc::syntax_star},         {"+", rc::syntax_plus},
   {",", rc::syntax_comma},        {"-", rc::syntax_dash},
   {".", rc::syntax_dot},          {"0123456789", rc::syntax_digit},
   {":", rc::syntax_colon},        {"<", rc::escape_type_left_word},
   {"=", rc::syntax_equal},        {">", rc::escape_type_right_word},
   {"?", rc::syntax_question},     {"[", rc::syntax_open_set},
   {"\\", rc::syntax_escape},      {"]", rc::syntax_close_set},
   {"^", rc::syntax_caret},        {"{", rc::syntax_open_brace},
   {"|", rc::syntax_or},           {"}", rc::syntax_close_brace},
};

// Letters without a role of their own name a class (lower case) or its
// complement (upper case), as \d and \D do.
constexpr role escape_roles[] = {
   {"'", rc::escape_type_end_buffer},  {"(", rc::syntax_open_mark},
   {")", rc::syntax_close_mark},       {"+", rc::syntax_plus},
   {"0123456789", rc::syntax_digit},   {"<", rc::escape_type_left_word},
   {">", rc::escape_type_right_word},  {"?", rc::syntax_question},
   {"{", rc::syntax_open_brace},       {"|", rc::syntax_or},
   {"}", rc::syntax_close_brace},      {"`", rc::escape_type_start_buffer},
   {"DFHIJLMOSTUVWY", rc::escape_type_not_class},
   {"dhijlmoqsuwy", rc::escape_type_class},
   {"A", rc::escape_type_start_buffer}, {"B", rc::escape_type_not_word_assert},
   {"C", rc::escape_type_C},            {"E", rc::escape_type_E},
   {"G", rc::escape_type_G},            {"K", rc::escape_type_reset_start_mark},
   {"N", rc::escape_type_named_char},   {"P", rc::escape_type_not_property},
   {"Q", rc::escape_type_Q},            {"R", rc::escape_type_line_ending},
   {"X", rc::escape_type_X},            {"Z", rc::escape_type_Z},
   {"a", rc::escape_type_control_a},    {"b", rc::escape_type_word_assert},
   {"c", rc::escape_type_ascii_control}, {"e", rc::escape_type_e},
   {"f", rc::escape_type_control_f},    {"gk", rc::escape_type_extended_backref},
   {"n", rc::escape_type_control_n},    {"p", rc::escape_type_property},
   {"r", rc::escape_type_control_r},    {"t", rc::escape_type_control_t},
   {"v", rc::escape_type_control_v},    {"x", rc::escape_type_hex},
   {"z", rc::escape_type_end_buffer},
};

constexpr syntax_table s_syntax_table = make_syntax_table(syntax_roles);
constexpr syntax_table s_escape_table = make_syntax_table(escape_roles);

// Inclusive ranges, sorted; the last one ends every scan of a 16-bit code.
struct code_range {
   std::uint_least16_t first; // lowest code of the range
   std::uint_least16_t last;  // highest code of the range
};

constexpr code_range combining_ranges[] = {
   {0x0300, 0x0361}, {0x0483, 0x0486}, {0x0903, 0x0903}, {0x093E, 0x0940}, {0x0949, 0x094C},
   {0x0982, 0x0983}, {0x09BE, 0x09C0}, {0x09C7, 0x09CC}, {0x09D7, 0x09D7}, {0x0A3E, 0x0A40},
   {0x0A83, 0x0A83}, {0x0ABE, 0x0AC0}, {0x0AC9, 0x0ACC}, {0x0B02, 0x0B03}, {0x0B3E, 0x0B3E},
   {0x0B40, 0x0B40}, {0x0B47, 0x0B4C}, {0x0B57, 0x0B57}, {0x0B83, 0x0B83}, {0x0BBE, 0x0BBF},
   {0x0BC1, 0x0BCC}, {0x0BD7, 0x0BD7}, {0x0C01, 0x0C03}, {0x0C41, 0x0C44}, {0x0C82, 0x0C83},
   {0x0CBE, 0x0CBE}, {0x0CC0, 0x0CC4}, {0x0CC7, 0x0CCB}, {0x0CD5, 0x0CD6}, {0x0D02, 0x0D03},
   {0x0D3E, 0x0D40}, {0x0D46, 0x0D4C}, {0x0D57, 0x0D57}, {0x0F7F, 0x0F7F}, {0x20D0, 0x20E1},
   {0x3099, 0x309A}, {0xFE20, 0xFE23}, {0xFFFF, 0xFFFF},
};

} // namespace

const char* get_default_syntax(regex_constants::syntax_type n)
{
   static const char* const lists[rc::syntax_max] = {
      "",   "(",  ")",  "$",  "^",  ".",  "*",  "+",  "?",  "[",  "]",  "|",
      "\\", "#",  "-",  "{",  "}",  "0123456789", "b",  "B",  "<",  ">",  "",
      "",   "A`", "z'", "\n", ",",  "a",  "f",  "n",  "r",  "t",  "v",  "x",
      "c",  ":",  "=",  "e",  "",   "",   "",   "",   "",   "",   "",   "",
      "E",  "Q",  "X",  "C",  "Z",  "G",  "!",  "p",  "P",  "N",  "gk", "K",
      "R",
   };
   return n < rc::syntax_max ? lists[n] : "";
}

regex_constants::syntax_type get_default_syntax_type(char c)
{
   return s_syntax_table[static_cast<unsigned char>(c)];
}

regex_constants::escape_syntax_type get_default_escape_syntax_type(char c)
{
   return s_escape_table[static_cast<unsigned char>(c)];
}

bool is_combining_implementation(std::uint_least16_t c)
{
   // The last range ends at 0xFFFF, so the scan always stops inside the table.
   const code_range* r = combining_ranges;
   while (r->last < c)
      ++r;
   return r->first <= c;
}

const char* const def_coll_names[129] = {
   "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "alert", "backspace", "tab", "newline",
   "vertical-tab", "form-feed", "carriage-return", "SO", "SI", "DLE", "DC1", "DC2", "DC3", "DC4",
   "NAK", "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "IS4", "IS3", "IS2", "IS1", "space",
   "exclamation-mark", "quotation-mark", "number-sign", "dollar-sign", "percent-sign", "ampersand",
   "apostrophe", "left-parenthesis", "right-parenthesis", "asterisk", "plus-sign", "comma", "hyphen",
   "period", "slash", "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
   "colon", "semicolon", "less-than-sign", "equals-sign", "greater-than-sign", "question-mark",
   "commercial-at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P",
   "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "left-square-bracket", "backslash",
   "right-square-bracket", "circumflex", "underscore", "grave-accent", "a", "b", "c", "d", "e", "f",
   "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y",
   "z", "left-curly-bracket", "vertical-line", "right-curly-bracket", "tilde", "DEL", "",
};

const char* const def_multi_coll[22] = {
   "ae", "Ae", "AE", "ch", "Ch", "CH", "ll", "Ll", "LL", "ss", "Ss",
   "SS", "nj", "Nj", "NJ", "dz", "Dz", "DZ", "lj", "Lj", "LJ", "",
};

std::string lookup_default_collate_name(const std::string& name)
{
   for (unsigned i = 0; *def_coll_names[i]; ++i) {
      if (name == def_coll_names[i])
         return std::string(1, static_cast<char>(i));
   }
   for (unsigned i = 0; *def_multi_coll[i]; ++i) {
      if (name == def_multi_coll[i])
         return def_multi_coll[i];
   }
   return std::string();
}

char do_global_lower(char c)
{
   return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

char do_global_upper(char c)
{
   return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The whole code unit goes to the runtime: cutting a 32-bit wchar_t to 16
// bits would map U+10400 through U+0400's case partner.
wchar_t do_global_lower(wchar_t c)
{
   return static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c)));
}

wchar_t do_global_upper(wchar_t c)
{
   return static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(c)));
}

} // namespace re_detail
} // namespace morvik
