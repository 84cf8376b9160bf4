// The default tables and the locale-independent helpers: syntax roles of
// pattern characters, class and collating names, digit runs, line
// separators, combining marks and the \R text.
#include <morvik/regex/v4/regex_traits.hpp>

#include "char_type_names.hpp"
#include "widen.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cwctype>
#include <string>
#include <vector>

namespace rc = morvik::regex_constants;
namespace rd = morvik::re_detail;

namespace {

// Expected roles of the 128 ASCII codes: {syntax type, escape syntax type}.
struct roles {
   // Role of the bare character in a pattern, numbered like the `syntax_` constants; 0 is
   // `syntax_char`, an ordinary literal.
   int syntax;
   // Role of the same character after a backslash, numbered like the `escape_type_` constants; 0
   // is `escape_type_identity`, the character itself.
   int escape;
};

// Builds the table indexed by character code, in layers: zeros first, then punctuation, digits and
// letters on top. The numbers are spelled out instead of being taken from `rc`, so renumbering a
// constant cannot change both sides of a comparison at once.
std::vector<roles> expected_ascii_roles()
{
   // Codes that nothing below overwrites keep {0, 0}; '%', '&', '/' and ';' and the control codes
   // other than newline are such cases.
   std::vector<roles> t(128, roles{0, 0});
   // The two columns are independent: '$' is 3 when bare but a plain literal when escaped, while
   // '`' is a literal when bare and 24 when escaped. The rows with two zeros restate the default.
   const struct {
      char c;
      int  syntax;
      int  escape;
   } punct[] = {
      {'\n', 26, 0}, {'!', 53, 0},  {'#', 13, 0},  {'$', 3, 0},   {'\'', 25, 25}, {'(', 1, 1},
      {')', 2, 2},   {'*', 6, 0},   {'+', 7, 7},   {',', 27, 0},  {'-', 14, 0},   {'.', 5, 0},
      {':', 36, 0},  {'<', 20, 20}, {'=', 37, 0},  {'>', 21, 21}, {'?', 8, 8},    {'[', 9, 0},
      {'\\', 12, 0}, {']', 10, 0},  {'^', 4, 0},   {'{', 15, 15}, {'|', 11, 11},  {'}', 16, 16},
      {'`', 0, 24},  {'_', 0, 0},   {'@', 0, 0},   {'"', 0, 0},   {'~', 0, 0},    {' ', 0, 0},
   };
   for (const auto& p : punct)
      t[static_cast<unsigned char>(p.c)] = roles{p.syntax, p.escape};
   // One number serves both columns because `syntax_digit`, `escape_type_backref` and
   // `escape_type_decimal` are all 17.
   for (char d = '0'; d <= '9'; ++d)
      t[static_cast<unsigned char>(d)] = roles{17, 17};
   // Indexed by letter minus 'A': upper[4] is 47, `escape_type_E`. Letters without a role of their
   // own, such as D or W, hold 23, `escape_type_not_class`.
   const int upper[26] = {24, 19, 50, 23, 47, 23, 52, 23, 23, 23, 58, 23, 23,
                          56, 23, 55, 48, 59, 23, 23, 23, 23, 23, 49, 23, 51};
   // Indexed by letter minus 'a'. Here the filler is 22, `escape_type_class`. Values may repeat: g
   // and k share 57, and z has the same 25 as the escaped apostrophe.
   const int lower[26] = {28, 18, 35, 22, 38, 29, 57, 22, 22, 22, 57, 22, 22,
                          30, 22, 54, 22, 31, 22, 32, 22, 33, 22, 34, 22, 25};
   // Bare letters are plain literals, so only the escape column differs from the default. The
   // additions rely on the letters having consecutive codes, as they do in ASCII.
   for (int i = 0; i < 26; ++i) {
      t['A' + i] = roles{0, upper[i]};
      t['a' + i] = roles{0, lower[i]};
   }
   return t;
}

// Runs each typed test once with char and once with wchar_t, against the same expectations.
// `c_regex_traits` is wrapped because syntax roles, `toi` and the like come from the default layer
// that the wrapper puts around it. Tests must write `this->m_traits`, since the base class depends
// on the type parameter.
template <class charT>
class DefaultLayer : public ::testing::Test {
protected:
   morvik::regex_traits_wrapper<morvik::c_regex_traits<charT> > m_traits; // the engine's view
};

typedef ::testing::Types<char, wchar_t> char_types;
TYPED_TEST_SUITE(DefaultLayer, char_types, char_type_names);

} // namespace

