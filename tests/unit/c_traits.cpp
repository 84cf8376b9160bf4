// The C-runtime traits: class and collating names, classification, case,
// digits and collation keys, in the "C" locale and in a Latin-1 locale,
// for narrow and wide text.
#include <morvik/regex/v4/regex_traits.hpp>

#include "c_regex_traits_core.hpp"
#include "latin1_locale.hpp"
#include "widen.hpp"

#include "char_type_names.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace rd = morvik::re_detail;

// The tests' text helper: a byte above 0x7F becomes the code unit of its
// unsigned value (0xE9, not a negative wchar_t), and a NUL is kept.
TEST(TestText, WideningNeverSignExtends)
{
   // The explicit length 4 carries the text past the embedded NUL, where a plain literal would
   // end.
   const std::wstring w = morvik_test::widen(std::string("\xE9\x80\0\xFF", 4));
   EXPECT_EQ(w, (std::wstring{wchar_t(0xE9), wchar_t(0x80), wchar_t(0), wchar_t(0xFF)}));
   EXPECT_EQ(morvik_test::widen<char>("\xE9"), "\xE9");
}

namespace {

// Fixture run once for char and once for wchar_t. Its helpers turn narrow test text into the
// tested character type and hand it to the traits as a pointer pair, so one table of cases serves
// both widths.
template <class charT>
class CTraits : public ::testing::Test {
protected:
   typedef morvik::c_regex_traits<charT> traits;
   typedef typename traits::char_class_type mask_type;
   typedef std::basic_string<charT>         string_type;

   static mask_type classname(const char* name)
   {
      const string_type n = morvik_test::widen<charT>(name);
      return traits::lookup_classname(n.data(), n.data() + n.size());
   }
   // Takes a string instead of a C string, so that empty names and names in any code units can be
   // passed.
   static string_type collatename(const string_type& n)
   {
      return traits::lookup_collatename(n.data(), n.data() + n.size());
   }
   static string_type key(const string_type& s) { return traits::transform(s.data(), s.data() + s.size()); }
   static string_type primary(const string_type& s)
   {
      return traits::transform_primary(s.data(), s.data() + s.size());
   }
   // Callers with a plain char convert it to unsigned char first. Otherwise a byte such as 0xE9
   // could arrive as a negative number and turn into a huge wide code.
   static charT ch(std::uint32_t c) { return static_cast<charT>(c); }

   traits m_traits; // for the non-static members
};

typedef ::testing::Types<char, wchar_t> char_types;
TYPED_TEST_SUITE(CTraits, char_types, char_type_names);

} // namespace

TYPED_TEST(CTraits, ClassBitsHaveTheirValues)
{
   typedef typename TestFixture::traits t;
   const std::uint32_t bits[] = {t::char_class_space,  t::char_class_print,      t::char_class_cntrl,
                                 t::char_class_upper,  t::char_class_lower,      t::char_class_alpha,
                                 t::char_class_digit,  t::char_class_punct,      t::char_class_xdigit,
                                 t::char_class_alnum,  t::char_class_graph,      t::char_class_blank,
                                 t::char_class_word,   t::char_class_unicode,    t::char_class_horizontal,
                                 t::char_class_vertical};
   // The first nine bits are single classes; three later masks are made from them or stand beside
   // them. 96 is 32 + 64, letters and digits; 224 is 96 + 128, which adds punctuation. The word
   // bit is 1024 by itself, without the letters and digits.
   const std::uint32_t expected[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 96, 224, 512, 1024, 2048, 4096, 8192};
   for (unsigned i = 0; i < sizeof(bits) / sizeof(bits[0]); ++i)
      EXPECT_EQ(bits[i], expected[i]) << "bit " << i;
}

