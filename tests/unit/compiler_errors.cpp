// Syntax errors of the parser core: code, position and the full message
// with its context, on both failure paths (thrown, and recorded under
// no_except, where the first error's code wins), and the nesting bound.
#include <morvik/regex/v4/basic_regex.hpp>

#include "ascii_traits.hpp"
#include "widen.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace morvik;

typedef basic_regex<char, ascii_traits<char> >       narrow_regex;
typedef basic_regex<wchar_t, ascii_traits<wchar_t> > wide_regex;

namespace {

// One row of the table: a pattern, the syntax flags to compile it with, and the failure expected.
// The same row serves narrow and wide patterns, thrown and recorded errors.
struct error_case {
   std::string    pattern;
   std::uint32_t  flags;
   // Compared with code() and status() as it stands, and cast to unsigned for the result of
   // set_expression.
   int            code;
   // Offset from the start of the pattern, counted from 0. It may equal the pattern's length when
   // the error is found only at the end, as in "(a", where it is 2.
   std::ptrdiff_t position;
   // The complete text of what(), compared exactly, so any change to the parser's wording or
   // context has to be repeated here.
   std::string    message;
};

// These two strings must stay above the table: objects at namespace scope in one source file are
// initialised in order of definition, and the rows build their messages from them.
const std::string whole = "  The error occured while parsing the regular expression: '";
const std::string fragment = "  The error occured while parsing the regular expression fragment: '";

// The marker stands just before the character at the error position. Up to ten characters precede
// it and up to ten follow, the offending one included: with 30 a's, a parenthesis and 69 b's, the
// window is offsets 20 to 39, ten a's, the parenthesis and nine b's. With ten a's, a parenthesis
// and ten b's, only the last b is cut, yet that is enough for the fragment wording. Errors about
// empty expressions and alternatives carry no context at all.
const error_case error_cases[] = {
   {"", regex_constants::basic, regex_constants::error_empty, 0, "Empty regular expression."},
   {"", regex_constants::literal, regex_constants::error_empty, 0, "Empty regular expression."},
   {"", regex_constants::perl | regex_constants::no_empty_expressions, regex_constants::error_empty, 0,
    "Empty regular expression."},
   {"abc", 3, regex_constants::error_unknown, 0,
    "An invalid combination of regular expression syntax flags was used." + whole + ">>>HERE>>>abc'."},
   {"a)", regex_constants::perl, regex_constants::error_paren, 1,
    "Found a closing ) with no corresponding openening parenthesis." + whole + "a>>>HERE>>>)'."},
   {")", regex_constants::extended, regex_constants::error_paren, 0,
    "Found a closing ) with no corresponding openening parenthesis." + whole + ">>>HERE>>>)'."},
   {"(a", regex_constants::perl, regex_constants::error_paren, 2,
    "Unmatched marking parenthesis ( or \\(." + whole + "(a>>>HERE>>>'."},
   {"a(", regex_constants::perl, regex_constants::error_paren, 2,
    "Unmatched marking parenthesis ( or \\(." + whole + "a(>>>HERE>>>'."},
   {"\\(a", regex_constants::basic, regex_constants::error_paren, 3,
    "Unmatched marking parenthesis ( or \\(." + whole + "\\(a>>>HERE>>>'."},
   {"*a", regex_constants::perl, regex_constants::error_badrepeat, 0,
    "The repeat operator \"*\" cannot start a regular expression." + whole + ">>>HERE>>>*a'."},
   {"+a", regex_constants::extended, regex_constants::error_badrepeat, 0,
    "The repeat operator \"+\" cannot start a regular expression." + whole + ">>>HERE>>>+a'."},
   {"?a", regex_constants::awk, regex_constants::error_badrepeat, 0,
    "The repeat operator \"?\" cannot start a regular expression." + whole + ">>>HERE>>>?a'."},
   {"a}", regex_constants::perl, regex_constants::error_brace, 1,
    "Found a closing repetition operator } with no corresponding {." + whole + "a>>>HERE>>>}'."},
   {"a\\}", regex_constants::basic, regex_constants::error_brace, 2,
    "Found a closing repetition operator } with no corresponding {." + whole + "a\\>>>HERE>>>}'."},
   {"|a", regex_constants::perl | regex_constants::no_empty_expressions, regex_constants::error_empty, 0,
    "A regular expression can start with the alternation operator |."},
   {"a|", regex_constants::perl | regex_constants::no_empty_expressions, regex_constants::error_empty, 2,
    "Can't terminate a sub-expression with an alternation operator |."},
   {"(a|)", regex_constants::extended | regex_constants::no_empty_expressions, regex_constants::error_empty, 3,
    "Can't terminate a sub-expression with an alternation operator |."},
   {"\\|a", regex_constants::emacs, regex_constants::error_empty, 1,
    "A regular expression can start with the alternation operator |."},
   {"a\\|", regex_constants::emacs, regex_constants::error_empty, 3,
    "Can't terminate a sub-expression with an alternation operator |."},
   {"a\n", regex_constants::grep, regex_constants::error_empty, 2,
    "Can't terminate a sub-expression with an alternation operator |."},
   {"\\", regex_constants::basic, regex_constants::error_escape, 1,
    "Escape sequence terminated prematurely." + whole + "\\>>>HERE>>>'."},
   // Ten characters of context on each side, and the fragment wording
   // whenever some of the pattern is left out on either side.
   {std::string(30, 'a') + ")" + std::string(69, 'b'), regex_constants::perl, regex_constants::error_paren, 30,
    "Found a closing ) with no corresponding openening parenthesis." + fragment + std::string(10, 'a') +
       ">>>HERE>>>)" + std::string(9, 'b') + "'."},
   {std::string(14, 'a') + ")", regex_constants::perl, regex_constants::error_paren, 14,
    "Found a closing ) with no corresponding openening parenthesis." + fragment + std::string(10, 'a') +
       ">>>HERE>>>)'."},
   {"*" + std::string(20, 'a'), regex_constants::perl, regex_constants::error_badrepeat, 0,
    "The repeat operator \"*\" cannot start a regular expression." + fragment + ">>>HERE>>>*" +
       std::string(9, 'a') + "'."},
   {std::string(10, 'a') + ")" + std::string(10, 'b'), regex_constants::perl, regex_constants::error_paren, 10,
    "Found a closing ) with no corresponding openening parenthesis." + fragment + std::string(10, 'a') +
       ">>>HERE>>>)" + std::string(9, 'b') + "'."},
};

// Names the case by its pattern in test listings.
void PrintTo(const error_case& c, std::ostream* os)
{
   *os << ::testing::PrintToString(c.pattern.size() > 24 ? c.pattern.substr(0, 24) + "..." : c.pattern);
}

// Holds no state; it only ties the table's rows to the parameterised tests, which each compile
// their own expression object.
class Errors : public ::testing::TestWithParam<error_case> {};

} // namespace