// Pins the numbers that the other tables in these tests index by or spell out. The syntax and
// escape constants share one numbering, which is why some values occur twice. `syntax_max` is 60,
// one past the highest role, 59; the values 39 to 46 have no name here.
TEST(SyntaxConstants, NamesHaveTheirValues)
{
   const struct {
      const char* name;
      int         actual;
      int         expected;
   } table[] = {
      {"syntax_char", rc::syntax_char, 0},
      {"syntax_open_mark", rc::syntax_open_mark, 1},
      {"syntax_close_mark", rc::syntax_close_mark, 2},
      {"syntax_dollar", rc::syntax_dollar, 3},
      {"syntax_caret", rc::syntax_caret, 4},
      {"syntax_dot", rc::syntax_dot, 5},
      {"syntax_star", rc::syntax_star, 6},
      {"syntax_plus", rc::syntax_plus, 7},
      {"syntax_question", rc::syntax_question, 8},
      {"syntax_open_set", rc::syntax_open_set, 9},
      {"syntax_close_set", rc::syntax_close_set, 10},
      {"syntax_or", rc::syntax_or, 11},
      {"syntax_escape", rc::syntax_escape, 12},
      {"syntax_hash", rc::syntax_hash, 13},
      {"syntax_dash", rc::syntax_dash, 14},
      {"syntax_open_brace", rc::syntax_open_brace, 15},
      {"syntax_close_brace", rc::syntax_close_brace, 16},
      {"syntax_digit", rc::syntax_digit, 17},
      {"syntax_newline", rc::syntax_newline, 26},
      {"syntax_comma", rc::syntax_comma, 27},
      {"syntax_colon", rc::syntax_colon, 36},
      {"syntax_equal", rc::syntax_equal, 37},
      {"syntax_not", rc::syntax_not, 53},
      {"syntax_max", rc::syntax_max, 60},
      {"escape_type_unicode", rc::escape_type_unicode, 0},
      {"escape_type_identity", rc::escape_type_identity, 0},
      {"escape_type_backref", rc::escape_type_backref, 17},
      {"escape_type_decimal", rc::escape_type_decimal, 17},
      {"escape_type_word_assert", rc::escape_type_word_assert, 18},
      {"escape_type_not_word_assert", rc::escape_type_not_word_assert, 19},
      {"escape_type_left_word", rc::escape_type_left_word, 20},
      {"escape_type_right_word", rc::escape_type_right_word, 21},
      {"escape_type_class", rc::escape_type_class, 22},
      {"escape_type_not_class", rc::escape_type_not_class, 23},
      {"escape_type_start_buffer", rc::escape_type_start_buffer, 24},
      {"escape_type_end_buffer", rc::escape_type_end_buffer, 25},
      {"escape_type_control_a", rc::escape_type_control_a, 28},
      {"escape_type_control_f", rc::escape_type_control_f, 29},
      {"escape_type_control_n", rc::escape_type_control_n, 30},
      {"escape_type_control_r", rc::escape_type_control_r, 31},
      {"escape_type_control_t", rc::escape_type_control_t, 32},
      {"escape_type_control_v", rc::escape_type_control_v, 33},
      {"escape_type_hex", rc::escape_type_hex, 34},
      {"escape_type_ascii_control", rc::escape_type_ascii_control, 35},
      {"escape_type_e", rc::escape_type_e, 38},
      {"escape_type_E", rc::escape_type_E, 47},
      {"escape_type_Q", rc::escape_type_Q, 48},
      {"escape_type_X", rc::escape_type_X, 49},
      {"escape_type_C", rc::escape_type_C, 50},
      {"escape_type_Z", rc::escape_type_Z, 51},
      {"escape_type_G", rc::escape_type_G, 52},
      {"escape_type_property", rc::escape_type_property, 54},
      {"escape_type_not_property", rc::escape_type_not_property, 55},
      {"escape_type_named_char", rc::escape_type_named_char, 56},
      {"escape_type_extended_backref", rc::escape_type_extended_backref, 57},
      {"escape_type_reset_start_mark", rc::escape_type_reset_start_mark, 58},
      {"escape_type_line_ending", rc::escape_type_line_ending, 59},
   };
   for (const auto& e : table)
      EXPECT_EQ(e.actual, e.expected) << e.name;
}

