/*
 * Syntax types: the roles a pattern character can play.
 *
 * The parser never looks at a character itself; it asks the traits for the
 * character's syntax type (outside an escape) or escape syntax type (after
 * a backslash) and compares the answer with these constants.  A traits
 * class with other tables changes which characters play a role, never the
 * parser's logic.  Several names share one value because the two questions
 * use one numbering; 0 always means "an ordinary character".
 *
 * Tested in tests/unit/traits_defaults.cpp (the default roles),
 * tests/unit/cpp_traits.cpp (a locale's).
 */
#ifndef MORVIK_REGEX_V4_SYNTAX_TYPE_HPP
#define MORVIK_REGEX_V4_SYNTAX_TYPE_HPP

namespace morvik {
namespace regex_constants {

typedef unsigned char syntax_type;
typedef syntax_type   escape_syntax_type;

constexpr syntax_type syntax_char        = 0;
constexpr syntax_type syntax_open_mark   = 1;
constexpr syntax_type syntax_close_mark  = 2;
constexpr syntax_type syntax_dollar      = 3;
constexpr syntax_type syntax_caret       = 4;
constexpr syntax_type syntax_dot         = 5;
constexpr syntax_type syntax_star        = 6;
constexpr syntax_type syntax_plus        = 7;
constexpr syntax_type syntax_question    = 8;
constexpr syntax_type syntax_open_set    = 9;
constexpr syntax_type syntax_close_set   = 10;
constexpr syntax_type syntax_or          = 11;
constexpr syntax_type syntax_escape      = 12;
constexpr syntax_type syntax_hash        = 13;
constexpr syntax_type syntax_dash        = 14;
constexpr syntax_type syntax_open_brace  = 15;
constexpr syntax_type syntax_close_brace = 16;
constexpr syntax_type syntax_digit       = 17;
constexpr syntax_type syntax_newline     = 26;
constexpr syntax_type syntax_comma       = 27;
constexpr syntax_type syntax_colon       = 36;
constexpr syntax_type syntax_equal       = 37;
constexpr syntax_type syntax_not         = 53;

// Not a type: the number of values, for tables indexed by syntax type.
constexpr syntax_type syntax_max = 60;

constexpr escape_syntax_type escape_type_word_assert       = 18;
constexpr escape_syntax_type escape_type_not_word_assert   = 19;
constexpr escape_syntax_type escape_type_control_f         = 29;
constexpr escape_syntax_type escape_type_control_n         = 30;
constexpr escape_syntax_type escape_type_control_r         = 31;
constexpr escape_syntax_type escape_type_control_t         = 32;
constexpr escape_syntax_type escape_type_control_v         = 33;
constexpr escape_syntax_type escape_type_hex               = 34;
constexpr escape_syntax_type escape_type_ascii_control     = 35;
constexpr escape_syntax_type escape_type_unicode           = 0;
constexpr escape_syntax_type escape_type_identity          = 0;
constexpr escape_syntax_type escape_type_backref           = syntax_digit;
constexpr escape_syntax_type escape_type_decimal           = syntax_digit;
constexpr escape_syntax_type escape_type_class             = 22;
constexpr escape_syntax_type escape_type_not_class         = 23;

// Extensions beyond the POSIX escapes.
constexpr escape_syntax_type escape_type_left_word         = 20;
constexpr escape_syntax_type escape_type_right_word        = 21;
constexpr escape_syntax_type escape_type_start_buffer      = 24;
constexpr escape_syntax_type escape_type_end_buffer        = 25;
constexpr escape_syntax_type escape_type_control_a         = 28;
constexpr escape_syntax_type escape_type_e                 = 38;
constexpr escape_syntax_type escape_type_E                 = 47;
constexpr escape_syntax_type escape_type_Q                 = 48;
constexpr escape_syntax_type escape_type_X                 = 49;
constexpr escape_syntax_type escape_type_C                 = 50;
constexpr escape_syntax_type escape_type_Z                 = 51;
constexpr escape_syntax_type escape_type_G                 = 52;
constexpr escape_syntax_type escape_type_property          = 54;
constexpr escape_syntax_type escape_type_not_property      = 55;
constexpr escape_syntax_type escape_type_named_char        = 56;
constexpr escape_syntax_type escape_type_extended_backref  = 57;
constexpr escape_syntax_type escape_type_reset_start_mark  = 58;
constexpr escape_syntax_type escape_type_line_ending       = 59;

} // namespace regex_constants
} // namespace morvik

#endif
