// Errors of escape sequences and bracket expressions: code, position and
// message on both failure paths (thrown, and recorded under no_except),
// for narrow and wide patterns.  Sets cut short anywhere must fail at the
// end of the pattern, never read past it (the sanitizer build checks the
// reads: every pattern is copied into a buffer of exactly its length).
#include <morvik/regex.hpp>

#include "widen.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>

namespace rc = morvik::regex_constants;

namespace {

// One pattern with the failure it must cause. Both parameterized tests below take the same rows:
// check_thrown compares code, position and message, while check_recorded compares only the code.
struct error_case {
   const char*            pattern;
   rc::syntax_option_type flags;
   rc::error_type         code;
   // Offset in characters of the pattern as the regex parser sees it, not of the C++ literal.
   // "ab\\c" is four characters and its 2 is the backslash. A set cut short reports the pattern's
   // length, as "[a" does with 2.
   std::ptrdiff_t         position;
   const char*            message; // the text before the context, or null for the code's default text
   // Set where the pattern fails only for char: \x{80} is 128, above the 127 a signed 8-bit char
   // holds, but it fits a wchar_t. The wide test skips such rows.
   bool                   narrow_only;
};

// GoogleTest finds this by argument-dependent lookup and prints the row with it when a case fails.
// The flags are shown because the pattern alone does not identify a row: "[\\" is listed under
// perl and under extended, with different codes.
std::ostream& operator<<(std::ostream& os, const error_case& c)
{
   return os << "/" << c.pattern << "/ flags " << c.flags;
}

// Differs from class_cut_short only in its second word. The rows thereby tell a set that lacks its
// closing bracket, such as "[[:alpha:]", from an inner class that was never finished, such as
// "[[:alpha:".
const char set_cut_short[] =
   "Character set declaration starting with [ terminated prematurely - either no ] was found or the set had no "
   "content.";
const char class_cut_short[] =
   "Character class declaration starting with [ terminated prematurely - either no ] was found or the set had no "
   "content.";
// Expected for unfinished \k references too, as in the row "(a)\\k'1".
const char incomplete_g[] = "Incomplete \\g escape found.";

const rc::syntax_option_type perl = rc::perl;

// The position depends on the kind of error. "a\\x{41" gives 1, the backslash that starts the
// escape, whereas "(a)\\g{2}" gives 6, the digit 2 inside the braces, and "[a-c-e]" gives 5, the e
// after the second dash. A new row needs its offset counted on the unescaped pattern.
const error_case error_cases[] = {
   // Escapes.
   {"\\", perl, rc::error_escape, 1, "Escape sequence terminated prematurely.", false},
   {"ab\\c", perl, rc::error_escape, 2, "ASCII escape sequence terminated prematurely.", false},
   {"a\\x", perl, rc::error_escape, 1, "Hexadecimal escape sequence terminated prematurely.", false},
   {"a\\x{", perl, rc::error_escape, 1, "Missing } in hexadecimal escape sequence.", false},
   {"a\\x{41", perl, rc::error_badbrace, 1, "Hexadecimal escape sequence was invalid.", false},
   {"a\\x{}", perl, rc::error_badbrace, 1, "Hexadecimal escape sequence was invalid.", false},
   {"a\\x{4G}", perl, rc::error_badbrace, 1, "Hexadecimal escape sequence was invalid.", false},
   {"\\x{80}", perl, rc::error_badbrace, 0, "Hexadecimal escape sequence was invalid.", true},
   {"\\x{FFFFFFFFFF}", perl, rc::error_badbrace, 0, "Hexadecimal escape sequence was invalid.", false},
   {"a\\xZ", perl, rc::error_escape, 1, "Escape sequence did not encode a valid character.", false},
   {"(a)\\1", rc::extended, rc::error_escape, 3, "Invalid octal escape sequence.", false},
   {"(a)\\1", rc::awk, rc::error_escape, 3, "Invalid octal escape sequence.", false},
   {"(a)[\\1]", perl, rc::error_escape, 4, "Invalid octal escape sequence.", false},
   {"x\\N", perl, rc::error_escape, 1, nullptr, false},
   {"x\\Nx", perl, rc::error_escape, 1, nullptr, false},
   {"x\\N{space", perl, rc::error_escape, 1, nullptr, false},
   {"x\\N{no-such-name}", perl, rc::error_collate, 1, nullptr, false},
   {"x\\N{ch}", perl, rc::error_escape, 1, nullptr, false},
   {"\\p", perl, rc::error_escape, 2, "Incomplete property escape found.", false},
   {"\\P{alpha", perl, rc::error_escape, 8, "Closing } missing from property escape sequence.", false},
   {"\\p{foo}x", perl, rc::error_ctype, 7,
    "Escape sequence was neither a valid property nor a valid character class name.", false},
   {"\\pq", perl, rc::error_ctype, 3, "Escape sequence was neither a valid property nor a valid character class name.",
    false},
   {"\\Qab\\", perl, rc::error_escape, 5, "Unterminated \\Q...\\E sequence.", false},
   {"x\\c", rc::emacs, rc::error_escape, 2,
    "The \\c and \\C escape sequences are not supported by POSIX basic regular expressions: try the Perl syntax "
    "instead.",
    false},
   // Back-references.
   {"\\1", perl, rc::error_backref, 0, nullptr, false},
   {"\\1(a)", perl, rc::error_backref, 0, nullptr, false},
   {"(a\\1)", perl, rc::error_backref, 2, nullptr, false},
   {"\\(a\\2\\)", rc::basic, rc::error_backref, 3, nullptr, false},
   {"(a)\\g{2}", perl, rc::error_backref, 6, nullptr, false},
   {"(a)\\g{-2}", perl, rc::error_backref, 7, nullptr, false},
   {"(a)\\gx", perl, rc::error_backref, 5, nullptr, false},
   {"(a)\\g0", perl, rc::error_backref, 5, nullptr, false},
   {"(a)\\k<m>", perl, rc::error_backref, 7, nullptr, false},
   {"(a)\\k<>", perl, rc::error_backref, 6, nullptr, false},
   {"(a)\\g{10000}", perl, rc::error_backref, 6, nullptr, false},
   {"\\g", perl, rc::error_escape, 2, incomplete_g, false},
   {"\\g{", perl, rc::error_escape, 3, incomplete_g, false},
   {"\\g{-", perl, rc::error_escape, 4, incomplete_g, false},
   {"(a)\\g{1", perl, rc::error_escape, 7, incomplete_g, false},
   {"(a)\\g<1}", perl, rc::error_escape, 7, incomplete_g, false},
   {"(a)\\k'1", perl, rc::error_escape, 7, incomplete_g, false},
   // Bracket expressions.
   {"[", perl, rc::error_brack, 1, set_cut_short, false},
   {"[a", perl, rc::error_brack, 2, nullptr, false},
   {"[a-", perl, rc::error_brack, 3, nullptr, false},
   {"[a-z", perl, rc::error_brack, 4, set_cut_short, false},
   {"[a-c-", perl, rc::error_brack, 5, nullptr, false},
   {"[^", perl, rc::error_brack, 2, set_cut_short, false},
   {"[\\d", perl, rc::error_brack, 3, set_cut_short, false},
   {"[\\", perl, rc::error_escape, 2, "Escape sequence terminated prematurely.", false},
   {"[\\", rc::extended, rc::error_brack, 2, nullptr, false},
   {"[[", perl, rc::error_brack, 2, class_cut_short, false},
   {"[[:", perl, rc::error_brack, 3, class_cut_short, false},
   {"[[:a", perl, rc::error_brack, 4, class_cut_short, false},
   {"[[:alpha", perl, rc::error_brack, 8, class_cut_short, false},
   {"[[:alpha:", perl, rc::error_brack, 9, class_cut_short, false},
   {"[[:alpha:x]", perl, rc::error_brack, 9, class_cut_short, false},
   {"[[:alpha:]", perl, rc::error_brack, 10, set_cut_short, false},
   {"[[=a", perl, rc::error_brack, 4, class_cut_short, false},
   {"[[.", perl, rc::error_collate, 3, nullptr, false},
   {"[[.a", perl, rc::error_collate, 3, nullptr, false},
   {"[[.a.x]", perl, rc::error_collate, 3, nullptr, false},
   {"[[.a.]", perl, rc::error_brack, 6, nullptr, false},
   {"[[:foo:]]", perl, rc::error_ctype, 3, nullptr, false},
   {"[[:^foo:]]", perl, rc::error_ctype, 4, nullptr, false},
   {"[x[:<:]]", perl, rc::error_ctype, 4, nullptr, false},
   {"[[.zz.]]", perl, rc::error_collate, 3, nullptr, false},
   {"[[=zz=]]", perl, rc::error_collate, 3, nullptr, false},
   {"[z-a]x", perl, rc::error_ctype, 5, nullptr, false},
   {"[a-c-e]", perl, rc::error_range, 5, nullptr, false},
   {"[ab-c-]x[a-c-e]", perl, rc::error_range, 13, nullptr, false},
   {"[\\d-x]", perl, rc::error_range, 4, nullptr, false},
   // Sets that end early, which used to read past the pattern.
   {"[\\d-", perl, rc::error_brack, 4, nullptr, false},
   {"[ab--", perl, rc::error_brack, 5, nullptr, false},
   {"[[:alpha:]-", perl, rc::error_brack, 11, nullptr, false},
   {"[[:<:]", perl, rc::error_brack, 6, set_cut_short, false},
   {"[[:>:]", perl, rc::error_brack, 6, set_cut_short, false},
   {"[[.a.", perl, rc::error_collate, 3, nullptr, false},
   {"[[=a=", perl, rc::error_brack, 5, class_cut_short, false},
   {"[[=a=x", perl, rc::error_brack, 5, class_cut_short, false},
   {"[[:alpha:]-", rc::basic, rc::error_brack, 11, nullptr, false},
   {"[[.a.", rc::basic, rc::error_collate, 3, nullptr, false},
};

using morvik_test::widen;

// The pattern in a heap block of exactly its length, so that a read past
// its end is caught by the address sanitizer.
template <class charT>
struct exact_pattern {
   // No terminating null is copied, so "[a" gets a block of two characters and reading index 2 is
   // already out of bounds. Passing the string itself would hide such a read, since its terminator
   // is valid memory.
   explicit exact_pattern(const char* s) : text(widen<charT>(s)), block(new charT[text.size()])
   {
      std::copy(text.begin(), text.end(), block.get());
   }
   const charT* first() const { return block.get(); }
   // One past the last character. Callers must pass both pointers, because nothing in the block
   // marks its end, and must not use them after this object is destroyed.
   const charT* last() const { return block.get() + text.size(); }

