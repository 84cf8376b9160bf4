/*
 * fuzz_corpus: writes the seed corpus of every harness, and shows what a
 * fuzzer input says.
 *
 *   fuzz_corpus seeds OUT_DIR TABLE.tsv...
 *   fuzz_corpus show FILE...
 *
 * Each table row (id, syntax, flags, pattern, subject, expect; the format
 * of the converted public suites, whose rows are welcome too) becomes one
 * input per harness, in the encoding of fuzz_input.hpp: narrow and wide for
 * the engine harnesses, the matching compile flags for the C functions,
 * and for the walks a format string after the text, in turn from a short
 * list that covers the dialects.
 * The pathological patterns of the unit tests are added to every corpus.
 * Files go to OUT_DIR/<harness>/ and are named by their number.
 *
 * `show` prints the header words, the mode and start bytes, and the pattern
 * and text decoded as narrow units with the unprintable ones escaped: the
 * readable half of a reproducer.
 */
#include "fuzz_input.hpp"

#include "../tests/support/pathological_patterns.hpp"

#include <morvik/regex/v4/cregex.hpp>
#include <morvik/regex/v4/match_flags.hpp>
#include <morvik/regex/v4/regbase.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace rc = morvik::regex_constants;

struct seed_case {
   std::string syntax;  // perl, ere, bre, awk, grep, egrep, emacs, literal
   std::string flags;   // letters of imsx
   std::string pattern; // unescaped
   std::string subject; // unescaped
   long        options; // syntax options to use as they are, or -1
};

std::string unescape(const std::string& s)
{
   std::string out;
   for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] != '\\' || i + 1 == s.size()) {
         out += s[i];
         continue;
      }
      const char c = s[++i];
      if (c == 't')
         out += '\t';
      else if (c == 'n')
         out += '\n';
      else if (c == 'r')
         out += '\r';
      else if (c == 'x' && i + 2 < s.size()) {
         out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
         i += 2;
      } else if (c == '\\')
         out += '\\';
      else {
         out += '\\';
         out += c;
      }
   }
   return out;
}

std::vector<std::string> split_tabs(const std::string& line)
{
   std::vector<std::string> fields;
   std::string::size_type from = 0;
   for (;;) {
      const std::string::size_type tab = line.find('\t', from);
      fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
      if (tab == std::string::npos)
         return fields;
      from = tab + 1;
   }
}

void read_table(const char* path, std::vector<seed_case>& out)
{
   std::ifstream in(path);
   if (!in) {
      std::cerr << "fuzz_corpus: cannot read " << path << "\n";
      std::exit(1);
   }
   std::string line;
   while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#')
         continue;
      const std::vector<std::string> f = split_tabs(line);
      if (f.size() < 5)
         continue;
      out.push_back({f[1], f[2] == "-" ? "" : f[2], unescape(f[3]), unescape(f[4]), -1});
   }
}

bool has(const std::string& flags, char c) { return flags.find(c) != std::string::npos; }

rc::syntax_option_type syntax_options(const seed_case& c)
{
   if (c.options >= 0)
      return static_cast<rc::syntax_option_type>(c.options);
   rc::syntax_option_type o = rc::perl;
   if (c.syntax == "ere")
      o = rc::extended;
   else if (c.syntax == "bre")
      o = rc::basic;
   else if (c.syntax == "awk")
      o = rc::awk;
   else if (c.syntax == "grep")
      o = rc::grep;
   else if (c.syntax == "egrep")
      o = rc::egrep;
   else if (c.syntax == "emacs")
      o = rc::emacs;
   else if (c.syntax == "literal")
      o = rc::literal;
   if (has(c.flags, 'i'))
      o |= rc::icase;
   if (c.syntax == "perl") {
      if (!has(c.flags, 'm'))
         o |= rc::no_mod_m;
      if (has(c.flags, 's'))
         o |= rc::mod_s;
      if (has(c.flags, 'x'))
         o |= rc::mod_x;
   }
   return o;
}

