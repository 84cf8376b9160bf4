// The narrow and the wide set of C functions behind one name each, so that
// a typed test runs the same case through regcompA ... regfreeA and
// regcompW ... regfreeW.  Include it after <gtest/gtest.h> (see
// system_regex_names.hpp).
#ifndef MORVIK_TEST_C_API_HPP
#define MORVIK_TEST_C_API_HPP

#include "system_regex_names.hpp"

#include <morvik/cregex.hpp>

#include <cstddef>

namespace morvik_test {

template <class charT>
struct c_api;

template <>
struct c_api<char> {
   typedef char             char_type;
   typedef morvik::regex_tA record;
   static int comp(record* e, const char* p, int f) { return morvik::regcompA(e, p, f); }
   static int exec(const record* e, const char* b, morvik::regsize_t n, morvik::regmatch_t* a, int f)
   {
      return morvik::regexecA(e, b, n, a, f);
   }
   static std::size_t error(int c, const record* e, char* b, morvik::regsize_t n)
   {
      return morvik::regerrorA(c, e, b, n);
   }
   static void free(record* e) { morvik::regfreeA(e); }
};

template <>
struct c_api<wchar_t> {
   typedef wchar_t          char_type;
   typedef morvik::regex_tW record;
   static int comp(record* e, const wchar_t* p, int f) { return morvik::regcompW(e, p, f); }
   static int exec(const record* e, const wchar_t* b, morvik::regsize_t n, morvik::regmatch_t* a, int f)
   {
      return morvik::regexecW(e, b, n, a, f);
   }
   static std::size_t error(int c, const record* e, wchar_t* b, morvik::regsize_t n)
   {
      return morvik::regerrorW(c, e, b, n);
   }
   static void free(record* e) { morvik::regfreeW(e); }
};

} // namespace morvik_test

#endif
