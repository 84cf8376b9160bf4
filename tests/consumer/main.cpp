// Uses the installed headers and the exported symbols of the library; exits
// non-zero (with a message) when anything is missing or wrong.
#include <morvik/regex.hpp>

#include <cstdio>
#include <cstring>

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
   void* block = morvik::re_detail::get_mem_block();
   morvik::re_detail::put_mem_block(block);
   std::printf("consumer: %s\n", failures ? "FAILED" : "ok");
   return failures ? 1 : 0;
}
