/*
 * Harness: the POSIX-style C functions with arbitrary flags, narrow and wide.
 *
 * Header (fuzz_input.hpp): word0 is the compile flags, passed whole (unknown
 * bits must be ignored); word1 holds the execution flags (bits 0-2), the
 * number of match entries (bits 8-13) and two seeds for the REG_STARTEND
 * range (bits 16-23 and 24-31).  Mode bit 0 picks the wide set; bit 1
 * compiles a second time into the same record; bit 2 gives REG_PEND a null
 * end; bit 3 makes the REG_STARTEND range run backwards; bit 4 passes a
 * null match array with the count unchanged; bit 5 asks for the error
 * texts with a null buffer and a size; bit 6 also makes the calls with a
 * null record, pattern and text.  `start` places the REG_PEND end inside
 * the pattern.
 *
 * Every call must return a code, never crash; a successful search must
 * report offsets inside the searched buffer, and -1 pairs past the groups,
 * or under REG_NOSUB leave the array as it was;
 * the error texts are cut to the buffer they were given and end in a NUL.
 * Misuse must give the documented code: REG_INVARG for a null record,
 * pattern or text, and for a null array that would be read or written
 * (REG_STARTEND, or entries asked without REG_NOSUB); a null error buffer
 * is a size query.
 *
 * The C functions follow the C runtime's locale, so this harness runs under
 * a Latin-1 one where the machine has it (the engine harnesses keep the "C"
 * locale): classification, case and collation keys of the upper half then
 * come into play.
 */
#include "fuzz_checks.hpp"
#include "fuzz_input.hpp"

#include "../tests/support/c_api.hpp"

#include <morvik/cregex.hpp>

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace morvik;

typedef morvik_test::c_api<char>    narrow_set;
typedef morvik_test::c_api<wchar_t> wide_set;

// A NUL-terminated copy in a heap array of exactly that size.
template <class charT>
morvik_fuzz::exact_buffer<charT> terminated(std::vector<charT> v)
{
   v.push_back(charT(0));
   return morvik_fuzz::exact_buffer<charT>(v);
}

template <class Set>
void check_error_text(int code, const typename Set::record* r, std::size_t buf_size, bool null_buffer)
{
   typedef typename Set::char_type charT;
   std::vector<charT> buf(buf_size == 0 ? 1 : buf_size, charT('#'));
   const std::size_t needed = Set::error(code, r, buf_size == 0 ? nullptr : buf.data(),
                                         static_cast<regsize_t>(buf_size));
   if (null_buffer && Set::error(code, r, nullptr, static_cast<regsize_t>(buf_size)) != needed)
      morvik_fuzz::finding("a null error buffer is no size query");
   if (buf_size == 0)
      return;
   // Always a string: the text cut to the buffer, or empty for an answer
   // of 0.
   std::size_t len = 0;
   while (len < buf_size && buf[len] != charT(0))
      ++len;
   if (len == buf_size)
      morvik_fuzz::finding("error text without its NUL");
   if (len != (needed == 0 ? 0 : std::min(needed, buf_size) - 1))
      morvik_fuzz::finding("error text length");
}

template <class Set>
void check_offsets(const std::vector<regmatch_t>& array, std::size_t n, std::size_t groups, std::size_t text_len)
{
   for (std::size_t i = 0; i < n; ++i) {
      const regmatch_t& m = array[i];
      if (m.rm_so == -1 && m.rm_eo == -1)
         continue;
      if (i >= groups)
         morvik_fuzz::finding("an entry past the groups was set");
      if (m.rm_so < 0 || m.rm_eo < m.rm_so || static_cast<std::size_t>(m.rm_eo) > text_len)
         morvik_fuzz::finding("offsets outside the text");
   }
   if (n > 0 && array[0].rm_so == -1)
      morvik_fuzz::finding("a match without entry 0");
}

