/*
 * perl_matcher: runs a compiled program over a range of characters.
 *
 * A backtracking engine that never recurses on the machine stack for the
 * text: every choice point, and every piece of state that has to come back
 * when a path fails (a capture, a repeat count, an assertion boundary), is
 * pushed as a record onto an explicit stack made of 4096-byte blocks from
 * the block cache.  A failing state unwinds: records are popped, each one
 * restoring what it saved, until one offers an untried alternative.  Only
 * independent sub-expressions and look-around conditions run a nested
 * loop, so the machine-stack depth follows the pattern's nesting of those
 * constructs; a recursion can enter them again as often as the text allows,
 * so nested loops are capped (max_nested_runs) and error_stack ends a
 * search that would go deeper.
 *
 * Node kinds and record kinds are dispatched through two tables of member
 * function pointers (s_match_vtable, s_unwind_table); the search loop is
 * picked from s_find_vtable by the expression's restart kind.  Perl rules
 * accept the first match found; POSIX rules collect every match that starts
 * at the leftmost possible position in a scratch result and keep the
 * longest (match_results::maybe_assign).
 *
 * Limits: a state count (estimate_max_state_count) turns runaway
 * backtracking into an error, and at most 1024 extra stack blocks may be in
 * use at once; the capture copies that recursions hold on the heap have an
 * allowance of the same size (counted_results), and nested loops are
 * capped.  Every block is given back before a call returns or throws.
 *
 * This header declares the matcher; perl_matcher_common.hpp holds set-up,
 * the search drivers and the single-state tests, and
 * perl_matcher_non_recursive.hpp the stack, the main loop and the groups.
 *
 * Tested in tests/unit/matcher_programs.cpp (hand-built programs),
 * tests/unit/repeats_matching.cpp, tests/unit/perlext_match.cpp,
 * tests/unit/escapes_match.cpp, tests/unit/reversed_matches.cpp,
 * tests/unit/fuzz_regressions.cpp, tests/unit/differential_pcre2.cpp,
 * tests/unit/conformance.cpp; through the library,
 * tests/api/matcher_search.cpp and tests/api/matcher_sweep.cpp.
 */
#ifndef MORVIK_REGEX_V4_PERL_MATCHER_HPP
#define MORVIK_REGEX_V4_PERL_MATCHER_HPP

#include <morvik/regex/pattern_except.hpp>
#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/lazy_dfa.hpp>
#include <morvik/regex/v4/match_flags.hpp>
#include <morvik/regex/v4/match_limits.hpp>
#include <morvik/regex/v4/match_results.hpp>
#include <morvik/regex/v4/mem_block_cache.hpp>
#include <morvik/regex/v4/regbase.hpp>
#include <morvik/regex/v4/regex_traits_defaults.hpp>
#include <morvik/regex/v4/states.hpp>
#include <morvik/regex/v4/sub_match.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace morvik {
namespace re_detail {

// The 256-entry maps describe code units 0..255 only.  A character selects
// an entry by its value as the unsigned type of its own width: Linux's
// wchar_t is signed, and (wchar_t)-1 must read as 0xFFFFFFFF, not as an
// index below the table.
template <class charT>
inline typename std::make_unsigned<charT>::type map_code(charT c)
{
   return static_cast<typename std::make_unsigned<charT>::type>(c);
}

// Whether a match may start with c according to a start map; code units
// the map does not describe are always possible.
template <class charT>
inline bool can_start(charT c, const unsigned char* map, unsigned char mask)
{
   const typename std::make_unsigned<charT>::type u = map_code(c);
   return (u > 0xFFu) || ((map[u] & mask) != 0);
}

// The map a search tests each start position against, with its mask.  The
// expression's own map also admits what may follow a leading repeat, since
// the repeat's map covers both of its branches; but a repeat that must run
// at least once, met before anything else (past group marks and word and
// line tests, which take no character), begins every match with its body,
// so its body's map alone decides.  \d+ alone would
// otherwise be tried at every position.  `empty` tells whether a match can
// be empty by the same reasoning.
template <class charT, class traits>
const unsigned char* search_start_map(const basic_regex<charT, traits>& e, unsigned char& mask, bool& empty)
{
   if (const re_repeat* rep = e.get_data().m_leading_repeat) {
      mask = static_cast<unsigned char>(mask_take);
      empty = (rep->can_be_null & mask_take) != 0;
      return rep->_map;
   }
   mask = static_cast<unsigned char>(mask_any);
   empty = e.can_be_null();
   return e.get_map();
}

// A repeat's iteration count.  Counters live inside records on the
// backtracking stack and form a chain from the matcher's next_count down to
// its bottom counter; a new counter for a repeat that is already on the
// chain starts from that one's count, so popping the copy restores it.
template <class BidiIterator>
class repeater_count {
public:
   explicit repeater_count(repeater_count** s)
      : stack(s), next(nullptr), state_id(-1), count(0), start_pos()
   {
   }