TYPED_TEST(CTraits, ClassNamesGiveTheirMasks)
{
   // The names "w" and "word" give 1120 = 1024 + 64 + 32: the word bit plus digits and letters.
   // Among the unknown names, "al" is the start of a real name and "words" goes one letter beyond
   // one, so neither a prefix nor a longer text may match.
   const struct {
      const char*   name;
      std::uint32_t mask;
   } table[] = {
      {"alnum", 96},  {"alpha", 32},  {"blank", 512}, {"cntrl", 4},    {"d", 64},       {"digit", 64},
      {"graph", 224}, {"h", 4096},    {"l", 16},      {"lower", 16},   {"print", 2},    {"punct", 128},
      {"s", 1},       {"space", 1},   {"u", 8},       {"unicode", 2048}, {"upper", 8},  {"v", 8192},
      {"w", 1120},    {"word", 1120}, {"xdigit", 256},
      // The lower-case retry.
      {"ALPHA", 32},  {"Digit", 64},  {"W", 1120},    {"XDigit", 256},
      // Unknown names.
      {"", 0},        {"alphabet", 0}, {"x", 0},      {"al", 0},       {"words", 0},
   };
   for (const auto& e : table)
      EXPECT_EQ(this->classname(e.name), e.mask) << e.name;
}

TYPED_TEST(CTraits, ClassNamesWithHighCodesAreUnknown)
{
   // The lower-case retry hands the runtime the unsigned 8-bit code of each
   // byte; a negative plain char there would be undefined.
   std::string all_high;
   // Collects all 128 byte values from 0x80 to 0xFF; there is no NUL among them, so c_str() passes
   // them all.
   for (int c = 0x80; c < 0x100; ++c)
      all_high.push_back(static_cast<char>(c));
   EXPECT_EQ(this->classname(all_high.c_str()), 0u);
   EXPECT_EQ(this->classname("\xC4LPHA"), 0u);
   {
      // In this locale the lower-case retry really changes some of these bytes, 0xC9 to 0xE9 for
      // example, and the outcome must still be no known name. The holder keeps the locale for this
      // block.
      scoped_latin1_locale latin1;
      MORVIK_REQUIRE_LATIN1(latin1);
      EXPECT_EQ(this->classname(all_high.c_str()), 0u);
      EXPECT_EQ(this->classname("\xC9"), 0u);
      EXPECT_EQ(this->classname("ALPHA"), 32u);
   }
}

TYPED_TEST(CTraits, CollatingNames)
{
   typedef typename TestFixture::string_type string_type;
   EXPECT_EQ(this->collatename(morvik_test::widen<TypeParam>("tab")), morvik_test::widen<TypeParam>("\t"));
   // The result is one character of value zero, not an empty string. An empty result means that
   // the name is unknown, so the two must stay distinct.
   EXPECT_EQ(this->collatename(morvik_test::widen<TypeParam>("NUL")), string_type(1, TypeParam(0)));
   // "ch" is accepted as a collating element of two characters and stands for itself. "xy" below
   // has the same length but no such entry, and is refused.
   EXPECT_EQ(this->collatename(morvik_test::widen<TypeParam>("ch")), morvik_test::widen<TypeParam>("ch"));
   EXPECT_EQ(this->collatename(morvik_test::widen<TypeParam>("left-square-bracket")), morvik_test::widen<TypeParam>("["));
   // A single character that is no name stands for itself.
   EXPECT_EQ(this->collatename(morvik_test::widen<TypeParam>("\xE9")), morvik_test::widen<TypeParam>("\xE9"));
   EXPECT_EQ(this->collatename(morvik_test::widen<TypeParam>("q")), morvik_test::widen<TypeParam>("q"));
   EXPECT_EQ(this->collatename(morvik_test::widen<TypeParam>("xy")), string_type());
   // Unlike class names, collating names get no second try in lower case, so "Tab" is unknown
   // although "tab" is not.
   EXPECT_EQ(this->collatename(morvik_test::widen<TypeParam>("Tab")), string_type());
   EXPECT_EQ(this->collatename(string_type()), string_type());
}

