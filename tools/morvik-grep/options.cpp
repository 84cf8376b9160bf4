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
   // The codes below count up from 256, above any value an unsigned char can hold, so one int can
   // carry either a letter or one of these into apply()'s switch without a clash.
   opt_awk = 256,
   opt_egrep,
   opt_emacs,
   opt_colour,
   opt_replace,
   opt_format,
   opt_help,
   opt_version,
   opt_group_separator,
   opt_no_group_separator,
   opt_include,
   opt_exclude,
   opt_exclude_dir,
   opt_label,
   opt_binary_files,
   opt_line_buffered
};

// An optional argument counts only in the --name=value form: in "--color always" the word "always"
// is left over and becomes a pattern or a file name.
enum argument_kind { no_argument, required_argument, optional_argument };

// Rows may share a code, which makes their names synonyms: "quiet" and "silent" both give 'q'. The
// ambiguity test in parse_command_line compares codes, not names, for that reason.
struct long_option {
   const char*   name;
   argument_kind kind;
   int           code;
};

// A new row needs a matching case in apply(), or using the option ends in its "internal error"
// message. Row order does not decide which option a prefix names, since prefixes of options with
// different codes are refused and an exact name wins wherever it stands.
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
   {"after-context", required_argument, 'A'},
   {"before-context", required_argument, 'B'},
   {"context", required_argument, 'C'},
   {"group-separator", required_argument, opt_group_separator},
   {"no-group-separator", no_argument, opt_no_group_separator},
   {"include", required_argument, opt_include},
   {"exclude", required_argument, opt_exclude},
   {"exclude-dir", required_argument, opt_exclude_dir},
   {"no-messages", no_argument, 's'},
   {"byte-offset", no_argument, 'b'},
   {"null", no_argument, 'Z'},
   {"null-data", no_argument, 'z'},
   {"label", required_argument, opt_label},
   {"binary-files", required_argument, opt_binary_files},
   {"text", no_argument, 'a'},
   {"line-buffered", no_argument, opt_line_buffered},
   {"help", no_argument, opt_help},
   {"version", no_argument, opt_version},
};

// Short letters; those followed by ':' take an argument.
const char short_options[] = "PEGFivnclLowxqm:Hhre:f:j:A:B:C:sbZzaI";

// Sets `known` to whether c is an option letter at all, and returns whether it takes a value. An
// unknown letter returns false too, so the caller has to look at `known` first.
bool short_takes_argument(char c, bool& known)
{
   // strchr would find the terminating NUL for c == 0, hence the test before it. The ':' is in the
   // string only as a marker, so it is refused as a letter on the next line.
   const char* p = c ? std::strchr(short_options, c) : nullptr;
   known = p != nullptr && c != ':';
   return known && p[1] == ':';
}

// Strict reading for a number with a fixed range: white space alone, trailing characters, overflow
// and values outside [low, high] all fail, and `value` is then left as it was.
bool read_count(const char* text, long low, long high, long& value)
{
   if (!*text)
      return false;
   char* end = nullptr;
   // strtol sets errno on overflow but does not clear it on success, so a value left from an
   // earlier call would make a good number look bad.
   errno = 0;
   const long v = std::strtol(text, &end, 10);
   if (errno != 0 || *end != '\0' || v < low || v > high)
      return false;
   value = v;
   return true;
}

// A decimal number as GNU grep reads counts: leading white space and a
// sign allowed, nothing after the digits.  A number beyond the range of
// long is clamped to its end (`value` is then LONG_MAX or LONG_MIN).
bool read_decimal(const char* text, long& value)
{
   char* end = nullptr;
   errno = 0;
   const long v = std::strtol(text, &end, 10);
   // With no digits at all strtol leaves `end` at the start of the text. The first test is what
   // refuses an empty string, where *end is '\0' and the second test alone would let it pass as 0.
   if (end == text || *end != '\0')
      return false;
   // strtol has clamped an overflow already; ERANGE is no error here.
   value = v;
   return true;
}