   repeater_count(int i, repeater_count** s, BidiIterator start)
      : stack(s), next(*s), state_id(i), count(0), start_pos(start)
   {
      *stack = this;
      if (i > next->state_id)
         return;
      for (repeater_count* p = next; p; p = p->next) {
         if (p->state_id == state_id) {
            count = p->count;
            start_pos = p->start_pos;
            filled = p->filled;
            break;
         }
      }
   }

   ~repeater_count()
   {
      if (fill_owner)
         --*fill_owner;
      if (next)
         *stack = next;
   }

   repeater_count(const repeater_count&) = delete;
   repeater_count& operator=(const repeater_count&) = delete;

   std::size_t get_count() const { return count; }
   int get_id() const { return state_id; }
   std::size_t operator++() { return ++count; }

   // Whether the iteration that ends at pos consumed nothing; if not, the
   // next one starts there.
   bool check_null_repeat(const BidiIterator& pos)
   {
      const bool result = (count != 0) && (pos == start_pos);
      if (!result)
         start_pos = pos;
      return result;
   }
   // No further iteration (an empty one has ended the repeat).
   void end_repeat(std::size_t max) { count = max; }
   // An empty iteration stands in for those still owed; `fills` counts
   // the counters on the path that did so, for as long as they live.
   void fill(std::ptrdiff_t* fills)
   {
      filled = true;
      fill_owner = fills;
      ++*fills;
   }
   bool is_filled() const { return filled; }
   // Whether the repeat may end here.
   bool satisfied(std::size_t min) const { return (count >= min) || filled; }

private:
   repeater_count** stack;     // the chain head, the matcher's next_count
   repeater_count*  next;      // the head when this counter was made
   int              state_id;  // the repeat it counts, -1 for the bottom
   std::size_t      count;     // iterations taken
   BidiIterator     start_pos; // where the last iteration started
   bool             filled = false; // an empty iteration stands in for those still owed
   std::ptrdiff_t*  fill_owner = nullptr; // the path's count of fills, when this counter made one
};

// A copy of the captures that a recursion keeps (its entry, the record its
// return leaves).  Every level copies every capture, with match_extra
// every capture's history too, to the heap, where the block stack's limit
// does not see them; so each copy lowers an allowance of the matcher's by
// its number of entries for as long as it lives, and the matcher checks
// the allowance where copies are made.
template <class Results>
class counted_results {
public:
   counted_results() {}
   counted_results(const Results& r, std::ptrdiff_t* budget)
      : m_results(r), m_budget(budget), m_weight(weight_of(r))
   {
      *m_budget -= m_weight;
   }
   counted_results(const counted_results& o) : m_results(o.m_results), m_budget(o.m_budget), m_weight(o.m_weight)
   {
      if (m_budget)
         *m_budget -= m_weight;
   }
   counted_results& operator=(const counted_results& o)
   {
      if (this != &o) {
         m_results = o.m_results;
         if (m_budget)
            *m_budget += m_weight;
         m_budget = o.m_budget;
         m_weight = o.m_weight;
         if (m_budget)
            *m_budget -= m_weight;
      }
      return *this;
   }
   ~counted_results()
   {
      if (m_budget)
         *m_budget += m_weight;
   }
   const Results& get() const { return m_results; }

private:
   static std::ptrdiff_t weight_of(const Results& r)
   {
      std::size_t n = r.size();
      for (std::size_t i = 0; i < r.size(); ++i)
         n += r.capture_count(i);
      return static_cast<std::ptrdiff_t>(n);
   }

