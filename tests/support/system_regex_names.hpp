// GoogleTest includes the system <regex.h> on Linux, whose REG_ macros carry
// the names of the library's REG_ constants (and other values).  A test of
// the C functions includes this after <gtest/gtest.h> and before
// <morvik/cregex.hpp>, and writes its code inside namespace morvik, so that
// the names it uses are the library's and not the system's (regoff_t and
// regmatch_t exist at global scope too).
#ifndef MORVIK_TEST_SYSTEM_REGEX_NAMES_HPP
#define MORVIK_TEST_SYSTEM_REGEX_NAMES_HPP

#undef REG_EXTENDED
#undef REG_ICASE
#undef REG_NEWLINE
#undef REG_NOSUB
#undef REG_NOTBOL
#undef REG_NOTEOL
#undef REG_STARTEND
#undef REG_ENOSYS
#undef REG_NOERROR
#undef REG_NOMATCH
#undef REG_BADPAT
#undef REG_ECOLLATE
#undef REG_ECTYPE
#undef REG_EESCAPE
#undef REG_ESUBREG
#undef REG_EBRACK
#undef REG_EPAREN
#undef REG_EBRACE
#undef REG_BADBR
#undef REG_ERANGE
#undef REG_ESPACE
#undef REG_BADRPT
#undef REG_EEND
#undef REG_ESIZE
#undef REG_ERPAREN

#endif
