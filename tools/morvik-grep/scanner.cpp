#include "scanner.hpp"

#include "byte_count.hpp"
#include "unicode_text.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

namespace morvik_grep {

namespace {

const std::size_t chunk_size = 96 * 1024; // bytes asked of each read
const std::size_t read_alignment = 64;     // where each read's destination starts

// The scan's bytes: grows keeping what it holds, and leaves new bytes
// uninitialised, since a read fills them before they are looked at (zeroing
// two chunks cost a small input more than reading it).
class read_buffer {
public:
   char*       data() { return m_bytes.get(); }
   const char* data() const { return m_bytes.get(); }
   std::size_t size() const { return m_size; }
   bool        empty() const { return m_size == 0; }

   // At least `n` bytes, the first `keep` of them kept.
   void grow(std::size_t n, std::size_t keep)
   {
      if (n <= m_size)
         return;
      std::unique_ptr<char[]> bytes(new char[n]);
      if (keep != 0)
         std::memcpy(bytes.get(), m_bytes.get(), keep);
      m_bytes = std::move(bytes);
      m_size = n;
   }

private:
   std::unique_ptr<char[]> m_bytes;
   std::size_t             m_size = 0;
};

// What the scan takes from the options, in one place.
struct settings {
   long        before      = 0;     // lines of context before a selected line
   long        after       = 0;     // and after it
   bool        groups      = false; // context was asked for: groups are separated
   std::string separator   = "--";  // the line between groups
   bool        offsets     = false; // -b
   bool        null_name   = false; // -Z
   char        eol         = '\n';  // what ends a line (-z: NUL)
   bool        binary_text = false; // -a: binary input is searched as text
   bool        binary_skip = false; // -I: a binary input matches nothing
   bool        flush_lines = false; // --line-buffered
   bool        withhold_encoding_errors = false; // UTF-8 mode, not -a: lines with encoding errors are not printed
};

settings settings_of(const options& opt)
{
   settings s;
   s.before      = opt.before_context;
   s.after       = opt.after_context;
   s.groups      = opt.context_asked && opt.group_separators;
   s.separator   = opt.group_separator;
   s.offsets     = opt.byte_offset;
   s.null_name   = opt.null_after_name;
   s.eol         = opt.null_data ? '\0' : '\n';
   s.binary_text = opt.binary_files == binary_mode::text;
   s.binary_skip = opt.binary_files == binary_mode::without_match;
   s.flush_lines = opt.line_buffered;
   s.withhold_encoding_errors = opt.utf8 && !s.binary_text;
   return s;
}

std::string separator_line(const settings& s, const palette& pal)
{
   std::string line;
   if (!pal.sep.empty())
      line = pal.sep + s.separator + pal.end;
   else
      line = s.separator;
   return line + '\n';
}

} // namespace

std::string group_separator_line(const options& opt, const palette& pal)
{
   return separator_line(settings_of(opt), pal);
}

palette palette::colours(const colour_caps& caps)
{
   // ne drops the "erase to the end of the line" after each sequence.
   const std::string erase = caps.no_erase ? "" : "\033[K";
   const auto start = [&](const std::string& sgr) { return sgr.empty() ? sgr : "\033[" + sgr + "m" + erase; };
   palette p;
   p.selected_match = start(caps.selected_match);
   p.context_match  = start(caps.context_match);
   p.selected_line  = start(caps.selected_line);
   p.context_line   = start(caps.context_line);
   p.file           = start(caps.file_name);
   p.line           = start(caps.line_number);
   p.byte           = start(caps.byte_offset);
   p.sep            = start(caps.separator);
   p.end            = "\033[m" + erase;
   p.reverse        = caps.reverse;
   p.on             = true;
   return p;
}

void write_all(std::FILE* stream, const char* data, std::size_t n)
{
   if (n != 0 && std::fwrite(data, 1, n, stream) != n) {
      const int e = errno;
      throw write_failure{e ? e : EIO};
   }
}

void report_sink::flush()
{
   if (!stream || report.out.empty())
      return;
   if (report.lead_separator && printed && *printed)
      write_all(stream, separator.data(), separator.size());
   report.lead_separator = false;
   write_all(stream, report.out.data(), report.out.size());
   report.out.clear();
   if (printed)
      *printed = true;
}

void report_sink::flush_now()
{
   flush();
   if (stream && std::fflush(stream) != 0)
      throw write_failure{errno};
}

// ------------------------------------------------------------ output

namespace {

class printer {
public:
   printer(const std::string& name, const options& opt, const settings& set, bool with_names, const line_matcher& m,
           const palette& pal, std::string& out)
      : m_name(name), m_opt(opt), m_set(set), m_names(with_names), m_matcher(m), m_pal(pal), m_out(out)
   {
   }

