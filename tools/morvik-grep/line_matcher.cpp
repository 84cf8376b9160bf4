#include "line_matcher.hpp"

#include "byte_count.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>

namespace morvik_grep {

namespace rc = morvik::regex_constants;

morvik::regex_constants::syntax_option_type syntax_of(dialect d)
{
   switch (d) {
   case dialect::perl: return rc::perl;
   // -E and -G mean what they mean to GNU grep as far as the library's
   // options reach: back-references in extended syntax, \+ \? and \| in
   // basic.  The forms no option gives are listed in the README.
   case dialect::extended: return rc::extended & ~morvik::regbase::no_bk_refs;
   case dialect::basic: return rc::basic | rc::bk_plus_qm | rc::bk_vbar;
   case dialect::literal: return rc::literal;
   case dialect::awk: return rc::awk;
   case dialect::egrep: return rc::egrep;
   case dialect::emacs: return rc::emacs;
   }
   return rc::perl;
}

namespace {

// A line is searched on its own, so ^ and $ belong at its two ends only: a
// carriage return before the line feed (or a form feed inside the line) is
// a line separator to the engine, and without this flag $ would match
// before it and ^ after it, unlike grep.
const rc::match_flag_type line_flags = rc::match_single_line;

bool is_word_char(char c)
{
   const unsigned char u = static_cast<unsigned char>(c);
   return u == '_' || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool word_bounded(const char* b, const char* e, const char* first, const char* last)
{
   return (first == b || !is_word_char(first[-1])) && (last == e || !is_word_char(*last));
}

// Leftmost first, then longest.
bool better(const morvik::cmatch& candidate, const morvik::cmatch& best)
{
   if (candidate[0].first != best[0].first)
      return candidate[0].first < best[0].first;
   return candidate[0].second > best[0].second;
}

namespace rd = morvik::re_detail;

enum class line_local { no, yes, with_plain_separators };

// Whether no node of `re` can match a line feed or see past a line's ends
// (see the header).  Every node of a sealed program is reached from the
// first through `next`, in the order they were laid down, up to the match.
line_local classify(const morvik::regex& re, bool& anchors)
{
   line_local verdict = line_local::yes;
   for (const rd::re_syntax_base* s = re.get_first_state(); s; s = s->next.p) {
      switch (s->type) {
      case rd::syntax_element_start_line:
      case rd::syntax_element_end_line:
         anchors = true; // these also hold at a carriage return or form feed
         break;
      case rd::syntax_element_match: return verdict;
      // A single-character repeat is followed by the node it repeats,
      // which the walk asks in turn.
      case rd::syntax_element_char_rep:
      case rd::syntax_element_short_set_rep:
      case rd::syntax_element_dot_rep:
      case rd::syntax_element_long_set_rep:
         break;
      case rd::syntax_element_literal: {
         const rd::re_literal* lit = static_cast<const rd::re_literal*>(s);
         const char* c = reinterpret_cast<const char*>(lit) + sizeof(rd::re_literal);
         if (std::memchr(c, '\n', lit->length))
            return line_local::no;
         break;
      }
      case rd::syntax_element_set:
         if (static_cast<const rd::re_set*>(s)->_map[static_cast<unsigned char>('\n')])
            return line_local::no;
         break;
      case rd::syntax_element_wild: {
         const unsigned mask = static_cast<const rd::re_dot*>(s)->mask;
         if (mask == rd::force_newline)
            return line_local::no;
         if (mask == rd::dont_care)
            verdict = line_local::with_plain_separators;
         break;
      }
      case rd::syntax_element_startmark:
         if (static_cast<const rd::re_brace*>(s)->index == rd::group_reset_start)
            return line_local::no;
         break;
      case rd::syntax_element_long_set: {
         // A set of single characters (the POSIX syntaxes' ranges and
         // classes) is asked about the line feed; one with longer
         // collating elements is left to the line search.
         const auto* set = static_cast<const rd::re_set_long<std::uint32_t>*>(s);
         const char lf = '\n';
         if (!set->singleton || rd::re_is_set_member(&lf, &lf + 1, set, re.get_data(), false) != &lf ||
             rd::re_is_set_member(&lf, &lf + 1, set, re.get_data(), true) != &lf)
            return line_local::no;
         break;
      }
      case rd::syntax_element_within_word: // \B fails at the text's ends, not at a line feed
      case rd::syntax_element_buffer_start:
      case rd::syntax_element_buffer_end:
      case rd::syntax_element_soft_buffer_end:
      case rd::syntax_element_restart_continue:
      case rd::syntax_element_combining:
         return line_local::no;
      default:
         break; // groups, jumps, repeats, boundaries, back-references, recursion
      }
   }
   return line_local::no;
}

// Fills `what` as a search from `from` would have for a match [first, last)
// of an expression without groups.
void set_literal_match(morvik::cmatch& what, const char* b, const char* e, const char* from, const char* first,
                       const char* last)
{
   what.set_size(1, from, e);
   what.set_base(b);
   what.set_first(first);
   what.set_second(last);
}

// Characters that stand for themselves in every dialect, outside brackets.
bool plain_in_every_dialect(char c)
{
   const unsigned char u = static_cast<unsigned char>(c);
   return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
          (c != '\0' && std::strchr("_ -,:;=/%&@\"'", c) != nullptr);
}

// Whether `pattern` may have an alternation outside every group, where an
// alternative could begin with anything.  Groups are counted and bracket
// expressions skipped as the parser reads them; whatever this reading
// cannot follow (\Q quoting, comments, an unclosed bracket, unbalanced
// groups) answers yes.  A bracket taken to end too early only makes more
// of the pattern look like syntax, which can only add a yes, except that
// it could unbalance the count; so a backslash inside brackets escapes
// where the dialect lets it.
bool may_alternate_at_top(const std::string& pattern, dialect d)
{
   const bool basic = d == dialect::basic || d == dialect::emacs;
   const bool escapes_in_lists = d == dialect::perl || d == dialect::awk || d == dialect::emacs;
   if (d == dialect::perl && (pattern.find("\\Q") != std::string::npos || pattern.find("(?#") != std::string::npos))
      return true;
   const std::string::size_type n = pattern.size();
   long depth = 0;
   for (std::string::size_type i = 0; i < n; ++i) {
      const char c = pattern[i];
      if (c == '\\') {
         if (++i == n)
            break;
         if (basic) {
            const char op = pattern[i];
            if (op == '(')
               ++depth;
            else if (op == ')' && --depth < 0)
               return true;
            else if (op == '|' && depth == 0)
               return true;
         }
         continue;
      }
      if (c == '[') {
         std::string::size_type j = i + 1;
         if (j < n && pattern[j] == '^')
            ++j;
         if (j < n && pattern[j] == ']')
            ++j; // a ']' first is a member
         while (j < n && pattern[j] != ']')
            j += escapes_in_lists && pattern[j] == '\\' ? 2 : 1;
         if (j >= n)
            return true;
         i = j;
         continue;
      }
      if (!basic) {
         if (c == '(')
            ++depth;
         else if (c == ')' && --depth < 0)
            return true;
         else if (c == '|' && depth == 0)
            return true;
      }
   }
   return depth != 0;
}

} // namespace

std::string required_prefix(const std::string& pattern, dialect d)
{
   const bool basic = d == dialect::basic || d == dialect::emacs;
   if (d == dialect::literal)
      return pattern;
   // An alternative outside the groups may begin otherwise: no prefix.
   if (may_alternate_at_top(pattern, d))
      return std::string();
   // Anchors and word assertions in front match nothing themselves (in
   // basic syntax \b and the like are letters).
   std::string::size_type i = pattern.size() > 0 && pattern[0] == '^' ? 1 : 0;
   while (!basic && i + 1 < pattern.size() && pattern[i] == '\\' && pattern[i + 1] != '\0' &&
          std::strchr("bB<>`A", pattern[i + 1]))
      i += 2;
   std::string prefix;
   for (; i < pattern.size() && plain_in_every_dialect(pattern[i]); ++i) {
      // A repeat operator after a character makes it optional; in basic
      // syntax a backslash may start one (\{ \+ \?), and emacs also
      // repeats with + and ?.
      const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
      const char after = i + 2 < pattern.size() ? pattern[i + 2] : '\0';
      const bool repeated =
         next == '*' ||
         (basic ? (next == '\\' && (after == '{' || after == '+' || after == '?')) ||
                     (d == dialect::emacs && (next == '+' || next == '?'))
                : next == '+' || next == '?' || next == '{');
      if (repeated)
         break;
      prefix += pattern[i];
   }
   return prefix;
}

line_matcher::line_matcher(const std::vector<std::string>& patterns, const options& opt)
   : m_whole_line(opt.whole_line), m_word(opt.word && !opt.whole_line)
{
   rc::syntax_option_type flags = syntax_of(opt.syntax);
   if (opt.icase)
      flags |= rc::icase;
   const bool literal_list = opt.syntax == dialect::literal && patterns.size() > 1 &&
                             std::find(patterns.begin(), patterns.end(), std::string()) == patterns.end();
   if (opt.utf8) {
      m_wide = std::make_shared<wide_patterns>(opt);
      m_fold_sensitive = opt.icase;
   }
   if (m_wide && literal_list) {
      // The automaton answers the ASCII lines.
      for (const std::string& text : patterns) {
         m_wide->add(text);
         m_narrow_ascii = m_narrow_ascii && ascii_equivalent(text, opt.syntax, opt.icase);
         m_narrow_everywhere = m_narrow_everywhere && byte_exact(text, opt.syntax, opt.word, false);
      }
   }
   if (literal_list) {
      m_literals = std::make_shared<literal_set>(patterns, opt.icase);
      m_filtered = false;
      if (!opt.replace)
         return;
   }
   for (const std::string& text : patterns) {
      pattern p;
      // Compiled as written first, so that an error names the user's text.
      // The POSIX basic and literal syntaxes refuse an empty pattern; grep
      // takes it in every dialect to match every line, which is what the
      // empty Perl pattern does.
      if (text.empty()) {
         p.re.assign(text.data(), text.data(), rc::perl);
         if (m_wide && !literal_list) {
            m_wide->add(text);
            m_narrow_everywhere = false; // it matches the empty string
         }
      } else if (m_wide && !literal_list) {
         // UTF-8 mode: a pattern the byte-wise syntax refuses (\p{Lu},
         // [é-z]) is the Unicode expression's alone; when both refuse it,
         // the byte-wise message shows the pattern as written.
         std::exception_ptr narrow_error;
         try {
            p.re.assign(text.data(), text.data() + text.size(), flags);
         } catch (const morvik::regex_error&) {
            narrow_error = std::current_exception();
            p.re.assign(text.data(), text.data(), rc::perl); // never asked
            m_narrow_ascii = false;
         }
         try {
            m_wide->add(text);
         } catch (const morvik::regex_error&) {
            if (narrow_error)
               std::rethrow_exception(narrow_error);
            throw;
         }
         m_narrow_ascii = m_narrow_ascii && ascii_equivalent(text, opt.syntax, opt.icase);
         m_narrow_everywhere = m_narrow_everywhere && !narrow_error &&
                               byte_exact(text, opt.syntax, opt.word, p.re.can_be_null());
      } else {
         p.re.assign(text.data(), text.data() + text.size(), flags);
      }
      p.word_check = opt.word && !opt.whole_line;
      if (p.word_check && opt.syntax == dialect::perl) {
         const std::string wrapped = "(?<!\\w)(?:" + text + ")(?!\\w)";
         morvik::regex w;
         // A pattern that turns on free spacing and ends in a comment
         // would swallow the closing part: keep the hand check for it.
         if (w.set_expression(wrapped.data(), wrapped.data() + wrapped.size(), flags) == 0) {
            p.re         = w;
            p.word_check = false;
         }
      }
      m_patterns.push_back(p);
   }
   if (!literal_list && patterns.size() > 1) {
      std::vector<std::string> prefixes;
      for (std::size_t i = 0; i < patterns.size(); ++i) {
         std::string prefix = required_prefix(patterns[i], opt.syntax);
         if (prefix.empty()) {
            m_unprefixed.push_back(i);
         } else {
            prefixes.push_back(prefix);
            m_prefix_owner.push_back(i);
         }
      }
      if (!prefixes.empty())
         m_prefixes = std::make_shared<literal_set>(prefixes, opt.icase);
   }
   if (literal_list)
      return; // the expressions are only there for --replace
   // The start maps are only read here; a line's verdict still comes from
   // the matcher whenever one of its bytes may start a match.  A pattern
   // that starts with ^ can only match from the line's first byte, since
   // lines are searched with ^ tied to their start.
   m_filtered = !m_whole_line && !m_patterns.empty();
   std::memset(m_starts, 0, sizeof m_starts);
   std::memset(m_first, 0, sizeof m_first);
   for (const pattern& p : m_patterns) {
      unsigned char mask = 0;
      bool empty = false;
      const unsigned char* map = morvik::re_detail::search_start_map(p.re, mask, empty);
      const unsigned kind = p.re.get_restart_type();
      if ((kind != morvik::regbase::restart_any && kind != morvik::regbase::restart_line) || empty) {
         m_filtered = false;
         break;
      }
      bool* starts = kind == morvik::regbase::restart_any ? m_starts : m_first;
      for (int c = 0; c < 256; ++c)
         starts[c] = starts[c] || (map[c] & mask) != 0;
   }
   // A pattern that matches the empty string makes every line a
   // candidate: searching line by line costs less.  So does a long list,
   // each of whose patterns would scan the buffer on its own, where the
   // prefix automaton picks the few patterns each line needs.
   m_buffer_search = !m_patterns.empty() && m_patterns.size() <= 4;
   m_buffer_decides = !m_whole_line;
   for (const pattern& p : m_patterns) {
      m_buffer_decides = m_buffer_decides && !p.word_check;
      bool anchors = false;
      const line_local l = p.re.can_be_null() ? line_local::no : classify(p.re, anchors);
      m_separators_matter = m_separators_matter || anchors;
      m_buffer_search    = m_buffer_search && l != line_local::no;
      m_plain_separators = m_plain_separators || l == line_local::with_plain_separators;
   }
   m_separators_matter = m_separators_matter || m_plain_separators;
   m_literal_filter = !m_patterns.empty() && m_patterns.size() <= 4;
   for (const pattern& p : m_patterns)
      m_literal_filter = m_literal_filter && p.re.get_data().m_required.length >= 2;
   // Buffers are searched byte-wise: only runs of ASCII lines, and only
   // when those are the byte-wise expressions' to answer.
   if (m_wide && !m_narrow_ascii)
      m_buffer_search = false;
}

const char* line_matcher::literal_candidate(const char* from, const char* end, std::vector<const char*>& next_at) const
{
   next_at.resize(m_patterns.size(), nullptr);
   const char* best = end;
   for (std::size_t i = 0; i < m_patterns.size(); ++i) {
      const char*& at = next_at[i];
      if (!at || at < from) {
         const unsigned char* p = reinterpret_cast<const unsigned char*>(from);
         const unsigned char* e = p + (end - from);
         at = from + (rd::scan_prefix(p, e, m_patterns[i].re.get_data().m_required) - p);
      }
      if (at < best)
         best = at;
   }
   return best;
}

const char* line_matcher::buffer_candidate(const char* base, const char* from, const char* end,
                                           std::vector<const char*>& next_at, morvik::cmatch& scratch) const
{
   rc::match_flag_type flags = rc::match_any | rc::match_nosubs;
   if (m_plain_separators)
      flags |= rc::match_not_dot_newline;
   next_at.resize(m_patterns.size(), nullptr);
   const char* best = end;
   for (std::size_t i = 0; i < m_patterns.size(); ++i) {
      const char*& at = next_at[i];
      if (!at || at < from)
         at = first_line_of(m_patterns[i].re, base, from, end, flags, scratch);
      if (at < best)
         best = at;
   }
   return best;
}

// A position in the first line of [from, end) that holds a match of `re`,
// or end.  The buffer's lines are searched as one text; the match found
// may not be where the leftmost one starts, but its line is the first
// that matches: no match spans a line feed, so one in an earlier line
// would have been found (ended) earlier.  Where every match holds a
// literal, only the lines that hold it are searched, each on its own (a
// line's end is the end of its text then, which looks the same as a line
// feed to a pattern none of whose parts can match one).
const char* line_matcher::first_line_of(const morvik::regex& re, const char* base, const char* from,
                                        const char* end, rc::match_flag_type flags, morvik::cmatch& scratch) const
{
   const rd::literal_prefilter& must = re.get_data().m_required;
   // One byte is too common a filter to pay for a call per line.
   if (must.length < 2)
      return first_match_in(re, base, from, end, flags, scratch);
   const unsigned char* const ubase = reinterpret_cast<const unsigned char*>(base);
   for (const char* p = from; p < end;) {
      const unsigned char* up = reinterpret_cast<const unsigned char*>(p);
      const unsigned char* hit = rd::scan_prefix(up, up + (end - p), must);
      if (hit == up + (end - p))
         return end;
      const char* h = base + (hit - ubase);
      const char* lf = find_last(p, h, '\n');
      const char* ls = lf ? lf + 1 : p;
      const char* le = static_cast<const char*>(std::memchr(h, '\n', static_cast<std::size_t>(end - h)));
      if (!le)
         le = end;
      const char* at = first_match_in(re, base, ls, le, flags, scratch);
      if (at != le)
         return at;
      p = le + 1;
   }
   return end;
}

// A position in the first line of [from, end) that holds a match, or end:
// where the first match to end ends (less one: matches are not empty
// here), by the lazy DFA, or else where the leftmost one starts.
const char* line_matcher::first_match_in(const morvik::regex& re, const char* base, const char* from,
                                         const char* end, rc::match_flag_type flags, morvik::cmatch& scratch) const
{
   if (from != base)
      flags |= rc::match_prev_avail;
   const char* match_end = end;
   const rd::lazy_dfa_answer a = rd::lazy_dfa_first_end(from, end, re, flags, match_end);
   if (a == rd::lazy_dfa_no_match)
      return end;
   if (a == rd::lazy_dfa_match)
      return match_end - 1;
   if (morvik::regex_search(from, end, scratch, re, flags, base))
      return scratch[0].first;
   return end;
}

bool line_matcher::may_start(const char* b, const char* e) const
{
   if (b == e)
      return false;
   if (m_first[static_cast<unsigned char>(*b)])
      return true;
   // The hot loop of a search that rejects most lines: one table lookup
   // per byte.
   for (const unsigned char* p = reinterpret_cast<const unsigned char*>(b); p != reinterpret_cast<const unsigned char*>(e); ++p) {
      if (m_starts[*p])
         return true;
   }
   return false;
}

void line_matcher::candidates(const char* b, const char* e, std::vector<std::size_t>& out) const
{
   out.clear();
   // Which patterns have been added for this line: a stamp per pattern,
   // so that a line costs nothing in the number of patterns.
   thread_local std::vector<std::uint32_t> stamps;
   thread_local std::uint32_t stamp = 0;
   if (stamps.size() < m_patterns.size())
      stamps.assign(m_patterns.size(), 0);
   if (++stamp == 0) {
      std::fill(stamps.begin(), stamps.end(), 0);
      stamp = 1;
   }
   m_prefixes->for_each(b, e, [&](const char*, const char*, std::size_t word) {
      const std::size_t i = m_prefix_owner[word];
      if (stamps[i] != stamp) {
         stamps[i] = stamp;
         out.push_back(i);
      }
      return true;
   });
   out.insert(out.end(), m_unprefixed.begin(), m_unprefixed.end());
   std::sort(out.begin(), out.end());
}

bool line_matcher::literal_matches(const char* b, const char* e) const
{
   std::size_t which = 0;
   if (m_whole_line)
      return m_literals->equals(b, e, which);
   if (m_word) {
      const char* first = nullptr;
      const char* last = nullptr;
      return m_literals->leftmost_longest(
         b, e, [&](const char* f, const char* l) { return word_bounded(b, e, f, l); }, first, last, which);
   }
   bool found = false;
   m_literals->for_each(b, e, [&](const char*, const char*, std::size_t) { return !(found = true); });
   return found;
}

bool line_matcher::literal_next(const char* b, const char* e, const char* from, morvik::cmatch& what,
                                std::size_t& which) const
{
   if (m_whole_line) {
      if (from != b || !m_literals->equals(b, e, which))
         return false;
      set_literal_match(what, b, e, from, b, e);
      return true;
   }
   const char* first = nullptr;
   const char* last = nullptr;
   const bool found = m_literals->leftmost_longest(
      from, e, [&](const char* f, const char* l) { return !m_word || word_bounded(b, e, f, l); }, first, last,
      which);
   if (found)
      set_literal_match(what, b, e, from, first, last);
   return found;
}

bool line_matcher::matches_one(const pattern& p, const char* b, const char* e, morvik::cmatch& what) const
{
   // Any match will do: under POSIX rules this spares the search for the
   // longest one, and no capture is read.
   const rc::match_flag_type quick = line_flags | rc::match_any | rc::match_nosubs;
   if (m_whole_line)
      return morvik::regex_match(b, e, what, p.re, quick);
   if (p.word_check)
      return next_word(p, b, e, b, false, what);
   // Whether the line holds a match is all that is asked: where the lazy
   // DFA would run first, its answer is the answer, and the backtracker's
   // pass over a line that matches (which regex_search makes, to report
   // where the match is) is saved.  A single run, and a short line for an
   // expression that backtracks little, are left to regex_search, which
   // then answers without the DFA for less.
   const auto& d = p.re.get_data();
   if (!d.m_single_run && !(d.m_backtracks_little && e - b < 256)) {
      const char* end = e;
      const rd::lazy_dfa_answer a = rd::lazy_dfa_first_end(b, e, p.re, quick, end);
      if (a != rd::lazy_dfa_gave_up)
         return a == rd::lazy_dfa_match;
   }
   return morvik::regex_search(b, e, what, p.re, quick, b);
}

bool line_matcher::matches(const char* b, const char* e, morvik::cmatch& what, bool byte_wise) const
{
   if (!byte_wise && wide_line(b, e))
      return m_wide->matches(b, e);
   if (m_literals)
      return literal_matches(b, e);
   if (m_filtered && !may_start(b, e))
      return false;
   if (m_prefixes) {
      thread_local std::vector<std::size_t> list;
      candidates(b, e, list);
      for (const std::size_t i : list)
         if (matches_one(m_patterns[i], b, e, what))
            return true;
      return false;
   }
   for (const pattern& p : m_patterns)
      if (matches_one(p, b, e, what))
         return true;
   return false;
}

bool line_matcher::next(const char* b, const char* e, const char* from, bool after_empty, morvik::cmatch& what,
                        std::size_t& which) const
{
   if (wide_line(b, e))
      return m_wide->next(b, e, from, after_empty, what, which);
   if (m_literals)
      return literal_next(b, e, from, what, which);
   bool found = false;
   morvik::cmatch candidate;
   thread_local std::vector<std::size_t> list;
   if (m_prefixes)
      candidates(b, e, list);
   const std::size_t n = m_prefixes ? list.size() : m_patterns.size();
   for (std::size_t k = 0; k < n; ++k) {
      const std::size_t i = m_prefixes ? list[k] : k;
      if (!next_of(m_patterns[i], b, e, from, after_empty, candidate))
         continue;
      if (!found || better(candidate, what)) {
         what  = candidate;
         which = i;
         found = true;
      }
   }
   return found;
}

bool line_matcher::next_of(const pattern& p, const char* b, const char* e, const char* from, bool after_empty,
                           morvik::cmatch& what) const
{
   if (m_whole_line)
      return from == b && !(after_empty && b == e) && morvik::regex_match(b, e, what, p.re, line_flags);
   if (p.word_check)
      return next_word(p, b, e, from, after_empty, what);
   const rc::match_flag_type f = line_flags | (after_empty ? rc::match_not_initial_null : rc::match_default);
   return morvik::regex_search(from, e, what, p.re, f, b);
}

bool line_matcher::next_word(const pattern& p, const char* b, const char* e, const char* from, bool after_empty,
                             morvik::cmatch& what) const
{
   for (const char* start = from; start <= e;) {
      const rc::match_flag_type f =
         line_flags | (after_empty && start == from ? rc::match_not_initial_null : rc::match_default);
      if (!morvik::regex_search(start, e, what, p.re, f, b))
         return false;
      const char* first = what[0].first;
      const char* last  = what[0].second;
      if (word_bounded(b, e, first, last))
         return true;
      // Shorter matches at the same start: each end is tried as the end
      // of the text, with the text before the start still visible.
      const bool empty_allowed = !(after_empty && first == from);
      for (const char* end = last; end-- > first;) {
         if (end == first && !empty_allowed)
            break;
         if (!word_bounded(b, e, first, end))
            continue;
         rc::match_flag_type g = line_flags | rc::match_not_eol | rc::match_not_eob;
         if (first != b)
            g |= rc::match_prev_avail;
         if (morvik::regex_match(first, end, what, p.re, g))
            return true;
      }
      if (first == e)
         return false;
      start = first + 1;
   }
   return false;
}

} // namespace morvik_grep