// Checks the inverse of the role tables: from a value back to the characters that have it by
// default.
TEST(DefaultSyntaxLists, EveryValueListsItsDefaultCharacters)
{
   // The position in the array is the syntax value, so an inserted or dropped string shifts
   // everything after it. A string lists all characters of its role: position 57 is "gk", for both
   // letters. Positions 22 and 23 are empty although many letters have those roles, because they
   // are the fallback for letters without a listed role.
   const char* const expected[60] = {
      "",   "(",  ")",  "$",  "^",  ".",  "*",  "+",  "?",  "[",  "]",  "|",  "\\", "#",  "-",
      "{",  "}",  "0123456789", "b", "B", "<", ">", "",  "",  "A`", "z'", "\n", ",",  "a",  "f",
      "n",  "r",  "t",  "v",  "x",  "c",  ":",  "=",  "e",  "",   "",   "",   "",   "",   "",
      "",   "",   "E",  "Q",  "X",  "C",  "Z",  "G",  "!",  "p",  "P",  "N",  "gk", "K",  "R",
   };
   for (unsigned n = 0; n < 60; ++n)
      EXPECT_STREQ(rd::get_default_syntax(static_cast<rc::syntax_type>(n)), expected[n]) << "value " << n;
   // Values from `syntax_max` up must give an empty string instead of indexing past the last
   // entry.
   for (unsigned n : {60u, 61u, 100u, 255u})
      EXPECT_STREQ(rd::get_default_syntax(static_cast<rc::syntax_type>(n)), "") << "value " << n;
}

// Both character types must agree with the one ASCII table; the code is printed on failure because
// the assertion text is the same for all 128 rounds.
TYPED_TEST(DefaultLayer, EveryAsciiCharacterHasTheRolesOfTheTables)
{
   const std::vector<roles> expected = expected_ascii_roles();
   for (unsigned c = 0; c < 128; ++c) {
      const TypeParam ch = static_cast<TypeParam>(c);
      EXPECT_EQ(this->m_traits.syntax_type(ch), expected[c].syntax) << "code " << c;
      EXPECT_EQ(this->m_traits.escape_syntax_type(ch), expected[c].escape) << "code " << c;
   }
}

