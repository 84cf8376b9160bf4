/*
 * regex_error: the exception a failed compile throws.  It carries the error
 * code and the offset in the pattern (in characters) where the error was
 * found, and its what() text is the full message, context marker included.
 *
 * Tested in tests/unit/flags_and_errors.cpp.
 */
#ifndef MORVIK_REGEX_PATTERN_EXCEPT_HPP
#define MORVIK_REGEX_PATTERN_EXCEPT_HPP

#include <morvik/regex/config.hpp>
#include <morvik/regex/v4/error_type.hpp>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace morvik {

#ifdef _MSC_VER
#pragma warning(push)
#pragma warning(disable : 4275) // exported class derived from a standard one
#endif

class MORVIK_REGEX_DECL regex_error : public std::runtime_error {
public:
   explicit regex_error(const std::string& s,
                        regex_constants::error_type err = regex_constants::error_unknown,
                        std::ptrdiff_t pos = 0);
   explicit regex_error(regex_constants::error_type err);
   ~regex_error() noexcept override;

   regex_constants::error_type code() const { return m_error_code; }
   std::ptrdiff_t position() const { return m_position; }
   void raise() const;

private:
   regex_constants::error_type m_error_code; // the error code
   std::ptrdiff_t              m_position;   // offset in the pattern, 0 when unknown
};

typedef regex_error bad_pattern;
typedef regex_error bad_expression;

namespace re_detail {

// Message of an error code; codes outside 0..21 give "Unknown error.".
MORVIK_REGEX_DECL const char* get_default_error_string(regex_constants::error_type n);

// Throws a copy of `e`; kept out of line so every throw site stays small.
[[noreturn]] MORVIK_REGEX_DECL void raise_runtime_error(const std::runtime_error& e);

// Throws std::logic_error when match_extra and match_posix are combined.
MORVIK_REGEX_DECL void verify_options(std::uint32_t flags, std::uint32_t mf);

// Throws std::runtime_error with the traits' text for the code (the
// matcher's resource limits), not regex_error.
template <class traits>
[[noreturn]] void raise_error(const traits& t, regex_constants::error_type code)
{
   std::runtime_error e(t.error_string(code));
   raise_runtime_error(e);
}

} // namespace re_detail

#ifdef _MSC_VER
#pragma warning(pop)
#endif

} // namespace morvik

#endif
