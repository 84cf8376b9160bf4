/*
 * morvik_demo: prints every match of a pattern in a text, with its groups
 * and offsets.
 *
 *   morvik_demo PATTERN [perl|extended|basic] [TEXT | -f FILE]
 *
 * Without a text it searches the sample text shipped beside it.  Matches
 * are found one after another the way an iterator would: each search
 * starts where the previous match ended (one character further after an
 * empty match), with the text before it available to the anchors.
 */
#include <morvik/regex.hpp>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#ifndef MORVIK_DEMO_SAMPLE
#define MORVIK_DEMO_SAMPLE "sample.txt"
#endif

namespace {

int usage()
{
   std::cerr << "usage: morvik_demo PATTERN [perl|extended|basic] [TEXT | -f FILE]\n"
                "Prints every match of PATTERN with its groups and offsets; without a text\n"
                "it searches the sample text " MORVIK_DEMO_SAMPLE ".\n";
   return 64;
}

bool read_file(const char* path, std::string& out)
{
   std::ifstream in(path, std::ios::binary);
   if (!in)
      return false;
   std::ostringstream s;
   s << in.rdbuf();
   out = s.str();
   return true;
}

bool syntax_named(const std::string& name, morvik::regex::flag_type& f)
{
   if (name == "perl")
      f = morvik::regex_constants::perl;
   else if (name == "extended")
      f = morvik::regex_constants::extended;
   else if (name == "basic")
      f = morvik::regex_constants::basic;
   else
      return false;
   return true;
}

// Shows a piece of the text on one line: line breaks and tabs as escapes.
std::string shown(const std::string& s)
{
   std::string r;
   for (char c : s) {
      if (c == '\n')
         r += "\\n";
      else if (c == '\r')
         r += "\\r";
      else if (c == '\t')
         r += "\\t";
      else
         r += c;
   }
   return r;
}

void print_match(std::size_t n, const morvik::smatch& m, std::string::const_iterator base)
{
   std::cout << "match " << n << " [" << (m[0].first - base) << "," << (m[0].second - base) << "): \""
             << shown(m.str(0)) << "\"\n";
   for (std::size_t k = 1; k < m.size(); ++k) {
      const morvik::ssub_match& g = m[static_cast<int>(k)];
      std::cout << "  group " << k;
      if (g.matched)
         std::cout << " [" << (g.first - base) << "," << (g.second - base) << "): \"" << shown(g.str()) << "\"\n";
      else
         std::cout << " unmatched\n";
   }
}

} // namespace

int main(int argc, char** argv)
{
   if (argc < 2 || argc > 5)
      return usage();
   morvik::regex::flag_type syntax = morvik::regex_constants::perl;
   int next = 2;
   if (argc > next && syntax_named(argv[next], syntax))
      ++next;
   std::string text;
   if (argc > next && std::strcmp(argv[next], "-f") == 0) {
      if (argc != next + 2)
         return usage();
      if (!read_file(argv[next + 1], text)) {
         std::cerr << "morvik_demo: cannot read " << argv[next + 1] << "\n";
         return 66;
      }
   } else if (argc == next + 1) {
      text = argv[next];
   } else if (argc == next) {
      if (!read_file(MORVIK_DEMO_SAMPLE, text)) {
         std::cerr << "morvik_demo: cannot read the sample text " MORVIK_DEMO_SAMPLE "\n";
         return 66;
      }
   } else {
      return usage();
   }

   try {
      const morvik::regex e(argv[1], syntax);
      std::cout << "pattern \"" << argv[1] << "\", " << e.mark_count() - 1 << " group(s), " << text.size()
                << " characters of text\n";
      morvik::smatch m;
      std::string::const_iterator start = text.begin();
      morvik::regex_constants::match_flag_type flags = morvik::regex_constants::match_default;
      std::size_t count = 0;
      while (morvik::regex_search(start, text.cend(), m, e, flags, text.cbegin())) {
         print_match(++count, m, text.cbegin());
         start = m[0].second;
         if (m[0].first == m[0].second) {
            if (start == text.cend())
               break;
            ++start;
         }
         flags |= morvik::regex_constants::match_prev_avail;
      }
      std::cout << count << " match(es)\n";
      return count ? 0 : 1;
   } catch (const morvik::regex_error& ex) {
      std::cerr << "morvik_demo: bad pattern: " << ex.what() << "\n";
      return 2;
   } catch (const std::exception& ex) {
      std::cerr << "morvik_demo: " << ex.what() << "\n";
      return 3;
   }
}