// A context length (-A, -B, -C, -NUM): zero or more; "too large" is as
// good as no limit.
bool read_context(const char* text, long& value, std::string& message)
{
   long v = 0;
   // A number too large for long arrives here clamped to LONG_MAX and is accepted, while one below
   // the range arrives as LONG_MIN and fails as negative.
   if (!read_decimal(text, v) || v < 0) {
      message = std::string(text) + ": invalid context length argument";
      return false;
   }
   value = v;
   return true;
}

// Explicit -A and -B win over -C and -NUM, whatever their order.
struct context_request {
   // -1 stands for "not given" and cannot come from the user, as read_context refuses negative
   // numbers. A given 0 therefore stays distinct: -C 3 -A 0 yields 3 lines before and none after.
   long after    = -1;
   long before   = -1;
   long fallback = -1;
};

// Applies one option; false (with `message` set) when its value is bad.
bool apply(int code, const char* value, options& opt, context_request& context, std::string& message,
           parse_outcome& outcome)
{
   namespace rc = morvik::regex_constants;
   // Options are applied in command-line order straight into `opt`, so for a setting with one
   // field, such as the syntax, the last option wins: -E -F searches for literal strings.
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
   // -l and -L each clear the other's flag, so at most one of the two is set and the later one on
   // the command line decides.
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
      // Any negative count means no limit, as in GNU grep 3.8.
      if (!read_decimal(value, opt.max_count)) {
         message = std::string("invalid max count '") + value + "'";
         return false;
      }
      // Folding negatives into -1 leaves three cases for the rest of the tool: -1 for no limit, 0
      // for nothing to select, and a positive limit. A number beyond long has become LONG_MAX by
      // now and stays a limit.
      if (opt.max_count < 0)
         opt.max_count = -1;
      break;
   case 'A': return read_context(value, context.after, message);
   case 'B': return read_context(value, context.before, message);
   case 'C': return read_context(value, context.fallback, message);
   case opt_group_separator:
      opt.group_separator  = value;
      // Naming a separator also switches separators back on, so --no-group-separator followed by
      // --group-separator=X prints X, and the reverse order prints none.
      opt.group_separators = true;
      break;
   case opt_no_group_separator: opt.group_separators = false; break;
   // Includes and excludes share one list, told apart by the flag, which keeps the order in which
   // they were given relative to each other. Directory globs go to a list of their own.
   case opt_include: opt.file_globs.push_back(name_glob{value, true}); break;
   case opt_exclude: opt.file_globs.push_back(name_glob{value, false}); break;
   case opt_exclude_dir: opt.exclude_dir.push_back(value); break;
   case 's': opt.no_messages = true; break;
   case 'b': opt.byte_offset = true; break;
   case 'Z': opt.null_after_name = true; break;
   case 'z': opt.null_data = true; break;
   case opt_label: opt.label = value; break;
   // -a, -I and --binary-files write the same field, so the last of them on the command line
   // holds.
   case 'a': opt.binary_files = binary_mode::text; break;
   case 'I': opt.binary_files = binary_mode::without_match; break;
   case opt_binary_files:
      if (!std::strcmp(value, "binary"))
         opt.binary_files = binary_mode::binary;
      else if (!std::strcmp(value, "text"))
         opt.binary_files = binary_mode::text;
      else if (!std::strcmp(value, "without-match"))
         opt.binary_files = binary_mode::without_match;
      else {
         message = "unknown binary-files type";
         return false;
      }
      break;
   case opt_line_buffered: opt.line_buffered = true; break;
   case 'j': {
      // More threads than this only queue on the same cores.
      long n = 0;
      // The upper bound of 256 also makes the cast below lossless. Zero is refused, as is a number
      // with anything after it, such as "4x".
      if (!read_count(value, 1, 256, n)) {
         message = std::string("invalid number of jobs '") + value + "' (1 to 256)";
         return false;
      }
      opt.jobs = static_cast<unsigned>(n);
      break;
   }
   case 'e':
      opt.patterns.push_back(value);
      // A flag of its own, since looking for an empty pattern list would not do: with -f the
      // patterns are read only after parsing, and the file may turn out to hold none. The first
      // plain word must still be taken as a file name then.
      opt.patterns_given = true;
      break;
   case 'f':
      // Only the name is kept here; run() opens the file later. Patterns from -e thus come before
      // those from -f in the final list, whatever their order on the command line.
      opt.pattern_files.push_back(value);
      opt.patterns_given = true;
      break;
   case opt_colour:
      // `value` is null for a bare --color. "--color=" passes an empty string instead, which
      // matches no name below and is an error.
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
      // The flag tells an empty FORMAT, as in --replace=, from no --replace at all.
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
   // Only noted here: the remaining words are still read, so "--help --bogus" reports the bad
   // option instead of printing the help. If both --help and --version are given, the later one
   // wins.
   case opt_help: outcome = parse_outcome::help; break;
   case opt_version: outcome = parse_outcome::version; break;
   // Reached only if a code is added to the long table or a letter to short_options without a case
   // in this switch.
   default: message = "internal error: unhandled option"; return false;
   }
   return true;
}

} // namespace

