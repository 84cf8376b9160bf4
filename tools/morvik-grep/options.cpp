/*
 * Command-line reading.  One table maps every long option to its short
 * letter (or to a letter-less code for the long-only ones), so bundled
 * short options, --name=value and --name value all end in one switch.
 */
#include "options.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace morvik_grep {

namespace {

// Codes of the long-only options, outside the range of option letters.
enum long_only {
   opt_awk = 256,
   opt_egrep,
   opt_emacs,
   opt_colour,
   opt_replace,
   opt_format,
   opt_help,
   opt_version
};

enum argument_kind { no_argument, required_argument, optional_argument };

struct long_option {
   const char*   name;
   argument_kind kind;
   int           code;
};

const long_option long_options[] = {
   {"perl-regexp", no_argument, 'P'},
   {"extended-regexp", no_argument, 'E'},
   {"basic-regexp", no_argument, 'G'},
   {"fixed-strings", no_argument, 'F'},
   {"awk", no_argument, opt_awk},
   {"egrep", no_argument, opt_egrep},
   {"emacs", no_argument, opt_emacs},
   {"ignore-case", no_argument, 'i'},
   {"invert-match", no_argument, 'v'},
   {"line-number", no_argument, 'n'},
   {"count", no_argument, 'c'},
   {"files-with-matches", no_argument, 'l'},
   {"files-without-match", no_argument, 'L'},
   {"only-matching", no_argument, 'o'},
   {"word-regexp", no_argument, 'w'},
   {"line-regexp", no_argument, 'x'},
   {"quiet", no_argument, 'q'},
   {"silent", no_argument, 'q'},
   {"max-count", required_argument, 'm'},
   {"with-filename", no_argument, 'H'},
   {"no-filename", no_argument, 'h'},
   {"recursive", no_argument, 'r'},
   {"regexp", required_argument, 'e'},
   {"file", required_argument, 'f'},
   {"jobs", required_argument, 'j'},
   {"color", optional_argument, opt_colour},
   {"colour", optional_argument, opt_colour},
   {"replace", required_argument, opt_replace},
   {"format", required_argument, opt_format},
   {"help", no_argument, opt_help},
   {"version", no_argument, opt_version},
};

// Short letters; those followed by ':' take an argument.
const char short_options[] = "PEGFivnclLowxqm:Hhre:f:j:";

bool short_takes_argument(char c, bool& known)
{
   const char* p = c ? std::strchr(short_options, c) : nullptr;
   known = p != nullptr && c != ':';
   return known && p[1] == ':';
}

bool read_count(const char* text, long low, long high, long& value)
{
   if (!*text)
      return false;
   char* end = nullptr;
   errno = 0;
   const long v = std::strtol(text, &end, 10);
   if (errno != 0 || *end != '\0' || v < low || v > high)
      return false;
   value = v;
   return true;
}

// Applies one option; false (with `message` set) when its value is bad.
bool apply(int code, const char* value, options& opt, std::string& message, parse_outcome& outcome)
{
   namespace rc = morvik::regex_constants;
   switch (code) {
   case 'P': opt.syntax = dialect::perl; break;
   case 'E': opt.syntax = dialect::extended; break;
   case 'G': opt.syntax = dialect::basic; break;
   case 'F': opt.syntax = dialect::literal; break;
   case opt_awk: opt.syntax = dialect::awk; break;
   case opt_egrep: opt.syntax = dialect::egrep; break;
   case opt_emacs: opt.syntax = dialect::emacs; break;
   case 'i': opt.icase = true; break;
   case 'v': opt.invert = true; break;
   case 'n': opt.line_numbers = true; break;
   case 'c': opt.count = true; break;
   case 'l': opt.files_with_matches = true; opt.files_without_match = false; break;
   case 'L': opt.files_without_match = true; opt.files_with_matches = false; break;
   case 'o': opt.only_matching = true; break;
   case 'w': opt.word = true; break;
   case 'x': opt.whole_line = true; break;
   case 'q': opt.quiet = true; break;
   case 'H': opt.with_filename = 1; break;
   case 'h': opt.with_filename = 0; break;
   case 'r': opt.recursive = true; break;
   case 'm':
      if (!read_count(value, 0, 2147483647L, opt.max_count)) {
         message = std::string("invalid max count '") + value + "'";
         return false;
      }
      break;
   case 'j': {
      // More threads than this only queue on the same cores.
      long n = 0;
      if (!read_count(value, 1, 256, n)) {
         message = std::string("invalid number of jobs '") + value + "' (1 to 256)";
         return false;
      }
      opt.jobs = static_cast<unsigned>(n);
      break;
   }
   case 'e':
      opt.patterns.push_back(value);
      opt.patterns_given = true;
      break;
   case 'f':
      opt.pattern_files.push_back(value);
      opt.patterns_given = true;
      break;
   case opt_colour:
      if (!value || !std::strcmp(value, "auto") || !std::strcmp(value, "tty") || !std::strcmp(value, "if-tty"))
         opt.colour = colour_mode::automatic;
      else if (!std::strcmp(value, "always") || !std::strcmp(value, "yes") || !std::strcmp(value, "force"))
         opt.colour = colour_mode::always;
      else if (!std::strcmp(value, "never") || !std::strcmp(value, "no") || !std::strcmp(value, "none"))
         opt.colour = colour_mode::never;
      else {
         message = std::string("invalid argument '") + value + "' for '--color' (auto, always or never)";
         return false;
      }
      break;
   case opt_replace:
      opt.replace = true;
      opt.format  = value;
      break;
   case opt_format:
      if (!std::strcmp(value, "perl"))
         opt.format_flags = rc::format_perl;
      else if (!std::strcmp(value, "sed"))
         opt.format_flags = rc::format_sed;
      else if (!std::strcmp(value, "all"))
         opt.format_flags = rc::format_all;
      else if (!std::strcmp(value, "literal"))
         opt.format_flags = rc::format_literal;
      else {
         message = std::string("invalid argument '") + value + "' for '--format' (perl, sed, all or literal)";
         return false;
      }
      break;
   case opt_help: outcome = parse_outcome::help; break;
   case opt_version: outcome = parse_outcome::version; break;
   default: message = "internal error: unhandled option"; return false;
   }
   return true;
}

} // namespace