   Results         m_results;          // the copy
   std::ptrdiff_t* m_budget = nullptr; // the allowance it is charged to, if any
   std::ptrdiff_t  m_weight = 0;       // entries charged
};

// One active recursion.  A recursion runs on its own captures and its own
// repeat counters: both the caller's are kept here and come back when it
// returns.
template <class Results>
struct recursion_info {
   typedef repeater_count<typename Results::value_type::iterator> counter_type;
   int                      idx;             // the target group, 0 for the whole pattern
   const re_syntax_base*    preturn_address; // where to go on when it returns
   counted_results<Results> results;         // the caller's captures
   counter_type*            repeater_stack;  // the caller's innermost repeat counter
};

// The steps a walk of repeated searches has spent, shared by the matchers
// of its searches: the first sets the allowance for the whole text, and
// each search goes on counting where the one before stopped.
struct walk_steps {
   std::ptrdiff_t spent = 0;  // steps taken by the searches so far
   std::ptrdiff_t limit = -1; // the allowance, -1 until the first search
};

// ------------------------------------------------------------ stack records

// Record kinds, indexes into s_unwind_table.
enum saved_state_type {
   saved_type_end                     = 0,
   saved_type_paren                   = 1,
   saved_type_recurse                 = 2,
   saved_type_assertion               = 3,
   saved_state_alt                    = 4,
   saved_state_repeater_count         = 5,
   saved_state_extra_block            = 6,
   saved_state_greedy_single_repeat   = 7,
   saved_state_rep_slow_dot           = 8,
   saved_state_rep_fast_dot           = 9,
   saved_state_rep_char               = 10,
   saved_state_rep_short_set          = 11,
   saved_state_rep_long_set           = 12,
   saved_state_non_greedy_long_repeat = 13,
   saved_state_count                  = 14,
   saved_type_recursion               = saved_state_count,     // re-enters a recursion
   saved_type_recursion_pop           = saved_state_count + 1, // leaves a recursion
   saved_type_case                    = saved_state_count + 2, // a case-mode change
   saved_unwind_table_size            = saved_state_count + 3
};

// The header of every record: its kind, padded to a pointer.
struct saved_state {
   union {
      unsigned int state_id;
      void*        padding1;
      std::size_t  padding2;
   };
   explicit saved_state(unsigned int i) : state_id(i) {}
};

template <class BidiIterator>
struct saved_matched_paren : public saved_state {
   saved_matched_paren(int i, const sub_match<BidiIterator>& s, std::size_t c)
      : saved_state(saved_type_paren), index(i), captures(c), sub(s)
   {
   }
   int                     index;    // the group, 0 for the whole match (\K)
   std::size_t             captures; // its match_extra history length
   sub_match<BidiIterator> sub;      // the entry before the change
};

template <class BidiIterator>
struct saved_position : public saved_state {
   saved_position(const re_syntax_base* ps, BidiIterator pos, unsigned int i)
      : saved_state(i), pstate(ps), position(pos)
   {
   }
   const re_syntax_base* pstate;   // where to resume
   BidiIterator          position; // and at which character
};

template <class BidiIterator>
struct saved_assertion : public saved_position<BidiIterator> {
   saved_assertion(bool p, const re_syntax_base* ps, BidiIterator pos)
      : saved_position<BidiIterator>(ps, pos, saved_type_assertion), positive(p)
   {
   }
   bool positive; // look-ahead/behind that must match
};

template <class BidiIterator>
struct saved_repeater : public saved_state {
   saved_repeater(int i, repeater_count<BidiIterator>** s, BidiIterator start)
      : saved_state(saved_state_repeater_count), count(i, s, start)
   {
   }
   repeater_count<BidiIterator> count; // links itself into the chain
};

// The case mode before a toggle or a group mark changed it: the node
// backtracking resumes at must run in the mode in force where it stands.
struct saved_case : public saved_state {
   explicit saved_case(bool c) : saved_state(saved_type_case), icase(c) {}
   bool icase; // the mode to restore
};

struct saved_extra_block : public saved_state {
   saved_extra_block(saved_state* b, saved_state* e) : saved_state(saved_state_extra_block), base(b), end(e) {}
   saved_state* base; // the previous block
   saved_state* end;  // the top of the stack in it
};

template <class BidiIterator>
struct saved_single_repeat : public saved_state {
   saved_single_repeat(std::size_t c, const re_repeat* r, BidiIterator lp, unsigned int arg_id)
      : saved_state(arg_id), count(c), rep(r), last_position(lp)
   {
   }
   std::size_t      count;         // repetitions taken
   const re_repeat* rep;           // the repeat node
   BidiIterator     last_position; // where the next repetition starts
};

// Left by a recursion's return, so that backtracking can re-enter the
// recursion as it was when it returned: its entry comes back, and so do
// the captures and the counter chain it had reached.
template <class Results>
struct saved_recursion : public saved_state {
   typedef repeater_count<typename Results::value_type::iterator> counter_type;
   saved_recursion(int idx, const re_syntax_base* p, const counted_results<Results>& pr, counter_type* caller_counts,
                   const Results* inner, counter_type* inner_counts, std::ptrdiff_t* budget)
      : saved_state(saved_type_recursion), recursion_id(idx), preturn_address(p), results(pr),
        repeater_stack(caller_counts), inner_results(*inner, budget), inner_repeater_stack(inner_counts)
   {
   }
   int                      recursion_id;         // the target group
   const re_syntax_base*    preturn_address;      // where it returns to
   counted_results<Results> results;              // the caller's captures
   counter_type*            repeater_stack;       // the caller's innermost repeat counter
   counted_results<Results> inner_results;        // the captures when it returned
   counter_type*            inner_repeater_stack; // the innermost counter when it returned
};

// ------------------------------------------------------------ the matcher

// The rules a search follows when its flags name neither: Perl's for the
// Perl syntax and for emacs, POSIX's leftmost-longest for the others.
inline bool perl_rules_by_default(regbase::flag_type re_f)
{
   return (re_f & (regbase::main_option_type | regbase::no_perl_ex)) == 0 ||
          (re_f & (regbase::main_option_type | regbase::emacs_ex)) == (regbase::basic_syntax_group | regbase::emacs_ex);
}

template <class BidiIterator, class Allocator, class traits>
class perl_matcher {
public:
   typedef typename traits::char_type                                   char_type;
   typedef perl_matcher<BidiIterator, Allocator, traits>                self_type;
   typedef bool (self_type::*matcher_proc_type)();
   typedef bool (self_type::*unwind_proc_type)(bool);
   typedef typename std::iterator_traits<BidiIterator>::difference_type difference_type;
   typedef match_results<BidiIterator, Allocator>                       results_type;
   typedef basic_regex<char_type, traits>                               regex_type;
   typedef regex_constants::match_flag_type                             match_flag_type;
   typedef typename traits::char_class_type                             char_class_type;

