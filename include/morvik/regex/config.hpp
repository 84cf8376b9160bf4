/*
 * Build configuration shared by every header of the library.
 *
 * MORVIK_REGEX_DECL marks the few declarations that leave the shared
 * libraries; everything else is built with hidden visibility.  When the
 * library itself is compiled MORVIK_REGEX_SOURCE is defined (by the build),
 * which turns the mark into an export; clients see an import on Windows and
 * a plain default-visibility declaration elsewhere.  A client that compiles
 * the sources into its own program defines MORVIK_REGEX_STATIC, which makes
 * the mark empty.
 */
#ifndef MORVIK_REGEX_CONFIG_HPP
#define MORVIK_REGEX_CONFIG_HPP

#if defined(MORVIK_REGEX_STATIC)
#  define MORVIK_REGEX_DECL
#elif defined(_WIN32) || defined(__CYGWIN__)
#  if defined(MORVIK_REGEX_SOURCE)
#    define MORVIK_REGEX_DECL __declspec(dllexport)
#  else
#    define MORVIK_REGEX_DECL __declspec(dllimport)
#  endif
#elif defined(__GNUC__) || defined(__clang__)
#  define MORVIK_REGEX_DECL __attribute__((visibility("default")))
#else
#  define MORVIK_REGEX_DECL
#endif

/* Calling convention of the C functions; empty on every target we build. */
#define MORVIK_REGEX_CCALL

#endif /* MORVIK_REGEX_CONFIG_HPP */