// Walks the words once, passing each option to apply() and collecting the others in `words`, so
// options may follow file names. What depends on the whole line, namely the context lengths and
// whether the first word is the pattern, is settled after the walk. On an error `message` is set
// and `opt` may be partly filled.
parse_outcome parse_command_line(int argc, const char* const* argv, options& opt, std::string& message)
{
   parse_outcome outcome = parse_outcome::run;
   context_request context;
   std::string digits;   // the -NUM digits read so far
   // No option is read from word 0, the program name, so 0 can stand for "no digits yet".
   int digit_word = 0;   // the word they were read from
   std::vector<std::string> words;
   int i = 1;
   for (; i < argc; ++i) {
      const char* arg = argv[i];
      // The "--" itself is dropped and all words after it are taken as they are by the loop
      // further down. A "--" that is the value of an option, as in "-e --", is consumed with that
      // option and never gets here.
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
         // Looks for a full name and for prefixes in one pass. For "--file" the two "files-..."
         // rows come first and make it ambiguous, then the exact row "file" settles it;
         // "--files-with" fits both of those rows and nothing exactly, so it stays ambiguous.
         for (const long_option& o : long_options) {
            if (std::strncmp(o.name, name, len) != 0)
               continue;
            // The first `len` characters are known to agree, so a NUL at this place means that the
            // typed name is the whole name and not a prefix of it.
            if (o.name[len] == '\0') {
               found = &o;
               ambiguous = false;
               break;
            }
            // Two rows with one code are no conflict: "--colo" fits both "color" and "colour" and
            // is accepted.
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
         // An "=" supplies the value even when nothing follows it. Without one, only a required
         // argument reaches for the next word; an optional one stays null.
         if (eq)
            value = eq + 1;
         else if (found->kind == required_argument) {
            if (i + 1 >= argc) {
               message = std::string("option '--") + found->name + "' requires an argument";
               return parse_outcome::error;
            }
            // The next word is taken whatever it looks like, so "--regexp -x" searches for "-x".
            // Advancing i keeps the outer loop from reading that word again as an option.
            value = argv[++i];
         }
         if (!apply(found->code, value, opt, context, message, outcome))
            return parse_outcome::error;
         continue;
      }
      // A lone "-" has no letter after the dash, so it falls through to the plain words, where it
      // can name standard input.
      if (arg[0] == '-' && arg[1] != '\0') {
         for (const char* p = arg + 1; *p; ++p) {
            // Digits get here only when no option before them in the word takes a value: in "-A3"
            // the 3 belongs to -A, and the loop has ended by then.
            if (*p >= '0' && *p <= '9') {
               // Digits run on through the word, other letters between
               // them included; a leading zero is dropped so that a run of
               // zeros is not "too long".  More digits than a count of
               // 64 bits can have is an error, named by its first 21.
               if (digit_word != i || digits == "0")
                  digits.clear();
               digit_word = i;
               if (digits.size() == 21) {
                  message = digits + "...: invalid context length argument";
                  return parse_outcome::error;
               }
               digits += *p;
               // The length is set anew at each digit, so the last one leaves the full number. In
               // "-1n5" the fallback is 1, then 15; in "-1 -5" the second word starts afresh and
               // it ends as 5.
               if (!read_context(digits.c_str(), context.fallback, message))
                  return parse_outcome::error;
               continue;
            }
            bool known = false;
            const bool takes = short_takes_argument(*p, known);
            if (!known) {
               message = std::string("invalid option -- '") + *p + "'";
               return parse_outcome::error;
            }
            const char* value = nullptr;
            if (takes) {
               // The rest of the word is the value if there is any, otherwise the next word: "-m5"
               // and "-m 5" are the same, and in "-ie foo" the 'i' is a flag and "foo" the
               // pattern.
               if (p[1])
                  value = p + 1;
               else if (i + 1 < argc)
                  value = argv[++i];
               else {
                  message = std::string("option requires an argument -- '") + *p + "'";
                  return parse_outcome::error;
               }
            }
            if (!apply(*p, value, opt, context, message, outcome))
               return parse_outcome::error;
            // What followed the letter in this word, if anything, was its value and must not be
            // read as more options.
            if (takes)
               break;
         }
         continue;
      }
      words.push_back(arg);
   }
   // Without a "--" the first loop has run i up to argc, and this one does nothing.
   for (; i < argc; ++i)
      words.push_back(argv[i]);
   // Comes before the check for a pattern, so --help and --version work on their own.
   if (outcome != parse_outcome::run)
      return outcome;
   // For example, -C 3 -A 1 gives 1 line after and 3 before, and -A 1 alone gives none before.
   const long fallback = context.fallback < 0 ? 0 : context.fallback;
   opt.after_context   = context.after < 0 ? fallback : context.after;
   opt.before_context  = context.before < 0 ? fallback : context.before;
   // True even for a length of 0, as with -A 0, which the two lengths alone could not show.
   // plan_work() reads it and does not split files when context was asked for.
   opt.context_asked   = context.after >= 0 || context.before >= 0 || context.fallback >= 0;
   // Entries in the variable replace only the colours they name; the others keep the values
   // `opt.colours` already has.
   if (const char* colours = std::getenv("GREP_COLORS"))
      read_grep_colours(colours, opt.colours);

   std::size_t first_operand = 0;
   if (!opt.patterns_given) {
      if (words.empty()) {
         message = "no pattern given";
         return parse_outcome::error;
      }
      // Without -e or -f the first plain word is the pattern list and the files start at the
      // second. With either of them, all the plain words are operands.
      opt.patterns.push_back(words[0]);
      first_operand = 1;
   }
   opt.operands.assign(words.begin() + static_cast<std::ptrdiff_t>(first_operand), words.end());
   return parse_outcome::run;
}