TEST_P(Errors, ThrownWithCodePositionAndMessage)
{
   const error_case& c = GetParam();
   try {
      narrow_regex e(c.pattern.data(), c.pattern.data() + c.pattern.size(), c.flags);
      // Without this a pattern that compiled would pass silently, since the expectations are all
      // in the handler.
      FAIL() << "compiled: " << c.pattern;
   } catch (const regex_error& e) {
      EXPECT_EQ(e.code(), c.code) << c.pattern;
      EXPECT_EQ(e.position(), c.position) << c.pattern;
      EXPECT_EQ(std::string(e.what()), c.message) << c.pattern;
   }
}

TEST_P(Errors, SameThroughTheCRuntimeTraits)
{
   const error_case& c = GetParam();
   // The expected position carries over unchanged, so widening must give one wide character for
   // each narrow one. The message stays a narrow string even for a wide pattern.
   const std::wstring w = morvik_test::widen(c.pattern);
   try {
      morvik::wregex e(w.data(), w.data() + w.size(), c.flags);
      FAIL() << "compiled: " << c.pattern;
   } catch (const regex_error& e) {
      EXPECT_EQ(e.code(), c.code) << c.pattern;
      EXPECT_EQ(e.position(), c.position) << c.pattern;
      EXPECT_EQ(std::string(e.what()), c.message) << c.pattern;
   }
   morvik::regex n;
   // set_expression reports the error through its return value, so this half needs no try block.
   EXPECT_EQ(n.set_expression(c.pattern.data(), c.pattern.data() + c.pattern.size(), c.flags),
             static_cast<unsigned>(c.code));
}

