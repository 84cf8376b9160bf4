// Option bits, match and format flags, error codes and their messages, and
// the exception type: all of these are fixed numbers and texts that cross
// the library's interfaces.
#include <morvik/regex.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace rc = morvik::regex_constants;
using morvik::regbase;

// One row of the value tables used by the option and flag tests below. Both numbers are held as
// 32-bit unsigned, so enumerators and integer constants of different types compare alike, and the
// name identifies the row when a check fails.
struct named_value {
   const char*   name;
   std::uint32_t actual;
   std::uint32_t expected;
};

TEST(SyntaxOptions, EveryBitHasItsValue)
{
   // The values from 256 to 4096 each appear under two names, such as no_bk_refs and
   // no_char_classes, so a number there does not identify one option by itself. The composites are
   // sums of the single bits: basic is 1 + 65536 + 2097152 = 2162689, grep adds newline_alt
   // (131072) to reach 2293761, and emacs is 1 + 2048 + 4096 + 2097152 = 2103297.
   const named_value table[] = {
      {"perl_syntax_group", regbase::perl_syntax_group, 0},
      {"basic_syntax_group", regbase::basic_syntax_group, 1},
      {"literal", regbase::literal, 2},
      {"main_option_type", regbase::main_option_type, 3},
      {"no_bk_refs", regbase::no_bk_refs, 256},
      {"no_perl_ex", regbase::no_perl_ex, 512},
      {"no_mod_m", regbase::no_mod_m, 1024},
      {"mod_x", regbase::mod_x, 2048},
      {"mod_s", regbase::mod_s, 4096},
      {"no_mod_s", regbase::no_mod_s, 8192},
      {"no_char_classes", regbase::no_char_classes, 256},
      {"no_intervals", regbase::no_intervals, 512},
      {"bk_plus_qm", regbase::bk_plus_qm, 1024},
      {"bk_vbar", regbase::bk_vbar, 2048},
      {"emacs_ex", regbase::emacs_ex, 4096},
      {"no_escape_in_lists", regbase::no_escape_in_lists, 65536},
      {"newline_alt", regbase::newline_alt, 131072},
      {"no_except", regbase::no_except, 262144},
      {"failbit", regbase::failbit, 524288},
      {"icase", regbase::icase, 1048576},
      {"nocollate", regbase::nocollate, 0},
      {"collate", regbase::collate, 2097152},
      {"nosubs", regbase::nosubs, 4194304},
      {"save_subexpression_location", regbase::save_subexpression_location, 8388608},
      {"no_empty_expressions", regbase::no_empty_expressions, 16777216},
      {"optimize", regbase::optimize, 0},
      // dialect composites
      {"normal", regbase::normal, 0},
      {"perl", regbase::perl, 0},
      {"ECMAScript", regbase::ECMAScript, 0},
      {"JavaScript", regbase::JavaScript, 0},
      {"JScript", regbase::JScript, 0},
      {"basic", regbase::basic, 2162689},
      {"sed", regbase::sed, 2162689},
      {"extended", regbase::extended, 2163456},
      {"awk", regbase::awk, 2097920},
      {"grep", regbase::grep, 2293761},
      {"egrep", regbase::egrep, 2294528},
      {"emacs", regbase::emacs, 2103297},
   };
   // EXPECT_EQ does not stop the test, so one run reports every row that differs.
   for (const named_value& v : table)
      EXPECT_EQ(v.actual, v.expected) << v.name;
}

TEST(SyntaxOptions, RegexConstantsRepeatTheSameValues)
{
   // The casts bring both sides to the same unsigned type, so only the numbers are compared,
   // whatever types the two sets of constants have.
   EXPECT_EQ(std::uint32_t(rc::icase), std::uint32_t(regbase::icase));
   EXPECT_EQ(std::uint32_t(rc::no_except), std::uint32_t(regbase::no_except));
   EXPECT_EQ(std::uint32_t(rc::literal), std::uint32_t(regbase::literal));
   EXPECT_EQ(std::uint32_t(rc::mod_x), std::uint32_t(regbase::mod_x));
   EXPECT_EQ(std::uint32_t(rc::no_mod_s), std::uint32_t(regbase::no_mod_s));
   EXPECT_EQ(std::uint32_t(rc::bk_vbar), std::uint32_t(regbase::bk_vbar));
   // The dialects are checked against literal numbers, the same ones as in the table above, so a
   // change made to both sets of constants at once still fails. For example, extended is 256 + 512
   // + 65536 + 2097152 = 2163456.
   EXPECT_EQ(std::uint32_t(rc::extended), 2163456u);
   EXPECT_EQ(std::uint32_t(rc::basic), 2162689u);
   EXPECT_EQ(std::uint32_t(rc::sed), std::uint32_t(rc::basic));
   EXPECT_EQ(std::uint32_t(rc::awk), 2097920u);
   EXPECT_EQ(std::uint32_t(rc::grep), 2293761u);
   EXPECT_EQ(std::uint32_t(rc::egrep), 2294528u);
   EXPECT_EQ(std::uint32_t(rc::emacs), 2103297u);
   EXPECT_EQ(std::uint32_t(rc::perl), 0u);
   EXPECT_EQ(std::uint32_t(rc::JScript), 0u);
}