   void file_name() { coloured(m_pal.file, m_name.data(), m_name.size()); }

   // The name and what follows it before a count.
   void count_prefix()
   {
      file_name();
      name_end(':');
   }

   // A file's name alone on its line (-l, -L).
   void listed_name()
   {
      file_name();
      m_out += m_set.null_name ? '\0' : '\n';
   }

   // A selected line (`selected`) or a context line.  `offset` is the
   // input's byte offset of its first byte.  As GNU grep colours them:
   // matches only in the lines that match (the context lines of -v), the
   // rest of the line in the line colour of its kind.
   void line(const char* b, const char* e, long number, long long offset, bool selected)
   {
      const char sep = selected ? ':' : '-';
      const bool matching = selected != m_opt.invert;
      if (m_opt.only_matching) {
         if (matching)
            each_match(b, e, number, offset, sep, selected ? m_pal.selected_match : m_pal.context_match);
         return;
      }
      prefix(number, offset, sep);
      if (m_opt.replace && selected && matching) {
         replaced_line(b, e);
      } else {
         const std::string& line_colour =
            selected != (m_opt.invert && m_pal.reverse) ? m_pal.selected_line : m_pal.context_line;
         const std::string& match_colour = selected ? m_pal.selected_match : m_pal.context_match;
         if (matching && !match_colour.empty())
            b = coloured_matches(b, e, line_colour, match_colour);
         if (!line_colour.empty())
            b = coloured_tail(b, e, line_colour);
         m_out.append(b, e);
      }
      m_out += m_set.eol;
   }

   void group_separator() { m_out += separator_line(m_set, m_pal); }

   // Whether -o held a match back for its encoding error.
   bool withheld() const { return m_withheld; }

private:
   void coloured(const std::string& colour, const char* text, std::size_t n)
   {
      if (!colour.empty()) {
         m_out += colour;
         m_out.append(text, n);
         m_out += m_pal.end;
      } else {
         m_out.append(text, n);
      }
   }

   void separator(char sep) { coloured(m_pal.sep, &sep, 1); }

   // Each non-empty match of [b, e) in the match colour, the text before
   // it after the line colour's start; returns where the unprinted rest
   // begins.
   const char* coloured_matches(const char* b, const char* e, const std::string& line_colour,
                                const std::string& match_colour)
   {
      std::size_t which = 0;
      const char* copied = b;
      const char* from = b;
      bool after_empty = false;
      while (from < e && m_matcher.next(b, e, from, after_empty, m_what, which)) {
         const char* first = m_what[0].first;
         const char* last = m_what[0].second;
         if (first != last) {
            m_out += line_colour;
            m_out.append(copied, first);
            coloured(match_colour, first, static_cast<std::size_t>(last - first));
            copied = last;
         }
         from = last;
         after_empty = first == last;
      }
      return copied;
   }

   // The rest of the line in the line colour, a final carriage return
   // left out of it.
   const char* coloured_tail(const char* b, const char* e, const std::string& line_colour)
   {
      const char* tail_end = e > b && e[-1] == '\r' ? e - 1 : e;
      if (tail_end > b)
         coloured(line_colour, b, static_cast<std::size_t>(tail_end - b));
      return tail_end > b ? tail_end : b;
   }

   // After a file name: the separator, or with -Z a NUL (uncoloured).
   void name_end(char sep)
   {
      if (m_set.null_name)
         m_out += '\0';
      else
         separator(sep);
   }

