/*
 * The wide POSIX-style functions: regcompW, regexecW, regfreeW (shared with
 * the narrow set through posix_api_core.hpp) and regerrorW.  regerrorW has
 * no REG_ATOI form; its messages are the narrow texts widened character by
 * character.  Texts are cut to the buffer as the narrow ones are.
 */
#include "posix_api_core.hpp"

#include <morvik/regex/v4/cregex.hpp>
#include <morvik/regex/v4/error_type.hpp>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

namespace morvik {

namespace {

const unsigned wmagic_value = 28631;

// As the narrow table: index 16 reads REG_ERPAREN, the constant of that
// name being 8.
const wchar_t* const wnames[] = {
   L"REG_NOERROR",     L"REG_NOMATCH", L"REG_BADPAT", L"REG_ECOLLATE",  L"REG_ECTYPE",  L"REG_EESCAPE",
   L"REG_ESUBREG",     L"REG_EBRACK",  L"REG_EPAREN", L"REG_EBRACE",    L"REG_BADBR",   L"REG_ERANGE",
   L"REG_ESPACE",      L"REG_BADRPT",  L"REG_EEND",   L"REG_ESIZE",     L"REG_ERPAREN", L"REG_EMPTY",
   L"REG_ECOMPLEXITY", L"REG_ESTACK",  L"REG_E_PERL", L"REG_E_UNKNOWN",
};
const int name_count = static_cast<int>(sizeof(wnames) / sizeof(wnames[0]));

// As the narrow set: as much as fits, then a terminator; the size of the
// whole text is returned.
std::size_t copy_cut(const wchar_t* text, wchar_t* buf, regsize_t buf_size)
{
   const std::size_t needed = std::wcslen(text) + 1;
   if (buf_size) {
      const std::size_t n = std::min<std::size_t>(needed, buf_size) - 1;
      std::wmemcpy(buf, text, n);
      buf[n] = 0;
   }
   return needed;
}

// The same, widening as bytes, so a text byte above 0x7F never becomes a
// negative wchar_t on Linux.
std::size_t copy_widened_cut(const char* text, wchar_t* buf, regsize_t buf_size)
{
   const std::size_t needed = std::strlen(text) + 1;
   if (buf_size) {
      const std::size_t n = std::min<std::size_t>(needed, buf_size) - 1;
      for (std::size_t i = 0; i < n; ++i)
         buf[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
      buf[n] = 0;
   }
   return needed;
}

std::size_t no_text(wchar_t* buf, regsize_t buf_size)
{
   if (buf_size)
      buf[0] = 0;
   return 0;
}

std::size_t copy_message(int code, const regex_tW* e, wchar_t* buf, regsize_t buf_size)
{
   return copy_widened_cut(re_detail::posix_error_text<wchar_t>(code, e, wmagic_value).c_str(), buf, buf_size);
}

} // namespace

extern "C" {

int MORVIK_REGEX_CCALL regcompW(regex_tW* expression, const wchar_t* ptr, int f)
{
   return re_detail::posix_compile<wchar_t>(expression, ptr, f, wmagic_value);
}

int MORVIK_REGEX_CCALL regexecW(const regex_tW* expression, const wchar_t* buf, regsize_t n, regmatch_t* array,
                                int eflags)
{
   return re_detail::posix_exec<wchar_t>(expression, buf, n, array, eflags, wmagic_value);
}

void MORVIK_REGEX_CCALL regfreeW(regex_tW* expression)
{
   re_detail::posix_free<wchar_t>(expression, wmagic_value);
}

size_t MORVIK_REGEX_CCALL regerrorW(int code, const regex_tW* e, wchar_t* buf, regsize_t buf_size)
{
   // A null buffer holds nothing, whatever size comes with it.
   if (!buf)
      buf_size = 0;
   if (code & REG_ITOA) {
      code &= ~REG_ITOA;
      if (code < 0 || code >= name_count)
         return no_text(buf, buf_size);
      return copy_cut(wnames[code], buf, buf_size);
   }
   // REG_ATOI (255) has no wide form and falls through as out of range.
   if (code >= 0 && code < name_count)
      return copy_message(code, e, buf, buf_size);
   return no_text(buf, buf_size);
}

} // extern "C"

} // namespace morvik