TEST_P(Errors, RecordedUnderNoExcept)
{
   const error_case& c = GetParam();
   narrow_regex e;
   EXPECT_EQ(e.set_expression(c.pattern.data(), c.pattern.data() + c.pattern.size(), c.flags),
             static_cast<unsigned>(c.code));
   EXPECT_EQ(e.status(), c.code);
   // The object had no expression before, and after the failure it still offers none: expression()
   // is null rather than the rejected text.
   EXPECT_TRUE(e.empty());
   EXPECT_EQ(e.expression(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ParserCore, Errors, ::testing::ValuesIn(error_cases));

// The message is narrow, so 0x263A is cut to its low byte 0x3A, which is ':'. The pattern has only
// two characters, hence the wording for a whole expression.
TEST(ErrorContext, WideCharactersAreShownByTheirLowByte)
{
   try {
      wide_regex e(L"\x263A)");
      FAIL();
   } catch (const regex_error& e) {
      EXPECT_EQ(e.code(), regex_constants::error_paren);
      EXPECT_EQ(std::string(e.what()),
                "Found a closing ) with no corresponding openening parenthesis." + whole + ":>>>HERE>>>)'.");
   }
}

TEST(ErrorContext, FirstErrorCodeWinsUnderNoExcept)
{
   // The brace error is followed by the unclosed group's error_paren.
   narrow_regex e;
   // The object is used again below with an error already recorded. The second call must begin
   // with a cleared code, or this brace error would win there too.
   EXPECT_EQ(e.set_expression("((a}"), static_cast<unsigned>(regex_constants::error_brace));
   // An alternation error inside a group, then the group's own errors.
   EXPECT_EQ(e.set_expression("\\(\\|a", regex_constants::emacs), static_cast<unsigned>(regex_constants::error_empty));
   // When errors are thrown the first one ends the parse, so both paths agree on the code. The
   // brace is the fourth character of the pattern, at offset 3.
   try {
      narrow_regex thrown("((a}");
      FAIL();
   } catch (const regex_error& x) {
      EXPECT_EQ(x.code(), regex_constants::error_brace);
      EXPECT_EQ(x.position(), 3);
   }
}

TEST(ErrorContext, FailedCompileLeavesPreviousExpression)
{
   narrow_regex e("abc");
   // The throwing path must leave the object as it was: status still 0 and the old text intact.
   EXPECT_THROW(e.assign("a)"), regex_error);
   EXPECT_EQ(e.status(), 0);
   EXPECT_EQ(std::string(e.expression()), "abc");
}

TEST(ErrorContext, EmptyAlternativesAreAllowedInThePerlGroup)
{
   for (const char* p : {"a|b", "|a", "a|", "a||b", "(|a)", "(a|)"}) {
      // A new object for each pattern, so that no result depends on the pattern before it.
      narrow_regex e;
      EXPECT_EQ(e.set_expression(p), 0u) << p;
   }
   // Elsewhere only an empty first or last alternative is an error.
   narrow_regex basic;
   // The middle alternative is empty here, between two operators, and is accepted. In the next
   // pattern the last alternative of the group is empty, and that is refused.
   EXPECT_EQ(basic.set_expression("a\\|\\|b", regex_constants::emacs), 0u);
   EXPECT_EQ(basic.set_expression("\\(a\\|\\)", regex_constants::emacs),
             static_cast<unsigned>(regex_constants::error_empty));
}

// Deep nesting used to recurse without bound and overflow the stack: it
// is refused with error_size past 500 levels, on both failure paths.
TEST(NestingBound, DeepGroupsFailCleanly)
{
   // Far more levels than the bound, so a parser that recursed once for each parenthesis would run
   // out of stack long before the end of the pattern.
   const std::string deep(100000, '(');
   narrow_regex e;
   EXPECT_EQ(e.set_expression(deep.c_str()), static_cast<unsigned>(regex_constants::error_size));
   try {
      narrow_regex thrown(deep.c_str());
      FAIL();
   } catch (const regex_error& x) {
      EXPECT_EQ(x.code(), regex_constants::error_size);
      // Offsets 0 to 499 hold the 500 permitted parentheses and offset 500 the one too many; the
      // error is reported just after it.
      EXPECT_EQ(x.position(), 501);
      // The 56 characters take in the sentence and the two spaces that open the context part,
      // leaving the context itself unchecked.
      EXPECT_EQ(std::string(x.what()).substr(0, 56), "Groups are nested too deeply: the limit is 500 levels.  ");
   }
   // Basic syntax spells a group with two characters, so the bound has to count levels and not
   // pattern length.
   std::string basic_deep;
   for (int i = 0; i < 20000; ++i)
      basic_deep += "\\(";
   EXPECT_EQ(e.set_expression(basic_deep.c_str(), regex_constants::basic),
             static_cast<unsigned>(regex_constants::error_size));
}

TEST(NestingBound, FiveHundredLevelsCompile)
{
   const std::string ok = std::string(500, '(') + "a" + std::string(500, ')');
   narrow_regex e;
   EXPECT_EQ(e.set_expression(ok.c_str()), 0u);
   // The 500 groups plus one for the whole match.
   EXPECT_EQ(e.mark_count(), 501u);
   // One more pair makes 501 levels, so together with the pattern above this pins the limit from
   // both sides.
   const std::string too_deep = "(" + ok + ")";
   EXPECT_EQ(e.set_expression(too_deep.c_str()), static_cast<unsigned>(regex_constants::error_size));
}
