// The locale traits without a catalog: one shared implementation per
// locale and the cache in front of it, the syntax map, classes, collating
// names, numbers, sort keys, error texts and the stream buffer under toi.
// Locales made of the classic one with one facet replaced give distinct
// cache keys and deterministic classification or keys, on every platform.
#include <morvik/regex/v4/cpp_regex_traits.hpp>

#include "std_latin1_locale.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <locale>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace rc = morvik::regex_constants;
namespace rd = morvik::re_detail;

namespace {

typedef morvik::cpp_regex_traits<char>           traits;
typedef rd::cpp_regex_traits_implementation<char> implementation;
typedef traits::char_class_type                  mask_type;

// Installs a global locale for the life of the object.
class scoped_global_locale {
public:
   // std::locale::global installs the new locale and returns the one it replaces, so a single call
   // both saves and installs. Code that reads the global locale, such as a default-built traits
   // object, must come after this object.
   explicit scoped_global_locale(const std::locale& l) : m_previous(std::locale::global(l)) {}
   ~scoped_global_locale() { std::locale::global(m_previous); }
   // A copy would hold the same previous locale and put it back a second time, possibly over a
   // locale installed since.
   scoped_global_locale(const scoped_global_locale&) = delete;
   scoped_global_locale& operator=(const scoped_global_locale&) = delete;

private:
   std::locale m_previous; // restored on destruction
};

// A ctype facet of its own (a distinct cache key) that also counts '@' as
// a letter.
class at_is_alpha_ctype : public std::ctype<char> {
public:
   // The static make_table runs before the base class is built, which is allowed because it
   // touches no member. The false tells std::ctype not to delete the table, as it is a static
   // array.
   at_is_alpha_ctype() : std::ctype<char>(make_table(), false) {}

private:
   static const mask* make_table()
   {
      static mask table[table_size];
      std::memcpy(table, classic_table(), sizeof(table));
      // The bits are added to the classic ones, so '@' keeps its punctuation class. Copying the
      // classic table afresh on a later call gives the same result, so several facets can share
      // this one static table.
      table[static_cast<unsigned char>('@')] |= alpha | lower;
      return table;
   }
};

// A collate facet whose keys come from a function: lets each test pick the
// shape the sort-key analysis must detect.
class keyed_collate : public std::collate<char> {
public:
   // The base class is built with its default reference count of zero, so the locale that receives
   // the facet deletes it.
   explicit keyed_collate(std::function<std::string(const std::string&)> key) : m_key(std::move(key)) {}

protected:
   // std::collate::transform ends up here. The range is copied by its two ends, so nul characters
   // inside the text reach the key function. Comparison is not overridden and stays that of the
   // base class.
   std::string do_transform(const char* lo, const char* hi) const override { return m_key(std::string(lo, hi)); }

private:
   std::function<std::string(const std::string&)> m_key; // text -> key
};

// The returned locale takes ownership of the facet, so callers pass a new object and never delete
// it.
std::locale with_ctype(std::ctype<char>* f)
{
   return std::locale(std::locale::classic(), f);
}
std::locale with_keys(std::function<std::string(const std::string&)> key)
{
   return std::locale(std::locale::classic(), new keyed_collate(std::move(key)));
}
// Behaves like the classic locale but holds a ctype object of its own, so two results alive
// together have different cache keys. Tests that need distinct keys keep the locales alive, since
// a freed facet's address could be used again.
std::locale fresh_classic()
{
   return with_ctype(new std::ctype<char>());
}

std::string lower(std::string s)
{
   // The cast to unsigned char is needed because std::tolower is undefined for negative values
   // other than EOF, which a signed char can hold.
   for (char& c : s)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
   return s;
}

std::string key_of(const implementation& t, const std::string& s)
{
   return t.transform(s.c_str(), s.c_str() + s.size());
}
std::string primary_of(const implementation& t, const std::string& s)
{
   return t.transform_primary(s.c_str(), s.c_str() + s.size());
}
// A template so that it accepts both the public traits class and the implementation behind it. An
// unknown name comes back as an empty mask.
template <class T>
mask_type classname(const T& t, const std::string& n)
{
   return t.lookup_classname(n.data(), n.data() + n.size());
}

} // namespace