// Reads "name=value" entries separated by colons, each applied when its end is reached. A
// malformed entry ends the reading: in "ms=01;32:fn=3x:ln=33" the first entry takes effect, while
// the 'x' stops the rest, so "fn" and "ln" keep what they had.
void read_grep_colours(const char* text, colour_caps& caps)
{
   struct capability {
      const char*  name;
      std::string* value; // null for the flags
   };
   // The pointers lead into the caller's `caps`, so the table is built on each call and cannot be
   // static.
   const capability table[] = {
      {"mt", &caps.selected_match}, {"ms", &caps.selected_match}, {"mc", &caps.context_match},
      {"sl", &caps.selected_line},  {"cx", &caps.context_line},   {"fn", &caps.file_name},
      {"ln", &caps.line_number},    {"bn", &caps.byte_offset},    {"se", &caps.separator},
      {"rv", nullptr},              {"ne", nullptr},
   };
   std::string name, value;
   bool has_value = false;
   // The loop has no end condition because the terminating NUL must go through the body as well:
   // it closes the last entry, which has no colon after it.
   for (const char* p = text;; ++p) {
      const char c = *p;
      if (c == ':' || c == '\0') {
         for (const capability& cap : table) {
            // A name that is not in the table matches no row and is passed over without ending the
            // reading, unlike bad syntax.
            if (name != cap.name)
               continue;
            // "ms=" sets an empty value, while "ms" without the "=" leaves the colour as it was.
            if (cap.value && has_value)
               *cap.value = value;
            // The table has just stored the value in selected_match; copying it makes "mt" set
            // both match colours. A later "mc" can still change the context one, so the order of
            // entries matters.
            if (name == "mt")
               caps.context_match = caps.selected_match;
            else if (name == "rv")
               caps.reverse = true;
            else if (name == "ne")
               caps.no_erase = true;
            break;
         }
         if (c == '\0')
            return;
         name.clear();
         value.clear();
         has_value = false;
      } else if (c == '=') {
         // An entry that starts with "=" or has a second one is malformed and is dropped along
         // with everything after it.
         if (name.empty() || has_value)
            return;
         has_value = true;
      } else if (!has_value) {
         name += c;
      } else if (c == ';' || (c >= '0' && c <= '9')) {
         value += c; // only these reach the terminal
      } else {
         return;
      }
   }
}

