// The library side by side with PCRE2 (its JIT and its interpreter), RE2 and
// std::regex, in one run, over the benchmark texts.
//
// Every engine counts all the matches of a pattern in a whole text the same
// way: search, then search again from the end of the match (one byte further
// after an empty match), with the whole text as context for the anchors and
// look-behinds.  Each engine uses its own Perl-style rules (first match
// wins); the counts are compared and a case whose engines disagree says so.
// Two cases search UTF-8 as characters (PCRE2 in UTF mode, RE2 in UTF-8,
// no std::regex).  Then the fixed cost of one call on a short text, and
// searches that a
// backtracker can only do in exponential time, over 10 KB, 100 KB and 1 MB.
//
// Before it is timed, every case runs once per engine in a child process
// that is killed after --cap seconds (default 10): an engine that would take
// minutes, hits its own limits, or crashes is reported, not timed.  The
// tables go to standard output in Markdown, the benchmark's own report to
// standard error.
//
//   bench_engines [--reps=N] [--cap=SECONDS] [--min-time=SECONDS] [--filter=TEXT] [benchmark flags]
//
// --reps: runs per benchmark, of which the median is shown (default 5);
// --min-time: seconds per run (default 0.2); --filter: only the cases whose
// label contains TEXT, and no nested-quantifier series.
//
// PCRE2 and RE2 are found by pkg-config when the benchmarks are configured;
// without them their columns say n/a.  Linux only (the trial runs fork).
#include <morvik/regex.hpp>
#include <morvik/regex/v4/u8regex.hpp>

#include <benchmark/benchmark.h>

#ifdef MORVIK_BENCH_HAVE_PCRE2
// Must come before pcre2.h is included: the header uses it to map generic names such as
// pcre2_match to the 8-bit functions, so a code unit is one byte and the offsets that come back
// are byte offsets into the std::string.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif
#ifdef MORVIK_BENCH_HAVE_RE2
#include <re2/re2.h>
#endif

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace rc = morvik::regex_constants;

// One compiled pattern of one engine.  search() looks for the first match
// at or after `from` in the whole text; an engine's own failure (a
// complexity or stack limit) is thrown as runtime_error.
class searcher {
public:
   virtual ~searcher() = default;
   // On true, `begin` and `end` are byte offsets from the start of `text`, not from `from`; that
   // is what lets count_all continue from `end` and lets counts be compared between engines. On
   // false they are left as they were. `from` must not exceed text.size(). It is not const because
   // the implementations that follow mostly keep their match results in the object and reuse them
   // from call to call, so one searcher must not serve two searches at once.
   virtual bool search(const std::string& text, std::size_t from, std::size_t& begin, std::size_t& end) = 0;
};

// Braced lists fill this in member order, so a case written with three values leaves `utf8` false
// and only the UTF-8 cases need the fourth. Each engine translates the flags into its own options,
// and a new flag has to be handled in every compile().
struct pattern_def {
   std::string pattern;
   bool icase;
   bool multiline;
   // Characters are UTF-8 (Unicode classes and case folding): u32regex
   // over the bytes, PCRE2 with PCRE2_UTF | PCRE2_UCP, RE2 in UTF-8.
   bool utf8 = false;
};

class engine {
public:
   virtual ~engine() = default;
   virtual const char* name() const = 0;
   // Null with `why` set when the engine cannot take the pattern.
   virtual std::unique_ptr<searcher> compile(const pattern_def& p, std::string& why) const = 0;
};

// --------------------------------------------------------------- morvik

class morvik_searcher : public searcher {
public:
   // The multi-line flag works in reverse here: nothing is added when `multiline` is wanted, and
   // no_mod_m is added when it is not. Leaving it out would let this engine's `^` and `$` follow
   // different rules from the other engines and change the counts.
   explicit morvik_searcher(const pattern_def& p)
       : m_re(p.pattern, morvik::regex::perl | (p.icase ? morvik::regex::icase : morvik::regex::normal) |
                             (p.multiline ? morvik::regex::normal : morvik::regex::no_mod_m))
   {
   }
   bool search(const std::string& text, std::size_t from, std::size_t& begin, std::size_t& end) override
   {
      const char* base = text.data();
      // The search range starts at base + from, while the last argument gives the real start of
      // the text. Without it, a search resumed in the middle would treat its starting point as the
      // beginning of the text, and `\b`, `^` or a look-behind there could give another answer.
      if (!morvik::regex_search(base + from, base + text.size(), m_m, m_re, rc::match_default, base))
         return false;
      begin = static_cast<std::size_t>(m_m[0].first - base);
      end = static_cast<std::size_t>(m_m[0].second - base);
      return true;
   }

private:
   morvik::regex m_re;
   morvik::cmatch m_m;
};

// UTF-8 text: u8_iterator over the bytes, the whole text as context.
class morvik_u8_searcher : public searcher {
public:
   explicit morvik_u8_searcher(const pattern_def& p)
       : m_re(morvik::make_u32regex(p.pattern, morvik::regex::perl |
                                                  (p.icase ? morvik::regex::icase : morvik::regex::normal) |
                                                  (p.multiline ? morvik::regex::normal : morvik::regex::no_mod_m)))
   {
   }
   bool search(const std::string& text, std::size_t from, std::size_t& begin, std::size_t& end) override
   {
      // Each iterator carries its current position and both bounds of the whole text, so that it
      // can be moved back from `from` for look-behinds and word tests as well as forward.
      typedef morvik::u8_iterator<const char*> unit;
      const char* base = text.data();
      const char* last = base + text.size();
      if (!morvik::regex_search(unit(base + from, base, last), unit(last, base, last), m_m, m_re, rc::match_default,
                                unit(base, base, last)))
         return false;
      // base() returns the underlying byte pointer, so the offsets are in bytes like those of the
      // other searchers, although the matching steps through characters.
      begin = static_cast<std::size_t>(m_m[0].first.base() - base);
      end = static_cast<std::size_t>(m_m[0].second.base() - base);
      return true;
   }

private:
   morvik::u32regex m_re;
   morvik::match_results<morvik::u8_iterator<const char*>> m_m;
};