parse_outcome parse_command_line(int argc, const char* const* argv, options& opt, std::string& message)
{
   parse_outcome outcome = parse_outcome::run;
   std::vector<std::string> words;
   int i = 1;
   for (; i < argc; ++i) {
      const char* arg = argv[i];
      if (!std::strcmp(arg, "--")) {
         ++i;
         break;
      }
      if (arg[0] == '-' && arg[1] == '-') {
         const char* name = arg + 2;
         const char* eq = std::strchr(name, '=');
         const std::size_t len = eq ? static_cast<std::size_t>(eq - name) : std::strlen(name);
         // An unambiguous prefix names an option, as getopt_long allows.
         const long_option* found = nullptr;
         bool ambiguous = false;
         for (const long_option& o : long_options) {
            if (std::strncmp(o.name, name, len) != 0)
               continue;
            if (o.name[len] == '\0') {
               found = &o;
               ambiguous = false;
               break;
            }
            if (found && found->code != o.code)
               ambiguous = true;
            found = found ? found : &o;
         }
         if (!found || ambiguous) {
            message = std::string(ambiguous ? "option '" : "unrecognized option '") + arg +
                      (ambiguous ? "' is ambiguous" : "'");
            return parse_outcome::error;
         }
         const char* value = nullptr;
         if (found->kind == no_argument && eq) {
            message = std::string("option '--") + found->name + "' doesn't allow an argument";
            return parse_outcome::error;
         }
         if (eq)
            value = eq + 1;
         else if (found->kind == required_argument) {
            if (i + 1 >= argc) {
               message = std::string("option '--") + found->name + "' requires an argument";
               return parse_outcome::error;
            }
            value = argv[++i];
         }
         if (!apply(found->code, value, opt, message, outcome))
            return parse_outcome::error;
         continue;
      }
      if (arg[0] == '-' && arg[1] != '\0') {
         for (const char* p = arg + 1; *p; ++p) {
            bool known = false;
            const bool takes = short_takes_argument(*p, known);
            if (!known) {
               message = std::string("invalid option -- '") + *p + "'";
               return parse_outcome::error;
            }
            const char* value = nullptr;
            if (takes) {
               if (p[1])
                  value = p + 1;
               else if (i + 1 < argc)
                  value = argv[++i];
               else {
                  message = std::string("option requires an argument -- '") + *p + "'";
                  return parse_outcome::error;
               }
            }
            if (!apply(*p, value, opt, message, outcome))
               return parse_outcome::error;
            if (takes)
               break;
         }
         continue;
      }
      words.push_back(arg);
   }
   for (; i < argc; ++i)
      words.push_back(argv[i]);
   if (outcome != parse_outcome::run)
      return outcome;

   std::size_t first_operand = 0;
   if (!opt.patterns_given) {
      if (words.empty()) {
         message = "no pattern given";
         return parse_outcome::error;
      }
      opt.patterns.push_back(words[0]);
      first_operand = 1;
   }
   opt.operands.assign(words.begin() + static_cast<std::ptrdiff_t>(first_operand), words.end());
   return parse_outcome::run;
}

