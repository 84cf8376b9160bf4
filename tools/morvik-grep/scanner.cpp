#include "scanner.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace morvik_grep {

namespace {

using morvik::re_detail::mapfile;

const long        binary_probe = 32768; // bytes examined for a NUL
const std::size_t chunk_size   = 32768; // bytes read from a stream at a time

// Bytes from `pos` to the end of its page (or of the file).  A page's bytes
// are one contiguous buffer, so while a position holds the page, the run
// starting at &*pos can be searched with the C string functions.
long run_length(const morvik::re_detail::mapfile_iterator& pos, long size)
{
   const long at = pos.position();
   return std::min<long>(mapfile::buf_size - at % mapfile::buf_size, size - at);
}

} // namespace

palette palette::colours()
{
   palette p;
   p.match = "\033[01;31m\033[K";
   p.file  = "\033[35m\033[K";
   p.line  = "\033[32m\033[K";
   p.sep   = "\033[36m\033[K";
   p.end   = "\033[m\033[K";
   p.on    = true;
   return p;
}

// ------------------------------------------------------------ mapped files

mapped_source::mapped_source(const char* path) : m_view(path), m_pos(m_view.begin()), m_end(m_view.end()), m_binary(false)
{
   const long probe = std::min(binary_probe, m_view.size());
   for (morvik::re_detail::mapfile_iterator p = m_view.begin(); p.position() < probe;) {
      const long n = std::min(run_length(p, probe), probe - p.position());
      if (std::memchr(&*p, '\0', static_cast<std::size_t>(n))) {
         m_binary = true;
         break;
      }
      p += n;
   }
}

bool mapped_source::next(std::string& line)
{
   line.clear();
   if (m_pos == m_end)
      return false;
   const long size = m_view.size();
   while (m_pos != m_end) {
      const long  n   = run_length(m_pos, size);
      const char* run = &*m_pos;
      const void* lf  = std::memchr(run, '\n', static_cast<std::size_t>(n));
      const long  take = lf ? static_cast<const char*>(lf) - run : n;
      line.append(run, static_cast<std::size_t>(take));
      if (lf) {
         m_pos += take + 1;
         return true;
      }
      m_pos += take;
   }
   return true; // the last line had no line feed
}

// ------------------------------------------------------------ streams

stream_source::stream_source(std::FILE* f) : m_file(f), m_buffer(chunk_size), m_pos(0), m_len(0), m_binary(false)
{
   refill();
   m_binary = std::memchr(m_buffer.data(), '\0', m_len) != nullptr;
}

bool stream_source::refill()
{
   m_pos = 0;
   m_len = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
   if (m_len == 0 && std::ferror(m_file)) {
      const int e = errno;
      throw std::runtime_error(e ? std::strerror(e) : "Unable to read file.");
   }
   return m_len != 0;
}

bool stream_source::next(std::string& line)
{
   line.clear();
   bool any = false;
   for (;;) {
      if (m_pos == m_len && !refill())
         return any;
      const char* run = m_buffer.data() + m_pos;
      const std::size_t n = m_len - m_pos;
      const void* lf = std::memchr(run, '\n', n);
      const std::size_t take = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - run) : n;
      line.append(run, take);
      any = true;
      if (lf) {
         m_pos += take + 1;
         return true;
      }
      m_pos = m_len;
   }
}

// ------------------------------------------------------------ output

namespace {

class printer {
public:
   printer(const std::string& name, const options& opt, bool with_names, const line_matcher& m, const palette& pal,
           std::string& out)
      : m_name(name), m_opt(opt), m_names(with_names), m_matcher(m), m_pal(pal), m_out(out)
   {
   }

   void file_name()
   {
      coloured(m_pal.file, m_name.data(), m_name.size());
   }

   void separator()
   {
      coloured(m_pal.sep, ":", 1);
   }

   // The name and number that start an output line.
   void prefix(long number)
   {
      if (m_names) {
         file_name();
         separator();
      }
      if (m_opt.line_numbers) {
         const std::string n = std::to_string(number);
         coloured(m_pal.line, n.data(), n.size());
         separator();
      }
   }