TYPED_TEST(DefaultLayer, CodesAbove127HaveNoRole)
{
   // Narrow bytes 0x80..0xFF (negative as plain char); wide code units that
   // share their low byte, or low 16 bits, with a syntax character.
   std::vector<std::uint32_t> codes;
   // Where plain char is signed these become -128 to -1, so a lookup that used the character
   // directly as an index would read in front of its table.
   for (std::uint32_t c = 128; c < 256; ++c)
      codes.push_back(c);
   // The wider codes are added only if the type can hold them. Cast to char, 0x128 would become
   // 0x28, a real '(', and the expected role 0 would be wrong.
   if (sizeof(TypeParam) > 1) {
      for (std::uint32_t c = 0; c < 128; ++c) {
         codes.push_back(0x100 | c);
         codes.push_back(0xFF00 | c);
         // The same limit one step up: in a 16-bit wchar_t, 0x10028 would be cut to 0x28 and be
         // '(' again.
         if (sizeof(TypeParam) > 2) {
            codes.push_back(0x10000 | c);
            codes.push_back(0xFFFFFF00u | c); // negative where wchar_t is signed
         }
      }
   }
   for (std::uint32_t c : codes) {
      const TypeParam ch = static_cast<TypeParam>(c);
      EXPECT_EQ(this->m_traits.syntax_type(ch), 0) << std::hex << "code " << c;
      EXPECT_EQ(this->m_traits.escape_syntax_type(ch), 0) << std::hex << "code " << c;
   }
}

// Case folding goes to lower case, so 'A' and 'a' both end up as 'a' under icase. The overload
// without a flag must behave like the one with false.
TYPED_TEST(DefaultLayer, TranslateFoldsOnlyUnderIcase)
{
   const auto& t = this->m_traits;
   EXPECT_EQ(t.translate(static_cast<TypeParam>('A'), false), static_cast<TypeParam>('A'));
   EXPECT_EQ(t.translate(static_cast<TypeParam>('A'), true), static_cast<TypeParam>('a'));
   EXPECT_EQ(t.translate(static_cast<TypeParam>('a'), true), static_cast<TypeParam>('a'));
   EXPECT_EQ(t.translate(static_cast<TypeParam>('A')), static_cast<TypeParam>('A'));
   EXPECT_EQ(t.tolower(static_cast<TypeParam>('Q')), static_cast<TypeParam>('q'));
   EXPECT_EQ(t.toupper(static_cast<TypeParam>('q')), static_cast<TypeParam>('Q'));
   // Identity for every code, including the negative plain chars.
   for (int c = 0; c < 256; ++c)
      EXPECT_EQ(t.translate(static_cast<TypeParam>(c), false), static_cast<TypeParam>(c));
}

// The last check uses a number outside the known error codes and must get the generic text.
TYPED_TEST(DefaultLayer, ErrorStringsAreTheDefaultMessages)
{
   EXPECT_EQ(this->m_traits.error_string(rc::error_brack), "Unmatched [ or [^ in character class declaration.");
   EXPECT_EQ(this->m_traits.error_string(rc::error_ok), "Success");
   EXPECT_EQ(this->m_traits.error_string(static_cast<rc::error_type>(99)), "Unknown error.");
}

// ---------------------------------------------------------------- toi

namespace {

// One call of `toi` and its two observable effects. On failure the value is -1 and the start
// pointer stays put, so `consumed` is 0; a caller can thus go on parsing from the same place.
struct toi_case {
   const char* text;
   int         radix;
   int         value;    // expected result
   int         consumed; // characters the start pointer moves past
};

// Reading stops at the first character that is not a digit of the radix: "78" in octal gives 7 and
// consumes one character. Signs and blanks are not digits, so "-1" fails without moving. The
// limits come in pairs: 7fffffff hex and 17777777777 octal are both 2147483647, and the next value
// up in either radix fails.
const toi_case toi_cases[] = {
   {"", 10, -1, 0},
   {"12a", 10, 12, 2},
   {"a", 16, 10, 1},
   {"Ff", 16, 255, 2},
   {"7fffffff", 16, 2147483647, 8},
   {"777", 8, 511, 3},
   {"78", 8, 7, 1},
   {"8", 8, -1, 0},
   {"0", 10, 0, 1},
   {"+1", 10, -1, 0},
   {"-1", 10, -1, 0},
   {" 7", 10, -1, 0},
   {"x", 10, -1, 0},
   {"2147483647", 10, 2147483647, 10},
   // Runs whose value does not fit in an int: -1 and no movement, never a
   // wrapped value (4294967298 would wrap to 2, 100000041 hex to 0x41).
   {"2147483648", 10, -1, 0},
   {"4294967298}", 10, -1, 0},
   {"100000041", 16, -1, 0},
   {"80000000", 16, -1, 0},
   {"1234567890123456789012345678901234567890", 10, -1, 0},
   {"17777777777", 8, 2147483647, 11},
   {"20000000000", 8, -1, 0},
};

} // namespace

