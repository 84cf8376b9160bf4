/*
 * The C-callable, POSIX-style functions (regcompA ... regfreeW) and, for
 * C++ clients, the RegEx class.  The C part of this header compiles as C99.
 */
#ifndef MORVIK_CREGEX_HPP
#define MORVIK_CREGEX_HPP

#include <morvik/regex/config.hpp>
#include <morvik/regex/v4/cregex.hpp>

#endif