   perl_matcher(BidiIterator first, BidiIterator end, results_type& what, const regex_type& e, match_flag_type f,
                BidiIterator l_base)
      : m_result(what), base(first), last(end), position(first), backstop(l_base), re(e),
        traits_inst(checked_traits(e)), m_independent(false), next_count(&rep_obj), rep_obj(&next_count)
   {
      construct_init(e, f);
   }

   perl_matcher(const perl_matcher&) = delete;
   perl_matcher& operator=(const perl_matcher&) = delete;

   bool match();
   bool find();

   void setf(match_flag_type f) { m_match_flags |= f; }
   void unsetf(match_flag_type f) { m_match_flags &= ~f; }

   // Exposed for tests of the limits.
   std::ptrdiff_t get_max_state_count()
   {
      know_step_limit();
      return max_state_count;
   }

   // Makes every later match() or find() spend the walk's allowance.
   void share_steps(walk_steps* w) { m_walk = w; }

   // No match starts before `p` (a scan said so): the first find() begins
   // its restart loop there.  Only for expressions that restart anywhere.
   void start_hint(BidiIterator p)
   {
      m_start_hint = p;
      m_has_start_hint = true;
   }

private:
   // Blocks beyond the first that may be in use at once in one call.
   enum { max_extra_blocks = 1024 };
   // Nested loops (independent groups, look-around conditions) running at
   // once.  A pattern nests them at most 500 deep; only a recursion goes
   // further, and each level costs a few frames of machine stack.
   enum { max_nested_runs = 1000 };
   // Capture entries that recursions may hold copied at once: as many
   // bytes as the extra blocks of the record stack.
   static constexpr std::ptrdiff_t max_copied_entries =
      static_cast<std::ptrdiff_t>(static_cast<std::size_t>(max_extra_blocks) * mem_block_size /
                                  sizeof(sub_match<BidiIterator>));