const char* usage_text()
{
   return "Usage: morvik-grep [OPTION]... PATTERNS [FILE]...\n"
          "Search for PATTERNS in each FILE (standard input when no FILE is given or FILE is -).\n"
          "Example: morvik-grep -i -n 'hello world' menu.h main.c\n"
          "\n"
          "Pattern syntax:\n"
          "  -P, --perl-regexp         Perl syntax (the default)\n"
          "  -E, --extended-regexp     POSIX extended syntax\n"
          "  -G, --basic-regexp        POSIX basic syntax\n"
          "  -F, --fixed-strings       PATTERNS are literal strings\n"
          "      --awk, --egrep, --emacs  the awk, egrep and emacs variants\n"
          "  -e, --regexp=PATTERNS     use PATTERNS (repeatable; each one is an alternative)\n"
          "  -f, --file=FILE           take PATTERNS from FILE, one a line\n"
          "  -i, --ignore-case         ignore case\n"
          "  -w, --word-regexp         match only whole words\n"
          "  -x, --line-regexp         match only whole lines\n"
          "\n"
          "Output:\n"
          "  -v, --invert-match        select the lines that do not match\n"
          "  -n, --line-number         print line numbers\n"
          "  -c, --count               print only a count of selected lines per file\n"
          "  -l, --files-with-matches  print only the names of files with selected lines\n"
          "  -L, --files-without-match print only the names of files without selected lines\n"
          "  -o, --only-matching       print only the matched parts of lines\n"
          "  -q, --quiet, --silent     print nothing; the exit status tells\n"
          "  -m, --max-count=NUM       stop each file after NUM selected lines\n"
          "  -H, --with-filename       print the file name with each output line\n"
          "  -h, --no-filename         never print file names\n"
          "      --color[=WHEN]        colour matches, names and numbers: never, always or auto\n"
          "                            (auto, the default: only on a terminal)\n"
          "      --replace=FORMAT      print selected lines with each match replaced by FORMAT\n"
          "      --format=DIALECT      FORMAT's dialect: perl (default), sed, all or literal\n"
          "\n"
          "Files:\n"
          "  -r, --recursive           search directories and wildcards ('src/*.cpp')\n"
          "                            recursively, sub-directories first\n"
          "  -j, --jobs=N              search files on N threads (output keeps the file order)\n"
          "\n"
          "      --help                print this help and exit\n"
          "      --version             print the version and exit\n"
          "\n"
          "A file with a NUL byte in its first 32 KiB is binary: for it a selected line is reported\n"
          "as \"Binary file NAME matches\".  Exit status: 0 if a line was selected (with -L too),\n"
          "1 if none was, 2 if an error occurred (0 with -q when a line was selected).\n";
}

#ifndef MORVIK_GREP_VERSION
#define MORVIK_GREP_VERSION "unknown"
#endif

const char* version_text()
{
   return "morvik-grep (morvik regex) " MORVIK_GREP_VERSION "\n";
}

} // namespace morvik_grep
