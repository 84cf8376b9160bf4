// How morvik-grep's scanner reads a regular file: a file smaller than a
// chunk gets a buffer of its own size, a larger one chunks, and a line longer
// than the buffer makes it grow.  Every size around those switches, with and
// without a final line feed, must print what a plain split into lines says.
#include "line_matcher.hpp"
#include "options.hpp"
#include "reader.hpp"
#include "scanner.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace mg = morvik_grep;

namespace {

const std::size_t chunk = 96 * 1024; // what the scanner asks of each read

void write_file(const std::string& path, const std::string& text, const char* mode = "wb")
{
   std::FILE* f = std::fopen(path.c_str(), mode);
   ASSERT_NE(f, nullptr);
   ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
   ASSERT_EQ(std::fclose(f), 0);
}

std::string scan_file(mg::input_file& in, const mg::options& opt)
{
   const mg::line_matcher m(opt.patterns, opt);
   mg::file_report report;
   mg::report_sink sink{report, nullptr, nullptr, std::string()};
   mg::scan(in, "f", opt, false, m, mg::palette(), sink, nullptr);
   EXPECT_EQ(report.err, "");
   return report.out;
}

std::string scan_path(const std::string& path, const mg::options& opt)
{
   mg::input_file in(path.c_str());
   return scan_file(in, opt);
}

// What -n PATTERN and -c -v PATTERN print for `text`, PATTERN being one
// letter: the text's lines as a split at line feeds gives them.
std::string numbered_lines_with(const std::string& text, char letter)
{
   std::string out;
   long number = 0;
   for (std::size_t b = 0; b < text.size();) {
      std::size_t e = text.find('\n', b);
      if (e == std::string::npos)
         e = text.size();
      ++number;
      const std::string line = text.substr(b, e - b);
      if (line.find(letter) != std::string::npos)
         out += std::to_string(number) + ":" + line + "\n";
      b = e + 1;
   }
   return out;
}

std::string count_of_lines_without(const std::string& text, char letter)
{
   long n = 0;
   for (std::size_t b = 0; b < text.size();) {
      std::size_t e = text.find('\n', b);
      if (e == std::string::npos)
         e = text.size();
      n += text.substr(b, e - b).find(letter) == std::string::npos;
      b = e + 1;
   }
   return std::to_string(n) + "\n";
}

// `size` bytes of lines of 1 to 97 bytes, every fifth holding a 'k'; the
// last byte a line feed or not.
std::string lines_of_size(std::size_t size, bool final_lf)
{
   std::string t;
   for (int i = 0; t.size() < size; ++i) {
      std::string line(static_cast<std::size_t>(1 + i % 97), 'a');
      if (i % 5 == 0)
         line[line.size() / 2] = 'k';
      t += line + '\n';
   }
   t.resize(size);
   if (!t.empty())
      t.back() = final_lf ? '\n' : 'x';
   return t;
}

mg::options search_for_k(bool count_others)
{
   mg::options opt;
   opt.patterns = {"k"};
   if (count_others) {
      opt.count  = true;
      opt.invert = true;
   } else {
      opt.line_numbers = true;
   }
   return opt;
}

void expect_as_split(const std::string& path, const std::string& text, const std::string& what)
{
   write_file(path, text);
   EXPECT_EQ(scan_path(path, search_for_k(false)), numbered_lines_with(text, 'k')) << what;
   EXPECT_EQ(scan_path(path, search_for_k(true)), count_of_lines_without(text, 'k')) << what;
}

} // namespace

TEST(ToolReads, FileSizesAroundTheChunk)
{
   const std::size_t sizes[] = {0,         1,         2,         63,        64,            65,
                                chunk - 2, chunk - 1, chunk,     chunk + 1, chunk + 2,     2 * chunk - 1,
                                2 * chunk, 2 * chunk + 1,        3 * chunk + 7};
   const std::string path = "scanner_reads_sizes.txt";
   for (const std::size_t size : sizes)
      for (const bool final_lf : {true, false})
         expect_as_split(path, lines_of_size(size, final_lf),
                         "size " + std::to_string(size) + (final_lf ? " with" : " without") + " a final line feed");
   std::remove(path.c_str());
}

// One line longer than the buffer: it grows, and the start of the line,
// read first, must survive the move.
TEST(ToolReads, LinesLongerThanTheBuffer)
{
   const std::size_t sizes[] = {chunk - 1, chunk, chunk + 1, 2 * chunk + 1, 5 * chunk};
   const std::string path = "scanner_reads_long.txt";
   for (const std::size_t size : sizes) {
      for (const bool final_lf : {true, false}) {
         std::string text = "k" + std::string(size - 3, 'a') + "kz";
         if (final_lf)
            text.back() = '\n';
         expect_as_split(path, "short\n" + text, "long line of " + std::to_string(size));
         expect_as_split(path, text, "long line of " + std::to_string(size) + " first");
      }
   }
   std::remove(path.c_str());
}

// A file that grows after it was opened is read to its new end, from a
// buffer sized for what it held at first.
TEST(ToolReads, FileThatGrowsAfterItOpens)
{
   const std::string path = "scanner_reads_grows.txt";
   const std::size_t added[] = {0, 1, 100, chunk - 10, chunk + 10, 3 * chunk};
   for (const std::size_t n : added) {
      for (const char* first : {"", "k\n", "k no line feed "}) {
         write_file(path, first);
         mg::input_file in(path.c_str());
         const std::string more = lines_of_size(n, true);
         write_file(path, more, "ab");
         const std::string whole = first + more;
         EXPECT_EQ(scan_file(in, search_for_k(false)), numbered_lines_with(whole, 'k'))
            << "'" << first << "' and " << n << " bytes added";
      }
   }
   std::remove(path.c_str());
}