int compile_flags(const seed_case& c)
{
   int f = morvik::REG_BASIC;
   if (c.syntax == "perl")
      f = morvik::REG_PERL;
   else if (c.syntax == "ere" || c.syntax == "awk")
      f = morvik::REG_EXTENDED;
   else if (c.syntax == "egrep")
      f = morvik::REG_EGREP;
   else if (c.syntax == "grep")
      f = morvik::REG_GREP;
   else if (c.syntax == "literal")
      f = morvik::REG_NOSPEC;
   if (has(c.flags, 'i'))
      f |= morvik::REG_ICASE;
   if (c.syntax != "perl" && has(c.flags, 'm'))
      f |= morvik::REG_NEWLINE;
   return f;
}

class corpus_writer {
public:
   explicit corpus_writer(const std::string& dir) : m_dir(dir), m_count(0) {}

   void add(const std::string& bytes)
   {
      const std::string path = m_dir + "/seed-" + std::to_string(++m_count);
      std::ofstream out(path, std::ios::binary);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out) {
         std::cerr << "fuzz_corpus: cannot write " << path << "\n";
         std::exit(1);
      }
   }
   std::size_t count() const { return m_count; }

private:
   std::string m_dir;     // the harness's corpus folder
   std::size_t m_count;   // files written
};

} // namespace

// Pattern or text units, escaped as in the tables.
std::string escaped(const std::vector<unsigned char>& bytes)
{
   std::string out;
   char hex[8];
   for (char ch : morvik_fuzz::decode_units<char>(bytes)) {
      const unsigned char c = static_cast<unsigned char>(ch);
      if (c == '\\')
         out += "\\\\";
      else if (c >= 0x20 && c < 0x7F)
         out += static_cast<char>(c);
      else {
         std::snprintf(hex, sizeof hex, "\\x%02x", c);
         out += hex;
      }
   }
   return out;
}

int show(const char* path)
{
   std::ifstream in(path, std::ios::binary);
   const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
   morvik_fuzz::raw_input r;
   if (!morvik_fuzz::split_input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), r)) {
      std::cout << path << ": shorter than a header (" << bytes.size() << " bytes)\n";
      return 0;
   }
   char words[96];
   std::snprintf(words, sizeof words, "word0 0x%08x  word1 0x%08x  mode 0x%02x  start %u", r.word0, r.word1,
                 r.mode, r.start);
   std::cout << path << ":\n  " << words << "\n  pattern (" << r.pattern.size() << " bytes) " << escaped(r.pattern)
             << "\n  text    (" << r.text.size() << " bytes) " << escaped(r.text) << "\n";
   return 0;
}

