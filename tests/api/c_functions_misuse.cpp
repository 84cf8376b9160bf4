// Every misuse of the C functions, one table run through the narrow and the
// wide set: what each call returns, and that it wrote nothing it was not
// meant to (the match array keeps its marker, records keep or lose their
// expression as the row says).  The README's C interface section lists the
// same answers.  Like every API test it also runs under AddressSanitizer
// and UndefinedBehaviorSanitizer, and under Wine in the Windows build.
#include <gtest/gtest.h>

#include "c_api.hpp"
#include "char_type_names.hpp"
#include "widen.hpp"

#include <morvik/cregex.hpp>
#include <morvik/regex.hpp>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

// Inside namespace morvik: the system <regex.h> that GoogleTest includes
// has regmatch_t and regoff_t at global scope.
namespace morvik {
namespace {

using morvik_test::widen;

// The text has five characters, so no match in it can produce this offset. An entry that still
// holds it was not written.
const regoff_t marker = 77;

// What a row's call is given: records in each state, a pattern and a text,
// a match array and an error buffer filled with markers.
template <class charT>
struct bench {
   typedef morvik_test::c_api<charT> api;
   typedef typename api::record      record;

   record                   compiled;  // a(b)c, extended
   record                   nosub;     // the same under REG_NOSUB
   record                   fresh;     // never compiled (zero-filled)
   record                   freed;     // compiled, then freed
   std::basic_string<charT> pattern;   // "a(b)c"
   std::basic_string<charT> text;      // "xabcx"
   std::basic_string<charT> message;   // the default text of REG_NOMATCH
   regmatch_t               array[3];  // every offset `marker` at first
   charT                    buffer[8]; // every character '#' at first

   // Each record is zeroed before use, so fresh is in a known state and the rows that pass it to a
   // failing regcomp can check that re_magic is still 0. The checks are non-fatal because the
   // fatal ASSERT forms do not compile in a constructor.
   bench() : pattern(widen<charT>("a(b)c")), text(widen<charT>("xabcx"))
   {
      std::memset(&compiled, 0, sizeof compiled);
      std::memset(&nosub, 0, sizeof nosub);
      std::memset(&fresh, 0, sizeof fresh);
      std::memset(&freed, 0, sizeof freed);
      EXPECT_EQ(api::comp(&compiled, pattern.c_str(), REG_EXTENDED), 0);
      EXPECT_EQ(api::comp(&nosub, pattern.c_str(), REG_EXTENDED | REG_NOSUB), 0);
      EXPECT_EQ(api::comp(&freed, pattern.c_str(), REG_EXTENDED), 0);
      // This record has held an expression and fresh never has. regexec has to answer REG_BADPAT
      // for both.
      api::free(&freed);
      for (regmatch_t& m : array)
         m.rm_so = m.rm_eo = marker;
      for (charT& c : buffer)
         c = charT('#');
      // The narrow default text is widened for the wide set, so the rows compare with one member
      // whatever the character type.
      message = widen<charT>(re_detail::get_default_error_string(regex_constants::error_no_match));
   }
   // Some rows have already freed compiled or made regcomp release it, so this relies on a second
   // regfree doing nothing, which the row "regfree: twice" checks. The other two records hold no
   // expression at this point.
   ~bench()
   {
      api::free(&compiled);
      api::free(&nosub);
   }
   // A copied bench would hold the same expressions in two sets of records, and both destructors
   // would free them.
   bench(const bench&) = delete;
   bench& operator=(const bench&) = delete;

