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

// What a binary input yields (--binary-files, -a, -I).
enum class binary_mode { binary, text, without_match };

// The SGR parameters of each coloured part, as GREP_COLORS names them; an
// empty one leaves that part uncoloured.  The defaults are GNU grep's.
struct colour_caps {
   std::string selected_match = "01;31"; // ms: a match in a selected line (mt sets ms and mc)
   std::string context_match  = "01;31"; // mc: a match in a context line
   std::string selected_line;            // sl: the rest of a selected line
   std::string context_line;             // cx: the rest of a context line
   std::string file_name      = "35";    // fn
   std::string line_number    = "32";    // ln
   std::string byte_offset    = "32";    // bn
   std::string separator      = "36";    // se: ':', '-', '=' and the group separator
   bool        reverse        = false;   // rv: with -v, sl and cx trade places
   bool        no_erase       = false;   // ne: no \33[K after each coloured part
};

// One --include (search only files named so) or --exclude (skip them);
// their order decides between them (file_filter).
struct name_glob {
   std::string pattern;
   bool        include;
};

// Applies a GREP_COLORS value ("ms=01;31:fn=35:ne") to `caps` the way GNU
// grep reads it: unknown names are skipped; a malformed entry (empty name,
// a second '=', a value with anything but digits and ';') ends the reading
// silently, keeping the entries before it.
void read_grep_colours(const char* text, colour_caps& caps);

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
   long                                   after_context       = 0;     // -A, else -C or -NUM
   long                                   before_context      = 0;     // -B, else -C or -NUM
   bool                                   context_asked       = false; // some -A, -B, -C or -NUM, 0 too: groups are separated
   std::string                            group_separator     = "--";  // --group-separator, between context groups
   bool                                   group_separators    = true;  // false: --no-group-separator
   std::vector<name_glob>                 file_globs;                  // --include and --exclude, in the order given
   std::vector<std::string>               exclude_dir;                 // --exclude-dir: skip directories named so
   bool                                   no_messages         = false; // -s: no message for missing or unreadable files
   bool                                   byte_offset         = false; // -b: print each line's (with -o, match's) offset
   bool                                   null_after_name     = false; // -Z: a NUL, not ':', after a file name
   bool                                   null_data           = false; // -z: lines end with NUL, not line feed
   std::string                            label = "(standard input)";  // --label: the name of standard input
   binary_mode                            binary_files = binary_mode::binary; // --binary-files, -a, -I
   bool                                   line_buffered       = false; // --line-buffered: flush after each line
   int                                    with_filename       = -1;    // -H 1, -h 0, -1: decided by the operands
   colour_mode                            colour              = colour_mode::automatic;
   colour_caps                            colours;                     // GREP_COLORS over the defaults
   std::vector<std::string>               patterns;                    // -e and the first operand
   std::vector<std::string>               pattern_files;               // -f
   bool                                   patterns_given      = false; // any -e or -f
   bool                                   replace             = false; // --replace given
   std::string                            format;                      // its format string
   morvik::regex_constants::match_flag_type format_flags = morvik::regex_constants::format_perl;
   unsigned                               jobs                = 1;     // -j
   std::vector<std::string>               operands;                    // files, directories, wildcards, "-"
   bool                                   utf8                = false; // a UTF-8 locale: patterns and text are UTF-8 (utf8_locale)
};

enum class parse_outcome { run, help, version, error };

// Reads argv in the GNU manner: short options may be bundled (-inH) and
// take their argument attached or as the next word (-m5, -m 5), long ones
// as --name=value or --name value; "--" ends the options; -NUM is -C NUM
// (its digits run on through one word: -1n2 is -n -C 12, as in GNU grep).
// GREP_COLORS is read from the environment here too.  On error `message`
// holds the reason (without the program name).
parse_outcome parse_command_line(int argc, const char* const* argv, options& opt, std::string& message);

const char* usage_text();
const char* version_text();

} // namespace morvik_grep

#endif