template <class Set>
void run(const morvik_fuzz::raw_input& in)
{
   typedef typename Set::char_type charT;
   std::vector<charT> pattern = morvik_fuzz::decode_units<charT>(in.pattern);
   std::vector<charT> text = morvik_fuzz::decode_units<charT>(in.text);
   morvik_fuzz::fit_to_budget(pattern, text, morvik_fuzz::single_search_budget);
   const morvik_fuzz::exact_buffer<charT> p = terminated(pattern);
   const morvik_fuzz::exact_buffer<charT> t = terminated(text);

   const int cflags = static_cast<int>(in.word0);
   typename Set::record r;
   std::memset(&r, 0, sizeof r);
   r.re_endp = (in.mode & 4) ? nullptr : p.begin() + in.start % (pattern.size() + 1);
   int rc = Set::comp(&r, p.begin(), cflags);
   if (rc == 0 && (in.mode & 2))
      rc = Set::comp(&r, p.begin(), cflags);
   const bool null_buffer = (in.mode & 32) != 0;
   check_error_text<Set>(rc, &r, (in.word1 >> 8) & 0x3F, null_buffer);
   // Any code, REG_ATOI with a null re_endp included (refused, not read).
   check_error_text<Set>(static_cast<int>(in.word1 >> 16), &r, in.start, null_buffer);
   if (in.mode & 64) {
      typename Set::record other;
      std::memset(&other, 0, sizeof other);
      regmatch_t one[1];
      if (Set::comp(nullptr, p.begin(), cflags) != REG_INVARG || Set::comp(&other, nullptr, cflags) != REG_INVARG ||
          other.re_magic != 0 || Set::exec(nullptr, t.begin(), 1, one, 0) != REG_INVARG ||
          Set::exec(&r, nullptr, 1, one, 0) != REG_INVARG)
         morvik_fuzz::finding("a null record, pattern or text is not REG_INVARG");
      Set::free(nullptr);
      Set::free(&other);
   }
   if (rc != 0) {
      Set::free(&r);
      return;
   }

   const int eflags = static_cast<int>(in.word1 & 7);
   const std::size_t n = (in.word1 >> 8) & 0x3F;
   std::vector<regmatch_t> array(n == 0 ? 1 : n);
   const std::size_t len = text.size();
   const std::size_t so = ((in.word1 >> 16) & 0xFF) % (len + 1);
   const std::size_t eo = so + ((in.word1 >> 24) & 0xFF) % (len - so + 1);
   if (in.mode & 8) {
      array[0].rm_so = static_cast<regoff_t>(eo + 1);
      array[0].rm_eo = static_cast<regoff_t>(so);
   } else {
      array[0].rm_so = static_cast<regoff_t>(so);
      array[0].rm_eo = static_cast<regoff_t>(eo);
   }
   // REG_STARTEND reads entry 0 even when n is 0.
   const bool need_array = n != 0 || (eflags & REG_STARTEND);
   const bool null_array = (in.mode & 16) != 0 || !need_array;
   const std::vector<regmatch_t> before = array;
   const int found =
      Set::exec(&r, t.begin(), static_cast<regsize_t>(n), null_array ? nullptr : array.data(), eflags);
   const bool nosub = (cflags & REG_NOSUB) != 0;
   if (null_array) {
      const bool refused = (eflags & REG_STARTEND) || (n != 0 && !nosub);
      if (refused != (found == REG_INVARG))
         morvik_fuzz::finding("a null match array: wrong answer");
   } else if (nosub) {
      for (std::size_t i = 0; i < array.size(); ++i)
         if (array[i].rm_so != before[i].rm_so || array[i].rm_eo != before[i].rm_eo)
            morvik_fuzz::finding("an entry was written under REG_NOSUB");
   } else if (found == 0) {
      // Without REG_STARTEND the search stops at the first NUL of the text.
      check_offsets<Set>(array, n, r.re_nsub + 1, len);
   }
   Set::free(&r);
   Set::free(&r);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
   static const char* const latin1[] = {"en_US.ISO-8859-1", "en_US.iso88591", "de_DE.ISO-8859-1"};
   for (const char* name : latin1)
      if (std::setlocale(LC_ALL, name))
         break;
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
   morvik_fuzz::raw_input in;
   if (!morvik_fuzz::split_input(data, size, in))
      return 0;
   if (in.mode & 1)
      run<wide_set>(in);
   else
      run<narrow_set>(in);
   return 0;
}
