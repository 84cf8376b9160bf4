/*
 * Error codes.  The numbers are part of the interface: the C functions map
 * them to their REG_ codes and the RegEx class returns them.
 *
 * Tested in tests/unit/flags_and_errors.cpp.
 */
#ifndef MORVIK_REGEX_V4_ERROR_TYPE_HPP
#define MORVIK_REGEX_V4_ERROR_TYPE_HPP

namespace morvik {
namespace regex_constants {

// A fixed underlying type: any int is a valid value (codes outside the
// table read as error_unknown), never undefined behaviour.
enum error_type : int {
   error_ok             = 0,
   error_no_match       = 1,
   error_bad_pattern    = 2,
   error_collate        = 3,
   error_ctype          = 4,
   error_escape         = 5,
   error_backref        = 6,
   error_brack          = 7,
   error_paren          = 8,
   error_brace          = 9,
   error_badbrace       = 10,
   error_range          = 11,
   error_space          = 12,
   error_badrepeat      = 13,
   error_end            = 14,
   error_size           = 15,
   error_right_paren    = 16,
   error_empty          = 17,
   error_complexity     = 18,
   error_stack          = 19,
   error_perl_extension = 20,
   error_unknown        = 21
};

} // namespace regex_constants
} // namespace morvik

#endif
