/*
 * The narrow POSIX-style functions: regcompA, regexecA, regfreeA (shared
 * with the wide set through posix_api_core.hpp) and regerrorA, which turns a
 * code into its message, a code into its symbolic name (REG_ITOA) or a name
 * into its code (REG_ATOI).  Every text is cut to the caller's buffer: as
 * much as fits is copied, then a terminator, so the buffer always holds a
 * string; the size the whole text needs is returned.
 */
#include "posix_api_core.hpp"

#include <morvik/regex/v4/cregex.hpp>
#include <morvik/regex/v4/error_type.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace morvik {

namespace {

const unsigned magic_value = 25631;

// Symbolic names by code.  Index 16 reads REG_ERPAREN although the constant
// of that name is 8: the name follows the right-paren error reported there.
const char* const names[] = {
   "REG_NOERROR",     "REG_NOMATCH", "REG_BADPAT", "REG_ECOLLATE",  "REG_ECTYPE",  "REG_EESCAPE",
   "REG_ESUBREG",     "REG_EBRACK",  "REG_EPAREN", "REG_EBRACE",    "REG_BADBR",   "REG_ERANGE",
   "REG_ESPACE",      "REG_BADRPT",  "REG_EEND",   "REG_ESIZE",     "REG_ERPAREN", "REG_EMPTY",
   "REG_ECOMPLEXITY", "REG_ESTACK",  "REG_E_PERL", "REG_E_UNKNOWN",
};
const int name_count = static_cast<int>(sizeof(names) / sizeof(names[0]));

// Copies as much of `text` as fits into `buf`, and a terminator; returns
// the characters the whole text needs, terminator included.
std::size_t copy_cut(const char* text, char* buf, regsize_t buf_size)
{
   const std::size_t needed = std::strlen(text) + 1;
   if (buf_size) {
      const std::size_t n = std::min<std::size_t>(needed, buf_size) - 1;
      std::memcpy(buf, text, n);
      buf[n] = 0;
   }
   return needed;
}

// The answer "no text": an empty string where the buffer has room, and 0.
std::size_t no_text(char* buf, regsize_t buf_size)
{
   if (buf_size)
      buf[0] = 0;
   return 0;
}

// Copies the message of `code` (0 to 21) when it fits.
std::size_t copy_message(int code, const regex_tA* e, char* buf, regsize_t buf_size)
{
   return copy_cut(re_detail::posix_error_text<char>(code, e, magic_value).c_str(), buf, buf_size);
}

} // namespace

extern "C" {

int MORVIK_REGEX_CCALL regcompA(regex_tA* expression, const char* ptr, int f)
{
   return re_detail::posix_compile<char>(expression, ptr, f, magic_value);
}

int MORVIK_REGEX_CCALL regexecA(const regex_tA* expression, const char* buf, regsize_t n, regmatch_t* array,
                                int eflags)
{
   return re_detail::posix_exec<char>(expression, buf, n, array, eflags, magic_value);
}

void MORVIK_REGEX_CCALL regfreeA(regex_tA* expression)
{
   re_detail::posix_free<char>(expression, magic_value);
}

size_t MORVIK_REGEX_CCALL regerrorA(int code, const regex_tA* e, char* buf, regsize_t buf_size)
{
   // A null buffer holds nothing, whatever size comes with it.
   if (!buf)
      buf_size = 0;
   if (code & REG_ITOA) {
      code &= ~REG_ITOA;
      if (code < 0 || code >= name_count)
         return no_text(buf, buf_size);
      return copy_cut(names[code], buf, buf_size);
   }
   if (code == REG_ATOI) {
      // The name to look up is at re_endp, which must be there.
      if (!e || !e->re_endp)
         return no_text(buf, buf_size);
      int index = 0;
      for (int i = 0; i < name_count; ++i) {
         if (std::strcmp(e->re_endp, names[i]) == 0) {
            index = i;
            break;
         }
      }
      char number[16];
      std::snprintf(number, sizeof(number), "%d", index);
      return copy_cut(number, buf, buf_size);
   }
   if (code >= 0 && code < name_count)
      return copy_message(code, e, buf, buf_size);
   return no_text(buf, buf_size);
}

} // extern "C"

} // namespace morvik