class morvik_engine : public engine {
public:
   const char* name() const override { return "morvik"; }
   std::unique_ptr<searcher> compile(const pattern_def& p, std::string& why) const override
   {
      // The constructors compile the pattern and report a bad one by throwing; the exception is
      // turned into the null result and `why` that engine::compile promises, so one rejected
      // pattern only costs its own slot.
      try {
         if (p.utf8)
            return std::unique_ptr<searcher>(new morvik_u8_searcher(p));
         return std::unique_ptr<searcher>(new morvik_searcher(p));
      } catch (const std::exception& e) {
         why = e.what();
         return nullptr;
      }
   }
};

// --------------------------------------------------------------- PCRE2

#ifdef MORVIK_BENCH_HAVE_PCRE2
std::string pcre2_message(int code)
{
   // The code may be a compile error (positive) or a match or JIT error (negative); the same PCRE2
   // function describes both. The buffer length is counted in code units, which equals sizeof only
   // because the unit width is 8.
   PCRE2_UCHAR buffer[256];
   pcre2_get_error_message(code, buffer, sizeof buffer);
   return reinterpret_cast<const char*>(buffer);
}

// Owns the compiled code and everything needed to match with it. The same search() serves the JIT
// and the interpreter, since pcre2_match runs the machine code by itself when the pattern has been
// JIT-compiled. The constructor's `jit` therefore only decides whether a larger JIT stack is set
// up; the choice of engine is made in pcre2_engine::compile.
class pcre2_searcher : public searcher {
public:
   // Takes ownership of `code`. The match data is sized from the pattern, so the offset vector has
   // room for every capture group and pcre2_match does not return 0 for a vector that is too
   // small.
   pcre2_searcher(pcre2_code* code, bool jit, bool utf8)
       : m_code(code), m_data(pcre2_match_data_create_from_pattern(code, nullptr)),
         // The texts are well-formed: checking them again at every call
         // would read the whole text each time.
         m_options(utf8 ? PCRE2_NO_UTF_CHECK : 0u)
   {
      if (jit) {
         // The default 32 KiB JIT stack is too small for the lazy and
         // nested cases; 8 MiB matches the interpreter's reach.
         m_stack = pcre2_jit_stack_create(32 * 1024, 8 * 1024 * 1024, nullptr);
         m_context = pcre2_match_context_create(nullptr);
         // With a null callback, the last argument is taken as the JIT stack itself. The context
         // only refers to the stack, so the stack has to live as long as searches are made with
         // this context.
         pcre2_jit_stack_assign(m_context, nullptr, m_stack);
      }
   }
   // For the interpreter the context and the stack are still null, which the PCRE2 free functions
   // accept. Freeing the code also releases any JIT code attached to it.
   ~pcre2_searcher() override
   {
      pcre2_match_context_free(m_context);
      pcre2_jit_stack_free(m_stack);
      pcre2_match_data_free(m_data);
      pcre2_code_free(m_code);
   }
   // The members are raw handles freed by the destructor, so a copy would free them twice.
   pcre2_searcher(const pcre2_searcher&) = delete;
   pcre2_searcher& operator=(const pcre2_searcher&) = delete;

   bool search(const std::string& text, std::size_t from, std::size_t& begin, std::size_t& end) override
   {
      // The whole text is passed with `from` as a start offset, not a pointer moved forward, so
      // look-behinds and anchors see what precedes it. With the UTF check off, `from` must also
      // lie on a character boundary: count_all passes 0 or the end of a match, which holds as long
      // as the UTF-8 patterns cannot match the empty string.
      const int rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, m_options,
                                 m_data, m_context);
      if (rc == PCRE2_ERROR_NOMATCH)
         return false;
      // No match was handled above, so a negative code here is a real failure such as a match
      // limit or an exhausted JIT stack. Throwing keeps it apart from "no more matches", which
      // would make count_all return a count that is too low.
      if (rc < 0)
         throw std::runtime_error(pcre2_message(rc));
      const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(m_data);
      // The first pair of the vector is the whole match; the pairs for the capture groups follow
      // it and are not read.
      begin = ov[0];
      end = ov[1];
      return true;
   }

private:
   pcre2_code* m_code;
   pcre2_match_data* m_data;
   std::uint32_t m_options;
   pcre2_jit_stack* m_stack = nullptr;
   pcre2_match_context* m_context = nullptr;
};

class pcre2_engine : public engine {
public:
   explicit pcre2_engine(bool jit) : m_jit(jit) {}
   const char* name() const override { return m_jit ? "PCRE2 JIT" : "PCRE2 interp"; }
   std::unique_ptr<searcher> compile(const pattern_def& p, std::string& why) const override
   {
      int error = 0;
      PCRE2_SIZE offset = 0;
      const std::uint32_t options = (p.icase ? PCRE2_CASELESS : 0u) | (p.multiline ? PCRE2_MULTILINE : 0u) |
                                    (p.utf8 ? PCRE2_UTF | PCRE2_UCP : 0u);
      pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.pattern.data()), p.pattern.size(), options,
                                       &error, &offset, nullptr);
      if (!code) {
         why = pcre2_message(error);
         return nullptr;
      }
      // The interpreter variant skips this step, and that alone makes its later pcre2_match calls
      // interpret the pattern.
      if (m_jit) {
         const int rc = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
         if (rc != 0) {
            why = "JIT: " + pcre2_message(rc);
            // No searcher owns the code yet at this point, so it has to be freed by hand. After
            // the constructor call below, the searcher frees it.
            pcre2_code_free(code);
            return nullptr;
         }
      }
      return std::unique_ptr<searcher>(new pcre2_searcher(code, m_jit, p.utf8));
   }

private:
   bool m_jit;
};
#endif

// --------------------------------------------------------------- RE2

#ifdef MORVIK_BENCH_HAVE_RE2
class re2_searcher : public searcher {
public:
   explicit re2_searcher(std::unique_ptr<re2::RE2> re) : m_re(std::move(re)) {}
   bool search(const std::string& text, std::size_t from, std::size_t& begin, std::size_t& end) override
   {
      re2::StringPiece m;
      // Passing the whole text with a start and end position keeps the context before `from`
      // visible to the anchors and word tests. One submatch is requested, which is the whole
      // match; asking for groups as well could force RE2 onto a slower matcher than counting
      // needs.
      if (!m_re->Match(text, from, text.size(), re2::RE2::UNANCHORED, &m, 1))
         return false;
      // RE2 returns a piece that points into the searched text, so the offset is a pointer
      // difference, and an empty match still has a position.
      begin = static_cast<std::size_t>(m.data() - text.data());
      end = begin + m.size();
      return true;
   }

private:
   std::unique_ptr<re2::RE2> m_re;
};