   // Has to stay declared before block: members are initialized in declaration order, and the size
   // of block is taken from text.
   std::basic_string<charT> text;
   std::unique_ptr<charT[]> block;
};

// Compiles with exceptions enabled and checks everything the regex_error carries.
template <class charT>
void check_thrown(const error_case& c)
{
   const exact_pattern<charT> p(c.pattern);
   try {
      morvik::basic_regex<charT> e(p.first(), p.last(), c.flags);
      // Records the failure without leaving the test, so the caller still goes on to
      // check_recorded for the same row.
      ADD_FAILURE() << "compiled";
   } catch (const morvik::regex_error& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(e.position(), c.position);
      const std::string what = e.what();
      // A row with a null message expects the library's default text for its code.
      const std::string expected = c.message ? c.message : morvik::re_detail::get_default_error_string(c.code);
      // Compares only the beginning, as the context follows it. If what is shorter than expected,
      // substr returns all of it and the comparison fails without throwing.
      EXPECT_EQ(what.substr(0, expected.size()), expected) << what;
      EXPECT_NE(what.find(">>>HERE>>>"), std::string::npos) << what;
   }
}

// Same pattern on the non-throwing path: the error must end up in status() instead of leaving
// assign as an exception.
template <class charT>
void check_recorded(const error_case& c)
{
   const exact_pattern<charT> p(c.pattern);
   morvik::basic_regex<charT> e;
   EXPECT_NO_THROW(e.assign(p.first(), p.last(), c.flags | rc::no_except));
   EXPECT_EQ(e.status(), c.code);
}

class EscapeAndSetErrors : public ::testing::TestWithParam<error_case> {};

} // namespace

