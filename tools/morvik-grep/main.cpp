/*
 * morvik-grep: prints the lines of files that match a pattern, in the
 * manner of grep, with the morvik regex engine and its dialects.
 *
 * The run has three steps: read the command line and compile the patterns
 * (a bad pattern ends the run with status 2 and the library's message);
 * list every input in order (file_list); search each one (scanner).  With
 * -j N the inputs are shared out to N threads through one atomic counter;
 * each input's output is kept in its own report and printed, in list
 * order, as soon as that input and all before it are done.  A single
 * thread prints as it goes.
 *
 * Output is written byte for byte (binary mode on Windows too), so a line
 * comes out exactly as it was read, followed by one line feed.  The tool
 * keeps the C locale; only a UTF-8 locale in the environment makes
 * patterns and text UTF-8 (unicode_text.hpp).  Otherwise a byte is a
 * character, and classes and case are those of ASCII.
 */
#include "file_list.hpp"
#include "line_matcher.hpp"
#include "options.hpp"
#include "reader.hpp"
#include "scanner.hpp"
#include "unicode_text.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <fcntl.h>
#  include <io.h>
#  include <windows.h>
#else
#  include <unistd.h>
#endif

namespace morvik_grep {

namespace {

const char program[] = "morvik-grep";

bool stdout_is_terminal()
{
#if defined(_WIN32)
   return _isatty(_fileno(stdout)) != 0;
#else
   const char* term = std::getenv("TERM");
   return isatty(STDOUT_FILENO) != 0 && term && std::strcmp(term, "dumb") != 0;
#endif
}

// A Windows console shows the colour sequences only once asked to; where
// it cannot be asked (an older console), colour is dropped.
bool console_takes_colours()
{
#if defined(_WIN32)
   if (!_isatty(_fileno(stdout)))
      return true; // a pipe or a file takes the bytes as they are
   HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
   DWORD mode = 0;
   if (!::GetConsoleMode(out, &mode))
      return true; // a terminal that is no console (a pty through msys)
   const DWORD vt = 0x0004; // ENABLE_VIRTUAL_TERMINAL_PROCESSING
   return (mode & vt) != 0 || ::SetConsoleMode(out, mode | vt) != 0;
#else
   return true;
#endif
}

void use_binary_streams()
{
#if defined(_WIN32)
   _setmode(_fileno(stdin), _O_BINARY);
   _setmode(_fileno(stdout), _O_BINARY);
#endif
}

// A file that is missing or cannot be read; -s keeps the message back,
// not the failure.
void report_problem(file_report& r, const std::string& name, const std::string& message, const options& opt)
{
   if (!opt.no_messages)
      r.err += std::string(program) + ": " + name + ": " + message + "\n";
   r.failed = true;
}

// Patterns separated by line feeds are alternatives, as with grep; a
// pattern file's last line feed ends its last pattern.
void add_patterns(std::vector<std::string>& out, const std::string& text, bool drop_final_empty)
{
   std::string::size_type start = 0;
   for (;;) {
      const std::string::size_type lf = text.find('\n', start);
      if (lf == std::string::npos) {
         if (!(drop_final_empty && start == text.size()))
            out.push_back(text.substr(start));
         return;
      }
      out.push_back(text.substr(start, lf - start));
      start = lf + 1;
   }
}

// With the system's read call, not a stream: the tool uses no iostream,
// whose start-up (the standard streams and the global locale) costs more
// than reading a pattern file.  As before, a file that opens is taken as
// far as it could be read (a directory: no pattern); only failing to open
// it is an error, with the system's message in `error`.
bool read_pattern_file(const std::string& path, std::string& text, std::string& error)
{
   std::unique_ptr<input_file> in;
   try {
      in.reset(path == "-" ? new input_file() : new input_file(path.c_str()));
   } catch (const std::runtime_error& e) {
      error = e.what();
      return false;
   }
   char block[16384];
   try {
      for (std::size_t got; (got = in->read(block, sizeof block)) != 0;)
         text.append(block, got);
   } catch (const std::runtime_error&) {
   }
   return true;
}

struct run_context {
   const options&          opt;        // the command line
   const line_matcher&     matcher;    // the compiled patterns
   const palette&          pal;        // colours or none
   bool                    with_names; // print file names
   const std::atomic<bool>* cancel;    // set when no more output is wanted
};

void search_item(const input_item& item, const run_context& ctx, report_sink& sink, file_part part = file_part())
{
   file_report& r = sink.report;
   if (!item.problem.empty()) {
      report_problem(r, item.name, item.problem, ctx.opt);
      // A directory named without -r reads as an input without lines,
      // as with GNU grep: -c counts 0 for it and -L lists it.
      if (item.counts_as_empty) {
         r.err_first = true;
         report_count(0, item.name, ctx.opt, ctx.with_names, ctx.matcher, ctx.pal, sink);
      }
      return;
   }
   try {
      if (item.standard_input) {
         input_file in;
         scan(in, item.name, ctx.opt, ctx.with_names, ctx.matcher, ctx.pal, sink, ctx.cancel);
         return;
      }
      // Opened first and asked what it is after: one system call fewer for
      // each file than a stat before the open.  Only when the open fails
      // does a stat say why, as it did before the open: a missing path or
      // a directory (which Windows, or a lack of permission, will not open).
      std::unique_ptr<input_file> in;
      try {
         in.reset(new input_file(item.path.c_str()));
      } catch (const std::runtime_error&) {
         int error = 0;
         const path_kind kind = classify_path(item.path.c_str(), error);
         if (kind == path_kind::missing) {
            report_problem(r, item.name, std::strerror(error), ctx.opt);
            return;
         }
         if (kind == path_kind::directory) {
            report_problem(r, item.name, "Is a directory", ctx.opt);
            return;
         }
         throw; // the open's own message
      }
      if (in->directory()) {
         report_problem(r, item.name, "Is a directory", ctx.opt);
         return;
      }
      scan(*in, item.name, ctx.opt, ctx.with_names, ctx.matcher, ctx.pal, sink, ctx.cancel, search_mode::automatic,
           part);
   } catch (const std::exception& e) {
      // A file that cannot be opened or read: this input ends, the run
      // goes on.
      report_problem(r, item.name, e.what(), ctx.opt);
   }
}

struct outcome {
   bool selected = false; // some input had a selected line
   bool failed   = false; // some error was reported
   bool printed  = false; // some output was written
};

// Messages go out as soon as they are known: after the output before
// them, which is written first.
void emit(file_report& r, outcome& o, const run_context& ctx)
{
   report_sink sink{r, stdout, &o.printed, group_separator_line(ctx.opt, ctx.pal)};
   if (r.err_first && !r.err.empty()) {
      if (std::fflush(stdout) != 0)
         throw write_failure{errno};
      std::fputs(r.err.c_str(), stderr);
   }
   sink.flush();
   if (!r.err.empty() && !r.err_first) {
      if (std::fflush(stdout) != 0)
         throw write_failure{errno};
      std::fputs(r.err.c_str(), stderr);
   }
   o.selected = o.selected || r.selected;
   o.failed   = o.failed || r.failed;
}

outcome run_serially(const std::vector<input_item>& items, const run_context& ctx)
{
   outcome o;
   for (const input_item& item : items) {
      file_report r;
      report_sink sink{r, ctx.opt.quiet ? nullptr : stdout, &o.printed, group_separator_line(ctx.opt, ctx.pal)};
      search_item(item, ctx, sink);
      emit(r, o, ctx);
      if (ctx.opt.quiet && o.selected)
         break;
   }
   return o;
}

// One piece of work for a thread: an input, or a part of a large file.
struct work_unit {
   std::size_t item;   // index in the input list
   file_part   part;   // the whole input unless split
   std::size_t parts;  // units the input was split into (1: not split)
};

// With -j, a large regular file is searched in parts at line boundaries,
// several per thread so that the threads finish together, when the parts'
// outputs simply follow one another: no line numbers (they would depend on
// the lines before), no context, no -m.  Counts and file lists are added
// up; a part that meets binary input makes the file be searched again
// whole, since what binary input yields depends on what came before.
std::vector<work_unit> plan_work(const std::vector<input_item>& items, const options& opt)
{
   const long long min_part = 4LL << 20;
   const bool splittable = opt.jobs > 1 && !opt.line_numbers && !opt.context_asked && opt.before_context == 0 &&
                           opt.after_context == 0 && opt.max_count < 0;
   std::vector<work_unit> units;
   for (std::size_t i = 0; i < items.size(); ++i) {
      const input_item& item = items[i];
      const long long size = splittable && item.problem.empty() && !item.standard_input
                                ? regular_file_size(item.path.c_str())
                                : -1;
      const long long parts = size >= 2 * min_part ? std::min<long long>(size / min_part, 4LL * opt.jobs) : 1;
      if (parts <= 1) {
         units.push_back(work_unit{i, file_part(), 1});
         continue;
      }
      for (long long k = 0; k < parts; ++k) {
         file_part part;
         part.begin = size / parts * k;
         part.end   = k + 1 == parts ? size : size / parts * (k + 1);
         units.push_back(work_unit{i, part, static_cast<std::size_t>(parts)});
      }
   }
   return units;
}

outcome run_in_parallel(const std::vector<input_item>& items, const std::vector<work_unit>& units,
                        const run_context& ctx, std::atomic<bool>& cancel)
{
   const std::size_t n = units.size();
   std::vector<file_report> reports(n);
   std::unique_ptr<bool[]> done(new bool[n]());
   std::mutex m;
   std::condition_variable ready;
   std::atomic<std::size_t> next_unit(0);

   auto worker = [&]() {
      for (;;) {
         const std::size_t i = next_unit.fetch_add(1);
         if (i >= n)
            return;
         if (!cancel.load()) {
            report_sink sink{reports[i], nullptr, nullptr, std::string()};
            search_item(items[units[i].item], ctx, sink, units[i].part);
         }
         {
            std::lock_guard<std::mutex> lock(m);
            done[i] = true;
         }
         ready.notify_all();
      }
   };
   const auto wait_for = [&](std::size_t i) {
      std::unique_lock<std::mutex> lock(m);
      ready.wait(lock, [&] { return done[i]; });
   };

   const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(ctx.opt.jobs, n));
   std::vector<std::thread> pool;
   for (unsigned t = 0; t < threads; ++t)
      pool.emplace_back(worker);