   void line(const std::string& text, long number)
   {
      const char* b = text.data();
      const char* e = b + text.size();
      if (m_opt.only_matching) {
         if (!m_opt.invert)
            each_match(b, e, number);
         return;
      }
      prefix(number);
      if (m_opt.invert || (!m_pal.on && !m_opt.replace))
         m_out.append(b, e);
      else
         marked_line(b, e);
      m_out += '\n';
   }

private:
   void coloured(const char* colour, const char* text, std::size_t n)
   {
      if (m_pal.on && n != 0) {
         m_out += colour;
         m_out.append(text, n);
         m_out += m_pal.end;
      } else {
         m_out.append(text, n);
      }
   }

   // A match as it is printed: its text, or its replacement.
   void match_text(const morvik::cmatch& what, std::size_t which)
   {
      if (!m_opt.replace) {
         coloured(m_pal.match, what[0].first, static_cast<std::size_t>(what[0].second - what[0].first));
         return;
      }
      std::string r;
      what.format(morvik::string_out_iterator<std::string>(r), m_opt.format.c_str(), m_opt.format_flags,
                  m_matcher.expression(which));
      coloured(m_pal.match, r.data(), r.size());
   }

   // The whole line, each match coloured or replaced.  As regex_replace
   // does, every match counts, the empty ones too: an empty match is
   // replaced like any other, and simply shows no colour.
   void marked_line(const char* b, const char* e)
   {
      morvik::cmatch what;
      std::size_t which = 0;
      const char* copied = b;
      const char* from = b;
      bool after_empty = false;
      while (m_matcher.next(b, e, from, after_empty, what, which)) {
         m_out.append(copied, what[0].first);
         match_text(what, which);
         copied = from = what[0].second;
         after_empty = what[0].first == what[0].second;
      }
      m_out.append(copied, e);
   }

   // -o: each non-empty match on a line of its own.
   void each_match(const char* b, const char* e, long number)
   {
      morvik::cmatch what;
      std::size_t which = 0;
      const char* from = b;
      bool after_empty = false;
      while (m_matcher.next(b, e, from, after_empty, what, which)) {
         if (what[0].first != what[0].second) {
            prefix(number);
            match_text(what, which);
            m_out += '\n';
         }
         from = what[0].second;
         after_empty = what[0].first == what[0].second;
      }
   }

   const std::string&  m_name;    // printed name of the input
   const options&      m_opt;     // the run's options
   bool                m_names;   // print the name before each line
   const line_matcher& m_matcher; // the patterns
   const palette&      m_pal;     // colours, or empty strings
   std::string&        m_out;     // where the text goes
};

} // namespace

void scan(line_source& src, const std::string& name, const options& opt, bool with_names, const line_matcher& m,
          const palette& pal, report_sink& sink, const std::atomic<bool>* cancel)
{
   std::string& out = sink.report.out;
   printer print(name, opt, with_names, m, pal, out);
   // Only whether a line is selected matters for these: stop at the first.
   const bool first_only = opt.quiet || opt.files_with_matches || opt.files_without_match;
   const bool lines_wanted = !first_only && !opt.count;
   const bool binary = src.binary() && lines_wanted;

   long selected = 0;
   long number = 0;
   std::string line;
   while ((opt.max_count < 0 || selected < opt.max_count) && src.next(line)) {
      ++number;
      if (m.matches(line.data(), line.data() + line.size()) == opt.invert)
         continue;
      ++selected;
      if (first_only)
         break;
      if (!lines_wanted)
         continue;
      if (binary) {
         out += "Binary file " + name + " matches\n";
         break;
      }
      print.line(line, number);
      sink.flush_if_large();
      if (cancel && cancel->load(std::memory_order_relaxed))
         return;
   }

   if (opt.files_with_matches || opt.files_without_match) {
      if ((selected != 0) == opt.files_with_matches) {
         print.file_name();
         out += '\n';
      }
   } else if (opt.count && !opt.quiet) {
      if (with_names) {
         print.file_name();
         print.separator();
      }
      out += std::to_string(selected);
      out += '\n';
   }
   // As with GNU grep 3.8, -L too succeeds when some line was selected,
   // not when some file was listed.
   sink.report.selected = selected != 0;
}

} // namespace morvik_grep