   void construct_init(const regex_type& e, match_flag_type f);
   void estimate_max_state_count();
   // The limit is worked out when a search first fails an attempt (or a
   // walk starts): searches answered by a scan never need it.
   void know_step_limit()
   {
      if (!m_step_limit_known) {
         estimate_max_state_count();
         m_step_limit_known = true;
      }
   }
   bool over_step_limit()
   {
      know_step_limit();
      return state_count > max_state_count;
   }
   static std::ptrdiff_t square_estimate(std::ptrdiff_t states, std::ptrdiff_t dist);
   static std::ptrdiff_t step_allowance(std::ptrdiff_t n);
   static const regex_traits_wrapper<traits>& checked_traits(const regex_type& e);

   bool match_imp();
   bool find_imp();
   void begin_steps();
   struct steps_guard;
   lazy_dfa_answer lazy_dfa_pre_step(bool from_start);
   lazy_dfa_answer lazy_dfa_locate(BidiIterator& start, BidiIterator& end);
   bool lazy_dfa_runs() const;
   void lazy_dfa_skips(bool anchored, const unsigned char*& start_map, unsigned char& mask, prefilter_scan& scan,
                       const literal_prefilter*& filter) const;
   bool required_literal_occurs() const;
   bool find_after_behind(const unsigned char* _map, unsigned char mask);
   bool literal_fits(const re_literal* lit) const;
   bool whole_literal_serves() const;
   bool whole_literal_find(bool at_position_only, bool whole_text);
   const re_repeat* single_run_serves(bool& run_icase) const;
   template <class Test>
   bool single_run_find(const re_repeat* rep, const Test& test);
   bool match_prefix();
   bool find_restart_any();
   bool find_word_starts(const unsigned char* map, unsigned char mask);
   prefilter_scan choose_scan(const literal_prefilter& f, unsigned char mask) const;
   // UTF-8 text over contiguous bytes (perl_matcher_u8.hpp).
   prefilter_scan u8_choose_scan() const;
   void u8_next_start(const unsigned char* map, unsigned char mask, prefilter_scan scan);
   bool find_restart_u8(const unsigned char* map, unsigned char mask);
   bool find_restart_word();
   bool find_restart_line();
   bool find_restart_buf();
   bool find_restart_lit();
   void unwind_all();
   std::size_t marks_to_keep() const;
   void give_named_subs();