   // The name, number and offset that start an output line.
   void prefix(long number, long long offset, char sep)
   {
      if (m_names) {
         file_name();
         name_end(sep);
      }
      if (m_opt.line_numbers) {
         const std::string n = std::to_string(number);
         coloured(m_pal.line, n.data(), n.size());
         separator(sep);
      }
      if (m_set.offsets) {
         const std::string n = std::to_string(offset);
         coloured(m_pal.byte, n.data(), n.size());
         separator(sep);
      }
   }

   // A match as it is printed: its text, or its replacement.
   void match_text(const morvik::cmatch& what, std::size_t which, const std::string& colour)
   {
      if (!m_opt.replace) {
         coloured(colour, what[0].first, static_cast<std::size_t>(what[0].second - what[0].first));
         return;
      }
      std::string r;
      what.format(morvik::string_out_iterator<std::string>(r), m_opt.format.c_str(), m_opt.format_flags,
                  m_matcher.expression(which));
      if (!r.empty())
         coloured(colour, r.data(), r.size());
   }

   // The whole line, each match replaced.  As regex_replace does, every
   // match counts, the empty ones too: an empty match is replaced like any
   // other, and simply shows no colour.
   void replaced_line(const char* b, const char* e)
   {
      std::size_t which = 0;
      const char* copied = b;
      const char* from = b;
      bool after_empty = false;
      while (m_matcher.next(b, e, from, after_empty, m_what, which)) {
         m_out.append(copied, m_what[0].first);
         match_text(m_what, which, m_pal.selected_match);
         copied = from = m_what[0].second;
         after_empty = m_what[0].first == m_what[0].second;
      }
      m_out.append(copied, e);
   }

   // -o: each non-empty match on a line of its own (with -b, the offset
   // of the match).
   void each_match(const char* b, const char* e, long number, long long offset, char sep, const std::string& colour)
   {
      std::size_t which = 0;
      const char* from = b;
      bool after_empty = false;
      while (m_matcher.next(b, e, from, after_empty, m_what, which)) {
         if (m_what[0].first != m_what[0].second) {
            // As GNU grep: -o tests each match, and the line's output
            // ends at one with an encoding error.
            if (m_set.withhold_encoding_errors && has_encoding_error(m_what[0].first, m_what[0].second)) {
               m_withheld = true;
               return;
            }
            prefix(number, offset + (m_what[0].first - b), sep);
            match_text(m_what, which, colour);
            m_out += m_set.eol;
         }
         from = m_what[0].second;
         after_empty = m_what[0].first == m_what[0].second;
      }
   }

   const std::string&  m_name;    // printed name of the input
   const options&      m_opt;     // the run's options
   const settings&     m_set;     // what the scan takes from them
   bool                m_names;   // print the name before each line
   const line_matcher& m_matcher; // the patterns
   const palette&      m_pal;     // colours, or empty strings
   std::string&        m_out;     // where the text goes
   morvik::cmatch      m_what;    // reused for every match
   bool                m_withheld = false; // see withheld()
};

// ------------------------------------------------------------ the search

class searcher {
public:
   searcher(input_file& in, const std::string& name, const options& opt, bool with_names, const line_matcher& m,
            const palette& pal, report_sink& sink, const std::atomic<bool>* cancel, search_mode mode, file_part part)
      : m_part(part), m_in(in), m_name(name), m_opt(opt), m_set(settings_of(opt)), m_matcher(m), m_sink(sink),
        m_print(name, opt, m_set, with_names, m, pal, sink.report.out), m_cancel(cancel)
   {
      m_first_only   = opt.quiet || opt.files_with_matches || opt.files_without_match;
      m_quiet        = m_first_only || opt.count;
      m_buffer_mode  = mode == search_mode::automatic && m.buffer_searchable() && m_set.eol == '\n';
      m_literal_mode = mode == search_mode::automatic && m.literal_filterable();
      // Whether an empty line is selected decides whether the zeros of a
      // binary input's holes may go unread.
      // A pattern that meets the matcher's limits even there reads the
      // holes, so that each line meets them itself and is reported.
      morvik::cmatch scratch;
      const char nothing = 0;
      try {
         m_empty_selected = m.matches(&nothing, &nothing, scratch) != opt.invert;
      } catch (const std::runtime_error&) {
         m_empty_selected = true;
      }
   }