TEST(CTraitsWide, CollatingNamesBeyondLatin1AreNotCutToTheirLowByte)
{
   typedef morvik::c_regex_traits<wchar_t> t;
   const auto look = [](const std::wstring& n) { return t::lookup_collatename(n.data(), n.data() + n.size()); };
   // U+0141 cut to 8 bits is "A"; U+0174 U+0161 U+0162 would read as "tab".
   EXPECT_EQ(look(std::wstring(1, static_cast<wchar_t>(0x141))), std::wstring(1, static_cast<wchar_t>(0x141)));
   const wchar_t tab_alias[] = {0x174, 0x161, 0x162};
   EXPECT_EQ(look(std::wstring(tab_alias, 3)), std::wstring());
   // Only the second unit is beyond Latin-1: 0x168 cut to 8 bits is 0x68, 'h', which would make
   // this the known element "ch".
   const wchar_t ch_alias[] = {L'c', 0x168};
   EXPECT_EQ(look(std::wstring(ch_alias, 2)), std::wstring());
   // These codes need more than 16 bits. Where wchar_t is narrower they would be cut before the
   // lookup sees them, so the cases run only on wider types.
   if (sizeof(wchar_t) > 2) {
      // The low 16 bits of 0x10041 are 0x41, the letter A, so a cut to 16 bits is caught as well
      // as one to 8.
      const wchar_t wide_a = static_cast<wchar_t>(0x10041);
      EXPECT_EQ(look(std::wstring(1, wide_a)), std::wstring(1, wide_a));
      // Where wchar_t is a signed 32-bit type this value is negative. Its low byte is 0x74, 't',
      // so a check for large codes alone would let "tab" through.
      const wchar_t negative_tab[] = {static_cast<wchar_t>(0xFFFFFF74u), L'a', L'b'};
      EXPECT_EQ(look(std::wstring(negative_tab, 3)), std::wstring());
   }
}

TYPED_TEST(CTraits, ClassificationInTheCLocale)
{
   typedef typename TestFixture::traits t;
   // A mask of several bits is met when one of its classes holds: '_' passes 1120 through the word
   // bit, 'a' through the letters and '7' through the digits. A mask of 0 names no class and is
   // met by nothing.
   const struct {
      char          c;
      std::uint32_t mask;
      bool          expected;
   } table[] = {
      {'a', t::char_class_lower, true},      {'a', t::char_class_upper, false},
      {'A', t::char_class_upper, true},      {'a', t::char_class_alpha, true},
      {'5', t::char_class_digit, true},      {'5', t::char_class_alpha, false},
      {'f', t::char_class_xdigit, true},     {'g', t::char_class_xdigit, false},
      {'!', t::char_class_punct, true},      {' ', t::char_class_print, true},
      {'\x01', t::char_class_cntrl, true},   {'_', t::char_class_word, true},
      {'_', 1120, true},                     {'a', 1120, true},
      {'7', 1120, true},                     {'-', 1120, false},
      {'a', t::char_class_alnum, true},      {'!', t::char_class_graph, true},
      {' ', t::char_class_graph, false},     {'a', 0, false},
      {' ', t::char_class_blank, true},      {'\t', t::char_class_blank, true},
      {'\t', t::char_class_horizontal, true}, {' ', t::char_class_horizontal, true},
      // Vertical tab: blank and vertical, not horizontal.
      {'\v', t::char_class_blank, true},     {'\v', t::char_class_vertical, true},
      {'\v', t::char_class_horizontal, false},
      // Line feed: vertical and space, not blank.
      {'\n', t::char_class_vertical, true},  {'\n', t::char_class_space, true},
      {'\n', t::char_class_blank, false},    {'\n', t::char_class_horizontal, false},
      {'\r', t::char_class_vertical, true},  {'\f', t::char_class_vertical, true},
      {'a', t::char_class_unicode, false},
   };
   // The character goes through unsigned char and ch(), so both widths test the same code. The
   // message prints the number, since several entries are control characters.
   for (const auto& e : table)
      EXPECT_EQ(t::isctype(this->ch(static_cast<unsigned char>(e.c)), e.mask), e.expected)
         << "code " << int(e.c) << " mask " << e.mask;
}

TEST(CTraitsNarrow, DigitBitIsTheAsciiDigitsInEveryLocale)
{
   typedef morvik::c_regex_traits<char> t;
   // Walks all 256 byte values, so the negative values of a signed char are covered too. The
   // comparison with '0' and '9' is made on the int, before the conversion.
   for (int c = 0; c < 256; ++c)
      EXPECT_EQ(t::isctype(static_cast<char>(c), t::char_class_digit), c >= '0' && c <= '9') << c;
   // Constructed halfway through the test: the first loop has run in the "C" locale, and the same
   // loop is now repeated under Latin-1.
   scoped_latin1_locale latin1;
   MORVIK_REQUIRE_LATIN1(latin1);
   for (int c = 0; c < 256; ++c)
      EXPECT_EQ(t::isctype(static_cast<char>(c), t::char_class_digit), c >= '0' && c <= '9') << c;
   // Latin-1's superscript digits and fractions are no digits either.
   EXPECT_FALSE(t::isctype('\xB2', t::char_class_digit));
   EXPECT_FALSE(t::isctype('\xBD', t::char_class_digit));
}