TYPED_TEST(DefaultLayer, ToiReadsDigitRunsOfTheRadix)
{
   for (const toi_case& c : toi_cases) {
      // Widens the ASCII text character by character, so one table serves both character types.
      const std::basic_string<TypeParam> text(c.text, c.text + std::char_traits<char>::length(c.text));
      const TypeParam* p = text.data();
      // `toi` takes p by reference and moves it, which is what the second check measures.
      const int v = this->m_traits.toi(p, text.data() + text.size(), c.radix);
      EXPECT_EQ(v, c.value) << c.text << " radix " << c.radix;
      EXPECT_EQ(p - text.data(), c.consumed) << c.text << " radix " << c.radix;
   }
}

// The end pointer must stop the run even though more digits follow in memory: three of the five
// are read, giving 123.
TEST(GlobalToi, StopsAtTheEndOfTheRange)
{
   const char text[] = "12345";
   const char* p = text;
   EXPECT_EQ(rd::global_toi(p, text + 3, 10, morvik::c_regex_traits<char>()), 123);
   EXPECT_EQ(p, text + 3);
}

// ---------------------------------------------------------------- names

TEST(DefaultClassId, SortedTableOfTwentyOneNames)
{
   // The id of a name is its position in this sorted list. Short and long spellings have separate
   // ids: "d" is 4 and "digit" is 5.
   const char* const names[21] = {"alnum", "alpha", "blank", "cntrl", "d",   "digit",   "graph",
                                  "h",     "l",     "lower", "print", "punct", "s",     "space",
                                  "u",     "unicode", "upper", "v",   "w",     "word",  "xdigit"};
   for (int i = 0; i < 21; ++i) {
      const std::string n(names[i]);
      const std::wstring w = morvik_test::widen(n);
      EXPECT_EQ(rd::get_default_class_id(n.data(), n.data() + n.size()), i) << n;
      EXPECT_EQ(rd::get_default_class_id(w.data(), w.data() + w.size()), i) << n;
   }
   // Near misses must all fail: other case, a prefix ("alph"), an extension ("words"), and names
   // sorting before the first entry ("a") or after the last ("z"). The byte 0x80 is negative where
   // char is signed, which could upset the ordering in a search.
   for (const char* unknown : {"", "ALPHA", "Alpha", "alphabet", "alph", "a", "z", "words", "xdigits", "\x80"}) {
      const std::string n(unknown);
      const std::wstring w = morvik_test::widen(n);
      EXPECT_EQ(rd::get_default_class_id(n.data(), n.data() + n.size()), -1) << n;
      EXPECT_EQ(rd::get_default_class_id(w.data(), w.data() + w.size()), -1) << n;
   }
   // A wide name that equals "word" in its low bytes is not "word".
   const wchar_t aliased[] = {0x177, 0x16F, 0x172, 0x164};
   // For example 0x177 has the low byte 0x77, which is 'w'; the comparison must use the whole code
   // unit.
   EXPECT_EQ(rd::get_default_class_id(aliased, aliased + 4), -1);
}