TEST(MatchFlags, EveryFlagHasItsValue)
{
   // Two numbers are shared on purpose here: match_stop and match_not_initial_null are both 16384,
   // and match_max equals match_unused3. The nonzero format flags start at 16777216, twice
   // match_max, so they can be combined with match flags in one value without overlapping.
   const named_value table[] = {
      {"match_default", rc::match_default, 0},
      {"match_not_bol", rc::match_not_bol, 1},
      {"match_not_eol", rc::match_not_eol, 2},
      {"match_not_bob", rc::match_not_bob, 4},
      {"match_not_eob", rc::match_not_eob, 8},
      {"match_not_bow", rc::match_not_bow, 16},
      {"match_not_eow", rc::match_not_eow, 32},
      {"match_not_dot_newline", rc::match_not_dot_newline, 64},
      {"match_not_dot_null", rc::match_not_dot_null, 128},
      {"match_prev_avail", rc::match_prev_avail, 256},
      {"match_init", rc::match_init, 512},
      {"match_any", rc::match_any, 1024},
      {"match_not_null", rc::match_not_null, 2048},
      {"match_continuous", rc::match_continuous, 4096},
      {"match_partial", rc::match_partial, 8192},
      {"match_stop", rc::match_stop, 16384},
      {"match_not_initial_null", rc::match_not_initial_null, 16384},
      {"match_all", rc::match_all, 32768},
      {"match_perl", rc::match_perl, 65536},
      {"match_posix", rc::match_posix, 131072},
      {"match_nosubs", rc::match_nosubs, 262144},
      {"match_extra", rc::match_extra, 524288},
      {"match_single_line", rc::match_single_line, 1048576},
      {"match_unused1", rc::match_unused1, 2097152},
      {"match_unused2", rc::match_unused2, 4194304},
      {"match_unused3", rc::match_unused3, 8388608},
      {"match_max", rc::match_max, 8388608},
      {"format_perl", rc::format_perl, 0},
      {"format_default", rc::format_default, 0},
      {"format_sed", rc::format_sed, 16777216},
      {"format_all", rc::format_all, 33554432},
      {"format_no_copy", rc::format_no_copy, 67108864},
      {"format_first_only", rc::format_first_only, 134217728},
      {"format_is_if", rc::format_is_if, 268435456},
      {"format_literal", rc::format_literal, 536870912},
   };
   for (const named_value& v : table)
      EXPECT_EQ(v.actual, v.expected) << v.name;
}

TEST(ErrorCodes, DefaultMessagesByteForByte)
{
   // The position in the array is the error code, so the order matters as much as the text. The
   // three adjacent literals starting with "The complexity" join into a single string, entry 18,
   // which leaves 22 entries numbered 0 to 21.
   const char* const expected[] = {
      "Success",
      "No match",
      "Invalid regular expression.",
      "Invalid collation character.",
      "Invalid character class name, collating name, or character range.",
      "Invalid or unterminated escape sequence.",
      "Invalid back reference: specified capturing group does not exist.",
      "Unmatched [ or [^ in character class declaration.",
      "Unmatched marking parenthesis ( or \\(.",
      "Unmatched quantified repeat operator { or \\{.",
      "Invalid content of repeat range.",
      "Invalid range end in character class",
      "Out of memory.",
      "Invalid preceding regular expression prior to repetition operator.",
      "Premature end of regular expression",
      "Regular expression is too large.",
      "Unmatched ) or \\)",
      "Empty regular expression.",
      "The complexity of matching the regular expression exceeded predefined bounds.  Try refactoring the "
      "regular expression to make each choice made by the state machine unambiguous.  This exception is "
      "thrown to prevent \"eternal\" matches that take an indefinite period time to locate.",
      "Ran out of stack space trying to match the regular expression.",
      "Invalid or unterminated Perl (?...) sequence.",
      "Unknown error.",
   };
   // The bound is written by hand and must move together with the array: a larger bound would read
   // past its end, while an added message without a new bound would go unchecked.
   for (int i = 0; i <= 21; ++i)
      EXPECT_STREQ(morvik::re_detail::get_default_error_string(static_cast<rc::error_type>(i)), expected[i])
         << "code " << i;
}