TEST(CTraitsNarrow, HighBytesAreNoLettersInTheCLocale)
{
   typedef morvik::c_regex_traits<char> t;
   // The mask joins three classes, so one call shows that none of them holds. Without a locale
   // that knows the byte, it has no other case either, and translate_nocase returns it unchanged.
   EXPECT_FALSE(t::isctype('\xE9', t::char_class_alpha | t::char_class_lower | t::char_class_upper));
   EXPECT_EQ(t().translate_nocase('\xC9'), '\xC9');
}

TEST(CTraitsWide, UnicodeBitIsEveryCodeBeyondLatin1)
{
   typedef morvik::c_regex_traits<wchar_t> t;
   // The border lies between 0xFF and 0x100: the last Latin-1 code does not have the bit, the next
   // one does.
   EXPECT_TRUE(t::isctype(static_cast<wchar_t>(0x100), t::char_class_unicode));
   EXPECT_FALSE(t::isctype(static_cast<wchar_t>(0xFF), t::char_class_unicode));
   EXPECT_TRUE(t::isctype(static_cast<wchar_t>(0xFFFF), t::char_class_unicode));
   // A 16-bit wchar_t would turn 0x10000 into 0, which is not beyond Latin-1, so these checks need
   // the wider type.
   if (sizeof(wchar_t) > 2) {
      EXPECT_TRUE(t::isctype(static_cast<wchar_t>(0x10000), t::char_class_unicode));
      EXPECT_TRUE(t::isctype(static_cast<wchar_t>(0x10FFFF), t::char_class_unicode));
   }
   // Line separators beyond ASCII, and code units that share their low
   // 16 bits with one.
   EXPECT_TRUE(t::isctype(static_cast<wchar_t>(0x2028), t::char_class_vertical));
   EXPECT_TRUE(t::isctype(static_cast<wchar_t>(0x85), t::char_class_vertical));
   // 0x12028 shares its low 16 bits with the line separator 0x2028, and 0x1000A with the line feed
   // 0x0A. Neither may count as vertical once the whole code is compared.
   if (sizeof(wchar_t) > 2) {
      EXPECT_FALSE(t::isctype(static_cast<wchar_t>(0x12028), t::char_class_vertical));
      EXPECT_FALSE(t::isctype(static_cast<wchar_t>(0x1000A), t::char_class_vertical));
   }
}

TYPED_TEST(CTraits, Latin1LettersAboveAscii)
{
   typedef typename TestFixture::traits t;
   scoped_latin1_locale latin1;
   MORVIK_REQUIRE_LATIN1(latin1);
   // 0xE9 and 0xC9 are the small and the capital form of one Latin-1 letter, so each serves as the
   // counterpart of the other in the case checks.
   const TypeParam e_acute = this->ch(0xE9);
   const TypeParam E_acute = this->ch(0xC9);
   EXPECT_TRUE(t::isctype(e_acute, t::char_class_lower));
   EXPECT_TRUE(t::isctype(e_acute, t::char_class_alpha));
   EXPECT_TRUE(t::isctype(e_acute, 1120));
   EXPECT_FALSE(t::isctype(e_acute, t::char_class_upper));
   EXPECT_TRUE(t::isctype(E_acute, t::char_class_upper));
   EXPECT_FALSE(t::isctype(E_acute, t::char_class_lower));
   EXPECT_FALSE(t::isctype(e_acute, t::char_class_digit));
   EXPECT_FALSE(t::isctype(e_acute, t::char_class_unicode));
   EXPECT_EQ(this->m_traits.translate_nocase(E_acute), e_acute);
   EXPECT_EQ(this->m_traits.translate_nocase(e_acute), e_acute);
   // Plain translate is the case-sensitive form and must leave the capital alone; only
   // translate_nocase folds it.
   EXPECT_EQ(this->m_traits.translate(E_acute), E_acute);

   // Through the engine's view: icase folds both to one character.
   morvik::regex_traits_wrapper<t> w;
   // The second argument chooses between folding and keeping case, so the same pair must agree
   // with true and differ with false.
   EXPECT_EQ(w.translate(E_acute, true), w.translate(e_acute, true));
   EXPECT_NE(w.translate(E_acute, false), w.translate(e_acute, false));
   // The lower-case retry works on Latin-1 letters too, harmlessly.
   EXPECT_EQ(this->classname("LOWER"), t::char_class_lower);
}