// ---------------------------------------------------------------- interface

TEST(CppTraits, SuppliesTheWholeInterfaceItself)
{
   typedef morvik::regex_traits<char, traits> full;
   // These checks run at compile time. The wrapper must derive straight from the full traits and
   // must not pull in default_wrapper, which would mean that part of the interface had been filled
   // in from outside.
   static_assert(rd::has_full_traits_interface<full>::value, "no default layer for the locale traits");
   static_assert(std::is_base_of<full, morvik::regex_traits_wrapper<full> >::value, "");
   static_assert(!std::is_base_of<rd::default_wrapper<full>, morvik::regex_traits_wrapper<full> >::value, "");
   static_assert(std::is_same<traits::locale_type, std::locale>::value, "");
   const morvik::regex_traits_wrapper<full> w;
   EXPECT_EQ(w.syntax_type('('), rc::syntax_open_mark);
   EXPECT_EQ(traits::length("abc"), 3u);
}

// ---------------------------------------------------------------- sharing and cache

TEST(CppTraitsCache, TheKeyIsTheFacetsNotTheLocale)
{
   const std::locale a = fresh_classic();
   const std::locale a_copy = a;
   const std::locale a_rebuilt(a, &std::use_facet<std::collate<char> >(a)); // same facets, new locale object
   EXPECT_TRUE(rd::cpp_regex_traits_base<char>(a) == rd::cpp_regex_traits_base<char>(a_copy));
   EXPECT_TRUE(rd::cpp_regex_traits_base<char>(a) == rd::cpp_regex_traits_base<char>(a_rebuilt));
   // Equal keys must also lead to the same object, so the pointers are compared and not just the
   // keys.
   EXPECT_EQ(rd::create_cpp_regex_traits(a).get(), rd::create_cpp_regex_traits(a_rebuilt).get());

   const rd::cpp_regex_traits_base<char> x(a);
   // The locale a still owns its ctype facet while this one is created, so the two facets cannot
   // share an address.
   const rd::cpp_regex_traits_base<char> y(fresh_classic());
   EXPECT_FALSE(x == y);
   // Exactly one of the two comparisons may hold. If both or neither did, an ordered container
   // could not tell the keys apart or find them again.
   EXPECT_NE(x < y, y < x) << "distinct keys must be ordered one way";
   EXPECT_FALSE(x < x);
}

TEST(CppTraitsCache, TraitsUnderOneGlobalLocaleShareOneImplementation)
{
   const std::locale at_alpha = with_ctype(new at_is_alpha_ctype());
   const std::locale plain = fresh_classic();
   const mask_type alpha = std::ctype_base::alpha;

   // Declared outside the blocks so that it keeps the first implementation alive while another
   // global locale is in force. The last check depends on that.
   std::shared_ptr<const implementation> first;
   {
      // The inner block restores the old global locale before the next one is installed, which
      // keeps the guards properly nested.
      scoped_global_locale g(plain);
      first = rd::create_cpp_regex_traits(std::locale());
      EXPECT_EQ(rd::create_cpp_regex_traits(std::locale()).get(), first.get());
      const traits t;
      EXPECT_FALSE(t.isctype('@', alpha));
      const traits u;
      EXPECT_FALSE(u.isctype('@', alpha));
   }
   {
      // A new global locale gets a new implementation, with its answers.
      scoped_global_locale g(at_alpha);
      EXPECT_NE(rd::create_cpp_regex_traits(std::locale()).get(), first.get());
      const traits t;
      EXPECT_TRUE(t.isctype('@', alpha));
      // The class name gives the same mask in both locales. What differs is which characters the
      // ctype facet places in it.
      EXPECT_EQ(classname(t, "alpha"), alpha);
   }
   // This is a copy of the same plain locale with the same facets, so its key equals the first
   // one.
   scoped_global_locale g(plain);
   EXPECT_EQ(rd::create_cpp_regex_traits(std::locale()).get(), first.get()) << "still held, so still cached";
}