TEST(ErrorCodes, CodesOutsideTheTableAreUnknown)
{
   using morvik::re_detail::get_default_error_string;
   // 22 is the first code past the last entry, which catches an off-by-one in the upper bound.
   EXPECT_STREQ(get_default_error_string(static_cast<rc::error_type>(22)), "Unknown error.");
   // A negative code passes a signed test that checks only the upper bound, so it needs a case of
   // its own.
   EXPECT_STREQ(get_default_error_string(static_cast<rc::error_type>(-1)), "Unknown error.");
   EXPECT_STREQ(get_default_error_string(static_cast<rc::error_type>(1000000)), "Unknown error.");
}

TEST(RegexError, FromACodeCarriesTheDefaultMessage)
{
   // Built from a code alone, the exception takes its text from the default table and reports
   // position 0.
   morvik::regex_error e(rc::error_brack);
   EXPECT_STREQ(e.what(), "Unmatched [ or [^ in character class declaration.");
   EXPECT_EQ(e.code(), rc::error_brack);
   EXPECT_EQ(e.position(), 0);
}

TEST(RegexError, RaiseThrowsACopyCatchableAsRuntimeError)
{
   // The object is const, so raise() must be callable without changing it. Text, code and position
   // are all given, and each differs from what the code-only constructor would supply.
   const morvik::regex_error original("custom text", rc::error_paren, 42);
   try {
      original.raise();
      // FAIL records the failure and returns from the test, so a raise() that comes back cannot
      // pass unnoticed.
      FAIL() << "raise() returned";
   } catch (const std::runtime_error& base) {
      EXPECT_STREQ(base.what(), "custom text");
      // The cast succeeds only if the thrown object kept its full type; had it been sliced to the
      // base, the result would be null.
      const morvik::regex_error* e = dynamic_cast<const morvik::regex_error*>(&base);
      // ASSERT_NE ends the test on null, which protects the dereferences that follow.
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->code(), rc::error_paren);
      EXPECT_EQ(e->position(), 42);
      // A different address shows that the caught object is a copy, so it does not depend on the
      // lifetime of the object that raised it.
      EXPECT_NE(e, &original);
   }
}

TEST(VerifyOptions, OnlyExtraWithPosixIsRefused)
{
   using morvik::re_detail::verify_options;
   // Each of the two flags is accepted alone; only the pair further down is refused. The call with
   // every syntax bit set shows that the first argument does not cause a refusal under default
   // match flags.
   EXPECT_NO_THROW(verify_options(0, rc::match_extra));
   EXPECT_NO_THROW(verify_options(0, rc::match_posix));
   EXPECT_NO_THROW(verify_options(0xFFFFFFFFu, rc::match_default));
   try {
      verify_options(0, rc::match_extra | rc::match_posix);
      // Without this line, a call that threw nothing would let the test pass.
      FAIL() << "no exception";
   } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(), "Usage Error: Can't mix regular expression captures with POSIX matching rules");
   }
}

// A stand-alone traits type with nothing but error_string, which is all raise_error needs from it
// here. Its text includes the numeric code, so it cannot be confused with a message from the
// default table.
struct text_traits {
   std::string error_string(rc::error_type e) const { return "traits text " + std::to_string(int(e)); }
};

TEST(RaiseError, ThrowsRuntimeErrorWithTheTraitsText)
{
   try {
      morvik::re_detail::raise_error(text_traits(), rc::error_stack);
      // The handler for regex_error has to come before the one for runtime_error: it is the
      // derived type, and the base handler would otherwise catch it and hide the wrong type.
      FAIL() << "no exception";
   } catch (const morvik::regex_error&) {
      FAIL() << "raise_error must not throw regex_error";
   } catch (const std::runtime_error& e) {
      // error_stack is code 19, so the traits text ends in 19; the default message for that code,
      // about running out of stack space, must not appear.
      EXPECT_STREQ(e.what(), "traits text 19");
   }
}