TEST(DefaultCollateNames, NamedCodesAndDigraphs)
{
   const struct {
      const char* name;
      // A std::string rather than a C string, because NUL yields one '\0' character, which has to
      // stay distinct from the empty result for an unknown name.
      std::string expected;
   } table[] = {
      {"NUL", std::string(1, '\0')},
      {"tab", "\t"},
      {"newline", "\n"},
      {"space", " "},
      {"hyphen", "-"},
      {"A", "A"},
      {"z", "z"},
      {"underscore", "_"},
      {"tilde", "~"},
      {"DEL", "\x7F"},
      {"ch", "ch"},
      {"CH", "CH"},
      {"Ch", "Ch"},
      {"LJ", "LJ"},
      // Mixed-case spellings, unknown names and the terminators' empty name.
      {"cH", ""},
      {"Tab", ""},
      {"nul", ""},
      {"", ""},
      {"tabs", ""},
   };
   for (const auto& e : table)
      EXPECT_EQ(rd::lookup_default_collate_name(e.name), e.expected) << e.name;
}

// Entry n of `def_coll_names` names character code n, so the loop can look up each name and expect
// its own position back, as "space" at 32 gives " ". The empty strings at 128 and at 21 end the
// two tables.
TEST(DefaultCollateNames, TablesAreTerminatedWhereExpected)
{
   EXPECT_STREQ(rd::def_coll_names[0], "NUL");
   EXPECT_STREQ(rd::def_coll_names[32], "space");
   EXPECT_STREQ(rd::def_coll_names[127], "DEL");
   EXPECT_STREQ(rd::def_coll_names[128], "");
   EXPECT_STREQ(rd::def_multi_coll[0], "ae");
   EXPECT_STREQ(rd::def_multi_coll[20], "LJ");
   EXPECT_STREQ(rd::def_multi_coll[21], "");
   for (unsigned i = 0; i < 128; ++i)
      EXPECT_EQ(rd::lookup_default_collate_name(rd::def_coll_names[i]), std::string(1, static_cast<char>(i)));
}

// ---------------------------------------------------------------- helpers

TEST(LineSeparators, NarrowAndWide)
{
   // 0x85 separates lines only in wide text; as a narrow byte it does not.
   for (int c = 0; c < 256; ++c) {
      const bool sep = c == 0x0A || c == 0x0C || c == 0x0D;
      EXPECT_EQ(rd::is_separator(static_cast<char>(c)), sep) << c;
      EXPECT_EQ(rd::is_separator(static_cast<wchar_t>(c)), sep || c == 0x85) << c;
   }
   EXPECT_TRUE(rd::is_separator(static_cast<wchar_t>(0x2028)));
   EXPECT_TRUE(rd::is_separator(static_cast<wchar_t>(0x2029)));
   EXPECT_FALSE(rd::is_separator(static_cast<wchar_t>(0x2027)));
   // 0x10A ends in the byte 0x0A, so cutting it to eight bits would make it a newline.
   EXPECT_FALSE(rd::is_separator(static_cast<wchar_t>(0x10A)));
   // Cut to 16 bits these would be 0x000A and 0x2028, both separators. With a 16-bit wchar_t the
   // casts would do just that, hence the guard.
   if (sizeof(wchar_t) > 2) {
      EXPECT_FALSE(rd::is_separator(static_cast<wchar_t>(0x1000A)));
      EXPECT_FALSE(rd::is_separator(static_cast<wchar_t>(0x12028)));
   }
}

TEST(CombiningMarks, RangeTable)
{
   // Many rows sit on either side of a range's edge, such as 0x0361 and 0x0362, to catch a bound
   // that is off by one. The 16-bit table lookup and the wide function must agree on each row.
   const struct {
      std::uint32_t code;
      bool          combining;
   } table[] = {
      {0x0041, false}, {0x02FF, false}, {0x0300, true},  {0x0361, true},  {0x0362, false},
      {0x0483, true},  {0x0903, true},  {0x0904, false}, {0x0F7F, true},  {0x20D0, true},
      {0x20E1, true},  {0x20E2, false}, {0x3099, true},  {0x309A, true},  {0xFE20, true},
      {0xFE23, true},  {0xFE24, false}, {0xFFFE, false}, {0xFFFF, true},
   };
   for (const auto& e : table) {
      EXPECT_EQ(rd::is_combining_implementation(static_cast<std::uint_least16_t>(e.code)), e.combining)
         << std::hex << e.code;
      EXPECT_EQ(rd::is_combining(static_cast<wchar_t>(e.code)), e.combining) << std::hex << e.code;
   }
   for (int c = 0; c < 256; ++c)
      EXPECT_FALSE(rd::is_combining(static_cast<char>(c)));
}