TEST(CppTraitsCache, TheLeastRecentlyUsedOfSixLocalesIsDiscarded)
{
   // Keeping the locales stops a later facet from reusing the address of an earlier one, which
   // would turn a new key into an old one.
   std::vector<std::locale> locales;
   std::vector<std::weak_ptr<const implementation> > built;
   for (int i = 0; i < 6; ++i) {
      locales.push_back(fresh_classic());
      // The returned shared pointer dies at the end of this statement and the weak pointer owns
      // nothing, so from here on the cache alone decides how long the object lives.
      built.push_back(rd::create_cpp_regex_traits(locales.back()));
   }
   // Nobody holds any of them: the first made room for the sixth.
   EXPECT_TRUE(built[0].expired());
   // Entries 1 to 5 survive, so five unheld implementations fit and the sixth pushes out the
   // oldest.
   for (int i = 1; i < 6; ++i)
      EXPECT_FALSE(built[static_cast<std::size_t>(i)].expired()) << i;
   // Asking again for the second returns the cached object.
   EXPECT_EQ(rd::create_cpp_regex_traits(locales[1]).get(), built[1].lock().get());
}

TEST(CppTraitsCache, AnImplementationStillHeldIsNeverDiscarded)
{
   const std::locale kept = fresh_classic();
   // This outside owner is what protects the entry; the implementations built in the loop have
   // none.
   const std::shared_ptr<const implementation> held = rd::create_cpp_regex_traits(kept);
   std::vector<std::locale> others;
   for (int i = 0; i < 12; ++i) {
      others.push_back(fresh_classic());
      // The result is dropped at once. Twelve further entries are well past the five that the
      // cache keeps unheld, so the kept one would have been discarded on age alone.
      rd::create_cpp_regex_traits(others.back());
   }
   EXPECT_EQ(rd::create_cpp_regex_traits(kept).get(), held.get());
}

namespace {

// Runs at exit after the cache record and the catalog name have been
// destroyed (it was registered before either was built).
void use_traits_after_their_statics_are_gone()
{
   // While the cache exists, two requests for one locale return the same pointer. Here they must
   // differ, and holding both results at once rules out a reused address.
   const std::shared_ptr<const implementation> a = rd::create_cpp_regex_traits(std::locale::classic());
   const std::shared_ptr<const implementation> b = rd::create_cpp_regex_traits(std::locale::classic());
   const bool uncached = a && b && a.get() != b.get();
   const bool working = a && a->syntax_type('(') == rc::syntax_open_mark && traits().error_string(rc::error_brack) ==
                                                                                  "Unmatched [ or [^ in character class declaration.";
   // With the name's storage gone, reading the name and trying to set it must both give an empty
   // string.
   const bool no_name = traits::get_catalog_name().empty() && traits::catalog_name("late").empty();
   // std::_Exit ends the process without running further handlers or destructors, which matters
   // because calling std::exit from a handler is undefined. Code 0 means that all three checks
   // held, and 3 that one failed.
   std::_Exit(uncached && working && no_name ? 0 : 3);
}

void build_traits_then_exit()
{
   // Exit handlers and static destructors run in reverse order of registration. Registering first
   // therefore makes this handler run last, after the statics built below are destroyed. Moving
   // this line down would defeat the test.
   std::atexit(use_traits_after_their_statics_are_gone);
   // Creates the stored name early, and leaves it empty while the traits object on the next line
   // is built.
   traits::catalog_name("");
   { const traits t; }
   // Long enough to live on the heap: reading it after its destructor
   // would read freed memory.
   traits::catalog_name("a catalog name longer than any short string");
   std::exit(1); // reached the handler's _Exit only if it ran
}

} // namespace