TYPED_TEST(CTraits, DigitValues)
{
   typedef typename TestFixture::traits t;
   // -1 means that the character is no digit in the given radix: '8' is refused in radix 8, 'a' in
   // 10 and 'g' in 16. A blank, a sign, NUL and the 'x' of a hexadecimal prefix are listed because
   // number-parsing functions of the C library may accept or skip them.
   const struct {
      char c;
      int  radix;
      int  value;
   } table[] = {
      {'7', 8, 7},   {'8', 8, -1},  {'0', 8, 0},   {'9', 10, 9},  {'a', 10, -1}, {'f', 16, 15},
      {'F', 16, 15}, {'g', 16, -1}, {'A', 16, 10}, {' ', 10, -1}, {'+', 10, -1}, {'-', 10, -1},
      {'\0', 10, -1}, {'x', 16, -1},
   };
   for (const auto& e : table)
      EXPECT_EQ(t::value(this->ch(static_cast<unsigned char>(e.c)), e.radix), e.value)
         << "'" << e.c << "' radix " << e.radix;
   // No byte above ASCII is a digit, even in the largest radix tested. As a signed char these
   // codes are negative, which must not lead to a digit by accident.
   for (int c = 0x80; c < 0x100; ++c)
      EXPECT_EQ(t::value(this->ch(static_cast<unsigned>(c)), 16), -1) << c;
}

// ---------------------------------------------------------------- keys