class re2_engine : public engine {
public:
   const char* name() const override { return "RE2"; }
   std::unique_ptr<searcher> compile(const pattern_def& p, std::string& why) const override
   {
      // Bytes, as the other engines see them: no UTF-8 decoding, but for
      // the UTF-8 cases.
      re2::RE2::Options o;
      o.set_encoding(p.utf8 ? re2::RE2::Options::EncodingUTF8 : re2::RE2::Options::EncodingLatin1);
      o.set_case_sensitive(!p.icase);
      // Rejected patterns are expected, as RE2 has no back-references or look-arounds. The reason
      // is returned through `why` and should not be logged as well.
      o.set_log_errors(false);
      // Line anchors are switched on by a prefix in the pattern text, so for the pattern `^a` RE2
      // is given `(?m)^a`. The constructor does not throw on a bad pattern; ok() has to be asked
      // before the object is used.
      std::unique_ptr<re2::RE2> re(new re2::RE2(p.multiline ? "(?m)" + p.pattern : p.pattern, o));
      if (!re->ok()) {
         why = re->error();
         return nullptr;
      }
      return std::unique_ptr<searcher>(new re2_searcher(std::move(re)));
   }
};
#endif

// --------------------------------------------------------------- std::regex

class std_searcher : public searcher {
public:
   explicit std_searcher(std::regex re) : m_re(std::move(re)) {}
   bool search(const std::string& text, std::size_t from, std::size_t& begin, std::size_t& end) override
   {
      const auto first = text.begin() + static_cast<std::ptrdiff_t>(from);
      // match_prev_avail says that the character before `first` may be read, so that `\b` and `^`
      // are judged by it. At offset 0 there is no such character and the flag would permit a read
      // before the text.
      const auto flags = from ? std::regex_constants::match_prev_avail : std::regex_constants::match_default;
      try {
         if (!std::regex_search(first, text.end(), m_m, m_re, flags))
            return false;
      } catch (const std::regex_error& e) {
         throw std::runtime_error(e.what());
      }
      // The match iterators point into the full text, so subtracting text.begin() gives offsets
      // from its start even when the search began at `from`.
      begin = static_cast<std::size_t>(m_m[0].first - text.begin());
      end = static_cast<std::size_t>(m_m[0].second - text.begin());
      return true;
   }

private:
   std::regex m_re;
   std::smatch m_m;
};

class std_engine : public engine {
public:
   const char* name() const override { return "std::regex"; }
   std::unique_ptr<searcher> compile(const pattern_def& p, std::string& why) const override
   {
      // Null with a reason makes the slot "unsupported", which the tables show as n/a without a
      // trial being run.
      if (p.utf8) {
         why = "no UTF-8 mode";
         return nullptr;
      }
      auto f = std::regex::ECMAScript;
      if (p.icase)
         f |= std::regex::icase;
      if (p.multiline)
         f |= std::regex::multiline;
      try {
         return std::unique_ptr<searcher>(new std_searcher(std::regex(p.pattern, f)));
      } catch (const std::regex_error& e) {
         why = e.what();
         return nullptr;
      }
   }
};

// --------------------------------------------------------------- cases

std::size_t count_all(searcher& s, const std::string& text)
{
   std::size_t n = 0, from = 0, begin = 0, end = 0;
   // `from` may equal the size, because an empty match can exist at the very end. In a text of 3
   // bytes where the pattern matches empty everywhere, the searches start at 0, 1, 2 and 3, giving
   // 4 matches; `from` then becomes 4 and the loop stops before passing an offset outside the
   // text.
   while (from <= text.size() && s.search(text, from, begin, end)) {
      ++n;
      // An empty match has to move on by one byte, or the next search would find it again and the
      // loop would not end.
      from = end > begin ? end : end + 1;
   }
   return n;
}

struct text_case {
   const char* label;
   pattern_def def;
   const char* text; // a file of the benchmark data
};

// The case list: what users search for, and what each engine's search
// strategy is known to be good or bad at.
const std::vector<text_case>& text_cases()
{
   // The index of a case in this list becomes part of its benchmark name, as in count/0/RE2, so
   // inserting a case renumbers the later ones. Labels are what --filter is matched against.
   static const std::vector<text_case> cases = {
      {"literal", {"Sherlock Holmes", false, false}, "sherlock.txt"},
      {"literal, never found", {"zqj", false, false}, "sherlock.txt"},
      {"literal, case-insensitive", {"Sherlock Holmes", true, false}, "sherlock.txt"},
      {"literal, case-insensitive, never found", {"zqj", true, false}, "sherlock.txt"},
      {"alternation of literals",
       {"Sherlock Holmes|John Watson|Irene Adler|Inspector Lestrade|Professor Moriarty", false, false},
       "sherlock.txt"},
      {"alternation of literals, case-insensitive",
       {"Sherlock Holmes|John Watson|Irene Adler|Inspector Lestrade|Professor Moriarty", true, false},
       "sherlock.txt"},
      {"class, counted repeat", {"[A-Za-z]{8,13}", false, false}, "sherlock.txt"},
      {"class repeat, then literal", {"[a-z]+ing", false, false}, "opensubtitles-en-sampled.txt"},
      {"many short matches", {"\\w+", false, false}, "learnxinyminutes-en.txt"},
      {"digits", {"\\d{2,}", false, false}, "learnxinyminutes-en.txt"},
      {"word-bounded word", {"\\b\\w+nn\\b", false, false}, "sherlock.txt"},
      {"word-bounded alternation, captures", {"\\b(?:(\\w{6})|(\\w{5}))\\b", false, false}, "sherlock.txt"},
      {"line-anchored", {"^[A-Z][a-z]+ [A-Z]", false, true}, "sherlock.txt"},
      {"lazy repeat, counted", {"(.*?,){13}z", false, false}, "sherlock.txt"},
      {"e-mail shape", {"[\\w.+-]+@[\\w-]+\\.[\\w.-]+", false, false}, "learnxinyminutes-en.txt"},
      {"back-reference", {"\\b(\\w+)\\s+\\1\\b", false, false}, "sherlock.txt"},
      {"look-ahead", {"[A-Z]\\w+(?= Holmes)", false, false}, "sherlock.txt"},
      {"look-behind", {"(?<=Mr\\. )[A-Z]\\w+", false, false}, "sherlock.txt"},
      {"nested quantifiers", {"(\\w+\\s+)+Holmes", false, false}, "sherlock.txt"},
      {"UTF-8: literals with non-ASCII letters", {"Théo|Vlérick|Pérez", false, false, true},
       "learnxinyminutes-en.txt"},
      {"UTF-8: case-insensitive, non-ASCII letters", {"THÉO|PÉREZ", true, false, true}, "learnxinyminutes-en.txt"},
   };
   return cases;
}