// Written by hand, apart from the option tables, so a new or changed option has to be entered here
// too.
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
          "  -b, --byte-offset         print the byte offset of each output line (with -o, match)\n"
          "  -Z, --null                print a NUL byte after each file name\n"
          "      --label=LABEL         print LABEL as the name of standard input\n"
          "  -A, --after-context=NUM   print NUM lines after each selected line\n"
          "  -B, --before-context=NUM  print NUM lines before each selected line\n"
          "  -C, --context=NUM, -NUM   print NUM lines before and after each selected line\n"
          "      --group-separator=SEP print SEP between groups of context (default \"--\")\n"
          "      --no-group-separator  print nothing between groups of context\n"
          "      --line-buffered       flush the output after every line\n"
          "      --color[=WHEN]        colour matches, names and numbers: never, always or auto\n"
          "                            (auto, the default: only on a terminal); GREP_COLORS\n"
          "                            sets the colours as for GNU grep\n"
          "      --replace=FORMAT      print selected lines with each match replaced by FORMAT\n"
          "      --format=DIALECT      FORMAT's dialect: perl (default), sed, all or literal\n"
          "\n"
          "Files:\n"
          "  -r, --recursive           search directories and wildcards ('src/*.cpp')\n"
          "                            recursively, sub-directories first\n"
          "      --include=GLOB        search only files whose name matches GLOB\n"
          "      --exclude=GLOB        skip files whose name matches GLOB\n"
          "      --exclude-dir=GLOB    skip directories whose name matches GLOB while recursing\n"
          "  -s, --no-messages         no messages about missing or unreadable files\n"
          "  -z, --null-data           lines end with a NUL byte, not a line feed\n"
          "  -a, --text                search binary files as text\n"
          "  -I                        skip binary files (--binary-files=without-match)\n"
          "      --binary-files=TYPE   binary (the default), text or without-match\n"
          "  -j, --jobs=N              search files on N threads (output keeps the file order)\n"
          "\n"
          "      --help                print this help and exit\n"
          "      --version             print the version and exit\n"
          "\n"
          "Input holding a NUL byte is binary: for it a selected line is reported on standard error\n"
          "as \"NAME: binary file matches\".  Exit status: 0 if a line was selected (with -L too),\n"
          "1 if none was, 2 if an error occurred (0 with -q when a line was selected).\n";
}

#ifndef MORVIK_GREP_VERSION
// A build that defines this has to give a quoted string literal, since version_text() joins it to
// its neighbours as adjacent literals.
#define MORVIK_GREP_VERSION "unknown"
#endif

const char* version_text()
{
   return "morvik-grep (morvik regex) " MORVIK_GREP_VERSION "\n";
}

} // namespace morvik_grep