TEST_P(EscapeAndSetErrors, NarrowPatterns)
{
   check_thrown<char>(GetParam());
   check_recorded<char>(GetParam());
}

TEST_P(EscapeAndSetErrors, WidePatterns)
{
   // Must come before the checks, since GTEST_SKIP returns from the test body.
   if (GetParam().narrow_only)
      GTEST_SKIP() << "a narrow-only limit";
   check_thrown<wchar_t>(GetParam());
   check_recorded<wchar_t>(GetParam());
}

// No name generator is given, so cases are numbered by their index in the table, and inserting a
// row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, EscapeAndSetErrors, ::testing::ValuesIn(error_cases));

// The position quoted in the message is the backslash that began the
// escape, and the context around it is the pattern's.
TEST(EscapeErrors, MessageQuotesTheEscape)
{
   try {
      morvik::regex e("abc\\x{12345}def", rc::perl);
      FAIL();
   } catch (const morvik::regex_error& e) {
      // The whole text is compared, spelling included. The fragment holds the three characters
      // before the backslash and ten from it on: the nine of \x{12345} and the d, leaving out
      // "ef".
      EXPECT_STREQ(e.what(), "Hexadecimal escape sequence was invalid.  The error occured while parsing the regular "
                             "expression fragment: 'abc>>>HERE>>>\\x{12345}d'.");
   }
}

// An error inside a set stops the parse under no_except too: nothing
// after it is read, and the first code stays.
TEST(SetErrors, FirstErrorWinsUnderNoExcept)
{
   // One object serves all three patterns, so each assign must also replace the status left by the
   // one before.
   morvik::regex e;
   e.assign("[a-c-e](", rc::perl | rc::no_except);
   EXPECT_EQ(e.status(), rc::error_range);
   // The trailing backslash alone would give error_escape, as the table's first row shows, so
   // error_ctype proves that the set's error was kept.
   e.assign("[[:foo:]]\\", rc::perl | rc::no_except);
   EXPECT_EQ(e.status(), rc::error_ctype);
   // Inside a set the value too large for char gives the same code as the table's "\\x{80}" row
   // does outside one.
   e.assign("[\\x{80}]", rc::perl | rc::no_except);
   EXPECT_EQ(e.status(), rc::error_badbrace);
}