   // single-state handlers
   bool match_literal();
   bool match_wild();
   bool match_set();
   bool match_long_set();
   bool match_combining();
   bool match_backref();
   bool match_start_line();
   bool match_end_line();
   bool match_word_boundary();
   bool match_within_word();
   bool match_word_start();
   bool match_word_end();
   bool match_buffer_start();
   bool match_buffer_end();
   bool match_soft_buffer_end();
   bool match_restart_continue();
   bool match_jump();
   bool match_alt();
   bool match_toggle_case();
   bool match_backstep();
   bool match_assert_backref();
   // The traits' case translation in the current case mode; narrow text
   // reads the expression's table of folded bytes.
   char_type fold(char_type c) const
   {
      if constexpr (sizeof(char_type) == 1) {
         if (!icase)
            return traits_inst.translate(c, false);
         return re.get_data().m_fold_bytes[static_cast<unsigned char>(c)];
      } else {
         return traits_inst.translate(c, icase);
      }
   }
   bool is_word(BidiIterator p) const
   {
      if constexpr (sizeof(char_type) == 1)
         return re.get_data().m_word_bytes[static_cast<unsigned char>(*p)] != 0;
      else
         return traits_inst.isctype(*p, m_word_mask);
   }
   // Whether a comes no later than b, both in [.., last]: a walk, for
   // positions that cannot be subtracted.
   bool in_order(BidiIterator a, const BidiIterator& b) const
   {
      for (; a != b; ++a)
         if (a == last)
            return false;
      return true;
   }
   bool at_buffer_start() const
   {
      return (position == backstop) && ((m_match_flags & regex_constants::match_prev_avail) == 0);
   }

   // groups, the final node, recursion
   bool match_startmark();
   bool match_endmark();
   bool match_match();
   bool match_recursion();
   bool match_conditional();
   bool return_from_recursion();

   // repeats
   bool match_rep();
   bool match_dot_repeat_dispatch();
   bool match_dot_repeat_fast();
   bool match_dot_repeat_slow();
   bool match_char_repeat();
   bool match_set_repeat();
   bool match_long_set_repeat();
   struct wild_test;
   struct any_test;
   struct char_test;
   struct short_set_test;
   struct long_set_test;
   wild_test make_wild_test(const re_repeat* rep) const;
   char_test make_char_test(const re_repeat* rep) const;
   short_set_test make_short_set_test(const re_repeat* rep) const;
   long_set_test make_long_set_test(const re_repeat* rep) const;
   static std::size_t repeat_max(const re_repeat* rep);
   bool repeat_is_greedy(const re_repeat* rep) const;
   static bool empty_body_depends_on_position(const re_repeat* rep);
   void move_restart(const re_repeat* rep, std::size_t count, bool greedy);
   template <class Test> std::size_t take_run(std::size_t desired, const Test& test);
   template <class Test> bool match_single_repeat(const Test& test, int lazy_kind);
   bool finish_single_repeat(const re_repeat* rep, std::size_t count, bool greedy, int lazy_kind);
   template <class Test> bool unwind_lazy_single_repeat(bool r, const Test& test, bool moves_restart);

   // the stack
   bool match_all_states();
   bool run_nested();
   bool unwind(bool have_match);
   void extend_stack();
   template <class T> static constexpr std::size_t slot_size();
   template <class T, class... Args> void push_record(Args&&... args);
   template <class T> void pop_record();
   void push_matched_paren(int index, const sub_match<BidiIterator>& sub);
   void push_recursion_stopper();
   void push_assertion(const re_syntax_base* ps, bool positive);
   void push_alt(const re_syntax_base* ps);
   void push_repeater_count(int i, repeater_count<BidiIterator>** s);
   void push_single_repeat(std::size_t c, const re_repeat* r, BidiIterator last_position, int state_id);
   void push_non_greedy_repeat(const re_syntax_base* ps);
   void push_recursion(int idx, const re_syntax_base* p, const counted_results<results_type>& caller,
                       repeater_count<BidiIterator>* caller_counts, const results_type* inner);
   void check_copy_budget();
   void push_recursion_pop();
   void set_case_mode(bool mode);
   void destroy_single_repeat();

   bool unwind_end(bool);
   bool unwind_paren(bool);
   void restore_capture(const saved_matched_paren<BidiIterator>& saved);
   void push_kept_captures();
   void drop_kept_captures();
   bool unwind_recursion_stopper(bool);
   bool unwind_assertion(bool);
   bool unwind_alt(bool);
   bool unwind_repeater_counter(bool);
   bool unwind_extra_block(bool);
   bool unwind_greedy_single_repeat(bool);
   bool unwind_slow_dot_repeat(bool);
   bool unwind_fast_dot_repeat(bool);
   bool unwind_char_repeat(bool);
   bool unwind_short_set_repeat(bool);
   bool unwind_long_set_repeat(bool);
   bool unwind_non_greedy_repeat(bool);
   bool unwind_recursion(bool);
   bool unwind_recursion_pop(bool);
   bool unwind_case(bool);