TEST(CppTraitsCacheDeathTest, TraitsMadeAfterTheCacheIsDestroyedAreBuiltUncached)
{
   // A fresh process: nothing may have built the cache before the handler
   // is registered.
   GTEST_FLAG_SET(death_test_style, "threadsafe");
   // Code 0 can come only from the handler's _Exit. Code 3 reports a failed check and code 1 a
   // handler that did not end the process.
   EXPECT_EXIT(build_traits_then_exit(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- syntax map

TEST(CppTraits, SyntaxTypesWithoutACatalog)
{
   const std::shared_ptr<const implementation> t = rd::create_cpp_regex_traits(std::locale::classic());
   const struct {
      char               c;
      rc::syntax_type    type;
   } table[] = {
      {'q', rc::escape_type_class},     {'Q', rc::escape_type_Q},        {'A', rc::escape_type_start_buffer},
      {'0', rc::syntax_digit},          {'9', rc::syntax_digit},         {'(', rc::syntax_open_mark},
      {'$', rc::syntax_dollar},         {'\\', rc::syntax_escape},       {'\n', rc::syntax_newline},
      {'`', rc::escape_type_start_buffer}, {'\'', rc::escape_type_end_buffer}, {'z', rc::escape_type_end_buffer},
      {'g', rc::escape_type_extended_backref}, {'k', rc::escape_type_extended_backref},
      {'b', rc::escape_type_word_assert}, {'d', rc::escape_type_class},    {'D', rc::escape_type_not_class},
      {'w', rc::escape_type_class},     {'R', rc::escape_type_line_ending}, {'@', rc::syntax_char},
      {'_', rc::syntax_char},           {'\0', rc::syntax_char},         {'\x80', rc::syntax_char},
      {'\xE9', rc::syntax_char},        {'\xFF', rc::syntax_char},
   };
   // The code is printed through unsigned char, so '\x80' shows as 128 and not as a negative
   // number where char is signed.
   for (const auto& e : table)
      EXPECT_EQ(t->syntax_type(e.c), e.type) << "code " << static_cast<int>(static_cast<unsigned char>(e.c));
   // For this locale both lookups must agree on all 256 codes, so the table above covers
   // escape_syntax_type as well.
   for (int c = 0; c < 256; ++c)
      EXPECT_EQ(t->escape_syntax_type(static_cast<char>(c)), t->syntax_type(static_cast<char>(c))) << c;
}

TEST(CppTraits, LettersBeyondAsciiTakeTheClassRolesOfTheirCase)
{
   std::locale latin1;
   MORVIK_REQUIRE_STD_LATIN1(latin1);
   const std::shared_ptr<const implementation> t = rd::create_cpp_regex_traits(latin1);
   // In Latin-1, E9 is a lower-case letter and C9 its upper-case form. The classic locale knows
   // neither as a letter, which is why E9 is a plain character in the test above.
   EXPECT_EQ(t->syntax_type('\xE9'), rc::escape_type_class);
   EXPECT_EQ(t->syntax_type('\xC9'), rc::escape_type_not_class);
   // D7 lies in the middle of the upper-case range, so a test by code range would wrongly take it
   // for a letter.
   EXPECT_EQ(t->syntax_type('\xD7'), rc::syntax_char) << "the multiplication sign is no letter";
   // A default-built traits object takes the global locale, so Latin-1 has to be installed before
   // the next line.
   scoped_global_locale g(latin1);
   const traits tr;
   // The flag asks for case folding: C9 becomes E9 with it and stays C9 without it.
   EXPECT_EQ(tr.translate('\xC9', true), '\xE9');
   EXPECT_EQ(tr.translate('\xC9', false), '\xC9');
   EXPECT_EQ(tr.toupper('\xE9'), '\xC9');
   EXPECT_TRUE(tr.isctype('\xE9', classname(tr, "w")));
   EXPECT_FALSE(tr.isctype('\xE9', classname(tr, "upper")));
}

// ---------------------------------------------------------------- classes

TEST(CppTraits, ClassNamesGiveTheirMasks)
{
   const std::shared_ptr<const implementation> t = rd::create_cpp_regex_traits(std::locale::classic());
   typedef std::ctype_base cb;
   const struct {
      const char* name;
      mask_type   mask;
   } table[] = {
      {"alnum", cb::alnum},   {"alpha", cb::alpha},   {"blank", implementation::mask_blank},
      {"cntrl", cb::cntrl},   {"d", cb::digit},       {"digit", cb::digit},
      {"graph", cb::graph},   {"h", implementation::mask_horizontal},
      {"l", cb::lower},       {"lower", cb::lower},   {"print", cb::print},
      {"punct", cb::punct},   {"s", cb::space},       {"space", cb::space},
      {"u", cb::upper},       {"upper", cb::upper},   {"unicode", implementation::mask_unicode},
      {"v", implementation::mask_vertical},
      {"w", cb::alnum | implementation::mask_word},   {"word", cb::alnum | implementation::mask_word},
      {"xdigit", cb::xdigit},
      // The lower-case retry.
      {"Digit", cb::digit},   {"ALPHA", cb::alpha},   {"W", cb::alnum | implementation::mask_word},
      // Unknown names.
      {"", 0},                {"alphabet", 0},        {"x", 0},              {"horizontal", 0},
   };
   // Whole masks are compared, so a stray extra bit fails too. For example, "w" must be alnum plus
   // the word bit, which is what lets it take in '_' below while "alnum" does not.
   for (const auto& e : table)
      EXPECT_EQ(classname(*t, e.name), e.mask) << e.name;
}

TEST(CppTraits, Classification)
{
   const std::shared_ptr<const implementation> t = rd::create_cpp_regex_traits(std::locale::classic());
   // The name is looked up first and the resulting mask tested. A misspelt name in the table would
   // give an empty mask and answer false, so it could hide behind a row that expects false.
   const auto is = [&](char c, const char* name) { return t->isctype(c, classname(*t, name)); };
   const struct {
      char        c;
      const char* name;
      bool        expected;
   } table[] = {
      {'_', "w", true},      {'_', "alnum", false}, {'a', "w", true},      {'7', "w", true},
      {'-', "w", false},     {'\v', "blank", true}, {'\v', "v", true},     {'\v', "h", false},
      {'\n', "v", true},     {'\n', "s", true},     {'\n', "blank", false}, {'\n', "h", false},
      {'\r', "v", true},     {'\f', "v", true},     {'\t', "h", true},     {'\t', "blank", true},
      {' ', "h", true},      {' ', "v", false},     {'a', "unicode", false}, {'\xFF', "unicode", false},
      {'x', "xdigit", false}, {'F', "xdigit", true}, {'Q', "upper", true}, {'Q', "lower", false},
      {'!', "punct", true},  {'\x7F', "cntrl", true}, {'5', "d", true},    {'\xB2', "d", false},
   };
   // The vertical tab is the row to watch: it belongs to both "blank" and "v" but not to "h",
   // whereas the newline belongs to "v" and "s" but not to "blank".
   for (const auto& e : table)
      EXPECT_EQ(is(e.c, e.name), e.expected) << "code " << static_cast<int>(static_cast<unsigned char>(e.c))
                                             << " in " << e.name;
   // No class, no member.
   for (int c = 0; c < 256; ++c)
      EXPECT_FALSE(t->isctype(static_cast<char>(c), 0)) << c;
}

TEST(CppTraits, CollatingNames)
{
   const std::shared_ptr<const implementation> t = rd::create_cpp_regex_traits(std::locale::classic());
   const auto look = [&](const std::string& n) { return t->lookup_collatename(n.data(), n.data() + n.size()); };
   EXPECT_EQ(look("tab"), "\t");
   // Built by count because a plain "\0" literal would be read as an empty string.
   EXPECT_EQ(look("NUL"), std::string(1, '\0'));
   // A known pair of letters stands for itself, as does a single character. The unknown pair "xy"
   // below gives an empty string instead.
   EXPECT_EQ(look("ch"), "ch");
   EXPECT_EQ(look("left-square-bracket"), "[");
   EXPECT_EQ(look("q"), "q");
   EXPECT_EQ(look("\xE9"), "\xE9");
   // Collating names are matched in their exact case; there is no lower-case retry as there is for
   // class names.
   EXPECT_EQ(look("Tab"), "");
   EXPECT_EQ(look("xy"), "");
   EXPECT_EQ(look(""), "");
}

TEST(CppTraits, ErrorTextsWithoutACatalogAreTheDefaults)
{
   const traits t;
   // The loop includes error_unknown itself and relies on the codes running from zero without
   // gaps.
   for (int n = 0; n <= rc::error_unknown; ++n) {
      const rc::error_type e = static_cast<rc::error_type>(n);
      EXPECT_EQ(t.error_string(e), rd::get_default_error_string(e)) << n;
   }
   EXPECT_EQ(t.error_string(static_cast<rc::error_type>(99)), "Unknown error.");
}

// ---------------------------------------------------------------- numbers

TEST(CppTraits, ToiReadsWithTheStreamRules)
{
   // Installed before the traits object is built, because digit grouping comes from the locale and
   // the "12,5" row depends on it.
   scoped_global_locale g(std::locale::classic());
   const traits t;
   const struct {
      const char* text;
      int         radix;
      // The value is -1 when no number could be read, and the position then stays at the start.
      int         value;
      // Counts the characters taken, skipped white space included: " 7" gives 2. A negative radix
      // reads like its absolute value, so "1f" with -16 is 16 + 15 = 31, and "19" with -8 stops at
      // the 9 with value 1.
      int         advance;
   } table[] = {
      {"12,5", 10, 12, 2},   // cut at the C locale's thousands separator
      {",5", 10, -1, 0},
      {" 7", 10, 7, 2},      // leading white space is skipped
      {"x", 10, -1, 0},
      {"", 10, -1, 0},
      {"1f", -16, 31, 2},
      {"ff}", 16, 255, 2},
      {"17", 8, 15, 2},
      {"19", -8, 1, 1},
      {"42", 10, 42, 2},     // reaching the end still counts what was read
      {"5}", 10, 5, 1},
      {"2147483647", 10, INT_MAX, 10},
      {"2147483648", 10, -1, 0}, // overflow
      {"99999999999999999999", 10, -1, 0},
      // A sign is no number: -1 must never be a success that moves.
      {"-1", 10, -1, 0},
      {"+5", 10, -1, 0},
      {" -1", 10, -1, 0},
      {"  +0", 16, -1, 0},
      {"-", 10, -1, 0},
   };
   for (const auto& e : table) {
      // toi moves this pointer through a reference, so it is set afresh for each row, and the
      // advance must be checked after the call.
      const char* first = e.text;
      const char* last = e.text + std::strlen(e.text);
      EXPECT_EQ(t.toi(first, last, e.radix), e.value) << '"' << e.text << "\" radix " << e.radix;
      EXPECT_EQ(first - e.text, e.advance) << '"' << e.text << "\" radix " << e.radix;
   }
}

TEST(CppTraits, ParserBufferSeeks)
{
   rd::parser_buf<char> buf;
   // A writable array, because pubsetbuf takes a non-const pointer. It also lets the last check
   // notice a write into the caller's text.
   char text[] = "abcde";
   // The length of 5 leaves out the closing nul, so position 5 is the end of the readable text.
   buf.pubsetbuf(text, 5);
   // Passed explicitly because the default mode of the seek calls names reading and writing
   // together, which this buffer refuses.
   const std::ios_base::openmode in = std::ios_base::in;
   EXPECT_EQ(buf.sgetc(), 'a');
   // An offset from the end counts backwards here: 5 - 2 = 3. A standard file buffer would add the
   // offset instead.
   EXPECT_EQ(buf.pubseekoff(2, std::ios_base::end, in), std::streampos(3));
   EXPECT_EQ(buf.sgetc(), 'd');
   EXPECT_EQ(buf.consumed(), 3);
   // Position 6 is one past the end position 5, so the seek fails with -1.
   EXPECT_EQ(buf.pubseekpos(6, in), std::streampos(-1));
   EXPECT_EQ(buf.sgetc(), 'd') << "a failed seek leaves the position";
   EXPECT_EQ(buf.pubseekoff(-1, std::ios_base::cur, in), std::streampos(2));
   // From position 2 these five seeks aim at -1, 6, 6, 5 + 1 = 6 and 5 - 6 = -1. All lie outside 0
   // to 5, so they fail and the position stays at 'c'.
   EXPECT_EQ(buf.pubseekoff(-3, std::ios_base::cur, in), std::streampos(-1));
   EXPECT_EQ(buf.pubseekoff(4, std::ios_base::cur, in), std::streampos(-1));
   EXPECT_EQ(buf.pubseekoff(6, std::ios_base::beg, in), std::streampos(-1));
   EXPECT_EQ(buf.pubseekoff(-1, std::ios_base::end, in), std::streampos(-1));
   EXPECT_EQ(buf.pubseekoff(6, std::ios_base::end, in), std::streampos(-1));
   EXPECT_EQ(buf.sgetc(), 'c');
   EXPECT_EQ(buf.pubseekoff(5, std::ios_base::end, in), std::streampos(0));
   EXPECT_EQ(buf.sgetc(), 'a');
   // The end itself is a valid target, although reading there gives end of file.
   EXPECT_EQ(buf.pubseekpos(5, in), std::streampos(5));
   EXPECT_EQ(buf.sgetc(), std::char_traits<char>::eof());
   // No writing side: any seek that names it fails, the default included.
   EXPECT_EQ(buf.pubseekoff(0, std::ios_base::beg), std::streampos(-1));
   EXPECT_EQ(buf.pubseekpos(0, std::ios_base::out), std::streampos(-1));
   EXPECT_EQ(buf.consumed(), 5);
   // A put-back of another character must not write into the caller's text.
   buf.pubseekpos(1, in);
   // The character before position 1 is 'a', so putting back 'z' would mean overwriting it; the
   // buffer reports end of file instead.
   EXPECT_EQ(buf.sputbackc('z'), std::char_traits<char>::eof());
   EXPECT_STREQ(text, "abcde");
}

// ---------------------------------------------------------------- sort keys

TEST(CppTraits, KeysInTheClassicLocale)
{
   const std::shared_ptr<const implementation> t = rd::create_cpp_regex_traits(std::locale::classic());
   EXPECT_EQ(t->m_collate_type, static_cast<unsigned>(rd::sort_C));
   EXPECT_EQ(key_of(*t, "abc"), "abc");
   EXPECT_EQ(primary_of(*t, "ABC"), key_of(*t, "abc"));
   // An empty primary key is replaced by a single nul, while the full key of an empty text stays
   // empty.
   EXPECT_EQ(primary_of(*t, ""), std::string(1, '\0'));
   EXPECT_EQ(key_of(*t, ""), "");
}

TEST(CppTraits, AnEmptyKeyGivesOneNulAsItsPrimaryKey)
{
   const std::shared_ptr<const implementation> t =
      rd::create_cpp_regex_traits(with_keys([](const std::string&) { return std::string(); }));
   EXPECT_EQ(key_of(*t, "abc"), "");
   EXPECT_EQ(primary_of(*t, "abc"), std::string(1, '\0'));
}

TEST(CppTraits, TrailingNulsAreRemovedFromKeys)
{
   const std::shared_ptr<const implementation> t =
      rd::create_cpp_regex_traits(with_keys([](const std::string& s) { return s + std::string(3, '\0'); }));
   EXPECT_EQ(key_of(*t, "ab"), "ab");
   // The text is lower-cased before the key is made, and the three added nuls are then dropped:
   // "AB" becomes "ab".
   EXPECT_EQ(primary_of(*t, "AB"), "ab");
}

TEST(CppTraits, AFacetThatThrowsGivesNoKey)
{
   // Throws for everything but the three texts of the sort-key analysis,
   // so that construction succeeds.
   const std::shared_ptr<const implementation> t = rd::create_cpp_regex_traits(with_keys([](const std::string& s) {
      // The analysis uses texts of one character, so these get a key and the three-character text
      // below reaches the throw.
      if (s.size() == 1)
         return "#" + s;
      throw std::runtime_error("no key");
   }));
   // The exception must not escape: it is turned into an empty key, whose primary form is again
   // one nul.
   EXPECT_EQ(key_of(*t, "abc"), "");
   EXPECT_EQ(primary_of(*t, "abc"), std::string(1, '\0'));
}

TEST(CppTraits, PrimaryKeysOfEachSortKeyShape)
{
   // Primary part, a delimiter, then the case of each character.
   const auto delimited = [](const std::string& s) {
      // For "AbC" the finished key is "abc", the delimiter, then "UlU". Cutting at the delimiter
      // leaves "abc", the same as for "abc", so the two compare equal on their primary keys.
      std::string k = lower(s) + '\x01';
      for (const char c : s)
         k += std::isupper(static_cast<unsigned char>(c)) ? 'U' : 'l';
      return k;
   };
   const std::shared_ptr<const implementation> d = rd::create_cpp_regex_traits(with_keys(delimited));
   EXPECT_EQ(d->m_collate_type, static_cast<unsigned>(rd::sort_delim));
   EXPECT_EQ(d->m_collate_delim, '\x01');
   EXPECT_EQ(primary_of(*d, "AbC"), "abc");
   EXPECT_EQ(primary_of(*d, "abc"), "abc");
   EXPECT_EQ(primary_of(*d, ""), std::string(1, '\0')) << "a key that starts with the delimiter is cut to nothing";

   // A fixed-width primary part: the first character, lower-cased.
   const auto fixed = [](const std::string& s) {
      // "Q" gives "qQ" and "qz" gives "qqz", so the first character is the whole primary part and
      // the rest still tells the case.
      return s.empty() ? std::string("--") : std::string(1, static_cast<char>(std::tolower(s[0]))) + s;
   };
   const std::shared_ptr<const implementation> f = rd::create_cpp_regex_traits(with_keys(fixed));
   EXPECT_EQ(f->m_collate_type, static_cast<unsigned>(rd::sort_fixed));
   // For this shape the field holds the width of the primary part as a number, here 1, and not a
   // delimiter character.
   EXPECT_EQ(f->m_collate_delim, '\x01');
   EXPECT_EQ(primary_of(*f, "Q"), "q");
   EXPECT_EQ(primary_of(*f, "qz"), "q");

   // Keys whose first characters differ tell nothing: lower-case, then key.
   const auto doubled = [](const std::string& s) { return s + s; };
   const std::shared_ptr<const implementation> u = rd::create_cpp_regex_traits(with_keys(doubled));
   EXPECT_EQ(u->m_collate_type, static_cast<unsigned>(rd::sort_unknown));
   // "Ab" is lowered to "ab" and then doubled. Without the lowering the result would be "AbAb" and
   // case would still count.
   EXPECT_EQ(primary_of(*u, "Ab"), "abab");
}