int write_seeds(int argc, char** argv)
{
   std::vector<seed_case> cases;
   for (int i = 3; i < argc; ++i)
      read_table(argv[i], cases);
   for (const morvik_test::pathological_case& p : morvik_test::pathological_cases()) {
      seed_case c = {"perl", "m", p.pattern, p.text, static_cast<long>(p.options)};
      if ((p.options & morvik::regbase::main_option_type) == morvik::regbase::basic_syntax_group)
         c.syntax = "bre";
      else if (p.options & morvik::regbase::no_perl_ex)
         c.syntax = "ere";
      cases.push_back(c);
   }

   // Format strings for the replacing walks, one per case in turn, with
   // the format flags of their dialect.
   static const struct {
      const char*   text;
      std::uint32_t flags;
   } formats[] = {
      {"$&", rc::format_perl},
      {"[$1]", rc::format_perl},
      {"$`<$0>$'", rc::format_perl},
      {"\\u$1\\L$2\\E-${1}0", rc::format_perl},
      {"$+{name}$+ $^N $$", rc::format_perl},
      {"\\x{41}\\x4\\0101\\n\\t\\e\\cA", rc::format_perl},
      {"&|\\1|\\2", rc::format_sed},
      {"(?1[$1]:none)(?{2}two:)(nested(?1x))", rc::format_all},
      {"$1$2$3$4$5$6$7$8$9", rc::format_perl | rc::format_no_copy},
      {"<$&>", rc::format_perl | rc::format_first_only},
      {"$&$&", rc::format_literal},
   };
   std::size_t next_format = 0;
   std::size_t next_misuse = 0;

   const std::string out = argv[2];
   corpus_writer engine(out + "/compile_match");
   corpus_writer c_functions(out + "/c_functions");
   corpus_writer search_all(out + "/search_all");
   corpus_writer lazy_dfa(out + "/lazy_dfa");
   corpus_writer utf8_search(out + "/utf8_search");
   // UTF-8 cases: classes, properties, folding, and bytes that are not
   // well-formed UTF-8 at the start, in the middle and at the end.
   static const char* const utf8_cases[][2] = {
      {"(?i)\xC3\xA9" "cole", "\xC3\x89" "COLE"},
      {"(?i)\xC5\xBF", "sS"},
      {"\\p{Lu}+\\p{Greek}\\P{L}", "\xC3\x89\xCE\xB1!"},
      {"[\\p{Han}\\d]+\\b\\w", "\xE4\xB8\xAD" "1 x"},
      {"(?<=\xC3\xA9.)x", "\xC3\xA9\xA9x"},
      {"^...$", "\xE2\x82\xFF"},
      {"a\\W+b", "a\xED\xA0\x80\xF4\x90\x80\x80" "b\xC3"},
      {"(\xF0\x9F\x98\x80|.)*?\\z", "\x80\xF0\x9F\x98\x80\xC0\xAF"},
   };
   for (const auto& u : utf8_cases) {
      utf8_search.add(morvik_fuzz::encode_input(0, 0, 0, 0, u[0], u[1]));
      utf8_search.add(morvik_fuzz::encode_input(0, 0, 1, 0, u[0], u[1]));
   }
   for (const seed_case& c : cases) {
      const rc::syntax_option_type o = syntax_options(c);
      engine.add(morvik_fuzz::encode_input(o, 0, 0, 0, c.pattern, c.subject));
      engine.add(morvik_fuzz::encode_input(o, 0, 1, 0, c.pattern, c.subject));
      lazy_dfa.add(morvik_fuzz::encode_input(o, 0, 0, 0, c.pattern, c.subject));
      // Execution flags 0, eight match entries, the whole text for REG_STARTEND.
      const std::uint32_t exec_word = (8u << 8) | (0u << 16) | (255u << 24);
      c_functions.add(morvik_fuzz::encode_input(static_cast<std::uint32_t>(compile_flags(c)), exec_word, 0, 0,
                                                c.pattern, c.subject));
      // One case in eight again with the misuse modes: a null match array
      // (with and without REG_NOSUB), null error buffers, null arguments.
      if (next_misuse++ % 8 == 0) {
         const std::uint32_t flags = static_cast<std::uint32_t>(compile_flags(c));
         c_functions.add(morvik_fuzz::encode_input(flags, exec_word, 0x70, 0, c.pattern, c.subject));
         c_functions.add(
            morvik_fuzz::encode_input(flags | morvik::REG_NOSUB, exec_word, 0x71, 0, c.pattern, c.subject));
      }
      const auto& f = formats[next_format++ % (sizeof formats / sizeof formats[0])];
      search_all.add(morvik_fuzz::encode_input(o, f.flags, 0, 0, c.pattern, c.subject) + '\0' +
                     morvik_fuzz::encode_units(f.text));
      utf8_search.add(morvik_fuzz::encode_input(o, 0, 0, 0, c.pattern, c.subject));
   }
   std::cout << "fuzz_corpus: " << cases.size() << " cases, " << engine.count() << " + " << c_functions.count()
             << " + " << search_all.count() << " + " << lazy_dfa.count() << " + " << utf8_search.count()
             << " seeds\n";
   return 0;
}

int main(int argc, char** argv)
{
   const std::string command = argc > 1 ? argv[1] : "";
   if (command == "seeds" && argc > 2)
      return write_seeds(argc, argv);
   if (command == "show") {
      for (int i = 2; i < argc; ++i)
         show(argv[i]);
      return 0;
   }
   std::cerr << "usage: fuzz_corpus seeds OUT_DIR TABLE.tsv... | fuzz_corpus show FILE...\n";
   return 2;
}
