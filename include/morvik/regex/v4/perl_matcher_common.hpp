/*
 * perl_matcher, part one: set-up, the two limits, the entry modes (match:
 * the whole range; find: the first match, then the next ones), the search
 * loops of every restart kind, and the tests of single states.
 *
 * A search loop skips positions where the start map says no match can
 * begin (one table lookup each) and runs the state machine, through
 * match_prefix, only where one may.  The single-state handlers look at the
 * character at `position`, consume what they match, set `pstate` to the
 * next node and return true; on failure they may leave both as they are,
 * since unwinding restores what matters.
 *
 * Included by perl_matcher.hpp; not meant to be included on its own.
 *
 * Tested with the rest of the matcher (see perl_matcher.hpp); the search
 * drivers chiefly in tests/unit/matcher_programs.cpp.
 */
#ifndef MORVIK_REGEX_V4_PERL_MATCHER_COMMON_HPP
#define MORVIK_REGEX_V4_PERL_MATCHER_COMMON_HPP

#include <morvik/regex/v4/perl_matcher.hpp>

#include <cassert>
#include <cstdint>
#include <stdexcept>

namespace morvik {
namespace re_detail {

template <class BidiIterator, class Allocator, class traits>
const regex_traits_wrapper<traits>& perl_matcher<BidiIterator, Allocator, traits>::checked_traits(const regex_type& e)
{
   // An empty handle has no traits object to bind to, so the check comes
   // before anything reads the expression.
   if (e.empty()) {
      std::invalid_argument ex("Invalid regular expression object");
      throw ex;
   }
   return e.get_traits();
}

template <class BidiIterator, class Allocator, class traits>
void perl_matcher<BidiIterator, Allocator, traits>::construct_init(const regex_type& e, match_flag_type f)
{
   if (e.empty()) {
      std::invalid_argument ex("Invalid regular expression object");
      throw ex;
   }
   pstate = nullptr;
   m_match_flags = f;
   // Back-references, conditions and recursions read the captures as they
   // match: without them they would answer differently, so the request
   // not to record captures is dropped for such expressions.
   if (re.get_data().m_reads_captures)
      m_match_flags &= ~static_cast<match_flag_type>(regex_constants::match_nosubs);
   max_state_count = 0; // know_step_limit() works it out when it is needed
   m_step_limit_known = false;
   const regbase::flag_type re_f = re.flags();
   icase = (re_f & regbase::icase) != 0;
   if (0 == (m_match_flags & (regex_constants::match_perl | regex_constants::match_posix)))
      m_match_flags |= perl_rules_by_default(re_f) ? regex_constants::match_perl : regex_constants::match_posix;
   if (m_match_flags & regex_constants::match_posix) {
      m_presult = &m_temp_match.emplace(m_result.get_allocator());
   } else {
      m_presult = &m_result;
   }
   m_stack_base = nullptr;
   m_backup_state = nullptr;
   m_word_mask = re.get_data().m_word_mask;
   match_any_mask = static_cast<unsigned char>((f & regex_constants::match_not_dot_newline) ? test_not_newline
                                                                                             : test_newline);
}

// The limit on steps in one call: the larger of L*L*N and N*N (N capped)
// plus 100000, where L is the pattern length without the comments and
// free spacing that left no node (padding must buy no time) and N the
// text length, computed in 32-bit range on every platform so that the same
// search fails the same way everywhere; each product is tested before it
// is formed.  Whatever that gives, a search never takes more than the
// process-wide base plus per-character allowance (match_limits.hpp): the
// square terms alone let one search run for minutes.
template <class BidiIterator, class Allocator, class traits>
void perl_matcher<BidiIterator, Allocator, traits>::estimate_max_state_count()
{
   std::ptrdiff_t dist;
   if constexpr (is_random_access<BidiIterator>::value) {
      dist = std::distance(base, last);
   } else if constexpr (has_units_to<BidiIterator>::value) {
      // Code units, not characters: a limit at least as generous, without
      // walking the text at every search.
      dist = static_cast<std::ptrdiff_t>(base.units_to(last));
   } else {
      // Past 100000 characters both limits are at their caps with the
      // default allowance: the walk stops there.
      dist = 0;
      for (BidiIterator p = base; p != last && dist <= 100000; ++p)
         ++dist;
   }
   if (dist == 0)
      dist = 1;
   max_state_count = square_estimate(static_cast<std::ptrdiff_t>(re.size()) - re.get_data().m_ignored_len, dist);
   const std::ptrdiff_t cap = step_allowance(dist);
   if (max_state_count > cap)
      max_state_count = cap;
}

// Every product is formed in 64 bits from factors small enough for it:
// comparisons instead of the divisions an overflow test would need, which
// cost more than the rest of a short search's set-up.
template <class BidiIterator, class Allocator, class traits>
std::ptrdiff_t perl_matcher<BidiIterator, Allocator, traits>::square_estimate(std::ptrdiff_t states,
                                                                              std::ptrdiff_t dist)
{
   typedef std::uint64_t u64;
   const u64 k_max = 2147483647;
   const u64 k_base = 100000;
   const std::ptrdiff_t k_cap = 100000000;
   u64 l = states <= 0 ? 1u : static_cast<u64>(states);
   const u64 n = static_cast<u64>(dist); // at least 1
   // l*l and n*n only where both factors are below 2^32.
   if (l > k_max || l * l > k_max)
      return k_cap;
   l *= l;
   if (n > k_max || l * n > k_max)
      return k_cap;
   l *= n;
   if (l > k_max - k_base)
      return k_cap;
   const u64 first = l + k_base;
   if (n * n > k_max)
      return k_cap;
   u64 second = n * n;
   if (second > k_max - k_base)
      return k_cap;
   second += k_base;
   if (second > static_cast<u64>(k_cap))
      second = static_cast<u64>(k_cap);
   return static_cast<std::ptrdiff_t>(first < second ? second : first);
}

// base + per_character * n, or the largest count when that overflows.
template <class BidiIterator, class Allocator, class traits>
std::ptrdiff_t perl_matcher<BidiIterator, Allocator, traits>::step_allowance(std::ptrdiff_t n)
{
   const match_step_limits l = get_match_step_limits();
   const std::ptrdiff_t top = PTRDIFF_MAX;
   if (n > 0) {
      const std::uint64_t room = static_cast<std::uint64_t>(top - l.base);
      const std::uint64_t un = static_cast<std::uint64_t>(n);
      const std::uint64_t per = static_cast<std::uint64_t>(l.per_character);
      const std::uint64_t small = 0xFFFFFFFFu;
      // The product fits in 64 bits when both factors are below 2^32;
      // otherwise the division decides.
      const bool over = (un <= small && per <= small) ? per * un > room : l.per_character > (top - l.base) / n;
      if (over)
         return top;
   }
   return l.base + l.per_character * n;
}

template <class BidiIterator, class Allocator, class traits>
inline bool perl_matcher<BidiIterator, Allocator, traits>::match()
{
   return match_imp();
}

template <class BidiIterator, class Allocator, class traits>
inline bool perl_matcher<BidiIterator, Allocator, traits>::find()
{
   return find_imp();
}

// Entries the result holds besides the prefix and suffix.
template <class BidiIterator, class Allocator, class traits>
inline std::size_t perl_matcher<BidiIterator, Allocator, traits>::marks_to_keep() const
{
   return (m_match_flags & regex_constants::match_nosubs) ? 1u : re.mark_count();
}

// A search of a walk starts counting where the walk stands, against the
// allowance the walk's first search set; the guard hands the count back
// on every exit.
template <class BidiIterator, class Allocator, class traits>
void perl_matcher<BidiIterator, Allocator, traits>::begin_steps()
{
   state_count = 0;
   if (m_walk) {
      if (m_walk->limit < 0) {
         know_step_limit();
         m_walk->limit = max_state_count;
      }
      m_step_limit_known = true;
      max_state_count = m_walk->limit;
      state_count = m_walk->spent;
   }
}

template <class BidiIterator, class Allocator, class traits>
struct perl_matcher<BidiIterator, Allocator, traits>::steps_guard {
   perl_matcher& m;
   ~steps_guard()
   {
      if (m.m_walk)
         m.m_walk->spent = m.state_count;
   }
};

// Results reused for call after call with one expression keep its table;
// copying the shared pointer again would cost four atomic updates a call.
template <class BidiIterator, class Allocator, class traits>
inline void perl_matcher<BidiIterator, Allocator, traits>::give_named_subs()
{
   if (!m_presult->holds_named_subs(&re.get_data()))
      m_presult->set_named_subs(re.get_named_subs());
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_imp()
{
   save_state_init init(&m_stack_base, &m_backup_state, m_first_block);
   used_block_count = max_extra_blocks;
   position = base;
   search_base = base;
   begin_steps();
   const steps_guard steps = {*this};
   m_match_flags |= regex_constants::match_all;
   try {
      m_presult->set_size(marks_to_keep(), search_base, last);
      m_presult->set_base(base);
      give_named_subs();
      if (m_match_flags & regex_constants::match_posix)
         m_result = *m_presult;
      verify_options(re.flags(), m_match_flags);
      if (whole_literal_serves())
         return whole_literal_find(true, true);
      // Lazy DFA pre-step: "no" in one pass, and "yes" alone when only the
      // whole match is reported.
      const lazy_dfa_answer quick = lazy_dfa_pre_step(true);
      if (quick == lazy_dfa_no_match)
         return false;
      if (quick == lazy_dfa_match && marks_to_keep() == 1) {
         m_presult->set_first(base);
         m_presult->set_second(last);
         if (m_match_flags & regex_constants::match_posix)
            m_result.maybe_assign(*m_presult);
         return true;
      }
      if (!match_prefix())
         return false;
      return (m_result[0].second == last) && (m_result[0].first == base);
   } catch (...) {
      unwind_all();
      throw;
   }
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::find_imp()
{
   save_state_init init(&m_stack_base, &m_backup_state, m_first_block);
   used_block_count = max_extra_blocks;
   begin_steps();
   const steps_guard steps = {*this};
   try {
      const std::size_t n = marks_to_keep();
      if ((m_match_flags & regex_constants::match_init) == 0) {
         search_base = position = base;
         if (m_has_start_hint)
            position = m_start_hint;
         pstate = re.get_first_state();
         m_presult->set_size(n, base, last);
         m_presult->set_base(base);
         give_named_subs();
         m_match_flags |= regex_constants::match_init;
      } else {
         search_base = position = m_result[0].second;
         // An empty match must not be found again at the same place.
         if (((m_match_flags & regex_constants::match_not_null) == 0) && (m_result.length() == 0)) {
            if (position == last)
               return false;
            ++position;
         }
         m_presult->set_size(n, search_base, last);
      }
      if (m_match_flags & regex_constants::match_posix) {
         // The same size as the scratch result: maybe_assign compares
         // them entry by entry.
         m_result.set_size(n, base, last);
         m_result.set_base(base);
      }
      verify_options(re.flags(), m_match_flags);
      // A search under match_all wants a match that ends the text: that
      // is regex_match's question, left to the general path here.
      if (whole_literal_serves() && !(m_match_flags & regex_constants::match_all))
         return whole_literal_find((m_match_flags & regex_constants::match_continuous) != 0, false);
      bool run_icase = icase;
      if (const re_repeat* rep = single_run_serves(run_icase)) {
         // The tests read the matcher's case mode; the next search starts
         // from the expression's own.
         const bool outer_icase = icase;
         icase = run_icase;
         bool found;
         switch (rep->type) {
         case syntax_element_char_rep: found = single_run_find(rep, make_char_test(rep)); break;
         case syntax_element_short_set_rep: found = single_run_find(rep, make_short_set_test(rep)); break;
         case syntax_element_long_set_rep: found = single_run_find(rep, make_long_set_test(rep)); break;
         default: found = single_run_find(rep, make_wild_test(rep)); break;
         }
         icase = outer_icase;
         return found;
      }
      if (!required_literal_occurs())
         return false;
      // Lazy DFA pre-step: "no" in one pass; otherwise the search below
      // starts where the first match can begin.
      bool one_attempt = (m_match_flags & regex_constants::match_continuous) != 0;
      const lazy_dfa_answer first = lazy_dfa_pre_step(false);
      if (first == lazy_dfa_no_match)
         return false;
      // The leftmost scan then finds the match itself.  Only the whole
      // match asked for: that is the answer, and no backtracker runs, so
      // the search is linear in the text whatever the nesting.  Groups
      // wanted: the backtracker makes its one attempt where it begins
      // (a search with one start makes only that one anyway).
      if (first == lazy_dfa_match && (n == 1 || !lazy_dfa_one_start(re, m_match_flags))) {
         BidiIterator start = position, end = position;
         if (lazy_dfa_locate(start, end) == lazy_dfa_match) {
            if (n == 1) {
               m_presult->set_first(start);
               m_presult->set_second(end);
               position = end;
               if (m_match_flags & regex_constants::match_posix)
                  m_result.maybe_assign(*m_presult);
               return true;
            }
            position = start;
            one_attempt = true;
         }
      }
      unsigned type = one_attempt ? static_cast<unsigned>(regbase::restart_continue) : re.get_restart_type();
      if (type >= static_cast<unsigned>(regbase::restart_count))
         type = regbase::restart_any;
      const matcher_proc_type proc = s_find_vtable[type];
      return (this->*proc)();
   } catch (...) {
      unwind_all();
      throw;
   }
}

// Whether the literal every match holds (regex_data::m_required) occurs
// from `position` on; true where that is not known or not asked.  A
// literal prefix's scan answers the same question as it goes, and a
// partial match need not hold the whole literal.
template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::required_literal_occurs() const
{
   if constexpr (contiguous_chars<BidiIterator>::value) {
      const regex_data<char_type, traits>& d = re.get_data();
      if (!d.m_required.length || d.m_prefilter.length || (m_match_flags & regex_constants::match_partial) ||
          position == last)
         return true;
      const unsigned char* p = contiguous_chars<BidiIterator>::address(position);
      const unsigned char* e = p + (last - position);
      return scan_prefix(p, e, d.m_required) != e;
   } else {
      return true;
   }
}

// Whether the lazy DFA runs for this search: it serves the expression
// and the flags, and is not switched off.
template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::lazy_dfa_runs() const
{
   const regex_data<char_type, traits>& d = re.get_data();
   // A single run is found by the restart loop in linear time: the pass
   // would add its cost and nothing else.
   if (!d.m_lazy_dfa_eligible || d.m_single_run || (m_match_flags & lazy_dfa_refused_flags) ||
       d.m_lazy_dfa.pool().disabled.load(std::memory_order_relaxed))
      return false;
   // Below this many characters, an expression that backtracks little
   // is answered by the backtracker alone for less than the pass costs.
   if constexpr (is_random_access<BidiIterator>::value) {
      if (d.m_backtracks_little && last - position < 256)
         return false;
   }
   return true;
}

// The positions a DFA scan from `position` skips where nothing is alive:
// the search's start map, and the literal scans that find_restart_any
// skips by, for the same searches; an expression that starts only at line
// starts skips to the bytes after separators instead.
template <class BidiIterator, class Allocator, class traits>
void perl_matcher<BidiIterator, Allocator, traits>::lazy_dfa_skips(bool anchored, const unsigned char*& start_map,
                                                                   unsigned char& mask, prefilter_scan& scan,
                                                                   const literal_prefilter*& filter) const
{
   const regex_data<char_type, traits>& d = re.get_data();
   mask = 0;
   bool leading_empty = false;
   start_map = search_start_map(re, mask, leading_empty);
   scan = scan_none;
   filter = &d.m_prefilter;
   if (!anchored && start_map) {
      if (re.get_restart_type() == regbase::restart_any) {
         scan = choose_scan(d.m_prefilter, mask);
      } else if (re.get_restart_type() == regbase::restart_line && sizeof(char_type) == 1 &&
                 start_scanner<BidiIterator>::worth_it(position, last)) {
         scan = scan_line_starts;
         filter = &line_separator_bytes();
      }
   }
}

// The match the backtracker would report from `position` on, found by the
// leftmost scan (random-access text only, narrow or wide: the decoding
// positions of UTF-8 and UTF-16 are left to the backtracker; gave up
// otherwise).
template <class BidiIterator, class Allocator, class traits>
lazy_dfa_answer perl_matcher<BidiIterator, Allocator, traits>::lazy_dfa_locate(BidiIterator& start, BidiIterator& end)
{
   if constexpr (is_random_access<BidiIterator>::value) {
      const bool anchored = lazy_dfa_one_start(re, m_match_flags);
      const unsigned char* start_map;
      unsigned char mask;
      prefilter_scan scan;
      const literal_prefilter* filter;
      lazy_dfa_skips(anchored, start_map, mask, scan, filter);
      // POSIX rules want the longest match from the leftmost start, but
      // match_any takes the first found, as the backtracker does.
      const bool longest =
         (m_match_flags & regex_constants::match_posix) && !(m_match_flags & regex_constants::match_any);
      return lazy_dfa_leftmost(re.get_data(), m_match_flags, anchored,
                               (m_match_flags & regex_constants::match_all) != 0, longest, position, last, backstop,
                               search_base, start_map, mask, re.can_be_null(), filter, scan, start, end);
   } else {
      (void)start, (void)end;
      return lazy_dfa_gave_up;
   }
}

// Runs the lazy DFA from `position` when it serves the expression and the
// flags (`from_start`: only at `position`, as regex_match); on a match
// moves `position` to the earliest start it allows.
template <class BidiIterator, class Allocator, class traits>
lazy_dfa_answer perl_matcher<BidiIterator, Allocator, traits>::lazy_dfa_pre_step(bool from_start)
{
   const regex_data<char_type, traits>& d = re.get_data();
   if (!lazy_dfa_runs())
      return lazy_dfa_gave_up;
   const bool whole = (m_match_flags & regex_constants::match_all) != 0;
   const bool anchored = from_start || lazy_dfa_one_start(re, m_match_flags);
   const unsigned char* start_map;
   unsigned char mask;
   prefilter_scan scan;
   const literal_prefilter* filter;
   lazy_dfa_skips(anchored, start_map, mask, scan, filter);
   // UTF-8 bytes are skipped up to the first candidate here; the scan
   // below skips by them too where every unit a match can start with has
   // a column in the maps, and decodes otherwise.
   if constexpr (u8_contiguous<BidiIterator>::value) {
      const u8_prefilter& u = d.m_u8_prefilter;
      if (!anchored && start_map && u.known && re.get_restart_type() == regbase::restart_any) {
         u8_next_start(start_map, mask, u8_choose_scan());
         if (u.latin1_starts) {
            scan = u8_choose_scan();
            if (scan == scan_none)
               scan = scan_byte_map;
            filter = &u;
         }
      }
   }
   BidiIterator earliest = position;
   const lazy_dfa_answer r = lazy_dfa_scan(d, m_match_flags, anchored, whole, position, last, backstop, search_base,
                                           start_map, mask, re.can_be_null(), earliest, filter, scan);
   if (r == lazy_dfa_match && !anchored)
      position = earliest;
   return r;
}

// Searches over contiguous narrow text under Perl rules that the prefix
// scan answers without a matcher, whose set-up costs more than the scan of
// a short text: an expression that is one literal and nothing else (where
// the scan hits is the match), and a short text where no match can start
// since the prefix every match starts with does not occur.  The results
// end as the matcher leaves them on those paths (find_imp, then
// whole_literal_find, or a restart loop that finds no candidate).
// Answers -1 where the matcher must run; `candidate` is then where the
// scan found the first place a match may start, when the matcher can
// begin its search there (else first).
template <class BidiIterator, class Allocator, class charT, class traits>
int literal_scan_search(BidiIterator first, BidiIterator last, match_results<BidiIterator, Allocator>& m,
                        const basic_regex<charT, traits>& e, regex_constants::match_flag_type flags,
                        BidiIterator& candidate)
{
   candidate = first;
   if constexpr (contiguous_chars<BidiIterator>::value) {
      constexpr regex_constants::match_flag_type other_paths =
         regex_constants::match_partial | regex_constants::match_extra | regex_constants::match_all |
         regex_constants::match_init | regex_constants::match_posix;
      // Past this many bytes the matcher's own scan is the one pass over
      // the text, and a second one would cost more than the set-up saved.
      constexpr std::ptrdiff_t short_text = 256;
      if (e.empty())
         return -1;
      const regex_data<charT, traits>& d = e.get_data();
      const literal_prefilter& f = d.m_prefilter;
      if (!f.length || (flags & other_paths) || (!f.whole && last - first >= short_text) ||
          (!(flags & regex_constants::match_perl) && !perl_rules_by_default(d.m_flags)))
         return -1;
      const unsigned char* p = contiguous_chars<BidiIterator>::address(first);
      const unsigned char* end =
         f.whole && (flags & regex_constants::match_continuous) ? p + f.length : p + (last - first);
      const unsigned char* hit = last - first < f.length ? end : scan_prefix(p, end, f);
      if (hit != end && !f.whole) {
         if (d.m_restart_type == regbase::restart_any && !(flags & regex_constants::match_continuous))
            candidate = first + (hit - p);
         return -1;
      }
      const bool all_groups = !(flags & regex_constants::match_nosubs) || d.m_reads_captures;
      m.set_size(all_groups ? d.m_mark_count : 1u, first, last);
      m.set_base(first);
      if (!m.holds_named_subs(&d))
         m.set_named_subs(e.get_named_subs());
      if (hit == end)
         return 0;
      const BidiIterator at = first + (hit - p);
      m.set_first(at);
      m.set_second(at + f.length);
      return 1;
   } else {
      (void)first, (void)last, (void)m, (void)e, (void)flags;
      candidate = first;
      return -1;
   }
}

// An expression that is one literal and nothing else, over contiguous
// narrow text, is searched by the prefix scan alone: where it hits is the
// match.  Partial matches and capture histories stay with the backtracker.
template <class BidiIterator, class Allocator, class traits>
inline bool perl_matcher<BidiIterator, Allocator, traits>::whole_literal_serves() const
{
   if constexpr (contiguous_chars<BidiIterator>::value)
      return re.get_data().m_prefilter.whole &&
             !(m_match_flags & (regex_constants::match_partial | regex_constants::match_extra));
   else
      return false;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::whole_literal_find(bool at_position_only, bool whole_text)
{
   if constexpr (contiguous_chars<BidiIterator>::value) {
      const literal_prefilter& f = re.get_data().m_prefilter;
      if ((last - position < f.length) || (whole_text && last - position != f.length))
         return false;
      const unsigned char* p = contiguous_chars<BidiIterator>::address(position);
      const unsigned char* e = at_position_only ? p + f.length : p + (last - position);
      const unsigned char* hit = scan_prefix(p, e, f);
      if (hit == e)
         return false;
      position += hit - p;
      m_presult->set_first(position);
      position += f.length;
      m_presult->set_second(position);
      if (m_match_flags & regex_constants::match_posix)
         m_result.maybe_assign(*m_presult);
      return true;
   } else {
      (void)at_position_only;
      (void)whole_text;
      return false;
   }
}

// An expression that is one single-character repeat taking at least one
// character, then the match (regex_data::m_single_run), matches at every
// character its body accepts, as much of the run as the repeat takes: the
// search is a loop over the text, with no attempt and no record.  The
// repeat is returned, with the case mode in force there; null where the
// general path must run (partial matches, capture histories, a match that
// must end the text, a minimum of zero, whose empty matches the attempts
// decide).
template <class BidiIterator, class Allocator, class traits>
const re_repeat* perl_matcher<BidiIterator, Allocator, traits>::single_run_serves(bool& run_icase) const
{
   const regex_data<char_type, traits>& d = re.get_data();
   if (!d.m_single_run ||
       (m_match_flags & (regex_constants::match_partial | regex_constants::match_extra | regex_constants::match_all)))
      return nullptr;
   for (const re_syntax_base* s = d.m_first_state; s; s = s->next.p) {
      switch (s->type) {
      case syntax_element_toggle_case:
         run_icase = static_cast<const re_case*>(s)->icase;
         continue;
      case syntax_element_startmark:
      case syntax_element_endmark:
         continue; // plain groups only, as sealing checked
      case syntax_element_dot_rep:
      case syntax_element_char_rep:
      case syntax_element_short_set_rep:
      case syntax_element_long_set_rep: {
         const re_repeat* rep = static_cast<const re_repeat*>(s);
         return rep->min == 1 ? rep : nullptr;
      }
      default:
         return nullptr;
      }
   }
   return nullptr;
}

template <class BidiIterator, class Allocator, class traits>
template <class Test>
bool perl_matcher<BidiIterator, Allocator, traits>::single_run_find(const re_repeat* rep, const Test& test)
{
   if (!(m_match_flags & regex_constants::match_continuous)) {
      while (position != last && !test(position))
         ++position;
   }
   if (position == last || !test(position))
      return false;
   m_presult->set_first(position);
   // POSIX rules want the longest match from the leftmost start, whatever
   // the repeat's own preference; match_any takes the first found.
   const bool longest = (m_match_flags & regex_constants::match_posix) && !(m_match_flags & regex_constants::match_any);
   const std::size_t most = repeat_is_greedy(rep) || longest ? repeat_max(rep) : 1;
   std::size_t n = 1;
   ++position;
   while (n < most && position != last && test(position)) {
      ++position;
      ++n;
   }
   m_presult->set_second(position);
   if (m_match_flags & regex_constants::match_posix)
      m_result.maybe_assign(*m_presult);
   return true;
}

// After an exception: destroys every record down to the sentinel, which
// gives back every extra block.  Each record is unwound as after a success,
// one at a time: that way no unwinder restores or allocates anything, and
// a negative assertion cannot turn the rest into failure records.
template <class BidiIterator, class Allocator, class traits>
void perl_matcher<BidiIterator, Allocator, traits>::unwind_all()
{
   // Nothing is kept aside or pushed again from here on.
   m_keep_depth = 0;
   m_kept_captures.clear();
   while (m_backup_state && m_backup_state->state_id != saved_type_end) {
      const unwind_proc_type unwinder = s_unwind_table[m_backup_state->state_id];
      (this->*unwinder)(true);
   }
   recursion_stack.clear();
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_prefix()
{
   if (!m_stack_base)
      save_state_init::take(&m_stack_base, &m_backup_state, m_first_block);
   m_has_partial_match = false;
   m_has_found_match = false;
   pstate = re.get_first_state();
   m_presult->set_first(position);
   restart = position;
   match_all_states();
   if (!m_has_found_match && m_has_partial_match && (m_match_flags & regex_constants::match_partial)) {
      m_has_found_match = true;
      m_presult->set_second(last, 0, false);
      position = last;
   }
   if (!m_has_found_match)
      position = restart;
   return m_has_found_match;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::find_restart_any()
{
   unsigned char mask = 0;
   bool empty = false;
   const unsigned char* _map = search_start_map(re, mask, empty);
   const literal_prefilter& filter = re.get_data().m_prefilter;
   if constexpr (u8_contiguous<BidiIterator>::value)
      if (re.get_data().m_u8_prefilter.known)
         return find_restart_u8(_map, mask);
   const prefilter_scan scan = choose_scan(filter, mask);
   if (re.get_data().m_starts_at_words)
      return find_word_starts(_map, mask);
   if constexpr (contiguous_chars<BidiIterator>::value) {
      // The look-behind's literal is rarer than a set of first bytes.
      if (scan != scan_literal_prefix && scan != scan_set_literals && re.get_data().m_behind.length &&
          !(m_match_flags & regex_constants::match_partial) && start_scanner<BidiIterator>::worth_it(position, last))
         return find_after_behind(_map, mask);
   }
   for (;;) {
      if (scan != scan_none) {
         // Narrow contiguous text: vector scans jump to the candidates;
         // the map still has the last word, as in the loop below.
         position = start_scanner<BidiIterator>::next(position, last, filter, scan);
         if ((position != last) && !can_start(*position, _map, mask)) {
            ++position;
            continue;
         }
      } else {
         // The hot loop: one start-map lookup per position that cannot start.
         while ((position != last) && !can_start(*position, _map, mask))
            ++position;
      }
      if (position == last) {
         if (re.can_be_null())
            return match_prefix();
         return false;
      }
      if (match_prefix())
         return true;
      if (position == last)
         return false;
      ++position;
   }
}

// For an expression that starts with a look-behind of one literal run
// (regex_data's m_behind): the candidates are the positions right after
// each occurrence of those bytes, which the look-behind may read back to
// the backstop; the map still decides.  The expression cannot match the
// empty string, so the end of the text is no candidate.
template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::find_after_behind(const unsigned char* _map, unsigned char mask)
{
   if constexpr (contiguous_chars<BidiIterator>::value) {
      const literal_prefilter& behind = re.get_data().m_behind;
      const std::ptrdiff_t width = behind.length;
      while (position != last) {
         const BidiIterator from = position - backstop >= width ? position - width : backstop;
         const unsigned char* p = contiguous_chars<BidiIterator>::address(from);
         const unsigned char* e = p + (last - from);
         const unsigned char* hit = scan_prefix(p, e, behind);
         if (hit == e || last - from - (hit - p) <= width)
            return false;
         position = from + (hit - p) + width;
         if (can_start(*position, _map, mask) && match_prefix())
            return true;
         ++position;
      }
      return false;
   } else {
      (void)_map, (void)mask;
      return false;
   }
}

// For an expression whose matches start words (regex_data's
// m_starts_at_words): every character the map admits is a word character,
// so within a run of them only the first, and only when no word character
// comes before it, can start a match.  The map decides over the run; the
// traits are asked once per run, about the character before it.
template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::find_word_starts(const unsigned char* _map, unsigned char mask)
{
   const auto word_before = [this](BidiIterator p) {
      --p;
      return is_word(p);
   };
   const bool readable = (position != base) || (m_match_flags & regex_constants::match_prev_avail);
   bool after_word = readable && word_before(position);
   for (;;) {
      const BidiIterator from = position;
      while ((position != last) && !can_start(*position, _map, mask))
         ++position;
      // The end of the text is tried as find_restart_any tries it (a
      // partial match may be reported there).
      if (position == last)
         return re.can_be_null() ? match_prefix() : false;
      if (position != from)
         after_word = word_before(position);
      const BidiIterator candidate = position;
      if (!after_word && match_prefix())
         return true;
      if (position == last)
         return false;
      if (position != candidate) {
         // A leading repeat moved the restart behind the run it took.
         after_word = word_before(position);
         continue;
      }
      // The rest of the run follows a word character.
      do
         ++position;
      while ((position != last) && can_start(*position, _map, mask));
      after_word = true;
   }
}

// A literal prefix is not used under match_partial: a partial match may
// begin with only part of it at the end of the text.  The byte set is the
// map's own, so it stands in for the loop whatever the flags.
template <class BidiIterator, class Allocator, class traits>
prefilter_scan perl_matcher<BidiIterator, Allocator, traits>::choose_scan(const literal_prefilter& f,
                                                                         unsigned char mask) const
{
   if (!start_scanner<BidiIterator>::worth_it(position, last))
      return scan_none;
   if (f.length && !(m_match_flags & regex_constants::match_partial))
      return scan_literal_prefix;
   if (f.literals && !(m_match_flags & regex_constants::match_partial)) // the same holds for a set
      return scan_set_literals;
   if (f.set_size && f.set_from_repeat == (mask == static_cast<unsigned char>(mask_take)))
      return scan_first_bytes;
   if (f.set_scan && f.set_from_repeat == (mask == static_cast<unsigned char>(mask_take)))
      return scan_set_members;
   return scan_none;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::find_restart_word()
{
   const unsigned char* _map = re.get_map();
   if ((m_match_flags & regex_constants::match_prev_avail) || (position != base))
      --position;
   else if (match_prefix())
      return true;
   for (;;) {
      // Attempts are made only at the first character of a run of word
      // characters.
      while ((position != last) && is_word(position))
         ++position;
      while ((position != last) && !is_word(position))
         ++position;
      if (position == last)
         return false;
      if (can_start(*position, _map, static_cast<unsigned char>(mask_any)) && match_prefix())
         return true;
      if (position == last)
         return false;
   }
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::find_restart_line()
{
   const unsigned char* _map = re.get_map();
   if (match_prefix())
      return true;
   // Under match_single_line ^ holds only at the backstop, which no later
   // line start can be: one attempt decides, and searching a line of text
   // skips the scan for separators.  (A partial match may still be
   // reported from the end of the text, so that search scans on.)
   if ((m_match_flags & regex_constants::match_single_line) &&
       !(m_match_flags & regex_constants::match_partial) && (std::distance(backstop, search_base) >= 0))
      return false;
   // Narrow separators are these three bytes; contiguous text is scanned.
   const literal_prefilter& separators = line_separator_bytes();
   while (position != last) {
      if (contiguous_chars<BidiIterator>::value)
         position = start_scanner<BidiIterator>::next(position, last, separators, scan_first_bytes);
      else
         while ((position != last) && !is_separator(*position))
            ++position;
      if (position == last)
         return false;
      ++position;
      if (position == last)
         return re.can_be_null() && match_prefix();
      if (can_start(*position, _map, static_cast<unsigned char>(mask_any)) && match_prefix())
         return true;
      if (position == last)
         return false;
   }
   return false;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::find_restart_buf()
{
   if ((position == base) && ((m_match_flags & regex_constants::match_not_bob) == 0))
      return match_prefix();
   return false;
}

// No restart kind selects it; kept so that every kind has an entry.
template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::find_restart_lit()
{
   return false;
}

// ------------------------------------------------------------ single states

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_literal()
{
   const re_literal* lit = static_cast<const re_literal*>(pstate);
   const char_type* what =
      reinterpret_cast<const char_type*>(reinterpret_cast<const char*>(lit) + sizeof(re_literal));
   const std::uint32_t len = lit->length;
   if constexpr (contiguous_chars<BidiIterator>::value) {
      // Bytes the traits leave as they are compare as memory.  A text that
      // ends inside the run takes the loop, which leaves the position at
      // the end for the partial-match test.
      if (!icase && re.get_data().m_plain_bytes && last - position >= static_cast<std::ptrdiff_t>(len)) {
         if (std::memcmp(contiguous_chars<BidiIterator>::address(position), what, len) != 0)
            return false;
         position += static_cast<std::ptrdiff_t>(len);
         pstate = pstate->next.p;
         return true;
      }
   }
   for (std::uint32_t i = 0; i < len; ++i, ++position) {
      if ((position == last) || (fold(*position) != what[i]))
         return false;
   }
   pstate = pstate->next.p;
   return true;
}

// Whether the literal run matches at the position, which stays.
template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::literal_fits(const re_literal* lit) const
{
   const char_type* what =
      reinterpret_cast<const char_type*>(reinterpret_cast<const char*>(lit) + sizeof(re_literal));
   BidiIterator p = position;
   for (std::uint32_t i = 0; i < lit->length; ++i, ++p) {
      if ((p == last) || (fold(*p) != what[i]))
         return false;
   }
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_wild()
{
   if (position == last)
      return false;
   if (is_separator(*position) && ((match_any_mask & static_cast<const re_dot*>(pstate)->mask) == 0))
      return false;
   if ((*position == char_type(0)) && (m_match_flags & regex_constants::match_not_dot_null))
      return false;
   pstate = pstate->next.p;
   ++position;
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_set()
{
   if (position == last)
      return false;
   // Only narrow programs hold map sets; a wider code unit is no member
   // rather than an alias of its low byte.
   const typename std::make_unsigned<char_type>::type u = map_code(fold(*position));
   if ((u <= 0xFFu) && static_cast<const re_set*>(pstate)->_map[u]) {
      pstate = pstate->next.p;
      ++position;
      return true;
   }
   return false;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_long_set()
{
   if (position == last)
      return false;
   const BidiIterator t = re_is_set_member(position, last, static_cast<const re_set_long<char_class_type>*>(pstate),
                                           re.get_data(), icase);
   if (t != position) {
      pstate = pstate->next.p;
      position = t;
      return true;
   }
   return false;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_combining()
{
   if ((position == last) || is_combining(fold(*position)))
      return false;
   ++position;
   while ((position != last) && is_combining(fold(*position)))
      ++position;
   pstate = pstate->next.p;
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_backref()
{
   int index = static_cast<const re_brace*>(pstate)->index;
   if (index >= first_name_hash) {
      // A name: the first group of that name that matched, else the last.
      named_subexpressions::range_type r = re.get_data().equal_range(index);
      if (r.first == r.second)
         return false;
      do {
         index = r.first->index;
         ++r.first;
      } while ((r.first != r.second) && !(*m_presult)[index].matched);
   }
   const sub_match<BidiIterator>& sub = (*m_presult)[index];
   if ((m_match_flags & regex_constants::match_perl) && !sub.matched)
      return false;
   // A group reopened since it last closed may read as a reversed range,
   // which is empty.
   if (is_reversed_range(sub.first, sub.second)) {
      pstate = pstate->next.p;
      return true;
   }
   // Every character compared is a step of the search.
   std::ptrdiff_t compared = 0;
   for (BidiIterator i = sub.first; i != sub.second; ++i, ++position, ++compared) {
      if ((position == last) || (fold(*position) != fold(*i))) {
         state_count += compared;
         return false;
      }
   }
   state_count += compared;
   pstate = pstate->next.p;
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_start_line()
{
   if (position == backstop) {
      if ((m_match_flags & regex_constants::match_prev_avail) == 0) {
         if (m_match_flags & regex_constants::match_not_bol)
            return false;
         pstate = pstate->next.p;
         return true;
      }
   } else if (m_match_flags & regex_constants::match_single_line) {
      return false;
   }
   BidiIterator t(position);
   --t;
   if (!is_separator(*t))
      return false;
   // No line starts between the two characters of a CR LF pair.
   if ((position != last) && (*t == static_cast<char_type>('\r')) && (*position == static_cast<char_type>('\n')))
      return false;
   pstate = pstate->next.p;
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_end_line()
{
   if (position != last) {
      if (m_match_flags & regex_constants::match_single_line)
         return false;
      if (!is_separator(*position))
         return false;
      if ((position != backstop) || (m_match_flags & regex_constants::match_prev_avail)) {
         BidiIterator t(position);
         --t;
         if ((*t == static_cast<char_type>('\r')) && (*position == static_cast<char_type>('\n')))
            return false;
      }
      pstate = pstate->next.p;
      return true;
   }
   if (m_match_flags & regex_constants::match_not_eol)
      return false;
   pstate = pstate->next.p;
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_word_boundary()
{
   bool cur = (position != last) ? is_word(position) : ((m_match_flags & regex_constants::match_not_eow) != 0);
   bool prev;
   if (at_buffer_start()) {
      prev = (m_match_flags & regex_constants::match_not_bow) != 0;
   } else {
      BidiIterator t(position);
      --t;
      prev = is_word(t);
   }
   if (cur == prev)
      return false;
   pstate = pstate->next.p;
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_within_word()
{
   if ((position == last) || at_buffer_start())
      return false;
   BidiIterator t(position);
   --t;
   if (is_word(t) != is_word(position))
      return false;
   pstate = pstate->next.p;
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_word_start()
{
   if ((position == last) || !is_word(position))
      return false;
   if (at_buffer_start()) {
      if (m_match_flags & regex_constants::match_not_bow)
         return false;
   } else {
      BidiIterator t(position);
      --t;
      if (is_word(t))
         return false;
   }
   pstate = pstate->next.p;
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_word_end()
{
   if (at_buffer_start())
      return false;
   BidiIterator t(position);
   --t;
   if (!is_word(t))
      return false;
   if (position == last) {
      if (m_match_flags & regex_constants::match_not_eow)
         return false;
   } else if (is_word(position)) {
      return false;
   }
   pstate = pstate->next.p;
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_buffer_start()
{
   if ((position != backstop) || (m_match_flags & regex_constants::match_not_bob))
      return false;
   pstate = pstate->next.p;
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_buffer_end()
{
   if ((position != last) || (m_match_flags & regex_constants::match_not_eob))
      return false;
   pstate = pstate->next.p;
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_soft_buffer_end()
{
   if (m_match_flags & regex_constants::match_not_eob)
      return false;
   BidiIterator p(position);
   while ((p != last) && is_separator(fold(*p)))
      ++p;
   if (p != last)
      return false;
   pstate = pstate->next.p;
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_restart_continue()
{
   if (position != search_base)
      return false;
   pstate = pstate->next.p;
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_jump()
{
   pstate = static_cast<const re_jump*>(pstate)->alt.p;
   return true;
}

// The only single state that pushes: a record for the second branch, and
// only when the maps say both branches can start here.
template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_alt()
{
   const re_alt* jmp = static_cast<const re_alt*>(pstate);
   bool take_first, take_second;
   if (position == last) {
      take_first = (jmp->can_be_null & mask_take) != 0;
      take_second = (jmp->can_be_null & mask_skip) != 0;
   } else {
      take_first = can_start(*position, jmp->_map, static_cast<unsigned char>(mask_take));
      take_second = can_start(*position, jmp->_map, static_cast<unsigned char>(mask_skip));
   }
   if (take_first) {
      if (take_second)
         push_alt(jmp->alt.p);
      pstate = pstate->next.p;
      return true;
   }
   if (take_second) {
      pstate = jmp->alt.p;
      return true;
   }
   return false;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_toggle_case()
{
   set_case_mode(static_cast<const re_case*>(pstate)->icase);
   pstate = pstate->next.p;
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_backstep()
{
   const int width = static_cast<const re_brace*>(pstate)->index;
   if constexpr (is_random_access<BidiIterator>::value) {
      if ((width < 0) || (std::distance(backstop, position) < width))
         return false;
      std::advance(position, -static_cast<difference_type>(width));
   } else {
      // Step back one character at a time: a distance from the backstop
      // would walk the text before every look-behind.
      if (width < 0)
         return false;
      BidiIterator p = position;
      for (int i = 0; i < width; ++i) {
         if (p == backstop)
            return false;
         --p;
      }
      position = p;
   }
   pstate = pstate->next.p;
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_assert_backref()
{
   const int index = static_cast<const re_brace*>(pstate)->index;
   bool result = false;
   if (index == assert_never)
      return false;
   if (index > 0) {
      if (index >= first_name_hash) {
         named_subexpressions::range_type r = re.get_data().equal_range(index);
         for (; r.first != r.second && !result; ++r.first)
            result = (*m_presult)[r.first->index].matched;
      } else {
         result = (*m_presult)[index].matched;
      }
   } else {
      // Conditions on recursion: 0 any, -1 - n into group n, -1 - hash
      // into a group of that name.
      const int idx = -(index + 1);
      if (recursion_stack.empty()) {
         result = false;
      } else if (index == assert_in_any_recursion) {
         result = true;
      } else if (idx >= first_name_hash) {
         const int top = recursion_stack.back().idx;
         named_subexpressions::range_type r = re.get_data().equal_range(idx);
         for (; r.first != r.second && !result; ++r.first)
            result = (top == r.first->index);
      } else {
         result = (recursion_stack.back().idx == idx);
      }
   }
   pstate = pstate->next.p;
   return result;
}

} // namespace re_detail
} // namespace morvik

#endif