// Searches a backtracker answers in exponential time: the text never
// matches, and every way of splitting it between the nested repeats is
// tried before the attempt fails.
struct blowup_case {
   pattern_def def;
   const char* unit; // the text repeats this, then ends in "!"
};

const std::vector<blowup_case>& blowup_cases()
{
   static const std::vector<blowup_case> cases = {
      {{"^(a+)+$", false, false}, "a"},
      {{"(x+x+)+y", false, false}, "x"},
      {{"(\\w+\\s?)+$", false, false}, "word "},
   };
   return cases;
}

// The order matters: main goes through the sizes from left to right and uses the result on one
// size to decide whether to try the next, so they have to ascend. The table prints them divided by
// 1000 as whole KB, so they should be multiples of 1000.
const std::size_t blowup_sizes[] = {10 * 1000, 100 * 1000, 1000 * 1000};

// Builds a text of exactly `size` bytes, which must be at least 1. For the unit "word " and 10000
// bytes, the loop stops at 9995, four letters "w" bring it to 9999, and the "!" makes 10000. For a
// one-byte unit the loop itself reaches 9999 and the padding is empty.
std::string blowup_text(const blowup_case& c, std::size_t size)
{
   std::string t;
   t.reserve(size);
   // The strict comparison keeps at least one byte free for the "!", so the subtraction below
   // cannot wrap around.
   while (t.size() + std::strlen(c.unit) < size)
      t += c.unit;
   t.append(size - t.size() - 1, c.unit[0]);
   t += '!';
   return t;
}

