// Uses the installed headers and the exported symbols of the library; exits
// non-zero (with a message) when anything is missing or wrong.
#include <morvik/cregex.hpp>
#include <morvik/regex.hpp>

#include <cstdio>
#include <cstring>

// Calls a few exported functions, throws and catches a library exception, and runs one compile,
// search and free through the C functions. Failures are counted rather than ending the run, so
// later parts still execute, and the count decides the exit status.
int main()
{
   int failures = 0;
   const char* msg = morvik::re_detail::get_default_error_string(morvik::regex_constants::error_brack);
   if (std::strcmp(msg, "Unmatched [ or [^ in character class declaration.") != 0) {
      std::printf("unexpected message: %s\n", msg);
      ++failures;
   }
   try {
      morvik::regex_error(morvik::regex_constants::error_paren).raise();
   } catch (const morvik::regex_error& e) {
      if (e.code() != morvik::regex_constants::error_paren)
         ++failures;
   }
   morvik::regex_tA e = {};
   morvik::regmatch_t m[2];
   // The || chain stops at the first failure, so a record that failed to compile is not searched,
   // and the offsets are read only after both calls returned 0.
   if (morvik::regcompA(&e, "a(b)c", morvik::REG_EXTENDED) != 0 || morvik::regexecA(&e, "xabcx", 2, m, 0) != 0 ||
       m[0].rm_so != 1 || m[0].rm_eo != 4 || m[1].rm_so != 2 || m[1].rm_eo != 3) {
      std::printf("regcompA/regexecA failed\n");
      ++failures;
   }
   morvik::regfreeA(&e);
   void* block = morvik::re_detail::get_mem_block();
   morvik::re_detail::put_mem_block(block);
   std::printf("consumer: %s\n", failures ? "FAILED" : "ok");
   return failures ? 1 : 0;
}