   void run();
   long selected() const { return m_selected; }

private:
   bool fill();
   std::size_t read_size() const;
   void compact(std::size_t drop);
   void search(const char* b, const char* e);
   bool line_matches(const char* b, const char* e, bool byte_wise = false);
   void selected_line(const char* b, const char* e);
   void context_line(const char* b, const char* e);
   void print_before(const char* b);
   void start_group(const char* b);
   bool print(const char* b, const char* e, long number, bool selected);
   // The bytes kept start m_pad bytes into m_buf: placed so that reads land
   // on 64-byte boundaries, where the kernel copies several times faster.
   char* data() { return m_buf.data() + m_pad; }
   long long offset_of(const char* p) const { return m_buffer_offset + (p - (m_buf.data() + m_pad)); }
   bool cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

   const file_part          m_part;
   input_file&              m_in;
   const std::string&       m_name;
   const options&           m_opt;
   const settings           m_set;
   const line_matcher&      m_matcher;
   report_sink&             m_sink;
   printer                  m_print;
   const std::atomic<bool>* m_cancel;

   bool m_first_only;     // only whether some line is selected matters
   bool m_quiet;          // no lines are printed
   bool m_buffer_mode;    // whole buffers may be searched
   bool m_literal_mode;   // or at least scanned for the literals every match holds
   bool m_empty_selected; // an empty line would be selected

   read_buffer       m_buf;               // [m_pad, m_pad + m_len): bytes read and not yet let go
   std::size_t       m_pad = 0;
   std::size_t       m_len          = 0;
   std::size_t       m_begin        = 0;  // first byte not yet searched
   long long         m_buffer_offset = 0; // input offset of data()[0]
   bool              m_eof          = false;

   long      m_number        = 0;     // number of the last line searched
   long      m_selected      = 0;     // lines selected
   bool      m_binary        = false; // a NUL was seen: the input is binary
   bool      m_binary_match  = false; // ... and a line was selected after that
   bool      m_stop          = false; // the answer is known
   long      m_after_left    = 0;     // context lines still to print after a selected line
   long long m_printed_end   = -1;    // input offset just past the last printed line
   bool      m_line_failed   = false; // a line was beyond the matcher's limits (reported)
   bool      m_withheld      = false; // a line with an encoding error was not printed
   bool      m_group_started = false; // a group of output lines began (printed or not)

   bool      m_stop_after    = false; // the part ends with the lines being searched