std::string read_text(const std::string& name)
{
   // Binary mode keeps the bytes as they are in the file. A file that cannot be opened gives an
   // empty string, which main treats as an error.
   std::ifstream in(std::string(MORVIK_BENCH_DATA_DIR) + "/" + name, std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --------------------------------------------------------------- trial runs

struct trial {
   // The default, unsupported, is also what a slot reports when nothing was ever run for it. Of
   // these outcomes only `ok` leads to a timed benchmark; `failed` means that the engine threw an
   // exception, `crashed` that the child ended without giving an answer.
   enum outcome_kind { ok, failed, timed_out, crashed, unsupported, not_tried } outcome = unsupported;
   std::size_t count = 0;
   double seconds = 0;
   std::string note;
};

// One count over the text in a child process, killed after `cap` seconds.
trial run_trial(searcher& s, const std::string& text, double cap)
{
   trial t;
   int fds[2];
   if (pipe(fds) != 0)
      throw std::runtime_error("pipe failed");
   std::cout.flush();
   std::cerr.flush();
   const pid_t child = fork();
   if (child < 0)
      throw std::runtime_error("fork failed");
   if (child == 0) {
      close(fds[0]);
      std::string out;
      const auto start = std::chrono::steady_clock::now();
      try {
         const std::size_t n = count_all(s, text);
         const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
         out = "ok " + std::to_string(n) + " " + std::to_string(secs);
      } catch (const std::exception& e) {
         const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
         out = "failed 0 " + std::to_string(secs) + " " + e.what();
      }
      const ssize_t written = write(fds[1], out.data(), out.size());
      // _exit skips the exit handlers and the flushing of stdio buffers inherited from the parent,
      // so nothing of the parent's is run or printed a second time.
      _exit(written == static_cast<ssize_t>(out.size()) ? 0 : 1);
   }
   // The parent has to drop its copy of the write end. Otherwise the pipe would stay open after
   // the child has ended: the read loop would wait forever and a crash would not wake the poll.
   close(fds[1]);
   pollfd pfd = {fds[0], POLLIN, 0};
   // The timeout is in milliseconds, so a cap of 10 becomes 10000. The child writes only after its
   // count is complete, so the wait covers the whole search. A child that dies closes the pipe,
   // which also ends the wait with a positive result.
   const int ready = poll(&pfd, 1, static_cast<int>(cap * 1000));
   std::string answer;
   if (ready > 0) {
      char buffer[4096];
      ssize_t got;
      while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
         answer.append(buffer, static_cast<std::size_t>(got));
   } else {
      kill(child, SIGKILL);
   }
   close(fds[0]);
   int status = 0;
   // Needed on every path, including after the kill, so that no finished child is left behind as a
   // zombie. The status also tells below which signal ended a crashed one.
   waitpid(child, &status, 0);
   if (ready <= 0) {
      t.outcome = trial::timed_out;
      t.seconds = cap;
      return t;
   }
   // The pipe was closed without a word, as happens when deep recursion overflows the stack and
   // the child gets SIGSEGV. The signal is named when there was one.
   if (answer.empty()) {
      t.outcome = trial::crashed;
      t.note = WIFSIGNALED(status) ? std::string("crashed: ") + strsignal(WTERMSIG(status)) : "crashed";
      return t;
   }
   std::istringstream in(answer);
   std::string kind;
   in >> kind >> t.count >> t.seconds;
   // What remains of the line is the exception's message. After "ok" nothing remains, and the note
   // stays empty.
   std::getline(in >> std::ws, t.note);
   t.outcome = kind == "ok" ? trial::ok : trial::failed;
   return t;
}

// --------------------------------------------------------------- collecting results

// The median time per iteration (ns) of every benchmark, by name.
std::map<std::string, double> g_times;

// Prints as the console reporter does and also stores one time per benchmark in g_times, from
// which the tables are filled after the run. The key is the name given at registration, without
// the suffixes the library adds for minimum time or repetitions, so the tables can look it up by
// building the same name again.
class collecting_reporter : public benchmark::ConsoleReporter {
public:
   void ReportRuns(const std::vector<Run>& runs) override
   {
      benchmark::ConsoleReporter::ReportRuns(runs);
      for (const Run& r : runs) {
         // A benchmark that ended in an error, such as a count that differs from the trial's, gets
         // no entry and therefore no time in the tables.
         if (r.error_occurred)
            continue;
         const std::string name = r.run_name.function_name;
         const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
         // With several repetitions the library also reports aggregates, of which only the median
         // is kept. With --reps=1 there are no aggregates, so the plain run is taken instead. A
         // median replaces a stored plain run, but a plain run does not replace anything.
         if (median || (r.run_type == Run::RT_Iteration && g_times.count(name) == 0))
            g_times[name] = r.GetAdjustedRealTime() * to_ns(r.time_unit);
      }
   }

private:
   // GetAdjustedRealTime returns the time in the unit chosen at registration, which differs
   // between the groups of benchmarks; g_times holds nanoseconds throughout.
   static double to_ns(benchmark::TimeUnit u)
   {
      switch (u) {
      case benchmark::kNanosecond: return 1;
      case benchmark::kMicrosecond: return 1e3;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kSecond: return 1e9;
      }
      return 1;
   }
};

struct options {
   int reps = 5;
   double cap = 10;
   double min_time = 0.2;
   std::string filter; // only the cases whose label contains it
};

// Arguments of ours are taken out; the rest goes to Google Benchmark.
options take_options(int& argc, char** argv)
{
   options o;
   int kept = 1;
   for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      // Returns the part after the key, or null when the argument does not start with it. For
      // "--cap=30" the key is 6 characters long and the result points at "30".
      auto value = [&](const char* key) -> const char* {
         const std::size_t n = std::strlen(key);
         return a.compare(0, n, key) == 0 ? argv[i] + n : nullptr;
      };
      if (const char* v = value("--reps="))
         o.reps = std::atoi(v);
      else if (const char* v2 = value("--cap="))
         o.cap = std::atof(v2);
      else if (const char* v3 = value("--min-time="))
         o.min_time = std::atof(v3);
      else if (const char* v4 = value("--filter="))
         o.filter = v4;
      else
         argv[kept++] = argv[i];
   }
   argc = kept;
   // atoi gives 0 for text that is not a number, so this also covers a malformed --reps.
   if (o.reps < 1)
      o.reps = 1;
   return o;
}

// A slot: one engine on one case, compiled, tried and maybe timed.
struct slot {
   std::string bench_name;
   std::unique_ptr<searcher> s;
   trial t;
   bool timed = false;
};

// A bar would end the Markdown table cell even inside backquotes, so `a|b` is written as `a\|b`.
std::string escape_cell(const std::string& s)
{
   std::string out;
   for (char c : s) {
      if (c == '|')
         out += "\\|";
      else
         out += c;
   }
   return out;
}

std::string fixed(double v, int digits)
{
   char buffer[64];
   std::snprintf(buffer, sizeof buffer, "%.*f", digits, v);
   return buffer;
}

// Keeps about three significant digits: 1.234 gives 1.23, 12.34 gives 12.3 and 123.4 gives 123.
std::string ratio_text(double r) { return r >= 100 ? fixed(r, 0) : r >= 10 ? fixed(r, 1) : fixed(r, 2); }

// Picks the largest unit that gives at least 1 and fewer decimals as the number grows: 1234567 ns
// becomes "1.23 ms", 12300000 ns "12.3 ms" and 123000000 ns "123 ms".
std::string time_text(double ns)
{
   if (ns >= 1e9)
      return fixed(ns / 1e9, 2) + " s";
   if (ns >= 1e6)
      return fixed(ns / 1e6, ns >= 1e8 ? 0 : ns >= 1e7 ? 1 : 2) + " ms";
   if (ns >= 1e3)
      return fixed(ns / 1e3, ns >= 1e5 ? 0 : ns >= 1e4 ? 1 : 2) + " µs";
   return fixed(ns, 0) + " ns";
}

// An engine's failure message, short enough for a table cell.
std::string short_reason(const std::string& message)
{
   if (message.find("complexity") != std::string::npos)
      return "complexity limit";
   if (message.find("stack space") != std::string::npos)
      return "stack limit";
   // Otherwise the text up to the first full stop or colon is kept, or all of it when there is
   // neither, and then at most 40 bytes followed by an ellipsis.
   const std::size_t stop = message.find_first_of(".:");
   std::string s = message.substr(0, stop);
   return s.size() > 40 ? s.substr(0, 40) + "…" : s;
}

// Why a slot has no time: a short word for a table cell, the details for
// the note column.
std::string untimed_word(const slot& s, double cap)
{
   switch (s.t.outcome) {
   case trial::unsupported: return "n/a";
   case trial::not_tried: return "not tried";
   case trial::timed_out: return "over " + fixed(cap, 0) + " s";
   case trial::crashed: return "crashed";
   case trial::failed: return "error";
   // A slot that passed its trial gets here only when it has no stored time, for example because a
   // --benchmark_filter left it out or its benchmark ended in an error. It is shown as "?".
   case trial::ok: break;
   }
   return "?";
}

std::string untimed_text(const slot& s, double cap)
{
   switch (s.t.outcome) {
   case trial::failed: return "error after " + time_text(s.t.seconds * 1e9) + " (" + short_reason(s.t.note) + ")";
   case trial::crashed: return s.t.note;
   case trial::timed_out: return "one count took over " + fixed(cap, 0) + " s, stopped";
   default: return untimed_word(s, cap);
   }
}

// Three significant digits.
std::string three_digits(double ns)
{
   char buffer[64];
   std::snprintf(buffer, sizeof buffer, "%.3g", ns);
   return buffer;
}

std::string load_average()
{
   std::ifstream in("/proc/loadavg");
   std::string one, five, fifteen;
   in >> one >> five >> fifteen;
   return one + " " + five + " " + fifteen;
}

} // namespace