   // The first stack block of one call: the matcher's own
   // (m_first_block), set up by the call's first attempt (`take`), so
   // that no call locks the block cache unless its records outgrow one
   // block.  The sentinel at its top ends every unwinding.  Only a block
   // from the cache is given back on exit.
   struct save_state_init {
      saved_state** stack; // the matcher's m_stack_base
      const void*   own;   // the matcher's own first block
      save_state_init(saved_state** base, saved_state** end, const void* own_block);
      ~save_state_init();
      static void take(saved_state** base, saved_state** end, void* own_block);
      save_state_init(const save_state_init&) = delete;
      save_state_init& operator=(const save_state_init&) = delete;
   };

   static const matcher_proc_type s_match_vtable[30];
   static const unwind_proc_type  s_unwind_table[saved_unwind_table_size];
   static const matcher_proc_type s_find_vtable[regbase::restart_count];

   results_type&                                  m_result;       // the caller's result
   BidiIterator                                   m_start_hint{};  // see start_hint()
   bool                                           m_has_start_hint = false;
   std::optional<results_type>                    m_temp_match;   // scratch result under POSIX rules, made only for them
   results_type*                                  m_presult;      // the result being written
   BidiIterator                                   base;           // start of the range
   BidiIterator                                   last;           // end of the range
   BidiIterator                                   position;       // current position
   BidiIterator                                   restart;        // where this attempt began
   BidiIterator                                   search_base;    // where this call began searching
   BidiIterator                                   backstop;       // how far back the tests may look
   const regex_type&                              re;             // the expression
   const regex_traits_wrapper<traits>&            traits_inst;    // its traits
   const re_syntax_base*                          pstate;         // node being run, null: none left
   match_flag_type                                m_match_flags;  // the working match flags
   std::ptrdiff_t                                 state_count;    // states run in this call
   std::ptrdiff_t                                 max_state_count; // limit on state_count (0 until known)
   bool                                           m_step_limit_known = false; // max_state_count is worked out
   bool                                           icase;          // current case mode
   bool                                           m_has_partial_match; // some path ran out of input
   bool                                           m_has_found_match;   // a complete match was recorded
   bool                                           m_independent;  // inside an independent group
   repeater_count<BidiIterator>*                  next_count;     // innermost active repeat counter
   repeater_count<BidiIterator>                   rep_obj;        // bottom of the counter chain
   char_class_type                                m_word_mask;    // class mask of word characters
   unsigned char                                  match_any_mask; // tested against a dot's mask
   std::vector<recursion_info<results_type> >     recursion_stack; // active recursions
   saved_state*                                   m_stack_base;   // lowest address of the block in use
   saved_state*                                   m_backup_state; // top of the stack
   bool                                           m_recursive_result; // handed to the unwinders
   unsigned int                                   used_block_count;   // extra blocks still allowed
   std::vector<saved_matched_paren<BidiIterator> > m_kept_captures;   // capture records an atomic body's end popped
   int                                            m_keep_depth = 0;   // atomic bodies running (look-arounds, nested)
   int                                            m_nested_runs = 0;  // nested loops of match_all_states running
   std::ptrdiff_t                                 m_copy_budget = max_copied_entries; // capture entries recursions may still copy
   std::ptrdiff_t                                 m_open_fills = 0;   // repeats on the path whose empty iteration stood in for owed ones
   walk_steps*                                    m_walk = nullptr;   // the walk this search belongs to, if any
   // The first block of the record stack, on the caller's stack with the
   // matcher; never initialised, records are built in place.
   alignas(__STDCPP_DEFAULT_NEW_ALIGNMENT__) unsigned char m_first_block[mem_block_size];
};

} // namespace re_detail
} // namespace morvik

#include <morvik/regex/v4/perl_matcher_common.hpp>
#include <morvik/regex/v4/perl_matcher_non_recursive.hpp>
#include <morvik/regex/v4/perl_matcher_u8.hpp>

#endif
