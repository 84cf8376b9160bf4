/*
 * Syntax options.
 *
 * `regbase::flag_type_` holds every option bit with its fixed value; the
 * values cross the library's interfaces (the C functions pass them through)
 * so they are numbers, not merely distinct names.  The low two bits pick the
 * syntax group, bits 8..12 mean different things in the Perl and the basic
 * group, and the bits from 16 up mean the same everywhere.
 * `regex_constants` repeats the names users spell most often.
 *
 * Tested in tests/unit/flags_and_errors.cpp.
 */
#ifndef MORVIK_REGEX_V4_REGBASE_HPP
#define MORVIK_REGEX_V4_REGBASE_HPP

#include <cstdint>

namespace morvik {

class regbase {
public:
   enum flag_type_ : std::uint32_t {
      // syntax groups (value of the two low bits)
      perl_syntax_group  = 0,
      basic_syntax_group = 1,
      literal            = 2,
      main_option_type   = literal | basic_syntax_group,

      // Perl group, bits 8..12
      no_bk_refs = 1 << 8,
      no_perl_ex = 1 << 9,
      no_mod_m   = 1 << 10,
      mod_x      = 1 << 11,
      mod_s      = 1 << 12,
      no_mod_s   = 1 << 13,

      // basic group, bits 8..12
      no_char_classes = 1 << 8,
      no_intervals    = 1 << 9,
      bk_plus_qm      = 1 << 10,
      bk_vbar         = 1 << 11,
      emacs_ex        = 1 << 12,

      // every group
      no_escape_in_lists          = 1 << 16,
      newline_alt                 = 1 << 17,
      no_except                   = 1 << 18,
      failbit                     = 1 << 19,
      icase                       = 1 << 20,
      nocollate                   = 0,
      collate                     = 1 << 21,
      nosubs                      = 1 << 22,
      save_subexpression_location = 1 << 23,
      no_empty_expressions        = 1 << 24,
      optimize                    = 0,

      // dialect composites
      basic      = basic_syntax_group | collate | no_escape_in_lists,
      extended   = no_bk_refs | collate | no_perl_ex | no_escape_in_lists,
      normal     = 0,
      emacs      = basic_syntax_group | collate | emacs_ex | bk_vbar,
      awk        = no_bk_refs | collate | no_perl_ex,
      grep       = basic | newline_alt,
      egrep      = extended | newline_alt,
      sed        = basic,
      perl       = normal,
      ECMAScript = normal,
      JavaScript = normal,
      JScript    = normal
   };
   typedef std::uint32_t flag_type;

   // Search strategy chosen by the start-map analysis.
   enum restart_info {
      restart_any       = 0,
      restart_word      = 1,
      restart_line      = 2,
      restart_buf       = 3,
      restart_continue  = 4,
      restart_lit       = 5,
      restart_fixed_lit = 6,
      restart_count     = 7
   };
};

namespace regex_constants {

enum flag_type_ : std::uint32_t {
   no_except                   = regbase::no_except,
   failbit                     = regbase::failbit,
   literal                     = regbase::literal,
   icase                       = regbase::icase,
   nocollate                   = regbase::nocollate,
   collate                     = regbase::collate,
   nosubs                      = regbase::nosubs,
   optimize                    = regbase::optimize,
   bk_plus_qm                  = regbase::bk_plus_qm,
   bk_vbar                     = regbase::bk_vbar,
   no_intervals                = regbase::no_intervals,
   no_char_classes             = regbase::no_char_classes,
   no_escape_in_lists          = regbase::no_escape_in_lists,
   no_mod_m                    = regbase::no_mod_m,
   mod_x                       = regbase::mod_x,
   mod_s                       = regbase::mod_s,
   no_mod_s                    = regbase::no_mod_s,
   save_subexpression_location = regbase::save_subexpression_location,
   no_empty_expressions        = regbase::no_empty_expressions,

   basic      = regbase::basic,
   extended   = regbase::extended,
   normal     = regbase::normal,
   emacs      = regbase::emacs,
   awk        = regbase::awk,
   grep       = regbase::grep,
   egrep      = regbase::egrep,
   sed        = basic,
   perl       = normal,
   ECMAScript = normal,
   JavaScript = normal,
   JScript    = normal
};
typedef std::uint32_t syntax_option_type;

} // namespace regex_constants
} // namespace morvik

#endif