TEST(CombiningMarks, WideCodeUnitsBeyondSixteenBitsAreNotCombining)
{
   if (sizeof(wchar_t) <= 2)
      GTEST_SKIP() << "wchar_t has 16 bits here: no code unit lies beyond the table";
   // U+10300 would read as U+0300 if cut to 16 bits; U+1FFFF as U+FFFF.
   for (std::uint32_t c : {0x10300u, 0x10361u, 0x1FFFFu, 0x10FFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000300u})
      EXPECT_FALSE(rd::is_combining(static_cast<wchar_t>(c))) << std::hex << c;
}

// The border lies between 0xFF and 0x100. Narrow characters are not extended, even those that are
// negative as plain char.
TEST(ExtendedCharacters, BeyondLatin1)
{
   for (int c = 0; c < 256; ++c) {
      EXPECT_FALSE(rd::is_extended(static_cast<char>(c)));
      EXPECT_FALSE(rd::is_extended(static_cast<wchar_t>(c)));
   }
   EXPECT_TRUE(rd::is_extended(static_cast<wchar_t>(0x100)));
   EXPECT_TRUE(rd::is_extended(static_cast<wchar_t>(0xFFFF)));
   if (sizeof(wchar_t) > 2) {
      // This value is -1 where wchar_t is signed, so a signed comparison with 0xFF would wrongly
      // put it below the border.
      EXPECT_TRUE(rd::is_extended(static_cast<wchar_t>(0xFFFFFFFFu)));
   }
}

TEST(EscapeR, NarrowAndWideTexts)
{
   // The group is independent, `(?>...)`, so once "\r\n" has matched as a pair, backtracking
   // cannot give the "\n" back.
   const std::string narrow("(?>\r\n?|[\n\v\f\x85])");
   EXPECT_EQ(std::string(rd::get_escape_R_string<char>()), narrow);
   const std::wstring wide(L"(?>\r\n?|[\n\v\f\x85\\x{2028}\\x{2029}])");
   EXPECT_EQ(std::wstring(rd::get_escape_R_string<wchar_t>()), wide);
   // In the wide text 0x85 is a single raw code unit, while the two Unicode separators stay as
   // eight-character escapes for the pattern parser: 12 units up to 0x85, 16 for the escapes and 2
   // closing brackets make 30.
   EXPECT_EQ(wide.size(), 30u);
   EXPECT_NE(wide.find(static_cast<wchar_t>(0x85)), std::wstring::npos);
}

TEST(GlobalCaseMapping, WideCodeUnitsKeepAllTheirBits)
{
   // Cut to 16 bits, U+10400 (a Deseret capital) would come back as U+0400
   // or its lower-case partner U+0450, both Cyrillic.
   if (sizeof(wchar_t) <= 2)
      GTEST_SKIP() << "wchar_t has 16 bits here";
   // 0x10041 cut to 16 bits would be 'A', so lower-casing it would give 'a'.
   for (std::uint32_t c : {0x10400u, 0x10428u, 0x1E900u, 0x10041u}) {
      const wchar_t w = static_cast<wchar_t>(c);
      // The expected value comes from the C library under the current locale, so the test holds
      // whether or not that locale has a mapping for these letters. The two lower bounds that
      // follow catch lost high bits in either case.
      EXPECT_EQ(rd::do_global_lower(w), static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(w))));
      EXPECT_EQ(rd::do_global_upper(w), static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(w))));
      EXPECT_GE(static_cast<std::uint32_t>(rd::do_global_lower(w)), 0x10000u) << std::hex << c;
      EXPECT_GE(static_cast<std::uint32_t>(rd::do_global_upper(w)), 0x10000u) << std::hex << c;
   }
   EXPECT_EQ(rd::do_global_lower(L'A'), L'a');
   EXPECT_EQ(rd::do_global_upper('a'), 'A');
}