int main(int argc, char** argv)
{
   // Our own arguments have to be removed before Google Benchmark looks at the rest, since
   // ReportUnrecognizedArguments would report them and end the program.
   const options opt = take_options(argc, argv);
   // Read before any work is done, so that the figure shows how busy the machine was without this
   // program's own load.
   const std::string load_at_start = load_average();
   benchmark::Initialize(&argc, argv);
   if (benchmark::ReportUnrecognizedArguments(argc, argv))
      return 1;

   std::vector<std::unique_ptr<engine>> engines;
   // The morvik engine has to stay first: the tables below take engine 0 as ours.
   engines.emplace_back(new morvik_engine);
#ifdef MORVIK_BENCH_HAVE_PCRE2
   engines.emplace_back(new pcre2_engine(true));
   engines.emplace_back(new pcre2_engine(false));
#endif
#ifdef MORVIK_BENCH_HAVE_RE2
   engines.emplace_back(new re2_engine);
#endif
   engines.emplace_back(new std_engine);
   // These strings must equal what each engine's name() returns, since that is how engines and
   // columns are matched. The table code also uses the positions directly: 1 for the JIT, 2 for
   // the interpreter, 3 and 4 for the last two.
   const char* column_names[] = {"morvik", "PCRE2 JIT", "PCRE2 interp", "RE2", "std::regex"};
   const std::size_t n_columns = 5;
   // Which engine fills each column, -1 when it was not built in.
   std::vector<int> column_engine(n_columns, -1);
   for (std::size_t e = 0; e < engines.size(); ++e)
      for (std::size_t c = 0; c < n_columns; ++c)
         if (std::strcmp(engines[e]->name(), column_names[c]) == 0)
            column_engine[c] = static_cast<int>(e);

   // Several cases share a file, which is read once. The benchmarks keep pointers to these
   // strings; a std::map does not move its elements when others are added, so the pointers stay
   // valid.
   std::map<std::string, std::string> texts;
   for (const text_case& c : text_cases()) {
      if (!texts.count(c.text)) {
         texts[c.text] = read_text(c.text);
         if (texts[c.text].empty()) {
            std::cerr << "no text " << c.text << " in " << MORVIK_BENCH_DATA_DIR << "\n";
            return 1;
         }
      }
   }

   // Each engine on each case: compile, try once under the cap, and
   // register a benchmark for what ran.
   auto register_slot = [&](slot& sl, const std::string& name, const std::string& text) {
      sl.bench_name = name;
      sl.timed = true;
      searcher* s = sl.s.get();
      const std::string* t = &text;
      // The trial's count becomes the expected result of every timed run, so a run that counts
      // differently is reported as an error instead of giving a time.
      const std::size_t expected = sl.t.count;
      benchmark::RegisterBenchmark(name.c_str(),
                                   [s, t, expected](benchmark::State& state) {
                                      std::size_t n = 0;
                                      for (auto _ : state) {
                                         n = count_all(*s, *t);
                                         benchmark::DoNotOptimize(n);
                                      }
                                      if (n != expected)
                                         state.SkipWithError("count changed between runs");
                                      state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                                              static_cast<std::int64_t>(t->size()));
                                   })
          ->Unit(benchmark::kMillisecond)
          ->MinTime(opt.min_time)
          ->Repetitions(opt.reps)
          ->ReportAggregatesOnly(true);
   };
   // Fills one slot: compile in this process, run the trial in a child, and register the benchmark
   // only if the trial succeeded. The order ensures that an engine which crashes or runs too long
   // on a case never reaches the timed phase with it.
   auto try_slot = [&](slot& sl, const engine& e, const pattern_def& def, const std::string& text,
                       const std::string& name) {
      std::string why;
      sl.s = e.compile(def, why);
      if (!sl.s) {
         sl.t.outcome = trial::unsupported;
         sl.t.note = why;
         return;
      }
      std::cerr << "trial " << name << "\n";
      sl.t = run_trial(*sl.s, text, opt.cap);
      if (sl.t.outcome == trial::ok)
         register_slot(sl, name, text);
   };

   const auto& cases = text_cases();
   std::vector<std::vector<slot>> case_slots(cases.size());
   std::vector<bool> case_wanted(cases.size());
   for (std::size_t i = 0; i < cases.size(); ++i) {
      case_slots[i].resize(engines.size());
      // An empty filter is found at position 0 of any label, so without --filter all cases are
      // wanted.
      case_wanted[i] = std::string(cases[i].label).find(opt.filter) != std::string::npos;
      if (!case_wanted[i])
         continue;
      for (std::size_t e = 0; e < engines.size(); ++e)
         try_slot(case_slots[i][e], *engines[e], cases[i].def, texts[cases[i].text],
                  "count/" + std::to_string(i) + "/" + engines[e]->name());
   }

   // The fixed cost of one call on a short text: a pattern that is one
   // literal, and the same literal between word tests, which needs the
   // matcher's attempt as well as the scan.
   static const pattern_def call_specs[] = {{"Holmes", false, false}, {"\\bHolmes\\b", false, false}};
   static const std::string call_miss = "My dear Watson, you see but you do not observe.";
   static const std::string call_hit = "My dear Watson, said Sherlock Holmes, you see.";
   std::vector<std::unique_ptr<searcher>> call_searchers;
   for (std::size_t k = 0; k < 2; ++k) {
      for (std::size_t e = 0; e < engines.size(); ++e) {
         std::string why;
         // Null is stored as well when an engine refuses the pattern, and skipped below. The
         // vector may move its unique_ptrs as it grows, but the searchers they own stay in place,
         // so the raw pointers held by the benchmarks remain valid.
         call_searchers.push_back(engines[e]->compile(call_specs[k], why));
         searcher* s = call_searchers.back().get();
         if (!s)
            continue;
         for (int hit = 0; hit < 2; ++hit) {
            const std::string* t = hit ? &call_hit : &call_miss;
            // The name, for example "call/0/miss/RE2", is put together again when the table is
            // printed; both places have to produce the same text or the cell shows n/a.
            benchmark::RegisterBenchmark(("call/" + std::to_string(k) + (hit ? "/hit/" : "/miss/") + engines[e]->name())
                                            .c_str(),
                                         [s, t](benchmark::State& state) {
                                            std::size_t b = 0, f = 0;
                                            for (auto _ : state) {
                                               bool found = s->search(*t, 0, b, f);
                                               benchmark::DoNotOptimize(found);
                                            }
                                         })
                ->Unit(benchmark::kNanosecond)
                ->MinTime(opt.min_time)
                ->Repetitions(opt.reps)
                ->ReportAggregatesOnly(true);
         }
      }
   }

   // Compiling: every case pattern the engine accepts, with the data it
   // allocates once for its searches.
   std::vector<std::size_t> compiled_count(engines.size());
   for (std::size_t e = 0; e < engines.size(); ++e) {
      std::vector<const pattern_def*> accepted;
      // A searcher in the slot shows that the pattern compiled, even if its trial then failed or
      // timed out. The set can differ between engines, so the table prints the number of patterns
      // beside the time.
      for (std::size_t i = 0; i < cases.size(); ++i)
         if (case_wanted[i] && case_slots[i][e].s)
            accepted.push_back(&cases[i].def);
      compiled_count[e] = accepted.size();
      const engine* en = engines[e].get();
      benchmark::RegisterBenchmark(("compile/" + std::string(en->name())).c_str(),
                                   [en, accepted](benchmark::State& state) {
                                      std::string why;
                                      for (auto _ : state) {
                                         for (const pattern_def* p : accepted) {
                                            // The searcher is also destroyed in each round, so the
                                            // measured time covers compiling, the allocations for
                                            // searching, and releasing both.
                                            std::unique_ptr<searcher> s = en->compile(*p, why);
                                            benchmark::DoNotOptimize(s.get());
                                         }
                                      }
                                   })
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(opt.min_time)
          ->Repetitions(opt.reps)
          ->ReportAggregatesOnly(true);
   }

   // The exponential searches at three sizes.
   const auto& blowups = blowup_cases();
   const std::size_t n_sizes = sizeof blowup_sizes / sizeof blowup_sizes[0];
   // Sized once in advance: the benchmarks keep pointers to these strings, and a vector that grew
   // later would move them.
   std::vector<std::string> blowup_texts(blowups.size() * n_sizes);
   std::vector<std::vector<slot>> blowup_slots(blowups.size() * n_sizes);
   for (std::size_t i = 0; i < blowups.size(); ++i) {
      for (std::size_t z = 0; z < n_sizes; ++z) {
         // One row of slots per pattern and size, with the sizes of a pattern next to each other.
         // With three sizes, pattern 1 has rows 3, 4 and 5, and k - 1 is the same pattern at the
         // next smaller size whenever z is above 0.
         const std::size_t k = i * n_sizes + z;
         blowup_texts[k] = blowup_text(blowups[i], blowup_sizes[z]);
         blowup_slots[k].resize(engines.size());
         if (!opt.filter.empty())
            continue;
         for (std::size_t e = 0; e < engines.size(); ++e) {
            // An engine that ran out of time or crashed on the smaller text
            // is not tried on the larger ones; one that stopped at its own
            // limit is, since that limit may grow with the text.
            if (z > 0) {
               const trial& before = blowup_slots[k - 1][e].t;
               if (before.outcome != trial::ok && before.outcome != trial::failed) {
                  // A "not tried" result carries on to the still larger sizes, because it is
                  // itself neither ok nor failed. An unsupported pattern stays n/a without being
                  // compiled again.
                  blowup_slots[k][e].t.outcome =
                      before.outcome == trial::unsupported ? trial::unsupported : trial::not_tried;
                  continue;
               }
            }
            try_slot(blowup_slots[k][e], *engines[e], blowups[i].def, blowup_texts[k],
                     "blowup/" + std::to_string(k) + "/" + engines[e]->name());
         }
      }
   }

   collecting_reporter reporter;
   // Both streams go to standard error, so that standard output holds nothing but the Markdown.
   reporter.SetOutputStream(&std::cerr);
   reporter.SetErrorStream(&std::cerr);
   benchmark::RunSpecifiedBenchmarks(&reporter);

   // ----------------------------------------------------------- the tables
   const std::time_t now = std::time(nullptr);
   char date[64];
   std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
   std::cout << "Measured " << date << " on " << sysconf(_SC_NPROCESSORS_ONLN) << " CPUs, load average "
             << load_at_start << " at the start and " << load_average() << " at the end; median of " << opt.reps
             << (opt.reps == 1 ? " run" : " runs") << " of counting every match in the text with a compiled pattern.\n\n";

   // Gives -1 when there is no time, either because no benchmark was registered or because none
   // was stored for it. The cells below test for a negative value and show a word instead.
   auto time_of = [&](const slot& sl) -> double {
      if (!sl.timed)
         return -1;
      const auto it = g_times.find(sl.bench_name);
      return it == g_times.end() ? -1 : it->second;
   };
   const int jit = column_engine[1], interp = column_engine[2];

   std::cout << "| case | pattern | text | matches | morvik | morvik GB/s | PCRE2 JIT | morvik ÷ JIT | morvik ÷ interp | "
                "PCRE2 interp ÷ JIT | RE2 ÷ JIT | std::regex ÷ JIT | note |\n";
   std::cout << "|---|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n";
   std::vector<std::vector<double>> logs(n_columns + 1); // ratios to the JIT by column; last: morvik ÷ interp
   for (std::size_t i = 0; i < cases.size(); ++i) {
      if (!case_wanted[i])
         continue;
      const auto& sl = case_slots[i];
      const text_case& c = cases[i];
      std::string pattern = c.def.pattern;
      // Only for display: the flags are shown as prefixes so that the reader sees the whole
      // pattern. The engines received the pattern and the flags separately.
      if (c.def.icase)
         pattern = "(?i)" + pattern;
      if (c.def.multiline)
         pattern = "(?m)" + pattern;
      // The reference count: the JIT's, else ours.
      std::size_t reference = sl[0].t.count;
      bool have_reference = sl[0].t.outcome == trial::ok;
      if (jit >= 0 && sl[jit].t.outcome == trial::ok) {
         reference = sl[jit].t.count;
         have_reference = true;
      }
      std::string note;
      // This loop has to run before the next one, since it takes an empty note to mean that its
      // heading is still to be written. The result reads like "⚠ counts differ: RE2 12, std::regex
      // 13; morvik: crashed".
      for (std::size_t e = 0; e < engines.size(); ++e) {
         if (sl[e].t.outcome == trial::ok && sl[e].t.count != reference)
            note += std::string(note.empty() ? "⚠ counts differ: " : ", ") + engines[e]->name() + " " +
                    std::to_string(sl[e].t.count);
      }
      for (std::size_t e = 0; e < engines.size(); ++e) {
         if (sl[e].t.outcome != trial::ok && sl[e].t.outcome != trial::unsupported)
            note += std::string(note.empty() ? "" : "; ") + engines[e]->name() + ": " + untimed_text(sl[e], opt.cap);
      }
      const double t_ours = time_of(sl[0]);
      const double t_jit = jit >= 0 ? time_of(sl[jit]) : -1;
      const double t_interp = interp >= 0 ? time_of(sl[interp]) : -1;
      // Takes an engine index, where cell_ratio takes a column number. The two can differ when a
      // library was not built in.
      auto cell_time = [&](int e) -> std::string {
         if (e < 0)
            return "n/a";
         const double t = time_of(sl[e]);
         return t >= 0 ? time_text(t) : untimed_word(sl[e], opt.cap);
      };
      // A ratio to the JIT's time for the engine of column c.
      auto cell_ratio = [&](std::size_t col) -> std::string {
         const int e = column_engine[col];
         if (e < 0)
            return "n/a";
         const double t = time_of(sl[e]);
         if (t < 0)
            return untimed_word(sl[e], opt.cap);
         if (t_jit <= 0)
            return "–";
         // Building the cell also records the logarithm for the geometric mean, so it must be
         // called once per row and column; a second call would count the case twice.
         logs[col].push_back(std::log(t / t_jit));
         return ratio_text(t / t_jit);
      };
      std::string vs_interp = "–";
      if (t_ours >= 0 && t_interp > 0) {
         logs[n_columns].push_back(std::log(t_ours / t_interp));
         vs_interp = ratio_text(t_ours / t_interp);
      }
      // Bytes divided by nanoseconds is the same number as GB/s, so 600000 bytes in 1200000 ns
      // gives 0.5 without any further factor.
      std::cout << "| " << c.label << " | `" << escape_cell(pattern) << "` | " << c.text << " | "
                << (have_reference ? std::to_string(reference) : "–") << " | " << cell_time(0) << " | "
                << (t_ours > 0 ? three_digits(static_cast<double>(texts[c.text].size()) / t_ours) : "–") << " | "
                << cell_time(jit) << " | " << cell_ratio(0) << " | " << vs_interp << " | " << cell_ratio(2) << " | "
                << cell_ratio(3) << " | " << cell_ratio(4) << " | " << note << " |\n";
   }
   // The mean is taken over logarithms so that a ratio of 2 and one of 0.5 cancel out to 1. Ratios
   // 2 and 8 give "4.00 (2)", where the bracket is the number of cases. Cases without a time are
   // left out, so the columns may average different sets of cases.
   auto geomean = [&](std::size_t col) -> std::string {
      if (logs[col].empty())
         return "–";
      double sum = 0;
      for (double l : logs[col])
         sum += l;
      return ratio_text(std::exp(sum / static_cast<double>(logs[col].size()))) + " (" +
             std::to_string(logs[col].size()) + ")";
   };
   std::cout << "| **geometric mean** (cases) | | | | | | | " << geomean(0) << " | " << geomean(n_columns) << " | "
             << geomean(2) << " | " << geomean(3) << " | " << geomean(4) << " | |\n\n";

   std::cout << "The fixed cost of one call: `Holmes` and `\\bHolmes\\b` searched in a text of " << call_miss.size()
             << " bytes, miss and hit.\n\n";
   std::cout << "| call |";
   for (std::size_t c = 0; c < n_columns; ++c)
      std::cout << " " << column_names[c] << " |";
   std::cout << "\n|---|";
   for (std::size_t c = 0; c < n_columns; ++c)
      std::cout << "---:|";
   std::cout << "\n";
   for (std::size_t k = 0; k < 2; ++k) {
      for (int hit = 0; hit < 2; ++hit) {
         std::cout << "| `" << call_specs[k].pattern << "`, " << (hit ? "hit" : "miss") << " |";
         for (std::size_t c = 0; c < n_columns; ++c) {
            const int e = column_engine[c];
            const auto it = e < 0 ? g_times.end()
                                  : g_times.find("call/" + std::to_string(k) + (hit ? "/hit/" : "/miss/") +
                                                 engines[e]->name());
            std::cout << " " << (it == g_times.end() ? std::string("n/a") : time_text(it->second)) << " |";
         }
         std::cout << "\n";
      }
   }

   std::cout << "\nCompiling every case pattern the engine accepts (how many in brackets), with what it "
                "allocates once for searching:\n\n";
   std::cout << "| compile |";
   for (std::size_t c = 0; c < n_columns; ++c)
      std::cout << " " << column_names[c] << " |";
   std::cout << "\n|---|";
   for (std::size_t c = 0; c < n_columns; ++c)
      std::cout << "---:|";
   std::cout << "\n| the case patterns |";
   for (std::size_t c = 0; c < n_columns; ++c) {
      const int e = column_engine[c];
      // An engine that accepted no pattern still has a benchmark, but of an empty loop; checking
      // the count keeps that meaningless time out of the table.
      const auto it = e < 0 || compiled_count[e] == 0 ? g_times.end()
                                                      : g_times.find("compile/" + std::string(engines[e]->name()));
      std::cout << " "
                << (it == g_times.end() ? std::string("n/a")
                                        : time_text(it->second) + " (" + std::to_string(compiled_count[e]) + ")")
                << " |";
   }
   std::cout << "\n";

   // With a filter the nested-quantifier searches were not run, so their table would have nothing
   // to show.
   if (!opt.filter.empty())
      return 0;
   std::cout << "\nNested quantifiers over texts that never match (a run of the repeated unit, then `!`): "
                "nanoseconds per byte, or what stopped the search (a trial is killed after "
             << fixed(opt.cap, 0) << " s; a larger text is not tried after that or a crash).\n\n";
   std::cout << "| pattern | text | size |";
   for (std::size_t c = 0; c < n_columns; ++c)
      std::cout << " " << column_names[c] << " |";
   std::cout << "\n|---|---|---:|";
   for (std::size_t c = 0; c < n_columns; ++c)
      std::cout << "---:|";
   std::cout << "\n";
   for (std::size_t i = 0; i < blowups.size(); ++i) {
      for (std::size_t z = 0; z < n_sizes; ++z) {
         const std::size_t k = i * n_sizes + z;
         std::cout << "| `" << escape_cell(blowups[i].def.pattern) << "` | `" << blowups[i].unit << "`… | "
                   << blowup_sizes[z] / 1000 << " KB |";
         for (std::size_t c = 0; c < n_columns; ++c) {
            const int e = column_engine[c];
            std::string cell = "n/a";
            if (e >= 0) {
               const slot& sl = blowup_slots[k][e];
               const double t = time_of(sl);
               // Dividing by the size makes the rows comparable: a linear search keeps about the
               // same figure at each size, while a growing one shows faster than linear growth.
               // For instance, 20000 ns over 10000 bytes is printed as "2 ns/B".
               if (t >= 0)
                  cell = three_digits(t / static_cast<double>(blowup_sizes[z])) + " ns/B";
               else
                  cell = untimed_text(sl, opt.cap);
            }
            std::cout << " " << cell << " |";
         }
         std::cout << "\n";
      }
   }
   return 0;
}