   // Looks at both offsets of each entry. A search that did write would put 1 and 4 in the first
   // one, the place of abc in xabcx.
   bool array_untouched() const
   {
      for (const regmatch_t& m : array)
         if (m.rm_so != marker || m.rm_eo != marker)
            return false;
      return true;
   }
   bool buffer_untouched() const
   {
      for (charT c : buffer)
         if (c != charT('#'))
            return false;
      return true;
   }
   // Just the first character counts. A row that also cares about what lies behind the terminator
   // checks that itself.
   bool buffer_is_empty_string() const { return buffer[0] == charT(0); }
   // Whether r still owns an expression: a search then is answered.
   bool owns_expression(const record& r) { return api::exec(&r, text.c_str(), 0, nullptr, 0) != REG_BADPAT; }
};

// One misuse as data. The two functions are plain pointers, so the lambdas in the table can
// capture nothing, and what a call leaves behind for the check has to go through the bench.
template <class charT>
struct row {
   const char* what;                // the misuse
   // Wide enough for the int results of regcomp and regexec as well as the size that regerror
   // returns.
   long long   expected;            // what the call returns
   long long (*call)(bench<charT>&); // the call
   bool (*after)(bench<charT>&);    // what must hold afterwards
};

// Builds the rows for one character type. The lambdas call the functions through c_api<charT>, so
// the narrow and the wide set are held to the same answers.
template <class charT>
std::vector<row<charT> > table()
{
   typedef bench<charT>         b_t;
   typedef morvik_test::c_api<charT> api;
   // regerror returns the size of the whole text with its terminator, even when the buffer is
   // missing or too small. Widening goes character by character, so the number is the same for
   // both sets.
   const long long full = static_cast<long long>(
      std::strlen(re_detail::get_default_error_string(regex_constants::error_no_match)) + 1);
   return {
      // regcomp
      {"regcomp: a null record", REG_INVARG,
       [](b_t& b) -> long long { return api::comp(nullptr, b.pattern.c_str(), REG_EXTENDED); },
       [](b_t& b) { return b.owns_expression(b.compiled); }},
      {"regcomp: a null pattern releases what the record held", REG_INVARG,
       [](b_t& b) -> long long { return api::comp(&b.compiled, nullptr, REG_EXTENDED); },
       [](b_t& b) { return !b.owns_expression(b.compiled) && b.compiled.re_magic == 0; }},
      {"regcomp: a null pattern into a fresh record", REG_INVARG,
       [](b_t& b) -> long long { return api::comp(&b.fresh, nullptr, REG_EXTENDED); },
       [](b_t& b) { return b.fresh.re_magic == 0; }},
      {"regcomp: REG_PEND with a null end", REG_INVARG,
       [](b_t& b) -> long long {
          // Under REG_PEND the pattern ends at re_endp instead of at a terminator, so a null there
          // leaves it without an end.
          b.fresh.re_endp = nullptr;
          return api::comp(&b.fresh, b.pattern.c_str(), REG_EXTENDED | REG_PEND);
       },
       [](b_t& b) { return b.fresh.re_magic == 0; }},
      {"regcomp: REG_PEND with the end before the pattern", REG_INVARG,
       [](b_t& b) -> long long {
          // The end is at offset 0 and the pattern starts at offset 2. Both point into the same
          // string, so the two pointers can be compared.
          b.fresh.re_endp = b.pattern.c_str();
          return api::comp(&b.fresh, b.pattern.c_str() + 2, REG_EXTENDED | REG_PEND);
       },
       [](b_t& b) { return b.fresh.re_magic == 0; }},

      // regexec
      {"regexec: a null record", REG_INVARG,
       [](b_t& b) -> long long { return api::exec(nullptr, b.text.c_str(), 3, b.array, 0); },
       [](b_t& b) { return b.array_untouched(); }},
      {"regexec: a record never compiled", REG_BADPAT,
       [](b_t& b) -> long long { return api::exec(&b.fresh, b.text.c_str(), 3, b.array, 0); },
       [](b_t& b) { return b.array_untouched(); }},
      {"regexec: a freed record", REG_BADPAT,
       [](b_t& b) -> long long { return api::exec(&b.freed, b.text.c_str(), 3, b.array, 0); },
       [](b_t& b) { return b.array_untouched(); }},
      {"regexec: a null text", REG_INVARG,
       [](b_t& b) -> long long { return api::exec(&b.compiled, nullptr, 3, b.array, 0); },
       [](b_t& b) { return b.array_untouched(); }},
      {"regexec: a null array with entries asked", REG_INVARG,
       [](b_t& b) -> long long { return api::exec(&b.compiled, b.text.c_str(), 3, nullptr, 0); },
       [](b_t&) { return true; }},
      {"regexec: a null array with no entries asked", 0,
       [](b_t& b) -> long long { return api::exec(&b.compiled, b.text.c_str(), 0, nullptr, 0); },
       [](b_t&) { return true; }},
      {"regexec: a null array with entries asked under REG_NOSUB", 0,
       [](b_t& b) -> long long { return api::exec(&b.nosub, b.text.c_str(), 3, nullptr, 0); },
       [](b_t&) { return true; }},
      {"regexec: a null array under REG_STARTEND", REG_INVARG,
       [](b_t& b) -> long long { return api::exec(&b.compiled, b.text.c_str(), 0, nullptr, REG_STARTEND); },
       [](b_t&) { return true; }},
      {"regexec: REG_STARTEND with a range that runs backwards", REG_INVARG,
       [](b_t& b) -> long long {
          // Under REG_STARTEND the first entry is input: search from rm_so up to rm_eo. A start of
          // 3 with an end of 1 is refused, and the caller's two offsets have to stay as they were.
          b.array[0].rm_so = 3;
          b.array[0].rm_eo = 1;
          return api::exec(&b.compiled, b.text.c_str(), 3, b.array, REG_STARTEND);
       },
       [](b_t& b) { return b.array[0].rm_so == 3 && b.array[0].rm_eo == 1 && b.array[1].rm_so == marker; }},
      {"regexec: REG_STARTEND with a negative start", REG_INVARG,
       [](b_t& b) -> long long {
          // The end is valid here, so the negative start alone causes the refusal.
          b.array[0].rm_so = -1;
          b.array[0].rm_eo = 2;
          return api::exec(&b.compiled, b.text.c_str(), 3, b.array, REG_STARTEND);
       },
       [](b_t& b) { return b.array[0].rm_so == -1 && b.array[1].rm_so == marker; }},
      {"regexec: entries asked under REG_NOSUB are not written", 0,
       [](b_t& b) -> long long { return api::exec(&b.nosub, b.text.c_str(), 3, b.array, 0); },
       [](b_t& b) { return b.array_untouched(); }},
      {"regexec: no entries asked, with an array", 0,
       [](b_t& b) -> long long { return api::exec(&b.compiled, b.text.c_str(), 0, b.array, 0); },
       [](b_t& b) { return b.array_untouched(); }},

      // regerror
      {"regerror: a null buffer with a size", full,
       [](b_t&) -> long long { return static_cast<long long>(api::error(REG_NOMATCH, nullptr, nullptr, 64)); },
       [](b_t&) { return true; }},
      {"regerror: a buffer of size 0", full,
       [](b_t& b) -> long long { return static_cast<long long>(api::error(REG_NOMATCH, nullptr, b.buffer, 0)); },
       [](b_t& b) { return b.buffer_untouched(); }},
      {"regerror: a one-character buffer gets the empty string", full,
       [](b_t& b) -> long long { return static_cast<long long>(api::error(REG_NOMATCH, nullptr, b.buffer, 1)); },
       [](b_t& b) { return b.buffer_is_empty_string() && b.buffer[1] == charT('#'); }},
      {"regerror: a buffer too small gets what fits", full,
       [](b_t& b) -> long long { return static_cast<long long>(api::error(REG_NOMATCH, nullptr, b.buffer, 4)); },
       [](b_t& b) {
          // A size of 4 takes three characters of the message and a terminator at index 3. The
          // marker at index 4 shows that nothing was written past the given size.
          return std::basic_string<charT>(b.buffer) == b.message.substr(0, 3) && b.buffer[4] == charT('#');
       }},
      {"regerror: a record never compiled gives the default text", full,
       [](b_t& b) -> long long {
          // The buffer of the bench holds eight characters, too few to compare the text in full,
          // so this row brings a larger one.
          std::vector<charT> big(200, charT('#'));
          const long long n = static_cast<long long>(api::error(REG_NOMATCH, &b.fresh, big.data(), 200));
          // The check that runs afterwards cannot see this local buffer, so a wrong text is
          // reported through the result: -1 can never equal the expected size.
          return std::basic_string<charT>(big.data()) == b.message ? n : -1;
       },
       [](b_t&) { return true; }},
      {"regerror: a code out of range", 0,
       [](b_t& b) -> long long { return static_cast<long long>(api::error(99, nullptr, b.buffer, 8)); },
       [](b_t& b) { return b.buffer_is_empty_string(); }},
      {"regerror: a negative code", 0,
       [](b_t& b) -> long long { return static_cast<long long>(api::error(-1, &b.compiled, b.buffer, 8)); },
       [](b_t& b) { return b.buffer_is_empty_string(); }},
      {"regerror: REG_ITOA of a code out of range", 0,
       [](b_t& b) -> long long { return static_cast<long long>(api::error(REG_ITOA | 99, nullptr, b.buffer, 8)); },
       [](b_t& b) { return b.buffer_is_empty_string(); }},
      {"regerror: REG_ATOI with a null record", 0,
       [](b_t& b) -> long long { return static_cast<long long>(api::error(REG_ATOI, nullptr, b.buffer, 8)); },
       [](b_t& b) { return b.buffer_is_empty_string(); }},
      {"regerror: REG_ATOI with no name at re_endp", 0,
       [](b_t& b) -> long long {
          // The narrow set finds no name to look up. The wide set has no REG_ATOI form and treats
          // 255 as a code out of range, which gives the same 0 and empty string.
          b.fresh.re_endp = nullptr;
          return static_cast<long long>(api::error(REG_ATOI, &b.fresh, b.buffer, 8));
       },
       [](b_t& b) { return b.buffer_is_empty_string(); }},

      // regfree
      {"regfree: a null record", 0,
       [](b_t&) -> long long {
          // regfree returns nothing, so the row supplies the 0 itself. What it tests is that the
          // call comes back.
          api::free(nullptr);
          return 0;
       },
       [](b_t&) { return true; }},
      {"regfree: twice", 0,
       [](b_t& b) -> long long {
          // The first call clears re_magic, and the second must find nothing left to release. The
          // destructor of the bench then frees the same record a third time.
          api::free(&b.compiled);
          api::free(&b.compiled);
          return 0;
       },
       [](b_t& b) { return !b.owns_expression(b.compiled) && b.compiled.re_magic == 0; }},
      {"regfree: a record never compiled", 0,
       [](b_t& b) -> long long {
          // A zero-filled record holds no expression, so there is nothing to release and re_magic
          // stays 0.
          api::free(&b.fresh);
          return 0;
       },
       [](b_t& b) { return b.fresh.re_magic == 0; }},
   };
}

// A typed test needs a class template to run on. It stays empty because the state is rebuilt for
// each row, not once per test.
template <class charT>
class CFunctionsMisuse : public ::testing::Test {};

typedef ::testing::Types<char, wchar_t> char_types;
// The suite is instantiated once for char and once for wchar_t, with char_type_names supplying the
// names shown for the two.
TYPED_TEST_SUITE(CFunctionsMisuse, char_types, char_type_names);

TYPED_TEST(CFunctionsMisuse, EveryCaseGivesItsDocumentedAnswer)
{
   for (const row<TypeParam>& r : table<TypeParam>()) {
      // Adds the text of the row to any failure below, which would otherwise not tell one row from
      // another.
      SCOPED_TRACE(r.what);
      // Rows free records, change offsets and write to the buffer, so each gets a new bench. That
      // keeps the rows independent of their order.
      bench<TypeParam> b;
      // The call has to come before the check of the state it leaves. Both are non-fatal, so a
      // wrong result still lets the state be checked and the remaining rows run.
      EXPECT_EQ(r.call(b), r.expected);
      EXPECT_TRUE(r.after(b)) << "state after the call";
   }
}

} // namespace
} // namespace morvik