// ---------------------------------------------------------------- layering

namespace {

// A traits class with every operation of the interface: it is wrapped
// without a default layer, and its own answers are the ones seen.
struct complete_traits : morvik::c_regex_traits<char> {
   // 99 and 98 lie above `syntax_max`, so they cannot be mistaken for answers of the default
   // tables.
   rc::syntax_type syntax_type(char) const { return 99; }
   rc::syntax_type escape_syntax_type(char) const { return 98; }
   // Ignores its input and leaves the pointer alone; the default version would read "1" as 1, so
   // 42 proves which one ran.
   int toi(const char*&, const char*, int) const { return 42; }
   std::string error_string(rc::error_type) const { return "own"; }
   char translate(char c, bool) const { return c; }
   char tolower(char c) const { return c; }
   char toupper(char c) const { return c; }
};

// Has its own syntax tables but nothing else the default layer supplies.
struct partial_traits : morvik::c_regex_traits<char> {
   // Being the sole override, this leaves `escape_syntax_type` and `toi` to be filled in by the
   // default layer.
   rc::syntax_type syntax_type(char) const { return 77; }
};

} // namespace

// Whether the layer is present shows in the base classes of the wrapper: `default_wrapper` must be
// among them for the plain C traits and absent for `complete_traits`, which is then a direct or
// indirect base itself.
TEST(TraitsLayers, DefaultLayerOnlyWhereSomethingIsMissing)
{
   EXPECT_TRUE((std::is_base_of<rd::default_wrapper<morvik::c_regex_traits<char> >,
                                morvik::regex_traits_wrapper<morvik::c_regex_traits<char> > >::value));
   EXPECT_TRUE((std::is_base_of<rd::default_wrapper<morvik::c_regex_traits<wchar_t> >,
                                morvik::regex_traits_wrapper<morvik::c_regex_traits<wchar_t> > >::value));
   EXPECT_FALSE((std::is_base_of<rd::default_wrapper<complete_traits>,
                                 morvik::regex_traits_wrapper<complete_traits> >::value));
   EXPECT_TRUE((std::is_base_of<complete_traits, morvik::regex_traits_wrapper<complete_traits> >::value));

   morvik::regex_traits_wrapper<complete_traits> c;
   const char* p = "1";
   EXPECT_EQ(c.syntax_type('('), 99);
   EXPECT_EQ(c.toi(p, p + 1, 10), 42);
   EXPECT_EQ(c.error_string(rc::error_ok), "own");
}

// A mix of sources: the traits' own 77 must win over the default role of '(', while the escape
// role and the number reading come from the defaults.
TEST(TraitsLayers, DefaultLayerForwardsWhatTheTraitsHave)
{
   morvik::regex_traits_wrapper<partial_traits> t;
   EXPECT_EQ(t.syntax_type('('), 77);
   EXPECT_EQ(t.escape_syntax_type('d'), rc::escape_type_class);
   const char text[] = "12";
   const char* p = text;
   EXPECT_EQ(t.toi(p, text + 2, 10), 12);
}

// Equal sizes show that neither `regex_traits` nor the wrapper adds data members or a virtual
// table pointer, and the 98 shows that the traits' own answer still comes through both.
TEST(TraitsLayers, RegexTraitsAddsOnlyConstruction)
{
   typedef morvik::regex_traits<char, complete_traits> traits;
   EXPECT_TRUE((std::is_base_of<complete_traits, traits>::value));
   EXPECT_EQ(sizeof(morvik::regex_traits_wrapper<traits>), sizeof(complete_traits));
   morvik::regex_traits_wrapper<traits> t;
   EXPECT_EQ(t.escape_syntax_type('d'), 98);
}
