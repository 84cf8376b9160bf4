/*
 * perl_matcher, part two: the backtracking stack, the main loop, group
 * marks, the final node and recursion.
 *
 * The stack grows downward through 4096-byte blocks.  Each record takes a
 * slot of its size rounded up to the strictest record alignment, so every
 * top stays aligned for every kind.  A block's topmost slot links back to
 * the previous block (saved_extra_block); the first block's holds the
 * sentinel that ends every unwinding.  A push checks the free bytes left in
 * the block before it computes the new top, so no pointer below the block
 * is ever formed.
 *
 * match_all_states runs nodes through s_match_vtable until one fails, then
 * pops records through s_unwind_table until one offers a way on.  Each run
 * first pushes a stopper and always unwinds back to it, so between match
 * attempts the stack holds only the sentinel and no extra block.
 *
 * Whatever a resumed node depends on comes back with the records popped
 * before it: captures, repeat counters, the case mode (every change of it
 * is recorded), and a recursion's own captures and counters (its return
 * leaves a record holding them).  An atomic body that succeeds has its
 * capture records pushed again below the point where matching resumes.
 *
 * Included by perl_matcher.hpp; not meant to be included on its own.
 *
 * Tested with the rest of the matcher (see perl_matcher.hpp); the stack
 * and its limits chiefly in tests/unit/matcher_programs.cpp and
 * tests/unit/repeats_matching.cpp.
 */
#ifndef MORVIK_REGEX_V4_PERL_MATCHER_NON_RECURSIVE_HPP
#define MORVIK_REGEX_V4_PERL_MATCHER_NON_RECURSIVE_HPP

#include <morvik/regex/v4/perl_matcher.hpp>

#include <cassert>
#include <cstddef>
#include <new>
#include <utility>