   outcome o;
   try {
      for (std::size_t i = 0; i < n; i += units[i].parts) {
         file_report merged;
         if (units[i].parts == 1) {
            wait_for(i);
            merged = std::move(reports[i]);
            reports[i] = file_report();
         } else {
            const input_item& item = items[units[i].item];
            bool nul = false;
            long total = 0;
            for (std::size_t k = i; k < i + units[i].parts; ++k) {
               wait_for(k);
               nul = nul || reports[k].saw_nul;
               total += reports[k].count;
               merged.out += reports[k].out;
               merged.err += reports[k].err;
               merged.failed = merged.failed || reports[k].failed;
               file_report().out.swap(reports[k].out);
            }
            report_sink sink{merged, nullptr, nullptr, std::string()};
            if (nul) {
               merged = file_report();
               search_item(item, ctx, sink);
            } else {
               report_count(total, item.name, ctx.opt, ctx.with_names, ctx.matcher, ctx.pal, sink);
            }
         }
         emit(merged, o, ctx);
         if (ctx.opt.quiet && o.selected) {
            cancel = true;
            break;
         }
      }
   } catch (const write_failure&) {
      cancel = true;
      for (std::thread& t : pool)
         t.join();
      throw;
   }
   for (std::thread& t : pool)
      t.join();
   return o;
}

int run(int argc, const char* const* argv)
{
   options opt;
   std::string message;
   switch (parse_command_line(argc, argv, opt, message)) {
   case parse_outcome::help: std::fputs(usage_text(), stdout); return 0;
   case parse_outcome::version: std::fputs(version_text(), stdout); return 0;
   case parse_outcome::error:
      std::fprintf(stderr,
                   "%s: %s\nUsage: %s [OPTION]... PATTERNS [FILE]...\nTry '%s --help' for more information.\n",
                   program, message.c_str(), program, program);
      return 2;
   case parse_outcome::run: break;
   }
   use_binary_streams();
   opt.utf8 = utf8_locale();

   std::vector<std::string> patterns;
   for (const std::string& p : opt.patterns)
      add_patterns(patterns, p, false);
   for (const std::string& file : opt.pattern_files) {
      std::string text;
      std::string error;
      if (!read_pattern_file(file, text, error)) {
         std::fprintf(stderr, "%s: %s: %s\n", program, file.c_str(), error.c_str());
         return 2;
      }
      add_patterns(patterns, text, true);
   }

   std::unique_ptr<line_matcher> matcher;
   try {
      matcher.reset(new line_matcher(patterns, opt));
   } catch (const morvik::regex_error& e) {
      std::fprintf(stderr, "%s: %s\n", program, e.what());
      return 2;
   }

   const bool colour =
      (opt.colour == colour_mode::always || (opt.colour == colour_mode::automatic && stdout_is_terminal())) &&
      console_takes_colours();
   const palette pal = colour ? palette::colours(opt.colours) : palette();

   const input_list inputs = collect_inputs(opt);
   const bool several = inputs.items.size() > 1 || opt.operands.size() > 1 || inputs.expanded;
   const bool with_names = opt.with_filename >= 0 ? opt.with_filename == 1 : several;

   std::atomic<bool> cancel(false);
   const run_context ctx{opt, *matcher, pal, with_names, &cancel};

   // Nothing can be selected: as GNU grep 3.8 does, no input is even
   // opened (and -c prints no counts), except for -L.
   const bool nothing_selected =
      opt.max_count == 0 || (patterns.empty() && !opt.invert) ||
      (opt.invert && patterns.size() == 1 && patterns[0].empty() && !opt.whole_line && !opt.word);
   outcome o;
   if (!nothing_selected || opt.files_without_match) {
      const std::vector<work_unit> units = plan_work(inputs.items, opt);
      if (opt.jobs > 1 && units.size() > 1)
         o = run_in_parallel(inputs.items, units, ctx, cancel);
      else
         o = run_serially(inputs.items, ctx);
   }

   if (std::fflush(stdout) != 0 || std::ferror(stdout))
      throw write_failure{errno};
   if (opt.quiet && o.selected)
      return 0;
   if (o.failed)
      return 2;
   return o.selected ? 0 : 1;
}

} // namespace

} // namespace morvik_grep

int main(int argc, char** argv)
{
   try {
      return morvik_grep::run(argc, argv);
   } catch (const morvik_grep::write_failure& e) {
      // One message however many writes would fail after it (a closed
      // pipe with SIGPIPE ignored): the run ends here.
      std::fprintf(stderr, "morvik-grep: write error: %s\n", std::strerror(e.error));
      return 2;
   } catch (const std::exception& e) {
      std::fprintf(stderr, "morvik-grep: %s\n", e.what());
      return 2;
   }
}
