// Unicode text: the generated tables, the char32_t traits, u32regex, the
// UTF-8 decoding iterator and the u8 algorithms over byte positions.
#include <morvik/regex.hpp>
#include <morvik/regex/v4/u16regex.hpp>
#include <morvik/regex/v4/u8regex.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

namespace rc = morvik::regex_constants;
namespace uc = morvik::unicode;

namespace {

// A search's answer as "position,length" in bytes, or "none"; "error" when
// the pattern is refused.
std::string u8_find(const std::string& pattern, const std::string& text)
{
   morvik::u32regex e;
   try {
      e = morvik::make_u32regex(pattern);
   } catch (const morvik::regex_error&) {
      return "error";
   }
   morvik::u8smatch m;
   if (!morvik::u8regex_search(text, m, e))
      return "none";
   return std::to_string(m.position(0)) + "," + std::to_string(m.length(0));
}

TEST(UnicodeData, CategoriesScriptsAndProperties)
{
   EXPECT_STREQ(uc::version(), "15.0.0");
   struct row {
      char32_t              c;
      uc::general_category  gc;
      const char*           script;
      std::uint32_t         props;
   } rows[] = {
      {U'A', uc::gc_Lu, "Latin", uc::prop_alphabetic | uc::prop_uppercase | uc::prop_hex_digit},
      {U'z', uc::gc_Ll, "Latin", uc::prop_alphabetic | uc::prop_lowercase},
      {U'7', uc::gc_Nd, "Common", uc::prop_hex_digit},
      {U' ', uc::gc_Zs, "Common", uc::prop_white_space},
      {U'\u00E9', uc::gc_Ll, "Latin", uc::prop_alphabetic | uc::prop_lowercase},
      {U'\u01C5', uc::gc_Lt, "Latin", uc::prop_alphabetic},
      {U'\u03A3', uc::gc_Lu, "Greek", uc::prop_alphabetic | uc::prop_uppercase},
      {U'\u0436', uc::gc_Ll, "Cyrillic", uc::prop_alphabetic | uc::prop_lowercase},
      {U'\u0301', uc::gc_Mn, "Inherited", 0},
      {U'\u0663', uc::gc_Nd, "Arabic", 0},
      {U'\u2028', uc::gc_Zl, "Common", uc::prop_white_space},
      {U'\u4E2D', uc::gc_Lo, "Han", uc::prop_alphabetic},
      {static_cast<char32_t>(0xD800), uc::gc_Cs, "Unknown", 0},
      {U'\uE000', uc::gc_Co, "Unknown", 0},
      {U'\U0001F600', uc::gc_So, "Common", 0},
      {U'\U0001D400', uc::gc_Lu, "Common", uc::prop_alphabetic | uc::prop_uppercase},
      {U'\U000E01EF', uc::gc_Mn, "Inherited", 0},
      {U'\U0010FFFF', uc::gc_Cn, "Unknown", 0},
      {static_cast<char32_t>(0x110000), uc::gc_Cn, "Unknown", 0},
      {static_cast<char32_t>(0xFFFFFFFFu), uc::gc_Cn, "Unknown", 0},
   };
   for (const row& r : rows) {
      SCOPED_TRACE(static_cast<std::uint32_t>(r.c));
      EXPECT_EQ(uc::category(r.c), r.gc);
      EXPECT_STREQ(uc::script_name(uc::script(r.c)), r.script);
      EXPECT_EQ(uc::properties(r.c), r.props);
   }
   EXPECT_EQ(uc::script_name(uc::script_count()), nullptr);
   EXPECT_STREQ(uc::script_short_name(uc::script(U'\u03B1')), "Grek");
}

TEST(UnicodeData, SimpleCaseMappings)
{
   struct row {
      char32_t c, fold, lower, upper;
   } rows[] = {
      {U'A', U'a', U'a', U'A'},
      {U'\u00C9', U'\u00E9', U'\u00E9', U'\u00C9'},
      {U'\u017F', U's', U'\u017F', U'S'},           // long s
      {U'\u212A', U'k', U'k', U'\u212A'},           // Kelvin sign
      {U'\u03A3', U'\u03C3', U'\u03C3', U'\u03A3'},
      {U'\u03C2', U'\u03C3', U'\u03C2', U'\u03A3'}, // final sigma
      {U'\u00B5', U'\u03BC', U'\u00B5', U'\u039C'}, // micro sign
      {U'\u1E9E', U'\u00DF', U'\u00DF', U'\u1E9E'}, // capital sharp s: simple fold only
      {U'\u00DF', U'\u00DF', U'\u00DF', U'\u00DF'}, // no one-to-one upper case
      {U'\u0130', U'\u0130', U'i', U'\u0130'},      // dotted I: only Turkic and full folds
      {U'\u01C5', U'\u01C6', U'\u01C6', U'\u01C4'},
      {U'\U00010400', U'\U00010428', U'\U00010428', U'\U00010400'},
      {U'1', U'1', U'1', U'1'},
   };
   for (const row& r : rows) {
      SCOPED_TRACE(static_cast<std::uint32_t>(r.c));
      EXPECT_EQ(uc::simple_fold(r.c), r.fold);
      EXPECT_EQ(uc::simple_lower(r.c), r.lower);
      EXPECT_EQ(uc::simple_upper(r.c), r.upper);
   }
}

// Each pattern against each text, with the answer expected in bytes.
struct find_case {
   const char* pattern;
   const char* text;
   const char* expected;
};

void run_cases(const std::vector<find_case>& cases)
{
   for (const find_case& c : cases)
      EXPECT_EQ(u8_find(c.pattern, c.text), c.expected) << "pattern " << c.pattern << " text " << c.text;
}

TEST(UnicodeClasses, PosixNamesAndEscapes)
{
   run_cases({
      {"\\w+", "  Krüger ", "2,7"},
      {"\\w+", "x\u0301y", "0,4"},            // marks are word characters
      {"\\w+", "\u200D", "0,3"},              // and so is the zero-width joiner
      {"\\d+", "x\u0663\u0664x", "1,4"},      // Arabic-Indic digits
      {"\\s+", "a\u00A0\u2003b", "1,5"},
      {"\\S+", "\u3000ab\u3000", "3,2"},
      {"[[:alpha:]]+", "12ñandú3", "2,7"},
      {"[[:alpha:]]", "\u0345", "0,2"},       // Alphabetic, though a mark
      {"[[:upper:]]+", "abÉCOLEdef", "2,6"},
      {"[[:lower:]]+", "ÉCOLEàb", "6,3"},
      {"[[:punct:]]+", "a«»$b", "1,5"},       // P, and the ASCII symbols
      {"[[:punct:]]", "a\u20ACb", "none"},   // other symbols are not
      {"[[:space:]]", "a\u2029b", "1,3"},
      {"[[:blank:]]", "a\u2029b\u2002", "5,3"},
      {"[[:cntrl:]]", "a\u0085", "1,2"},
      {"[[:xdigit:]]+", "zFF\uFF21z", "1,5"}, // fullwidth A is a hex digit
      {"[[:graph:]]", " \u00A0\u00E9", "3,2"},
      {"[[:print:]]", "\x01\u00A0", "1,2"},
      {"\\h", "a\u202Fb", "1,3"},
      {"\\v", "a\u2028b", "1,3"},
      {"[[:unicode:]]", "aéĀ", "3,2"},
      {"[^[:alpha:]]", "αβ1", "4,1"},
   });
}

TEST(UnicodeClasses, PropertyEscapes)
{
   run_cases({
      {"\\p{Lu}+", "abcÉCOLEdef", "3,6"},
      {"\\p{Uppercase_Letter}+", "abcÉCOLEdef", "3,6"},
      {"\\p{uppercase letter}", "aÉ", "1,2"},   // loose matching
      {"\\pL+", "12αβ3", "2,4"},
      {"\\p{L}+", "12αβ3", "2,4"},
      {"\\p{Letter}+", "12αβ3", "2,4"},
      {"\\p{L&}+", "x\u01C5\u02B0", "0,3"},    // cased letters, not the modifier letter
      {"\\p{LC}", "\u02B0", "none"},
      {"\\PL+", "abc123def", "3,3"},
      {"\\P{L}+", "abc123def", "3,3"},
      {"\\p{^L}+", "abc123def", "3,3"},
      {"\\P{^L}+", "123abc", "3,3"},
      {"[\\p{Greek}\\d]+", "xα1βy", "1,5"},
      {"[^\\p{Greek}x]", "xαy", "3,1"},
      {"\\p{Greek}+", "abc αβγ", "4,6"},
      {"\\p{Grek}+", "abc αβγ", "4,6"},
      {"\\p{sc=Greek}", "aα", "1,2"},
      {"\\p{script:Cyrillic}", "aж", "1,2"},
      {"\\p{Cyrl}", "aж", "1,2"},
      {"\\p{Han}", "a中", "1,3"},
      {"\\p{gc=Nd}", "a٣", "1,2"},
      {"\\p{Nd}", "a٣", "1,2"},
      {"\\p{N}", "a½", "1,2"},
      {"\\p{Sc}", "a€", "1,3"},
      {"\\p{Zs}", "a\u3000", "1,3"},
      {"\\p{Mn}", "e\u0301", "1,2"},
      {"\\p{Co}", "a\uE000", "1,3"},
      {"\\p{Any}", "\xF0\x9F\x98\x80", "0,4"},
      {"\\p{Alphabetic}", "1\u0345", "1,2"},
      {"\\p{White_Space}", "a\u0085", "1,2"},
      {"\\p{ASCII}", "éa", "2,1"},
      {"\\p{Xan}+", "-a1-", "1,2"},
      {"\\p{Common}", "α1", "2,1"},
      {"\\p{Latin}", "1αé", "3,2"},
      {"\\p{Inherited}", "e\u0301", "1,2"},
      {"\\p{sc=Lu}", "A", "error"},           // a category is no script
      {"\\p{gc=Greek}", "α", "error"},        // nor a script a category
      {"\\p{Klingon}", "a", "error"},
      {"\\p{Greek", "a", "error"},
      {"\\p{L\u00E9}", "a", "error"},
   });
}

TEST(UnicodeCase, SimpleFoldingUnderIcase)
{
   run_cases({
      {"(?i)école", "ÉCOLE", "0,6"},
      {"(?i)ÉCOLE", "école", "0,6"},
      {"(?i)ſ", "S", "0,1"},
      {"(?i)s", "ſ", "0,2"},
      {"(?i)k", "\u212A", "0,3"},
      {"(?i)\u212A", "K", "0,1"},
      {"(?i)σ", "Σς", "0,2"},
      {"(?i)ς", "Σ", "0,2"},
      {"(?i)µ", "Μ", "0,2"},                  // micro sign and capital mu
      {"(?i)ß", "\u1E9E", "0,3"},
      {"(?i)ss", "ß", "none"},                // no full folding
      {"(?i)i", "\u0130", "none"},            // nor Turkic folding
      {"(?i)\u01C4", "\u01C5\u01C6", "0,2"},  // DŽ, Dž, dž
      {"(?i)[à-ö]+", "ÀÉÖ", "0,6"},           // ranges by folded code point
      {"(?i)[[:lower:]]", "É", "0,2"},
      {"(?i)\\p{Lu}+", "aÉǅ", "0,5"},       // a case class stands for every cased letter
      {"(?i)\\p{Ll}", "\u13A0", "0,3"},     // Cherokee folds to upper case
      {"(?i)[^\\p{Lu}]", "aÉ1", "3,1"},
      {"(?i)\\p{Lu}", "\u02B0", "none"},    // a modifier letter has no case
      {"(?i)\\p{Greek}", "µ", "0,2"},        // the micro sign folds to Greek mu
      {"\\p{Greek}", "µ", "none"},
      {"(?i)\\x{10400}", "\U00010428", "0,4"},
      {"École", "école", "none"},
      {"(?i)é(?-i)É", "Éé", "none"},
      {"(?i)é(?-i)É", "éÉ", "0,4"},
   });
}

TEST(UnicodeBoundaries, WordBoundariesAndAnchors)
{
   run_cases({
      {"\\bKr\\b", "Krüger", "none"},
      {"\\bKrüger\\b", "Herr Krüger!", "5,7"},
      {"\\B\u00FC", "Krüger", "2,2"},
      {"\\bé", "aé é", "4,2"},
      {"é\\b", "éa é", "4,2"},
      {"\\<αβ\\>", "γαβ αβ", "7,4"},
      {"^.$", "é", "0,2"},
      {"^.$", "\xF0\x9F\x98\x80", "0,4"},
      {"^..$", "\xF0\x9F\x98\x80", "none"},
      {"(?<=é)x", "éx", "2,1"},
      {"(?<!é)x", "éxax", "4,1"},
      {"(?<=\\p{Greek}{2})x", "αβx", "4,1"},
      {"a\\Rb", "a\u2028b", "0,5"},
      {"a$", "a\u2029", "0,1"},
      {"h.llo", "héllo", "0,6"},
      {"[α-ω]+", "xxβγδxx", "2,6"},
      {"[\\x{1F600}-\\x{1F64F}]", "a😀", "1,4"},
      {"\\x{e9}", "é", "0,2"},
      {"\\x{7FFFFFFF}", "a", "none"},
   });
}

// Bytes that are not well-formed UTF-8: each one unit, U+DC00 + the byte,
// which only the dot, negated classes and \p{Cs} match.
TEST(InvalidUtf8, EachBadByteIsOneUnit)
{
   run_cases({
      {"^.$", "\xFF", "0,1"},
      {"^...$", "\xE2\x82\xFF", "0,3"},          // a truncated sequence, then a stray byte
      {"^..$", "\xC3", "none"},
      {"^.$", "\xC3", "0,1"},                    // truncated at the end
      {"^.b", "\x80\x62", "0,2"},                // a stray continuation at the start
      {"a.b", "a\xC0\x80" "b", "none"},          // overlong NUL: two units
      {"a..b", "a\xC0\x80" "b", "0,4"},
      {"a..b", "a\xED\xA0\x80" "b", "none"},     // encoded surrogate: three units
      {"a...b", "a\xED\xA0\x80" "b", "0,5"},
      {"a....b", "a\xF4\x90\x80\x80" "b", "0,6"}, // above U+10FFFF
      {"a.b", "a\xF4\x8F\xBF\xBF" "b", "0,6"},   // U+10FFFF itself
      {"\\W", "ab\xFE", "2,1"},
      {"\\S", " \xFE", "1,1"},
      {"\\w", "\xFE", "none"},
      {"\\p{L}", "\xC3\xC3", "none"},
      {"\\P{L}+", "\xC3\xC3" "a", "0,2"},
      {"[^a]", "a\xE9", "1,1"},
      {"\\p{Cs}+", "\xF8\xF9", "0,2"},
      {"\\x{DCFF}", "a\xFF", "1,1"},
      {"(?i)\\x{DCC3}", "\xC3", "0,1"},
      {"\u00E9", "\xC3" "\xE9", "none"},
      {"b\\b", "ab\xC3", "1,1"},                 // a bad byte is no word character
      {"(?<=\\xC3)", "x", "none"},
      {"(?<=.)x", "\xA9x", "1,1"},
      {"(?<=é.)x", "é\xA9x", "3,1"},
      {"\xFF", "a\xFF", "1,1"},                  // a raw bad byte in the pattern
   });
}

// Stepping backwards visits exactly the units stepping forwards did, on
// every byte string of up to three bytes from an alphabet of boundary cases.
TEST(InvalidUtf8, BackwardDecodingAgreesWithForward)
{
   const unsigned char alphabet[] = {0x41, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC1, 0xC2, 0xDF, 0xE0,
                                     0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
   const std::size_t n = sizeof alphabet;
   std::vector<std::string> texts{""};
   for (unsigned len = 1; len <= 4; ++len) {
      std::vector<std::string> next;
      for (const std::string& t : texts)
         if (t.size() == len - 1)
            for (std::size_t i = 0; i < n; ++i)
               next.push_back(t + static_cast<char>(alphabet[i]));
      texts.insert(texts.end(), next.begin(), next.end());
   }
   // Well-formed sequences between the stray bytes too.
   texts.push_back("\xE2\x82\xAC\x80\xF0\x9F\x98\x80\xBF");
   texts.push_back("\xC3\xA9\xA9\xE2\x82");
   for (const std::string& t : texts) {
      typedef morvik::u8_iterator<std::string::const_iterator> it;
      std::vector<std::pair<std::ptrdiff_t, char32_t> > forward, backward;
      for (it i(t.begin(), t.begin(), t.end()), e(t.end(), t.begin(), t.end()); i != e; ++i)
         forward.push_back({i.base() - t.begin(), *i});
      for (it i(t.end(), t.begin(), t.end()), b(t.begin(), t.begin(), t.end()); i != b;) {
         --i;
         backward.push_back({i.base() - t.begin(), *i});
      }
      std::reverse(backward.begin(), backward.end());
      ASSERT_EQ(forward, backward) << "text of " << t.size() << " bytes";
      for (const auto& u : forward) {
         const std::uint32_t v = static_cast<std::uint32_t>(u.second);
         EXPECT_TRUE(v < 0xD800u || (v > 0xDFFFu && v <= 0x10FFFFu) || (v >= 0xDC80u && v <= 0xDCFFu));
      }
   }
}

// On ASCII text the UTF-8 search gives the narrow engine's answers, groups
// included.
TEST(Utf8Api, AgreesWithNarrowOnAscii)
{
   const char* patterns[] = {"a+b",        "(a|ab)(c|bcd)(d*)", "\\w+\\s\\d",  "[[:alpha:]]+",  "\\bx\\w*",
                             "(?i)ABC",    "[^a-c]+",           "(a)(?:b)?\\1", "(?<=a)b+",      "^\\S+$",
                             "x*",         "[[:punct:]]+",      "(\\w)\\W(\\w)", "a{2,3}?",      "(?i)[B-D]+",
                             "\\d{2}|\\D"};
   const char* texts[] = {"", "aab abcd aabcd", "xyz 1 x_y x-z", "ABC abc aBc", "!!--__ ~~", "aaaa 12 3"};
   for (const char* p : patterns) {
      const morvik::regex narrow(p);
      const morvik::u32regex wide = morvik::make_u32regex(p);
      for (const char* t : texts) {
         const std::string s(t);
         morvik::smatch a;
         morvik::u8smatch b;
         const bool fa = morvik::regex_search(s, a, narrow);
         const bool fb = morvik::u8regex_search(s, b, wide);
         ASSERT_EQ(fa, fb) << p << " in " << t;
         if (!fa)
            continue;
         ASSERT_EQ(a.size(), b.size());
         for (std::size_t i = 0; i < a.size(); ++i) {
            const int k = static_cast<int>(i);
            EXPECT_EQ(a[k].matched, b[k].matched) << p << " in " << t << " group " << i;
            EXPECT_EQ(a.position(i), b.position(i)) << p << " in " << t << " group " << i;
            EXPECT_EQ(a.str(k), b.str(k)) << p << " in " << t << " group " << i;
         }
         EXPECT_EQ(a.prefix().str(), b.prefix().str());
         EXPECT_EQ(a.suffix().str(), b.suffix().str());
         EXPECT_EQ(morvik::regex_replace(s, narrow, "[$&|$1|\\u$2]"), morvik::u8regex_replace(s, wide, "[$&|$1|\\u$2]"));
      }
   }
}

TEST(Utf8Api, ResultsAreBytePositionsOfTheCallersString)
{
   const std::string text = "Grüße, Ἀθῆναι! Ünïcödé";
   const morvik::u32regex e = morvik::make_u32regex("(?<first>\\p{Lu})(\\w*)");
   morvik::u8smatch m;
   ASSERT_TRUE(morvik::u8regex_search(text.begin() + 1, text.end(), m, e));
   EXPECT_EQ(m.str(0), "Ἀθῆναι");
   EXPECT_EQ(m[0].first - text.begin(), 9);
   EXPECT_EQ(m.str(1), "Ἀ");
   EXPECT_EQ(m["first"].str(), "Ἀ");
   EXPECT_EQ(m.prefix().str(), "rüße, ");
   EXPECT_EQ(m.suffix().str(), "! Ünïcödé");

   std::vector<std::string> words;
   for (morvik::u8sregex_iterator i(text.begin(), text.end(), e), j; i != j; ++i)
      words.push_back(i->str());
   EXPECT_EQ(words, (std::vector<std::string>{"Grüße", "Ἀθῆναι", "Ünïcödé"}));

   EXPECT_EQ(morvik::u8regex_replace(text, e, "<$2$1>"), "<rüßeG>, <θῆναιἈ>! <nïcödéÜ>");
   EXPECT_EQ(morvik::u8regex_replace(text, e, "$1", rc::format_first_only | rc::format_no_copy), "G");
   // Empty matches step a whole character, never into one.
   EXPECT_EQ(morvik::u8regex_replace(std::string("é😀"), morvik::make_u32regex("x*"), "-"), "-é-😀-");

   const char* c = "ab\xC3\xA9";
   morvik::u8cmatch cm;
   EXPECT_TRUE(morvik::u8regex_match(c, cm, morvik::make_u32regex("ab.")));
   EXPECT_EQ(cm.length(0), 4);
   EXPECT_FALSE(morvik::u8regex_match(c, cm, morvik::make_u32regex("ab..")));
   EXPECT_EQ(cm.size(), 0u);
   EXPECT_TRUE(morvik::u8regex_search(c, morvik::make_u32regex("é$")));
}

// The matcher over a bidirectional iterator: every answer equals the one
// over the decoded code points, mapped to bytes, including the cases the
// UTF-8 fuzz harness found (a partial match, whose entry 0 did not match;
// a POSIX merge of a candidate that \K moved before the current best).
TEST(Utf8Api, SameAnswersAsOverCodePoints)
{
   struct row {
      const char*                      pattern;
      rc::syntax_option_type           syntax;
      rc::match_flag_type              flags;
      const char*                      text;
   } rows[] = {
      {"", 0, rc::match_not_null | rc::match_partial, "a"},
      {"é+x", 0, rc::match_partial, "aééé"},
      {"(a\\Kb)*", 0, rc::match_posix, "ab\xC3" "a"},
      {"(?<=\\p{Greek}{2})é", 0, 0, "αβé\xFFαé"},
      {"(?<=é|b)x", 0, 0, "éxabx"},
      {".*é", 0, 0, "aébé\xFF"},
      {"\\w{2,}?\\b", 0, 0, "Grüße ſx"},
      {"[[:alpha:]]+|\\d", rc::extended, 0, "12ñandú3"},
      {"(é|ée)(e|\\x{DCC3})", rc::extended, rc::match_posix, "ée\xC3"},
      {"(?=(\\w+))\\K\\1é", 0, 0, "xxé"},
   };
   for (const row& r : rows) {
      SCOPED_TRACE(r.pattern);
      const std::string t(r.text);
      const morvik::u32regex e = morvik::make_u32regex(r.pattern, r.syntax);
      std::vector<std::size_t> starts;
      typedef morvik::u8_iterator<std::string::const_iterator> it;
      for (it i(t.begin(), t.begin(), t.end()), j(t.end(), t.begin(), t.end()); i != j; ++i)
         starts.push_back(static_cast<std::size_t>(i.base() - t.begin()));
      starts.push_back(t.size());
      const std::u32string u = morvik::re_detail::utf8_to_u32(t.begin(), t.end());
      morvik::u8smatch m;
      morvik::u32smatch w;
      const bool a = morvik::u8regex_search(t.begin(), t.end(), m, e, r.flags);
      ASSERT_EQ(a, morvik::regex_search(u.begin(), u.end(), w, e, r.flags));
      if (!a)
         continue;
      ASSERT_EQ(m.size(), w.size());
      for (std::size_t i = 0; i < m.size(); ++i) {
         const int k = static_cast<int>(i);
         EXPECT_EQ(m[k].matched, w[k].matched) << "group " << i;
         EXPECT_EQ(static_cast<std::size_t>(m[k].first - t.begin()), starts[static_cast<std::size_t>(w[k].first - u.begin())]);
         EXPECT_EQ(static_cast<std::size_t>(m[k].second - t.begin()), starts[static_cast<std::size_t>(w[k].second - u.begin())]);
      }
   }
}

// UTF-16: pairs are one character, a lone surrogate one unit of its own,
// and the results are unit positions of the caller's string.
TEST(Utf16Api, PairsLoneSurrogatesAndUnitPositions)
{
   const std::u16string text = u"a\U0001D400\U0001F600\u00E9" + std::u16string(1, char16_t(0xD800)) + u"x" +
                               std::u16string(1, char16_t(0xDC00)) + u"\u03A3";
   struct row {
      const char* pattern;
      long        position, length;
   } rows[] = {
      {"\\p{Lu}", 1, 2},        // U+1D400, a pair
      {"\\p{So}", 3, 2},
      {"^.{3}", 0, 5},
      {"\\p{Cs}", 6, 1},        // the lone lead
      {"x\\W", 7, 2},           // the lone trail
      {"(?i)σ", 9, 1},
      {"(?<=\\p{So}).", 5, 1},
      {"(?<=\\x{1D400})\\x{1F600}", 3, 2},
      {"\\x{D800}x\\x{DC00}", 6, 3},
      {"\\x{D800}\\x{DC00}", -1, 0},
   };
   for (const row& r : rows) {
      SCOPED_TRACE(r.pattern);
      morvik::u16smatch m;
      const bool found = morvik::u16regex_search(text, m, morvik::make_u32regex(r.pattern));
      ASSERT_EQ(found, r.position >= 0);
      if (found) {
         EXPECT_EQ(m.position(0), r.position);
         EXPECT_EQ(m.length(0), r.length);
      }
   }
   const morvik::u32regex any = morvik::make_u32regex(".");
   std::vector<long> starts;
   for (morvik::u16regex_iterator<std::u16string::const_iterator> i(text.begin(), text.end(), any), j; i != j; ++i)
      starts.push_back(static_cast<long>(i->position()));
   EXPECT_EQ(starts, (std::vector<long>{0, 1, 3, 5, 6, 7, 8, 9}));
   EXPECT_EQ(morvik::u16regex_replace(std::u16string(u"x\U0001F600y"), morvik::make_u32regex(u"\\p{So}"), u"[$&]"),
             u"x[\U0001F600]y");

   // Backwards finds the units forwards found, on every string of up to
   // four units from an alphabet of leads, trails and others.
   const char16_t alphabet[] = {u'a', char16_t(0xD800), char16_t(0xDBFF), char16_t(0xDC00), char16_t(0xDFFF)};
   std::vector<std::u16string> texts{u""};
   for (std::size_t k = 0; k < texts.size(); ++k)
      if (texts[k].size() < 4)
         for (char16_t c : alphabet)
            texts.push_back(texts[k] + c);
   for (const std::u16string& t : texts) {
      typedef morvik::u16_iterator<std::u16string::const_iterator> it;
      std::vector<std::pair<std::ptrdiff_t, char32_t> > forward, backward;
      for (it i(t.begin(), t.begin(), t.end()), e(t.end(), t.begin(), t.end()); i != e; ++i)
         forward.push_back({i.base() - t.begin(), *i});
      for (it i(t.end(), t.begin(), t.end()), b(t.begin(), t.begin(), t.end()); i != b;) {
         --i;
         backward.push_back({i.base() - t.begin(), *i});
      }
      std::reverse(backward.begin(), backward.end());
      ASSERT_EQ(forward, backward);
   }
#if WCHAR_MAX <= 0xFFFF
   // Windows wide strings are UTF-16.
   const std::wstring w = L"Gr\u00FC\u00DFe \U0001D400";
   morvik::wsmatch wm;
   ASSERT_TRUE(morvik::u16regex_search(w, wm, morvik::make_u32regex(L"\\p{Lu}$")));
   EXPECT_EQ(wm.position(0), 6);
   EXPECT_EQ(wm.length(0), 2);
#endif
}

TEST(U32Regex, CharacterTypeAndTraits)
{
   const morvik::u32regex e(U"(\\p{Greek}+)\\s(\\d+)");
   const std::u32string t = U"abc αβγ ٣٤";
   morvik::u32smatch m;
   ASSERT_TRUE(morvik::regex_search(t, m, e));
   EXPECT_EQ(m.position(1), 4);
   EXPECT_EQ(m.str(2), U"٣٤");
   EXPECT_EQ(morvik::regex_replace(t, e, U"\\U$1\\E/$2"), U"abc ΑΒΓ/٣٤");
   // Code units beyond U+10FFFF are nothing but themselves.
   const char32_t odd[] = {U'a', static_cast<char32_t>(0x7FFFFFFF), U'b', 0};
   EXPECT_TRUE(morvik::regex_search(odd, morvik::u32regex(U"a\\P{Any}?.b")));
   EXPECT_TRUE(morvik::regex_search(odd, morvik::u32regex(U"a\\p{Cn}b")));
   // The POSIX dialects read the Unicode classes as well.
   EXPECT_TRUE(morvik::regex_match(U"ÉCOLE", morvik::u32regex(U"[[:upper:]]+", rc::extended)));
   EXPECT_TRUE(morvik::regex_match(U"école", morvik::u32regex(U"ÉCOLE", rc::extended | rc::icase)));
}

} // namespace