namespace morvik {
namespace re_detail {

// ------------------------------------------------------------ dispatch tables

template <class BidiIterator, class Allocator, class traits>
const typename perl_matcher<BidiIterator, Allocator, traits>::matcher_proc_type
   perl_matcher<BidiIterator, Allocator, traits>::s_match_vtable[30] = {
      &perl_matcher::match_startmark,
      &perl_matcher::match_endmark,
      &perl_matcher::match_literal,
      &perl_matcher::match_start_line,
      &perl_matcher::match_end_line,
      &perl_matcher::match_wild,
      &perl_matcher::match_match,
      &perl_matcher::match_word_boundary,
      &perl_matcher::match_within_word,
      &perl_matcher::match_word_start,
      &perl_matcher::match_word_end,
      &perl_matcher::match_buffer_start,
      &perl_matcher::match_buffer_end,
      &perl_matcher::match_backref,
      &perl_matcher::match_long_set,
      &perl_matcher::match_set,
      &perl_matcher::match_jump,
      &perl_matcher::match_alt,
      &perl_matcher::match_rep,
      &perl_matcher::match_combining,
      &perl_matcher::match_soft_buffer_end,
      &perl_matcher::match_restart_continue,
      &perl_matcher::match_dot_repeat_dispatch,
      &perl_matcher::match_char_repeat,
      &perl_matcher::match_set_repeat,
      &perl_matcher::match_long_set_repeat,
      &perl_matcher::match_backstep,
      &perl_matcher::match_assert_backref,
      &perl_matcher::match_toggle_case,
      &perl_matcher::match_recursion,
};

template <class BidiIterator, class Allocator, class traits>
const typename perl_matcher<BidiIterator, Allocator, traits>::unwind_proc_type
   perl_matcher<BidiIterator, Allocator, traits>::s_unwind_table[saved_unwind_table_size] = {
      &perl_matcher::unwind_end,
      &perl_matcher::unwind_paren,
      &perl_matcher::unwind_recursion_stopper,
      &perl_matcher::unwind_assertion,
      &perl_matcher::unwind_alt,
      &perl_matcher::unwind_repeater_counter,
      &perl_matcher::unwind_extra_block,
      &perl_matcher::unwind_greedy_single_repeat,
      &perl_matcher::unwind_slow_dot_repeat,
      &perl_matcher::unwind_fast_dot_repeat,
      &perl_matcher::unwind_char_repeat,
      &perl_matcher::unwind_short_set_repeat,
      &perl_matcher::unwind_long_set_repeat,
      &perl_matcher::unwind_non_greedy_repeat,
      &perl_matcher::unwind_recursion,
      &perl_matcher::unwind_recursion_pop,
      &perl_matcher::unwind_case,
};

template <class BidiIterator, class Allocator, class traits>
const typename perl_matcher<BidiIterator, Allocator, traits>::matcher_proc_type
   perl_matcher<BidiIterator, Allocator, traits>::s_find_vtable[regbase::restart_count] = {
      &perl_matcher::find_restart_any,
      &perl_matcher::find_restart_word,
      &perl_matcher::find_restart_line,
      &perl_matcher::find_restart_buf,
      &perl_matcher::match_prefix,
      &perl_matcher::find_restart_lit,
      &perl_matcher::find_restart_lit,
};

// ------------------------------------------------------------ stack memory

// The strictest alignment among the record kinds of one matcher type.
template <class BidiIterator, class Results>
struct record_alignment {
   static constexpr std::size_t a1 = alignof(saved_matched_paren<BidiIterator>);
   static constexpr std::size_t a2 = alignof(saved_assertion<BidiIterator>);
   static constexpr std::size_t a3 = alignof(saved_repeater<BidiIterator>);
   static constexpr std::size_t a4 = alignof(saved_single_repeat<BidiIterator>);
   static constexpr std::size_t a5 = alignof(saved_recursion<Results>);
   static constexpr std::size_t a6 = alignof(saved_extra_block);
   static constexpr std::size_t m12 = a1 > a2 ? a1 : a2;
   static constexpr std::size_t m34 = a3 > a4 ? a3 : a4;
   static constexpr std::size_t m56 = a5 > a6 ? a5 : a6;
   static constexpr std::size_t m1234 = m12 > m34 ? m12 : m34;
   static constexpr std::size_t value = m1234 > m56 ? m1234 : m56;
};

template <class BidiIterator, class Allocator, class traits>
template <class T>
constexpr std::size_t perl_matcher<BidiIterator, Allocator, traits>::slot_size()
{
   return (sizeof(T) + record_alignment<BidiIterator, results_type>::value - 1) &
          ~(record_alignment<BidiIterator, results_type>::value - 1);
}

template <class BidiIterator, class Allocator, class traits>
perl_matcher<BidiIterator, Allocator, traits>::save_state_init::save_state_init(saved_state** base,
                                                                                saved_state** end,
                                                                                const void* own_block)
   : stack(base), own(own_block)
{
   *base = nullptr;
   *end = nullptr;
}

template <class BidiIterator, class Allocator, class traits>
void perl_matcher<BidiIterator, Allocator, traits>::save_state_init::take(saved_state** base, saved_state** end,
                                                                         void* own_block)
{
   static_assert(record_alignment<BidiIterator, results_type>::value <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                 "stack records need more alignment than a heap block gives");
   static_assert(slot_size<saved_recursion<results_type> >() + slot_size<saved_extra_block>() <= mem_block_size,
                 "a stack record does not fit in a block");
   char* block = static_cast<char*>(own_block);
   *base = reinterpret_cast<saved_state*>(block);
   *end = new (block + mem_block_size - slot_size<saved_state>()) saved_state(saved_type_end);
}

// Every extra block has been unwound by now (on success, failure and
// exceptions alike): the one left is the matcher's own.  A block from the
// cache is still given back, should one be left.
template <class BidiIterator, class Allocator, class traits>
perl_matcher<BidiIterator, Allocator, traits>::save_state_init::~save_state_init()
{
   if (*stack && static_cast<const void*>(*stack) != own)
      put_mem_block(*stack);
   *stack = nullptr;
}

template <class BidiIterator, class Allocator, class traits>
void perl_matcher<BidiIterator, Allocator, traits>::extend_stack()
{
   if (used_block_count == 0)
      raise_error(traits_inst, regex_constants::error_stack);
   char* block = static_cast<char*>(get_mem_block());
   --used_block_count;
   saved_extra_block* link =
      new (block + mem_block_size - slot_size<saved_extra_block>()) saved_extra_block(m_stack_base, m_backup_state);
   m_stack_base = reinterpret_cast<saved_state*>(block);
   m_backup_state = link;
}

template <class BidiIterator, class Allocator, class traits>
template <class T, class... Args>
inline void perl_matcher<BidiIterator, Allocator, traits>::push_record(Args&&... args)
{
   constexpr std::size_t need = slot_size<T>();
   const std::size_t room =
      static_cast<std::size_t>(reinterpret_cast<char*>(m_backup_state) - reinterpret_cast<char*>(m_stack_base));
   if (room < need)
      extend_stack();
   T* p = new (reinterpret_cast<char*>(m_backup_state) - need) T(std::forward<Args>(args)...);
   m_backup_state = p;
}

template <class BidiIterator, class Allocator, class traits>
template <class T>
inline void perl_matcher<BidiIterator, Allocator, traits>::pop_record()
{
   T* p = static_cast<T*>(m_backup_state);
   p->~T();
   m_backup_state = reinterpret_cast<saved_state*>(reinterpret_cast<char*>(p) + slot_size<T>());
}

template <class BidiIterator, class Allocator, class traits>
inline void perl_matcher<BidiIterator, Allocator, traits>::push_matched_paren(int index,
                                                                              const sub_match<BidiIterator>& sub)
{
   push_record<saved_matched_paren<BidiIterator> >(index, sub,
                                                   m_presult->capture_count(static_cast<std::size_t>(index)));
}

template <class BidiIterator, class Allocator, class traits>
inline void perl_matcher<BidiIterator, Allocator, traits>::push_recursion_stopper()
{
   push_record<saved_state>(static_cast<unsigned int>(saved_type_recurse));
}

template <class BidiIterator, class Allocator, class traits>
inline void perl_matcher<BidiIterator, Allocator, traits>::push_assertion(const re_syntax_base* ps, bool positive)
{
   push_record<saved_assertion<BidiIterator> >(positive, ps, position);
}

template <class BidiIterator, class Allocator, class traits>
inline void perl_matcher<BidiIterator, Allocator, traits>::push_alt(const re_syntax_base* ps)
{
   push_record<saved_position<BidiIterator> >(ps, position, static_cast<unsigned int>(saved_state_alt));
}

template <class BidiIterator, class Allocator, class traits>
inline void perl_matcher<BidiIterator, Allocator, traits>::push_repeater_count(int i,
                                                                               repeater_count<BidiIterator>** s)
{
   push_record<saved_repeater<BidiIterator> >(i, s, position);
}

template <class BidiIterator, class Allocator, class traits>
inline void perl_matcher<BidiIterator, Allocator, traits>::push_single_repeat(std::size_t c, const re_repeat* r,
                                                                              BidiIterator last_position,
                                                                              int state_id)
{
   push_record<saved_single_repeat<BidiIterator> >(c, r, last_position, static_cast<unsigned int>(state_id));
}

template <class BidiIterator, class Allocator, class traits>
inline void perl_matcher<BidiIterator, Allocator, traits>::push_non_greedy_repeat(const re_syntax_base* ps)
{
   push_record<saved_position<BidiIterator> >(ps, position,
                                              static_cast<unsigned int>(saved_state_non_greedy_long_repeat));
}

template <class BidiIterator, class Allocator, class traits>
inline void perl_matcher<BidiIterator, Allocator, traits>::push_recursion(int idx, const re_syntax_base* p,
                                                                          const counted_results<results_type>& caller,
                                                                          repeater_count<BidiIterator>* caller_counts,
                                                                          const results_type* inner)
{
   push_record<saved_recursion<results_type> >(idx, p, caller, caller_counts, inner, next_count, &m_copy_budget);
}

// Recursions copy captures where the record stack does not count them;
// too many copies alive at once end the search as a full stack would.
template <class BidiIterator, class Allocator, class traits>
inline void perl_matcher<BidiIterator, Allocator, traits>::check_copy_budget()
{
   if (m_copy_budget < 0)
      raise_error(traits_inst, regex_constants::error_stack);
}

template <class BidiIterator, class Allocator, class traits>
inline void perl_matcher<BidiIterator, Allocator, traits>::push_recursion_pop()
{
   push_record<saved_state>(static_cast<unsigned int>(saved_type_recursion_pop));
}

// Literals, sets and single-character repeats read the case mode as they
// run, and a toggle or a mark is not run again when backtracking resumes
// at a node before it: each change is recorded so that unwinding brings
// back the mode of the place matching resumes at.
template <class BidiIterator, class Allocator, class traits>
inline void perl_matcher<BidiIterator, Allocator, traits>::set_case_mode(bool mode)
{
   if (mode == icase)
      return;
   push_record<saved_case>(icase);
   icase = mode;
}

template <class BidiIterator, class Allocator, class traits>
inline void perl_matcher<BidiIterator, Allocator, traits>::destroy_single_repeat()
{
   pop_record<saved_single_repeat<BidiIterator> >();
}

// ------------------------------------------------------------ the main loop

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_all_states()
{
   push_recursion_stopper();
   do {
      while (pstate) {
         assert(pstate->type < sizeof(s_match_vtable) / sizeof(s_match_vtable[0]));
         const matcher_proc_type proc = s_match_vtable[pstate->type];
         ++state_count;
         if (!(this->*proc)()) {
            // The limit is checked only on failure: runaway matching is
            // always runaway backtracking.
            if (state_count > max_state_count && over_step_limit())
               raise_error(traits_inst, regex_constants::error_complexity);
            if ((m_match_flags & regex_constants::match_partial) && (position == last) && (position != search_base))
               m_has_partial_match = true;
            const bool resumed = unwind(false);
            if ((m_match_flags & regex_constants::match_partial) && (position == last) && (position != search_base))
               m_has_partial_match = true;
            if (!resumed)
               return m_recursive_result;
         }
      }
   } while (unwind(true));
   return m_recursive_result;
}

// An atomic body that runs as a nested loop (an independent group, a
// look-around condition).  The depth is capped before the machine stack
// runs out: a recursion may enter such a body again at every level.
template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::run_nested()
{
   if (m_nested_runs >= max_nested_runs)
      raise_error(traits_inst, regex_constants::error_stack);
   ++m_nested_runs;
   ++m_keep_depth;
   bool r;
   try {
      r = match_all_states();
   } catch (...) {
      --m_keep_depth;
      --m_nested_runs;
      throw;
   }
   --m_keep_depth;
   --m_nested_runs;
   return r;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::unwind(bool have_match)
{
   m_recursive_result = have_match;
   bool cont;
   do {
      const unwind_proc_type unwinder = s_unwind_table[m_backup_state->state_id];
      cont = (this->*unwinder)(m_recursive_result);
   } while (cont);
   return pstate != nullptr;
}

// ------------------------------------------------------------ unwinders

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::unwind_end(bool)
{
   pstate = nullptr; // the sentinel stays
   return false;
}

// A success inside an atomic body (a look-around, an independent group, a
// look-around condition) pops the capture records the body left, but the
// captures stay and a later failure must still undo them.  So while such
// a body runs, the records popped as a success are kept aside, and the
// body's end either pushes them again below where matching resumes
// (positive: the captures stay) or undoes them at once (negative).
template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::unwind_paren(bool have_match)
{
   saved_matched_paren<BidiIterator>* pmp = static_cast<saved_matched_paren<BidiIterator>*>(m_backup_state);
   if (!have_match)
      restore_capture(*pmp);
   else if (m_keep_depth > 0)
      m_kept_captures.push_back(*pmp);
   pop_record<saved_matched_paren<BidiIterator> >();
   return true;
}

template <class BidiIterator, class Allocator, class traits>
void perl_matcher<BidiIterator, Allocator, traits>::restore_capture(const saved_matched_paren<BidiIterator>& saved)
{
   const std::size_t index = static_cast<std::size_t>(saved.index);
   m_presult->set_first(saved.sub.first, index, index == 0);
   m_presult->set_second(saved.sub.second, index, saved.sub.matched, index == 0);
   m_presult->truncate_captures(index, saved.captures);
}

// Oldest first, so the records stack up in their original order.
template <class BidiIterator, class Allocator, class traits>
void perl_matcher<BidiIterator, Allocator, traits>::push_kept_captures()
{
   for (std::size_t i = m_kept_captures.size(); i-- > 0;)
      push_record<saved_matched_paren<BidiIterator> >(m_kept_captures[i]);
   m_kept_captures.clear();
}

// Newest first, as unwinding would have.
template <class BidiIterator, class Allocator, class traits>
void perl_matcher<BidiIterator, Allocator, traits>::drop_kept_captures()
{
   for (std::size_t i = 0; i < m_kept_captures.size(); ++i)
      restore_capture(m_kept_captures[i]);
   m_kept_captures.clear();
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::unwind_recursion_stopper(bool)
{
   pop_record<saved_state>();
   pstate = nullptr;
   return false;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::unwind_assertion(bool r)
{
   saved_assertion<BidiIterator>* pmp = static_cast<saved_assertion<BidiIterator>*>(m_backup_state);
   pstate = pmp->pstate;
   position = pmp->position;
   const bool positive = pmp->positive;
   const bool ok = (positive == r);
   pop_record<saved_assertion<BidiIterator> >();
   m_recursive_result = positive ? r : !r;
   if (m_keep_depth > 0)
      --m_keep_depth;
   if (r && positive)
      push_kept_captures();
   else
      drop_kept_captures();
   return !ok;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::unwind_alt(bool r)
{
   saved_position<BidiIterator>* pmp = static_cast<saved_position<BidiIterator>*>(m_backup_state);
   if (!r) {
      pstate = pmp->pstate;
      position = pmp->position;
   }
   pop_record<saved_position<BidiIterator> >();
   return r;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::unwind_repeater_counter(bool)
{
   pop_record<saved_repeater<BidiIterator> >(); // unlinks the counter
   return true;
}

// Gives the block back as soon as its last record is gone, and lets a
// later push use that allowance again: the limit bounds the blocks in use
// at once, not the blocks taken over all attempts of a long search.
template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::unwind_extra_block(bool)
{
   saved_extra_block* pmp = static_cast<saved_extra_block*>(m_backup_state);
   void* condemned = m_stack_base;
   m_stack_base = pmp->base;
   m_backup_state = pmp->end;
   pmp->~saved_extra_block();
   put_mem_block(condemned);
   ++used_block_count;
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::unwind_recursion(bool r)
{
   saved_recursion<results_type>* pmp = static_cast<saved_recursion<results_type>*>(m_backup_state);
   if (!r) {
      recursion_stack.push_back(recursion_info<results_type>());
      recursion_info<results_type>& ri = recursion_stack.back();
      ri.idx = pmp->recursion_id;
      ri.preturn_address = pmp->preturn_address;
      ri.results = pmp->results;
      ri.repeater_stack = pmp->repeater_stack;
      // Back inside: the recursion's captures and counters as they were
      // when it returned.
      *m_presult = pmp->inner_results.get();
      next_count = pmp->inner_repeater_stack;
   }
   pop_record<saved_recursion<results_type> >();
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::unwind_case(bool)
{
   icase = static_cast<saved_case*>(m_backup_state)->icase;
   pop_record<saved_case>();
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::unwind_recursion_pop(bool r)
{
   if (!r && !recursion_stack.empty())
      recursion_stack.pop_back();
   pop_record<saved_state>();
   return true;
}

// ------------------------------------------------------------ groups

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_startmark()
{
   const re_brace* mark = static_cast<const re_brace*>(pstate);
   const int index = mark->index;
   set_case_mode(mark->icase);
   switch (index) {
   case group_non_capturing:
      pstate = pstate->next.p;
      return true;
   case group_assert_positive:
   case group_assert_negative: {
      // The jump after the mark designates the end mark; the body runs in
      // this loop and ends at the assertion record.
      const re_syntax_base* after = static_cast<const re_jump*>(pstate->next.p)->alt.p->next.p;
      const re_syntax_base* body = pstate->next.p->next.p;
      // A body that starts with a literal run the text does not hold
      // here fails at its first node: the assertion is decided without a
      // record (not for partial matches, which the body's run to the
      // text's end may report).
      if (body->type == syntax_element_literal && !(m_match_flags & regex_constants::match_partial) &&
          !literal_fits(static_cast<const re_literal*>(body))) {
         if (index == group_assert_positive)
            return false;
         pstate = after;
         return true;
      }
      pstate = body;
      push_assertion(after, index == group_assert_positive);
      ++m_keep_depth; // until the assertion record is unwound
      return true;
   }
   case group_independent: {
      const bool old_independent = m_independent;
      m_independent = true;
      const re_syntax_base* after = static_cast<const re_jump*>(pstate->next.p)->alt.p->next.p;
      pstate = pstate->next.p->next.p;
      bool r;
      try {
         r = run_nested();
      } catch (...) {
         m_independent = old_independent;
         throw;
      }
      pstate = after;
      m_independent = old_independent;
      if (r)
         push_kept_captures();
      else
         m_kept_captures.clear();
      return r;
   }
   case group_conditional:
      return match_conditional();
   case group_reset_start:
      push_matched_paren(0, (*m_presult)[0]);
      m_presult->set_first(position, 0, true);
      pstate = pstate->next.p;
      return true;
   default:
      if ((index > 0) && ((m_match_flags & regex_constants::match_nosubs) == 0)) {
         push_matched_paren(index, (*m_presult)[index]);
         m_presult->set_first(position, static_cast<std::size_t>(index));
      }
      pstate = pstate->next.p;
      return true;
   }
}

// startmark(-4), alt, condition, yes [jump no], endmark(-4): the alt's
// `next` is the condition and its `alt` the no branch.
template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_conditional()
{
   const re_alt* alt = static_cast<const re_alt*>(pstate->next.p);
   pstate = alt->next.p;
   if (pstate->type == syntax_element_assert_backref) {
      if (!match_assert_backref())
         pstate = alt->alt.p;
      return true;
   }
   // A look-around condition runs as a nested loop and leaves the
   // position where it was.
   const bool negated = static_cast<const re_brace*>(pstate)->index == group_assert_negative;
   const BidiIterator saved_position = position;
   const re_syntax_base* yes = static_cast<const re_jump*>(pstate->next.p)->alt.p->next.p;
   pstate = pstate->next.p->next.p;
   bool r = run_nested();
   position = saved_position;
   // The condition's captures stay whenever its body matched, negated or
   // not, and a later failure undoes them.  Only where \K put the start
   // does not stay when the condition is negative: an assertion that had
   // to fail cannot have moved the match.
   if (r) {
      if (negated) {
         std::size_t kept = 0;
         for (std::size_t i = 0; i < m_kept_captures.size(); ++i) {
            if (m_kept_captures[i].index == 0)
               restore_capture(m_kept_captures[i]);
            else
               m_kept_captures[kept++] = m_kept_captures[i];
         }
         m_kept_captures.erase(m_kept_captures.begin() + static_cast<std::ptrdiff_t>(kept), m_kept_captures.end());
      }
      push_kept_captures();
   } else {
      m_kept_captures.clear();
   }
   if (negated)
      r = !r;
   pstate = r ? yes : alt->alt.p;
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_endmark()
{
   const re_brace* mark = static_cast<const re_brace*>(pstate);
   const int index = mark->index;
   set_case_mode(mark->icase);
   if (index > 0) {
      if ((m_match_flags & regex_constants::match_nosubs) == 0) {
         const std::size_t i = static_cast<std::size_t>(index);
         const bool history = (m_match_flags & regex_constants::match_extra) != 0;
         // A condition, a back-reference or a recursion may read the group
         // on a path that backtracked over this close: the close is
         // recorded so that unwinding takes it back.
         if (history || re.get_data().m_reads_captures)
            push_matched_paren(index, (*m_presult)[index]);
         m_presult->set_second(position, i);
         if (history)
            m_presult->push_capture(i);
      }
      if (!recursion_stack.empty() && (index == recursion_stack.back().idx)) {
         return_from_recursion();
         // The node at the return point is passed over on this path.
      }
   } else if ((index < 0) && (index != group_conditional)) {
      pstate = nullptr; // ends a look-around body or a nested loop
      return true;
   }
   pstate = pstate->next.p;
   return true;
}

// Leaves the innermost recursion: the caller's captures and repeat
// counters come back, and a record lets backtracking re-enter it.  The
// recursion's own counters stay on the stack below that record, out of
// the chain until it is re-entered.
template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::return_from_recursion()
{
   recursion_info<results_type>& ri = recursion_stack.back();
   pstate = ri.preturn_address;
   push_recursion(ri.idx, ri.preturn_address, ri.results, ri.repeater_stack, m_presult);
   // Where \K inside the recursion put the start of the whole match is no
   // capture of the recursion's: it stays.
   const BidiIterator start = (*m_presult)[0].first;
   *m_presult = ri.results.get();
   if (start != (*m_presult)[0].first)
      m_presult->set_first(start, 0, true);
   next_count = ri.repeater_stack;
   recursion_stack.pop_back();
   check_copy_budget();
   state_count += 2 * static_cast<std::ptrdiff_t>(m_presult->size());
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_match()
{
   if (!recursion_stack.empty())
      return return_from_recursion(); // the end of a whole-pattern recursion
   if ((m_match_flags & regex_constants::match_not_null) && (position == (*m_presult)[0].first))
      return false;
   if ((m_match_flags & regex_constants::match_all) && (position != last))
      return false;
   if ((m_match_flags & regex_constants::match_not_initial_null) && (position == search_base))
      return false;
   // \K inside a look-around can move the start past the end, or back
   // before the search began; neither is a range a caller can use, and a
   // repeated search would not move on.  Refused, so backtracking looks
   // for another candidate.
   const BidiIterator start = (*m_presult)[0].first;
   if (start != restart) {
      if constexpr (is_random_access<BidiIterator>::value) {
         if ((std::distance(start, position) < 0) || (std::distance(search_base, start) < 0))
            return false;
      } else if (!in_order(start, position) || !in_order(search_base, start)) {
         return false;
      }
   }
   m_presult->set_second(position);
   pstate = nullptr;
   const bool had_match = m_has_found_match;
   m_has_found_match = true;
   if (m_match_flags & regex_constants::match_posix) {
      // A path on which an empty iteration stood in for iterations still
      // owed is there to find the matches the others miss ((^a?){2} over
      // a); one no longer than the best so far would only split the same
      // text into other iterations, which the rule for captures does not
      // rank.  It does not replace it.
      if ((m_open_fills == 0) || !had_match || (std::distance(m_result[0].second, position) > 0))
         m_result.maybe_assign(*m_presult);
      // Go on backtracking: every other match from this start is a
      // candidate for the longest.
      if ((m_match_flags & regex_constants::match_any) == 0)
         return false;
   }
   return true;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_recursion()
{
   const re_recurse* rec = static_cast<const re_recurse*>(pstate);
   push_recursion_pop();
   if (recursion_stack.capacity() == 0)
      recursion_stack.reserve(50);
   recursion_stack.push_back(recursion_info<results_type>());
   recursion_info<results_type>& ri = recursion_stack.back();
   ri.preturn_address = pstate->next.p;
   ri.results = counted_results<results_type>(*m_presult, &m_copy_budget);
   ri.repeater_stack = next_count;
   ri.idx = static_cast<const re_brace*>(rec->alt.p)->index;
   check_copy_budget();
   // Copying the captures is work a step does not see.
   state_count += static_cast<std::ptrdiff_t>(m_presult->size());
   // Repeats inside the target count afresh inside the recursion: a
   // counter numbered below all of theirs heads the chain, so none of them
   // finds the caller's counter of the same repeat.
   push_repeater_count(rec->state_id, &next_count);
   pstate = rec->alt.p;
   return true;
}

// ------------------------------------------------------------ repeats
//
// A general repeat counts its iterations in a repeater_count on the stack
// and runs its body node by node; the body ends with a jump back to the
// repeat node.  The four single-character forms consume their whole run in
// one loop and keep a single record for every way back: a greedy run gives
// characters back one at a time (unwind_greedy_single_repeat), a lazy one
// takes them one at a time (the kind's own unwinder).  Both skip positions
// where the repeat's map says the continuation cannot start.

// The largest bound means no bound at all: counts are pointer-wide, so an
// unbounded repeat may run past 2^32 iterations on 64-bit targets.
template <class BidiIterator, class Allocator, class traits>
inline std::size_t perl_matcher<BidiIterator, Allocator, traits>::repeat_max(const re_repeat* rep)
{
   return rep->max == repeat_unbounded ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(rep->max);
}

// match_any turns every repeat lazy, except inside an independent group,
// whose content must still take what it can.
template <class BidiIterator, class Allocator, class traits>
inline bool perl_matcher<BidiIterator, Allocator, traits>::repeat_is_greedy(const re_repeat* rep) const
{
   return rep->greedy && (((m_match_flags & regex_constants::match_any) == 0) || m_independent);
}

// A failed attempt may resume behind everything a leading repeat took only
// when every later start inside that run reaches no further: true of a
// greedy run that stopped short of its bound, or of a lazy one without a
// bound.  Inside a recursion the position belongs to another attempt.
template <class BidiIterator, class Allocator, class traits>
inline void perl_matcher<BidiIterator, Allocator, traits>::move_restart(const re_repeat* rep, std::size_t count,
                                                                        bool greedy)
{
   if (rep->leading && recursion_stack.empty() && (count < repeat_max(rep)) &&
       (greedy || (rep->max == repeat_unbounded)))
      restart = position;
}

// Whether the body holds a node that matches nothing in some places and
// not in others: an anchor, a boundary, a look-around or condition, a
// back-reference or a recursion.  The body lies between the repeat and
// the node after it.
template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::empty_body_depends_on_position(const re_repeat* rep)
{
   for (const re_syntax_base* p = rep->next.p; p && (p != rep->alt.p); p = p->next.p) {
      switch (p->type) {
      case syntax_element_start_line:
      case syntax_element_end_line:
      case syntax_element_word_boundary:
      case syntax_element_within_word:
      case syntax_element_word_start:
      case syntax_element_word_end:
      case syntax_element_buffer_start:
      case syntax_element_buffer_end:
      case syntax_element_soft_buffer_end:
      case syntax_element_restart_continue:
      case syntax_element_backref:
      case syntax_element_assert_backref:
      case syntax_element_recurse:
         return true;
      case syntax_element_startmark: {
         const int index = static_cast<const re_brace*>(p)->index;
         if ((index == group_assert_positive) || (index == group_assert_negative) || (index == group_conditional))
            return true;
         break;
      }
      default:
         break;
      }
   }
   return false;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_rep()
{
   const re_repeat* rep = static_cast<const re_repeat*>(pstate);
   bool take_first, take_second;
   if (position == last) {
      take_first = (rep->can_be_null & mask_take) != 0;
      take_second = (rep->can_be_null & mask_skip) != 0;
   } else {
      take_first = can_start(*position, rep->_map, static_cast<unsigned char>(mask_take));
      take_second = can_start(*position, rep->_map, static_cast<unsigned char>(mask_skip));
   }

   // Each iteration works on a fresh counter unless the one on top of the
   // stack is already this repeat's.
   if ((m_backup_state->state_id != saved_state_repeater_count) ||
       (static_cast<saved_repeater<BidiIterator>*>(m_backup_state)->count.get_id() != rep->state_id) ||
       (next_count->get_id() != rep->state_id))
      push_repeater_count(rep->state_id, &next_count);
   const std::size_t max = repeat_max(rep);
   // An iteration that consumed nothing ends the repeat: without this,
   // (a|)* or (a*)* would loop for ever; another iteration from the same
   // place could only find what this one's alternatives did.  Except
   // below the minimum, where the body holds an anchor or another test of
   // the place it stands at: the iterations still owed may then be empty
   // only here, so this one stands in for them and one more may still
   // take text, as in (^a?){2} over a.  (Elsewhere owed empty iterations
   // can as well come last.)  An empty one after that ends the repeat.
   if (next_count->check_null_repeat(position)) {
      if (!next_count->satisfied(rep->min) && !next_count->is_filled() && empty_body_depends_on_position(rep))
         next_count->fill(&m_open_fills);
      else
         next_count->end_repeat(max);
   }

   if (!next_count->satisfied(rep->min)) {
      if (!take_first)
         return false;
      ++(*next_count);
      pstate = rep->next.p;
      return true;
   }
   const bool more = (next_count->get_count() < max) && take_first;
   if (repeat_is_greedy(rep)) {
      if (more) {
         if (take_second)
            push_alt(rep->alt.p);
         ++(*next_count);
         pstate = rep->next.p;
         return true;
      }
      if (take_second) {
         pstate = rep->alt.p;
         return true;
      }
      return false;
   }
   if (take_second) {
      if (more)
         push_non_greedy_repeat(rep->next.p);
      pstate = rep->alt.p;
      return true;
   }
   if (more) {
      ++(*next_count);
      pstate = rep->next.p;
      return true;
   }
   return false;
}

// The common tail of the single-character repeats, once `position` is past
// the `count` characters taken: either keep one record to give characters
// back (greedy), or one to take more (lazy, with the kind's record).
template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::finish_single_repeat(const re_repeat* rep, std::size_t count,
                                                                         bool greedy, int lazy_kind)
{
   if (count < rep->min)
      return false;
   pstate = rep->alt.p;
   if (greedy) {
      move_restart(rep, count, true);
      if (count != rep->min)
         push_single_repeat(count, rep, position, saved_state_greedy_single_repeat);
      return true;
   }
   if (count < repeat_max(rep))
      push_single_repeat(count, rep, position, lazy_kind);
   if (position == last)
      return (rep->can_be_null & mask_skip) != 0;
   return can_start(*position, rep->_map, static_cast<unsigned char>(mask_skip));
}

// The loop shared by the forms that test each character: takes up to
// `desired` characters that pass `test`.
template <class BidiIterator, class Allocator, class traits>
template <class Test>
inline std::size_t perl_matcher<BidiIterator, Allocator, traits>::take_run(std::size_t desired, const Test& test)
{
   if constexpr (!is_random_access<BidiIterator>::value) {
      // No distance to the end up front: that would walk the whole text.
      std::size_t n = 0;
      while (n < desired && position != last && test(position)) {
         ++position;
         ++n;
      }
      return n;
   }
   const BidiIterator origin = position;
   const std::size_t avail = static_cast<std::size_t>(std::distance(position, last));
   BidiIterator end = position;
   std::advance(end, static_cast<difference_type>(desired < avail ? desired : avail));
   // The hot loop: one test per character, the bound computed up front.
   while ((position != end) && test(position))
      ++position;
   return static_cast<std::size_t>(std::distance(origin, position));
}

template <class BidiIterator, class Allocator, class traits>
template <class Test>
inline bool perl_matcher<BidiIterator, Allocator, traits>::match_single_repeat(const Test& test, int lazy_kind)
{
   const re_repeat* rep = static_cast<const re_repeat*>(pstate);
   const bool greedy = repeat_is_greedy(rep);
   const std::size_t count = take_run(greedy ? repeat_max(rep) : static_cast<std::size_t>(rep->min), test);
   return finish_single_repeat(rep, count, greedy, lazy_kind);
}

// Member tests of the single-character forms, one character at `p`.
template <class BidiIterator, class Allocator, class traits>
struct perl_matcher<BidiIterator, Allocator, traits>::wild_test {
   const perl_matcher* m;
   unsigned char       mask; // the dot's re_dot::mask
   bool operator()(BidiIterator p) const
   {
      if (is_separator(*p) && ((m->match_any_mask & mask) == 0))
         return false;
      return !((*p == char_type(0)) && (m->m_match_flags & regex_constants::match_not_dot_null));
   }
};

template <class BidiIterator, class Allocator, class traits>
struct perl_matcher<BidiIterator, Allocator, traits>::any_test {
   bool operator()(BidiIterator) const { return true; }
};

template <class BidiIterator, class Allocator, class traits>
struct perl_matcher<BidiIterator, Allocator, traits>::char_test {
   const perl_matcher* m;
   char_type           what; // already translated by the builder
   bool operator()(BidiIterator p) const { return m->fold(*p) == what; }
};

template <class BidiIterator, class Allocator, class traits>
struct perl_matcher<BidiIterator, Allocator, traits>::short_set_test {
   const perl_matcher*  m;
   const unsigned char* map; // the set's table
   bool operator()(BidiIterator p) const
   {
      // As match_set: a code unit beyond the table is no member.
      const typename std::make_unsigned<char_type>::type u = map_code(m->fold(*p));
      return (u <= 0xFFu) && (map[u] != 0);
   }
};

template <class BidiIterator, class Allocator, class traits>
struct perl_matcher<BidiIterator, Allocator, traits>::long_set_test {
   const perl_matcher*                   m;
   const re_set_long<char_class_type>*   set; // a set of single characters
   BidiIterator                          last; // end of the text
   bool operator()(BidiIterator p) const
   {
      // The ASCII table answers inline; the general test is a call.
      const int known = ascii_set_answer(set, *p, m->icase);
      if (known >= 0)
         return known != 0;
      return re_is_set_member(p, last, set, m->re.get_data(), m->icase) != p;
   }
};

template <class BidiIterator, class Allocator, class traits>
typename perl_matcher<BidiIterator, Allocator, traits>::wild_test
perl_matcher<BidiIterator, Allocator, traits>::make_wild_test(const re_repeat* rep) const
{
   wild_test t = {this, static_cast<const re_dot*>(rep->next.p)->mask};
   return t;
}

template <class BidiIterator, class Allocator, class traits>
typename perl_matcher<BidiIterator, Allocator, traits>::char_test
perl_matcher<BidiIterator, Allocator, traits>::make_char_test(const re_repeat* rep) const
{
   const re_literal* lit = static_cast<const re_literal*>(rep->next.p);
   char_test t = {this, *reinterpret_cast<const char_type*>(reinterpret_cast<const char*>(lit) + sizeof(re_literal))};
   return t;
}

template <class BidiIterator, class Allocator, class traits>
typename perl_matcher<BidiIterator, Allocator, traits>::short_set_test
perl_matcher<BidiIterator, Allocator, traits>::make_short_set_test(const re_repeat* rep) const
{
   short_set_test t = {this, static_cast<const re_set*>(rep->next.p)->_map};
   return t;
}

template <class BidiIterator, class Allocator, class traits>
typename perl_matcher<BidiIterator, Allocator, traits>::long_set_test
perl_matcher<BidiIterator, Allocator, traits>::make_long_set_test(const re_repeat* rep) const
{
   long_set_test t = {this, static_cast<const re_set_long<char_class_type>*>(rep->next.p), last};
   return t;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_dot_repeat_dispatch()
{
   // Every iterator the matcher runs over is random access.
   return match_dot_repeat_fast();
}

// When every character qualifies, the run length is a distance: no
// character is looked at.
template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_dot_repeat_fast()
{
   const re_repeat* rep = static_cast<const re_repeat*>(pstate);
   if ((m_match_flags & regex_constants::match_not_dot_null) ||
       ((static_cast<const re_dot*>(rep->next.p)->mask & match_any_mask) == 0))
      return match_dot_repeat_slow();
   const bool greedy = repeat_is_greedy(rep);
   const std::size_t desired = greedy ? repeat_max(rep) : static_cast<std::size_t>(rep->min);
   std::size_t count = 0;
   if constexpr (is_random_access<BidiIterator>::value) {
      const std::size_t avail = static_cast<std::size_t>(std::distance(position, last));
      count = desired < avail ? desired : avail;
      if (count < rep->min) {
         position = last;
         return false;
      }
      std::advance(position, static_cast<difference_type>(count));
   } else {
      for (; count < desired && position != last; ++count)
         ++position;
      if (count < rep->min)
         return false;
   }
   return finish_single_repeat(rep, count, greedy, saved_state_rep_fast_dot);
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_dot_repeat_slow()
{
   return match_single_repeat(make_wild_test(static_cast<const re_repeat*>(pstate)), saved_state_rep_slow_dot);
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_char_repeat()
{
   return match_single_repeat(make_char_test(static_cast<const re_repeat*>(pstate)), saved_state_rep_char);
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_set_repeat()
{
   return match_single_repeat(make_short_set_test(static_cast<const re_repeat*>(pstate)),
                              saved_state_rep_short_set);
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::match_long_set_repeat()
{
   return match_single_repeat(make_long_set_test(static_cast<const re_repeat*>(pstate)), saved_state_rep_long_set);
}

// Gives back one character at a time, passing over positions where the
// continuation cannot start; the record stays while more than `min`
// characters are held.
template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::unwind_greedy_single_repeat(bool r)
{
   saved_single_repeat<BidiIterator>* pmp = static_cast<saved_single_repeat<BidiIterator>*>(m_backup_state);
   if (r) {
      destroy_single_repeat();
      return true;
   }
   const re_repeat* rep = pmp->rep;
   std::size_t k = pmp->count - rep->min;
   assert(k > 0);
   if ((m_match_flags & regex_constants::match_partial) && (position == last))
      m_has_partial_match = true;
   position = pmp->last_position;
   do {
      --position;
      --k;
      ++state_count;
   } while (k && !can_start(*position, rep->_map, static_cast<unsigned char>(mask_skip)));
   if (k == 0) {
      destroy_single_repeat();
      if (!can_start(*position, rep->_map, static_cast<unsigned char>(mask_skip)))
         return true;
   } else {
      pmp->count = k + rep->min;
      pmp->last_position = position;
   }
   pstate = rep->alt.p;
   return false;
}

// Takes one more character, and more while the continuation cannot start,
// then resumes after the repeat; `test` is the kind's member test.
template <class BidiIterator, class Allocator, class traits>
template <class Test>
bool perl_matcher<BidiIterator, Allocator, traits>::unwind_lazy_single_repeat(bool r, const Test& test,
                                                                               bool moves_restart)
{
   saved_single_repeat<BidiIterator>* pmp = static_cast<saved_single_repeat<BidiIterator>*>(m_backup_state);
   if (r) {
      destroy_single_repeat();
      return true;
   }
   const re_repeat* rep = pmp->rep;
   const std::size_t max = repeat_max(rep);
   std::size_t count = pmp->count;
   position = pmp->last_position;
   if (position == last) {
      // Pushed at the end of the text, where the continuation has been
      // tried already: nothing more to take.
      destroy_single_repeat();
      if ((m_match_flags & regex_constants::match_partial) && (position != search_base))
         m_has_partial_match = true;
      return true;
   }
   pstate = rep->next.p;
   do {
      if (!test(position)) {
         // The run ends here, and the continuation cannot start at its
         // end: a later start inside the run gets no further either.
         if (moves_restart)
            move_restart(rep, count, false);
         destroy_single_repeat();
         return true;
      }
      ++position;
      ++count;
      ++state_count;
   } while ((count < max) && (position != last) &&
            !can_start(*position, rep->_map, static_cast<unsigned char>(mask_skip)));
   if (moves_restart)
      move_restart(rep, count, false);
   if (position == last) {
      destroy_single_repeat();
      if ((m_match_flags & regex_constants::match_partial) && (position != search_base))
         m_has_partial_match = true;
      if ((rep->can_be_null & mask_skip) == 0)
         return true;
   } else if (count == max) {
      destroy_single_repeat();
      if (!can_start(*position, rep->_map, static_cast<unsigned char>(mask_skip)))
         return true;
   } else {
      pmp->count = count;
      pmp->last_position = position;
   }
   pstate = rep->alt.p;
   return false;
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::unwind_slow_dot_repeat(bool r)
{
   const re_repeat* rep = static_cast<saved_single_repeat<BidiIterator>*>(m_backup_state)->rep;
   return unwind_lazy_single_repeat(r, make_wild_test(rep), false);
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::unwind_fast_dot_repeat(bool r)
{
   return unwind_lazy_single_repeat(r, any_test(), false);
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::unwind_char_repeat(bool r)
{
   const re_repeat* rep = static_cast<saved_single_repeat<BidiIterator>*>(m_backup_state)->rep;
   return unwind_lazy_single_repeat(r, make_char_test(rep), true);
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::unwind_short_set_repeat(bool r)
{
   const re_repeat* rep = static_cast<saved_single_repeat<BidiIterator>*>(m_backup_state)->rep;
   return unwind_lazy_single_repeat(r, make_short_set_test(rep), true);
}

template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::unwind_long_set_repeat(bool r)
{
   const re_repeat* rep = static_cast<saved_single_repeat<BidiIterator>*>(m_backup_state)->rep;
   return unwind_lazy_single_repeat(r, make_long_set_test(rep), true);
}

// Takes one more iteration of a lazy general repeat: the body runs again
// from where the record was made.
template <class BidiIterator, class Allocator, class traits>
bool perl_matcher<BidiIterator, Allocator, traits>::unwind_non_greedy_repeat(bool r)
{
   saved_position<BidiIterator>* pmp = static_cast<saved_position<BidiIterator>*>(m_backup_state);
   if (!r) {
      position = pmp->position;
      pstate = pmp->pstate;
      ++(*next_count);
   }
   pop_record<saved_position<BidiIterator> >();
   return r;
}

} // namespace re_detail
} // namespace morvik

#endif