   std::vector<const char*> m_next_at; // buffer_candidate's memory
   morvik::cmatch           m_scratch;
};

// Reads until the buffer holds a complete line past m_begin, or the end.
// Keeps the lines a before-context may print.  False when nothing is left.
// Lets the first `drop` bytes go and moves the rest so that the byte after
// them, where the next read goes, sits on a read_alignment boundary.
void searcher::compact(std::size_t drop)
{
   const std::size_t stay = m_len - drop;
   // Room to move right by a whole alignment.
   m_buf.grow(m_pad + m_len + read_alignment, m_pad + m_len);
   const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(m_buf.data()) + stay;
   const std::size_t pad = (read_alignment - end % read_alignment) % read_alignment;
   std::memmove(m_buf.data() + pad, data() + drop, stay);
   m_pad = pad;
   m_len = stay;
   m_begin -= drop;
   m_buffer_offset += static_cast<long long>(drop);
}

// The bytes the next read needs room for: a chunk, or for a regular file
// with less than a chunk left, the rest and one more, so that the read after
// it sees the end (or that the file grew: then chunks again).
std::size_t searcher::read_size() const
{
   if (m_in.regular()) {
      const long long left = m_in.size_at_open() - m_in.consumed();
      if (left >= 0 && left < static_cast<long long>(chunk_size))
         return static_cast<std::size_t>(left) + 1;
   }
   return chunk_size;
}

bool searcher::fill()
{
   // What stays: from m_begin, or earlier for the before-context, never
   // before the end of the last printed line.
   std::size_t keep = m_begin;
   const long long printed = m_printed_end - m_buffer_offset;
   const std::size_t floor = printed > 0 ? static_cast<std::size_t>(printed) : 0;
   for (long n = m_set.before; n > 0 && keep > floor; --n) {
      std::size_t i = keep - 1; // the line feed ending the line before
      while (i > floor && data()[i - 1] != m_set.eol)
         --i;
      keep = i;
   }
   if (keep > 0)
      compact(keep);
   for (;;) {
      if (std::memchr(data() + m_begin, m_set.eol, m_len - m_begin) || m_eof)
         return m_begin < m_len;
      const std::size_t want = read_size();
      if (m_buf.size() - m_pad - m_len < want + 1) {
         m_buf.grow(std::max(m_buf.size() * 2, m_pad + m_len + want + 1 + read_alignment), m_pad + m_len);
         compact(0); // the storage moved: align the next read again
      }
      if (m_binary && !m_empty_selected && !m_set.binary_text) {
         // The zeros of a hole are empty lines, none of which is selected:
         // jump over them, keeping the line before them ended.
         if (m_in.skip_hole() > 0 && m_len > m_begin)
            data()[m_len++] = m_set.eol;
      }
      char* chunk = data() + m_len;
      const std::size_t got = m_in.read(chunk, std::min(chunk_size, m_buf.size() - m_pad - m_len));
      if (got == 0) {
         m_eof = true;
         continue;
      }
      m_len += got;
      if (m_set.binary_text || m_set.eol == '\0')
         continue;
      if (!m_binary && (std::memchr(chunk, '\0', got) || m_in.has_hole())) {
         m_binary = true;
         if (m_set.binary_skip) {
            m_selected = 0; // as if nothing had matched, also before the NUL
            m_stop = true;
            return false;
         }
      }
      if (m_binary)
         std::replace(chunk, chunk + got, '\0', m_set.eol);
   }
}

bool searcher::line_matches(const char* b, const char* e, bool byte_wise)
{
   try {
      return m_matcher.matches(b, e, m_scratch, byte_wise);
   } catch (const std::runtime_error& x) {
      // The matcher's complexity or stack limit: the line counts as not
      // matching (nor, with -v, as selected); the first one is reported.
      if (!m_line_failed) {
         m_line_failed = true;
         m_sink.report.err += "morvik-grep: " + m_name + ":" + std::to_string(m_number) + ": " + x.what() +
                              " (lines beyond the matcher's limits are taken as not matching)\n";
         m_sink.report.failed = true;
      }
      return false;
   }
}

// A selected line and its before-context begin at `b`: the group
// separator goes first unless the output so far ends just there.  A group
// whose lines were all withheld (encoding errors) still counts, as with
// GNU grep 3.8.
void searcher::start_group(const char* b)
{
   if (!m_set.groups)
      return;
   if (m_printed_end >= 0) {
      if (offset_of(b) != m_printed_end)
         m_print.group_separator();
   } else if (m_group_started) {
      m_print.group_separator();
   } else {
      m_sink.report.lead_separator = true;
   }
   m_group_started = true;
}

// Prints a line; false when it was withheld for an encoding error (not
// with -o, whose matches are tested one by one).
bool searcher::print(const char* b, const char* e, long number, bool selected)
{
   if (m_set.withhold_encoding_errors && !m_opt.only_matching && has_encoding_error(b, e)) {
      m_withheld = true;
      return false;
   }
   m_print.line(b, e, number, offset_of(b), selected);
   m_printed_end = offset_of(e) + 1;
   if (m_set.flush_lines)
      m_sink.flush_now();
   return true;
}

// The lines before `b` (a line start) that the before-context asks for
// and that were not printed yet.
void searcher::print_before(const char* b)
{
   const char* floor = data();
   if (m_printed_end >= 0 && m_printed_end - m_buffer_offset > 0)
      floor = data() + (m_printed_end - m_buffer_offset);
   const char* first = b;
   long n = 0;
   while (n < m_set.before && first > floor) {
      const char* p = first - 1; // the line feed ending the line before
      while (p > floor && p[-1] != m_set.eol)
         --p;
      first = p;
      ++n;
   }
   start_group(first);
   for (const char* p = first; p < b; --n) {
      const char* e = static_cast<const char*>(std::memchr(p, m_set.eol, static_cast<std::size_t>(b - p)));
      print(p, e, m_number - n, false);
      p = e + 1;
   }
}

void searcher::selected_line(const char* b, const char* e)
{
   ++m_selected;
   if (m_first_only) {
      m_stop = true;
      return;
   }
   if (m_binary && !m_set.binary_text) {
      // Lines of binary data are not printed: the message says it all.
      if (!m_quiet) {
         m_binary_match = true;
         m_stop = true;
      }
      return;
   }
   if (!m_quiet) {
      if (m_set.before > 0)
         print_before(b);
      else
         start_group(b);
      // GNU grep 3.8 prints no after-context for a withheld line.
      m_after_left = print(b, e, m_number, true) ? m_set.after : 0;
      m_sink.flush_if_large();
   }
   if (m_opt.max_count >= 0 && m_selected >= m_opt.max_count && m_after_left == 0)
      m_stop = true;
}

void searcher::context_line(const char* b, const char* e)
{
   // A withheld line takes up the rest of the after-context (GNU grep 3.8).
   if (!print(b, e, m_number, false))
      m_after_left = 1;
   if (--m_after_left == 0 && m_opt.max_count >= 0 && m_selected >= m_opt.max_count)
      m_stop = true;
}

// Searches the complete lines [b, e) (each ended by eol, except perhaps
// the input's last).
void searcher::search(const char* b, const char* e)
{
   bool whole = m_buffer_mode;
   // Where only line feeds separate lines for the engine too, a match the
   // buffer search finds lies within one line (nothing matches a line
   // feed) and is a match of that line on its own.
   // Without ^, $ or such a dot in the patterns they make no difference.
   const bool plain = whole && (!m_matcher.buffer_separators_matter() ||
                                (!std::memchr(b, '\r', static_cast<std::size_t>(e - b)) &&
                                 !std::memchr(b, '\f', static_cast<std::size_t>(e - b))));
   if (m_matcher.buffer_needs_plain_separators())
      whole = plain;
   const bool decided = plain && m_matcher.buffer_match_decides();
   // Otherwise, where every pattern's match holds a literal, only the lines
   // that hold one are asked.
   const bool filter = !whole && m_literal_mode;
   m_next_at.clear();
   const char* candidate = nullptr; // where the next match of the buffer starts (e: none)
   // A part ends before its first line that starts at its end.
   if (m_part.end >= 0 && offset_of(e) > m_part.end) {
      const char* limit = data() + (m_part.end - m_buffer_offset);
      if (limit <= b) {
         m_stop = true;
         return;
      }
      // Up to the end of the line that holds the part's last byte.
      const char* lf = static_cast<const char*>(std::memchr(limit - 1, m_set.eol, static_cast<std::size_t>(e - (limit - 1))));
      if (lf && lf + 1 < e) {
         e = lf + 1;
         m_stop_after = true;
      }
   }
   // UTF-8 mode: the buffer search covers runs of lines the byte-wise
   // expressions answer (line_matcher::byte_wise_end), up to run_end; the
   // line there is asked on its own.  Line by line too, the lines of a run
   // are known to be the byte-wise expressions' without a look at each.
   const bool ascii_runs = m_matcher.utf8();
   const char* run_end = ascii_runs ? nullptr : e;
   for (const char* p = b; p < e && !m_stop;) {
      if (ascii_runs && (!run_end || p > run_end)) {
         run_end = m_matcher.byte_wise_end(p, e);
         while (run_end > p && run_end[-1] != m_set.eol)
            --run_end;
         m_next_at.clear();
         candidate = nullptr;
      }
      if (whole && p < run_end && (!candidate || candidate < p)) {
         try {
            candidate = m_matcher.buffer_candidate(p, p, run_end, m_next_at, m_scratch);
         } catch (const std::runtime_error&) {
            whole = false; // line by line, where each line reports its own trouble
            candidate = nullptr;
         }
      }
      if (filter && (!candidate || candidate < p))
         candidate = m_matcher.literal_candidate(p, e, m_next_at);
      // Lines before the candidate's do not match: skip them when none of
      // them is printed.
      if (((whole && p < run_end) || filter) && !m_opt.invert && m_after_left == 0 && candidate > p) {
         const char* lf = find_last(p, candidate, m_set.eol);
         const char* start = lf ? lf + 1 : p;
         m_number += count_bytes(p, start, m_set.eol);
         p = start;
         if (p == e)
            break;
      }
      const char* le = static_cast<const char*>(std::memchr(p, m_set.eol, static_cast<std::size_t>(e - p)));
      if (!le)
         le = e;
      ++m_number;
      const bool in_run = p < run_end;
      const bool hit = whole && in_run ? candidate < le && (decided || line_matches(p, le, true))
                       : filter        ? candidate < le && line_matches(p, le, in_run)
                                       : line_matches(p, le, in_run);
      if (hit != m_opt.invert) {
         if (m_opt.max_count >= 0 && m_selected >= m_opt.max_count)
            context_line(p, le); // trailing context after the last allowed line
         else
            selected_line(p, le);
      } else if (m_after_left > 0 && !m_quiet) {
         context_line(p, le);
      }
      p = le + 1;
      if (cancelled())
         m_stop = true;
   }
}

void searcher::run()
{
   if (m_buf.empty()) {
      // Room for two chunks, or for what is left of a smaller file, its
      // end-of-input read and the line end a hole may add.
      const std::size_t want = read_size();
      m_buf.grow(want < chunk_size ? want + 1 + read_alignment : chunk_size * 2 + read_alignment, 0);
      compact(0);
   }
   if (m_opt.max_count == 0)
      m_stop = true;
   bool first_fill = m_part.begin > 0;
   if (first_fill) {
      // From the byte before the part: the part's first line starts after
      // the first line end there.
      m_in.seek(m_part.begin - 1);
      m_buffer_offset = m_part.begin - 1;
   }
   while (!m_stop && fill()) {
      if (first_fill) {
         first_fill = false;
         const char* b = data();
         const char* lf = static_cast<const char*>(std::memchr(b, m_set.eol, m_len));
         m_begin = static_cast<std::size_t>(lf - b) + 1; // fill() found one, or the input ended
         if (!lf) {
            m_begin = m_len;
            continue;
         }
      }
      // Up to the last complete line, or everything at the end.
      std::size_t end = m_len;
      if (!m_eof) {
         const char* base = data();
         std::size_t i = m_len;
         while (i > m_begin && base[i - 1] != m_set.eol)
            --i;
         end = i;
      }
      search(data() + m_begin, data() + end);
      m_begin = end;
      if (m_stop_after)
         m_stop = true;
   }
   // A part that withheld a line is searched again whole too, so that its
   // file says "binary file matches" once.
   m_sink.report.saw_nul = m_binary || (m_part.end >= 0 && (m_withheld || m_print.withheld()));
   if (m_part.end < 0 && !m_stop && m_in.regular() && m_in.consumed() < m_in.size_at_open()) {
      m_sink.report.err += "morvik-grep: " + m_name + ": file shrank while it was read\n";
      m_sink.report.failed = true;
   }
   if (m_binary_match || m_withheld || m_print.withheld())
      m_sink.report.err += "morvik-grep: " + m_name + ": binary file matches\n";
}

} // namespace

void scan(input_file& in, const std::string& name, const options& opt, bool with_names, const line_matcher& m,
          const palette& pal, report_sink& sink, const std::atomic<bool>* cancel, search_mode mode, file_part part)
{
   searcher s(in, name, opt, with_names, m, pal, sink, cancel, mode, part);
   s.run();
   sink.report.count = s.selected();
   if (part.end < 0)
      report_count(s.selected(), name, opt, with_names, m, pal, sink);
   else
      sink.report.selected = s.selected() != 0;
}

void report_count(long selected, const std::string& name, const options& opt, bool with_names, const line_matcher& m,
                  const palette& pal, report_sink& sink)
{
   std::string& out = sink.report.out;
   const settings set = settings_of(opt);
   printer print(name, opt, set, with_names, m, pal, out);
   if (opt.files_with_matches || opt.files_without_match) {
      if ((selected != 0) == opt.files_with_matches)
         print.listed_name();
   } else if (opt.count && !opt.quiet) {
      if (with_names)
         print.count_prefix();
      out += std::to_string(selected);
      out += '\n';
   }
   // As with GNU grep 3.8, -L too succeeds when some line was selected,
   // not when some file was listed.
   sink.report.selected = selected != 0;
}

} // namespace morvik_grep