TYPED_TEST(CTraits, KeysInTheCLocaleAreTheTextItself)
{
   typedef typename TestFixture::string_type string_type;
   EXPECT_EQ(this->key(morvik_test::widen<TypeParam>("a")), morvik_test::widen<TypeParam>("a"));
   // Exactly the initial buffer size, and well beyond it: the full key,
   // without the padding.
   EXPECT_EQ(this->key(morvik_test::widen<TypeParam>("0123456789")), morvik_test::widen<TypeParam>("0123456789"));
   EXPECT_EQ(this->key(morvik_test::widen<TypeParam>("012345678")), morvik_test::widen<TypeParam>("012345678"));
   EXPECT_EQ(this->key(morvik_test::widen<TypeParam>("01234567890")), morvik_test::widen<TypeParam>("01234567890"));
   const string_type alphabet = morvik_test::widen<TypeParam>("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
   EXPECT_EQ(this->key(alphabet), alphabet);
   EXPECT_EQ(this->key(string_type()), string_type());
   // The runtime sees a NUL-terminated copy: an embedded NUL ends the text.
   string_type embedded = morvik_test::widen<TypeParam>("ab");
   // The text is now 'a', NUL, 'b', three characters long, and its key must be just "a".
   embedded.insert(embedded.begin() + 1, TypeParam(0));
   EXPECT_EQ(this->key(embedded), morvik_test::widen<TypeParam>("a"));

   // The primary key ignores case, so the capitals must give the same key as the small letters.
   EXPECT_EQ(this->primary(morvik_test::widen<TypeParam>("ABC")), this->key(morvik_test::widen<TypeParam>("abc")));
   // An empty text gets a primary key of one zero character instead of an empty one.
   EXPECT_EQ(this->primary(string_type()), string_type(1, TypeParam(0)));
   // Starts at 1 so that the check below can see it being set; a variable already at 0 would prove
   // nothing.
   TypeParam d = 1;
   EXPECT_EQ(rd::find_sort_syntax(&this->m_traits, &d), unsigned(rd::sort_C));
   EXPECT_EQ(d, TypeParam(0));
}

// Each sort-key syntax cuts the key alike for both widths (the key in the
// "C" locale is the text itself), a fixed width from 128 up included: the
// narrow traits hold it in a char and must not read it as negative.
TYPED_TEST(CTraits, PrimaryKeysAreCutByTheDetectedSyntax)
{
   typedef typename TestFixture::traits      traits;
   typedef typename TestFixture::string_type string_type;
   // Passes the syntax and its delimiter or width directly, without detection. All the cuts can
   // therefore be tested in the "C" locale, where detection itself would give sort_C.
   const auto cut = [](const string_type& s, unsigned type, TypeParam delim) {
      return rd::c_primary_key<traits>(s.data(), s.data() + s.size(), type, delim);
   };
   const string_type long_text(300, TypeParam('q'));
   // 127 and 128 lie on either side of the largest signed 8-bit value. Read as signed, 200 would
   // become -56 and could not serve as a width.
   for (const unsigned width : {1u, 2u, 127u, 128u, 200u, 255u}) {
      const TypeParam delim = static_cast<TypeParam>(static_cast<unsigned char>(width));
      EXPECT_EQ(cut(long_text, rd::sort_fixed, delim), string_type(width, TypeParam('q'))) << width;
   }
   // The width 5 is larger than the key, so the whole key is kept and nothing is read beyond its
   // end.
   EXPECT_EQ(cut(morvik_test::widen<TypeParam>("ab"), rd::sort_fixed, TypeParam(5)), morvik_test::widen<TypeParam>("ab"));
   // The cut is made at the first delimiter, and the delimiter itself is dropped.
   EXPECT_EQ(cut(morvik_test::widen<TypeParam>("ab;cd;"), rd::sort_delim, TypeParam(';')), morvik_test::widen<TypeParam>("ab"));
   // A delimiter in first place would leave nothing in front of it, so the key is kept whole, as
   // it is below when there is no delimiter at all.
   EXPECT_EQ(cut(morvik_test::widen<TypeParam>(";ab"), rd::sort_delim, TypeParam(';')), morvik_test::widen<TypeParam>(";ab"));
   EXPECT_EQ(cut(morvik_test::widen<TypeParam>("abc"), rd::sort_delim, TypeParam(';')), morvik_test::widen<TypeParam>("abc"));
   EXPECT_EQ(cut(morvik_test::widen<TypeParam>("AbC"), rd::sort_C, TypeParam(0)), morvik_test::widen<TypeParam>("abc"));
   // An unknown syntax is handled like sort_C: the text is folded to lower case before its key is
   // made, and the key is not cut.
   EXPECT_EQ(cut(morvik_test::widen<TypeParam>("AbC"), rd::sort_unknown, TypeParam(0)), morvik_test::widen<TypeParam>("abc"));
   EXPECT_EQ(cut(string_type(), rd::sort_fixed, TypeParam(3)), string_type(1, TypeParam(0)));
   // A width of 0 cuts everything away, and the empty result is replaced by one zero character,
   // just as for the empty text above.
   EXPECT_EQ(cut(morvik_test::widen<TypeParam>("ab"), rd::sort_fixed, TypeParam(0)), string_type(1, TypeParam(0)));
}

namespace {

// Stands in for strxfrm: the key of a text is the text doubled.  When the
// key does not fit, the buffer is filled with '#', as a runtime may leave
// it (the contents are unspecified then).
struct doubling_xfrm {
   // A pointer, because the call operator is const and the object may be copied on its way; the
   // count must reach the test's own variable.
   std::size_t* calls; // incremented on every call

   std::size_t operator()(char* dst, const char* src, std::size_t n) const
   {
      ++*calls;
      std::string key;
      for (const char* p = src; *p; ++p)
         key.append(2, *p);
      // As with strxfrm, the returned length leaves out the terminator, so a key of exactly n
      // characters does not fit: ten characters need a buffer of eleven.
      if (key.size() >= n) {
         std::memset(dst, '#', n);
         return key.size();
      }
      // The extra byte copies the terminator, for which the test above left room.
      std::memcpy(dst, key.c_str(), key.size() + 1);
      return key.size();
   }
};

} // namespace

// The lengths sit around the first buffer of ten: "abcd" gives 8 and fits, "abcde" gives 10 and
// misses by its terminator, "abcdef" gives 12. The alphabet gives 52 and must also succeed on the
// second call, so the new size has to come from the returned length and not from growing in steps.
TEST(CollationKey, GrowsUntilTheKeyFitsWithItsTerminator)
{
   const struct {
      const char* text;
      std::string key;
   } table[] = {
      {"", ""},
      {"abcd", "aabbccdd"},
      {"abcde", "aabbccddee"},          // key exactly as long as the buffer
      {"abcdef", "aabbccddeeff"},       // one longer
      {"abcdefghijklmnopqrstuvwxyz", "aabbccddeeffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz"},
   };
   for (const auto& e : table) {
      std::size_t calls = 0;
      const std::string k =
         rd::c_collation_key(e.text, e.text + std::strlen(e.text), doubling_xfrm{&calls});
      EXPECT_EQ(k, e.key) << e.text;
      EXPECT_LE(calls, 2u) << e.text;
   }
}

TEST(CollationKey, RuntimeFailureGivesAnEmptyKey)
{
   // The Windows runtime reports failure as INT_MAX; it is no length to
   // allocate.  Anything larger is not credible either.
   for (std::size_t failure : {static_cast<std::size_t>(INT_MAX), static_cast<std::size_t>(-1)}) {
      std::size_t calls = 0;
      // Never writes to the buffer, so the empty key cannot come from text left there.
      const auto xfrm = [&](char*, const char*, std::size_t) {
         ++calls;
         return failure;
      };
      const char text[] = "abc";
      EXPECT_EQ(rd::c_collation_key(text, text + 3, xfrm), std::string());
      // A failure must not be taken for a needed size: that would show as a second call with a
      // larger buffer.
      EXPECT_EQ(calls, 1u);
   }
}

namespace {

// Keys of one fixed width: the folded character, then its case weight.
struct fixed_width_traits {
   typedef char        char_type;
   typedef std::string string_type;
   static std::string transform(const char* p1, const char* p2)
   {
      // Setting bit 0x20 folds ASCII capitals to small letters, which is enough for keys made from
      // letters.
      std::string k;
      for (const char* p = p1; p != p2; ++p)
         k.push_back(static_cast<char>(*p | 0x20));
      for (const char* p = p1; p != p2; ++p)
         k.push_back(*p >= 'A' && *p <= 'Z' ? '2' : '1');
      return k;
   }
};

// Keys of the shape primary 0x01 secondary 0x01 tertiary.
struct delimited_traits {
   // "Ab" gives 'a', 'b', 1, 2, 1, 4, 2. Case shows only behind the second separator, with 4 for a
   // capital and 2 otherwise, so everything in front of the first separator is the same for both
   // cases.
   typedef char        char_type;
   typedef std::string string_type;
   static std::string transform(const char* p1, const char* p2)
   {
      std::string k;
      std::string case_level;
      for (const char* p = p1; p != p2; ++p) {
         k.push_back(static_cast<char>(*p | 0x20));
         case_level.push_back(*p >= 'A' && *p <= 'Z' ? '\x04' : '\x02');
      }
      // The middle level is one fixed byte whatever the length of the text, so each key contains
      // exactly two separators.
      return k + '\x01' + "\x02" + '\x01' + case_level;
   }
};

} // namespace

TEST(SortSyntax, DelimitedAndFixedWidthKeys)
{
   char delim = 0;
   const delimited_traits d;
   EXPECT_EQ(rd::find_sort_syntax(&d, &delim), unsigned(rd::sort_delim));
   EXPECT_EQ(delim, '\x01');
   const fixed_width_traits f;
   EXPECT_EQ(rd::find_sort_syntax(&f, &delim), unsigned(rd::sort_fixed));
   // For the fixed syntax the same variable holds a number instead of a character: the width of
   // the primary part for one character, which is 1 in these keys.
   EXPECT_EQ(delim, 1);
   // The literal is split because a hexadecimal escape takes every hex digit that follows, and 'b'
   // is one: unsplit, "\x01b" would be a single character.
   EXPECT_EQ(rd::count_chars(std::string("a\x01" "b\x01"), '\x01'), 2u);
   EXPECT_EQ(rd::count_chars(std::string(), 'a'), 0u);
}
