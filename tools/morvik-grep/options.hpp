/*
 * morvik-grep's command line: what the user asked for, read once by
 * parse_command_line and never changed afterwards (the search threads share
 * one options object read-only).
 */
#ifndef MORVIK_GREP_OPTIONS_HPP
#define MORVIK_GREP_OPTIONS_HPP

#include <morvik/regex.hpp>

#include <string>
#include <vector>

namespace morvik_grep {

enum class dialect { perl, extended, basic, literal, awk, egrep, emacs };

enum class colour_mode { never, always, automatic };

struct options {
   dialect                                syntax              = dialect::perl;
   bool                                   icase               = false; // -i
   bool                                   invert              = false; // -v
   bool                                   line_numbers        = false; // -n
   bool                                   count               = false; // -c
   bool                                   files_with_matches  = false; // -l
   bool                                   files_without_match = false; // -L
   bool                                   only_matching       = false; // -o
   bool                                   word                = false; // -w
   bool                                   whole_line          = false; // -x
   bool                                   quiet               = false; // -q
   bool                                   recursive           = false; // -r
   long                                   max_count           = -1;    // -m; negative: no limit
   int                                    with_filename       = -1;    // -H 1, -h 0, -1: decided by the operands
   colour_mode                            colour              = colour_mode::automatic;
   std::vector<std::string>               patterns;                    // -e and the first operand
   std::vector<std::string>               pattern_files;               // -f
   bool                                   patterns_given      = false; // any -e or -f
   bool                                   replace             = false; // --replace given
   std::string                            format;                      // its format string
   morvik::regex_constants::match_flag_type format_flags = morvik::regex_constants::format_perl;
   unsigned                               jobs                = 1;     // -j
   std::vector<std::string>               operands;                    // files, directories, wildcards, "-"
};

enum class parse_outcome { run, help, version, error };

// Reads argv in the GNU manner: short options may be bundled (-inH) and
// take their argument attached or as the next word (-m5, -m 5), long ones
// as --name=value or --name value; "--" ends the options.  On error
// `message` holds the reason (without the program name).
parse_outcome parse_command_line(int argc, const char* const* argv, options& opt, std::string& message);

const char* usage_text();
const char* version_text();

} // namespace morvik_grep

#endif
