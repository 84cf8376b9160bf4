/*
 * The lazy DFA: answers "is there a match" in one pass over
 * the text, whatever the pattern's nesting, for the programs that
 * lazy_dfa_eligible_program accepted when they were sealed.
 *
 * A thread is a place in the program (a node, the character reached inside
 * a literal run), the case mode and the count of every repeat it is inside.
 * A state is the set of threads alive at a position plus what the
 * assertions need of the character before it (word, separator, CR, whether
 * there is one, the backstop, the search start).  The transition on the
 * next byte (or on the end of the text) follows every zero-width step --
 * assertions see both neighbours there -- then every consuming step.  The
 * backtracker's own filters (the alternative and repeat maps, the positions
 * a single-character repeat gives back at) are applied the same way, so both
 * engines accept exactly the same texts: the backtracker explores every path
 * from each start before it moves on, so a match exists for it exactly when
 * one exists here.
 *
 * The scan stops at the first position where some thread reaches the match
 * node.  It also tells where the first match can begin at the earliest: the
 * last position before that whose state held no thread of an earlier start.
 * The backtracker then runs from there (when it must report where the match
 * is) or not at all (when there is none, or when only "whether" is asked).
 *
 * States live in the expression's caches (lazy_dfa_cache.hpp), built on the
 * first search that needs them.  A full cache is cleared and refilled.  The
 * rule for giving up: the first two clears in one call are free (a cache
 * left full by earlier calls, a pattern's ramp-up); from the third on, a
 * clear that comes after fewer than 10 bytes scanned per cached state since
 * the previous one sends the call back to the backtracker.
 *
 * Wide text runs here too: code units up to 0xFF have their columns in the
 * transition table, each one beyond is worked out the first time a state
 * meets it and kept in a hash map beside the table.
 */
#ifndef MORVIK_REGEX_V4_LAZY_DFA_HPP
#define MORVIK_REGEX_V4_LAZY_DFA_HPP

#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/lazy_dfa_cache.hpp>
#include <morvik/regex/v4/literal_scan.hpp>
#include <morvik/regex/v4/match_flags.hpp>
#include <morvik/regex/v4/regex_traits_defaults.hpp>
#include <morvik/regex/v4/states.hpp>
#include <morvik/regex/v4/sub_match.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace morvik {
namespace re_detail {

enum lazy_dfa_answer { lazy_dfa_no_match = 0, lazy_dfa_match = 1, lazy_dfa_gave_up = 2 };

// Match flags that change which texts the program accepts; the others the
// DFA either ignores (they only shape the result) or refuses.
constexpr regex_constants::match_flag_type lazy_dfa_profile_flags =
   regex_constants::match_not_bol | regex_constants::match_not_eol | regex_constants::match_not_bob |
   regex_constants::match_not_eob | regex_constants::match_not_bow | regex_constants::match_not_eow |
   regex_constants::match_not_dot_newline | regex_constants::match_not_dot_null |
   regex_constants::match_single_line | regex_constants::match_any;

// The profile bit of the caches of leftmost scans, whose transitions carry
// tags (lazy_dfa_engine::profile).
constexpr std::uint32_t lazy_dfa_ordered_profile = 1u << 29;

// Flags the DFA cannot honour: the call stays with the backtracker.
constexpr regex_constants::match_flag_type lazy_dfa_refused_flags =
   regex_constants::match_partial | regex_constants::match_extra | regex_constants::match_not_null;

// What a state knows of the character before its position.
enum lazy_dfa_context : unsigned {
   ctx_word     = 1,  // it is a word character
   ctx_sep      = 2,  // a line separator
   ctx_cr       = 4,  // a carriage return
   ctx_avail    = 8,  // there is one (not at the buffer start)
   ctx_backstop = 16, // the position is the backstop
   ctx_no_null  = 32, // the position is the search start, where match_not_initial_null refuses a match
   ctx_matched  = 64  // leftmost scans: a match has been found, no later start is taken
};

template <class charT, class traits>
class lazy_dfa_engine {
public:
   typedef regex_constants::match_flag_type flag_type;
   typedef std::vector<std::uint32_t>      thread; // node offset, sub | icase << 31, (repeat id, count)...

   // `ordered`: states keep their threads in the backtracker's order of
   // preference, grouped by the start they come from (see step_ordered);
   // `longest`: with `ordered`, a match does not end the other paths of
   // its start (POSIX rules).
   lazy_dfa_engine(const regex_data<charT, traits>& d, flag_type flags, bool anchored, bool whole,
                   bool ordered = false, bool longest = false)
      : m_data(d), m_traits(*d.m_ptraits), m_flags(flags), m_anchored(anchored), m_whole(whole), m_ordered(ordered),
        m_longest(longest), m_first(reinterpret_cast<const char*>(d.m_first_state))
   {
   }

   std::uint32_t profile() const
   {
      return static_cast<std::uint32_t>(m_flags & lazy_dfa_profile_flags) | (m_longest ? 1u << 28 : 0u) |
             (m_ordered ? 1u << 29 : 0u) | (m_anchored ? 1u << 30 : 0u) | (m_whole ? 1u << 31 : 0u);
   }

   unsigned context_of(charT c) const
   {
      unsigned r = ctx_avail;
      if (is_word(c))
         r |= ctx_word;
      if (is_separator(c))
         r |= ctx_sep;
      if (c == static_cast<charT>('\r'))
         r |= ctx_cr;
      return r;
   }

   // The key of the state where a scan starts.
   std::string initial_key(unsigned ctx) const
   {
      if (m_ordered) {
         std::vector<gen_thread> first;
         if (m_anchored)
            first.emplace_back(0u, start_thread());
         return ordered_key_of(ctx, first);
      }
      std::set<thread> kernel;
      if (m_anchored)
         kernel.insert(start_thread());
      return key_of(ctx, kernel);
   }

   // The transition of the state `key` on `c` (or on the end of the text):
   // 0 with the next state's key, or found / dead.
   std::int32_t step(const std::string& key, bool at_end, charT c, std::string& next_key) const
   {
      const unsigned ctx = static_cast<unsigned char>(key[0]);
      std::vector<thread> todo;
      decode(key, todo);
      if (!m_anchored)
         todo.push_back(start_thread());
      std::set<thread> seen, kernel;
      struct set_sink {
         std::vector<thread>& todo;
         std::set<thread>&    kernel;
         void zero(const thread& n) { todo.push_back(n); }
         void take(const thread& n) { kernel.insert(n); }
      } out = {todo, kernel};
      while (!todo.empty()) {
         thread t = todo.back();
         todo.pop_back();
         if (!seen.insert(t).second)
            continue;
         if (follow(t, ctx, at_end, c, out))
            return lazy_dfa_cache::found;
      }
      if (at_end || (kernel.empty() && m_anchored))
         return lazy_dfa_cache::dead;
      next_key = key_of(context_of(c), kernel);
      return 0;
   }

   // The transition of an ordered state.  Threads are followed in the
   // backtracker's order of preference: the state's own threads as they
   // are kept (older starts first), then, while no match has been found,
   // a new start at this position; a thread already reached at this
   // position by a preferred path is not followed again, since the
   // backtracker, which reads no captures in these programs, would find
   // nothing more on it.  A thread that reaches the match ends every
   // thread after it (with `longest`, only those of later starts): the
   // backtracker would never try them.  The threads are grouped by start
   // (a generation, numbered from the oldest alive); `tag` says which of
   // the old generations live on, whether the new start does, and which
   // generation matched here.  Returns 0 with the next state's key,
   // `dead` at the end of the text, or `too_many` when more than 64
   // generations would be alive.
   std::int32_t step_ordered(const std::string& key, bool at_end, charT c, std::string& next_key,
                             lazy_dfa_tag& tag) const
   {
      const unsigned ctx = static_cast<unsigned char>(key[0]);
      std::vector<gen_thread> old;
      decode_ordered(key, old);
      const std::uint32_t old_count = old.empty() ? 0u : old.back().first + 1;
      struct item {
         thread        t;
         std::uint32_t gen;
         bool          take; // consumes the next character: goes to the next state
      };
      std::vector<item> stack;
      bool matched = (ctx & ctx_matched) != 0;
      if (!m_anchored && !matched)
         stack.push_back(item{start_thread(), old_count, false});
      for (auto it = old.rbegin(); it != old.rend(); ++it)
         stack.push_back(item{std::move(it->second), it->first, false});
      struct ordered_sink {
         std::vector<std::pair<bool, thread>> acts;
         void zero(const thread& n) { acts.emplace_back(false, n); }
         void take(const thread& n) { acts.emplace_back(true, n); }
      } out;
      std::set<thread> seen, taken;
      std::vector<gen_thread> kernel;
      tag = lazy_dfa_tag();
      while (!stack.empty()) {
         item it = std::move(stack.back());
         stack.pop_back();
         if (it.take) {
            if (taken.insert(it.t).second)
               kernel.emplace_back(it.gen, std::move(it.t));
            continue;
         }
         if (!seen.insert(it.t).second)
            continue;
         out.acts.clear();
         if (follow(it.t, ctx, at_end, c, out)) {
            tag.found = it.gen + 1;
            matched = true;
            if (!m_longest) {
               stack.clear();
               break;
            }
            // From the bottom of the stack up, generations only fall.
            std::size_t later = 0;
            while (later < stack.size() && stack[later].gen > it.gen)
               ++later;
            stack.erase(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(later));
            continue;
         }
         for (auto a = out.acts.rbegin(); a != out.acts.rend(); ++a)
            stack.push_back(item{std::move(a->second), it.gen, a->first});
      }
      if (at_end)
         return lazy_dfa_cache::dead;
      std::uint32_t count = 0, previous = 0;
      for (gen_thread& k : kernel) {
         if (count == 0 || k.first != previous) {
            previous = k.first;
            if (k.first < old_count)
               tag.keep |= std::uint64_t(1) << k.first;
            else
               tag.born = 1;
            ++count;
         }
         k.first = count - 1;
      }
      if (count > 64)
         return lazy_dfa_cache::too_many;
      next_key = ordered_key_of(context_of(c) | (matched ? unsigned(ctx_matched) : 0u), kernel);
      return 0;
   }

   // Numbers the units up to 0xFF so that units with one number are
   // treated alike by every step from every state: each node's test of
   // the unit (in both case modes), the maps of alternatives and repeats,
   // what the assertions and the next state's context read of it, and
   // the units the match flags single out.  A transition worked out for
   // one unit then holds for its whole class.
   void byte_classes(unsigned char* out) const
   {
      std::vector<std::string> signature(256);
      for (unsigned b = 0; b < 256; ++b) {
         const charT c = static_cast<charT>(b);
         std::string& k = signature[b];
         k.push_back(static_cast<char>(context_of(c)));
         k.push_back(static_cast<char>((is_separator(c) ? 1 : 0) | (c == charT(0) ? 2 : 0) |
                                       (c == static_cast<charT>('\n') ? 4 : 0)));
         for (const re_syntax_base* n = m_data.m_first_state; n; n = n->next.p) {
            switch (n->type) {
            case syntax_element_literal:
               for (std::uint32_t i = 0; i < static_cast<const re_literal*>(n)->length; ++i)
                  k.push_back(static_cast<char>((accepts(n, c, i, false) ? 1 : 0) | (accepts(n, c, i, true) ? 2 : 0)));
               break;
            case syntax_element_set:
            case syntax_element_long_set:
            case syntax_element_wild:
               k.push_back(static_cast<char>((accepts(n, c, 0, false) ? 1 : 0) | (accepts(n, c, 0, true) ? 2 : 0)));
               break;
            case syntax_element_alt:
            case syntax_element_rep:
            case syntax_element_dot_rep:
            case syntax_element_char_rep:
            case syntax_element_short_set_rep:
            case syntax_element_long_set_rep:
               k.push_back(static_cast<char>(static_cast<const re_alt*>(n)->_map[b]));
               break;
            default:
               break;
            }
         }
      }
      std::vector<const std::string*> seen;
      for (unsigned b = 0; b < 256; ++b) {
         std::size_t id = 0;
         while (id < seen.size() && *seen[id] != signature[b])
            ++id;
         if (id == seen.size())
            seen.push_back(&signature[b]);
         out[b] = static_cast<unsigned char>(id);
      }
   }

   // Whether a transition leaves the tracked starts as they are.
   static bool plain_tag(const lazy_dfa_tag& t, std::size_t old_count)
   {
      const std::uint64_t all = old_count >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << old_count) - 1;
      return t.found == 0 && t.born == 0 && t.keep == all;
   }

private:
   typedef std::pair<std::uint32_t, thread> gen_thread; // a thread and its generation

   static std::string ordered_key_of(unsigned ctx, const std::vector<gen_thread>& kernel)
   {
      std::string k(1, static_cast<char>(ctx));
      for (const gen_thread& g : kernel) {
         const std::uint32_t head[2] = {g.first, static_cast<std::uint32_t>(g.second.size())};
         k.append(reinterpret_cast<const char*>(head), sizeof(head));
         k.append(reinterpret_cast<const char*>(g.second.data()), sizeof(std::uint32_t) * g.second.size());
      }
      return k;
   }
   static void decode_ordered(const std::string& k, std::vector<gen_thread>& out)
   {
      std::size_t i = 1;
      while (i < k.size()) {
         std::uint32_t head[2];
         std::memcpy(head, k.data() + i, sizeof(head));
         i += sizeof(head);
         thread t(head[1]);
         std::memcpy(t.data(), k.data() + i, sizeof(std::uint32_t) * head[1]);
         i += sizeof(std::uint32_t) * head[1];
         out.emplace_back(head[0], std::move(t));
      }
   }

   bool is_word(charT c) const { return m_traits.isctype(c, m_data.m_word_mask); }
   charT tr(charT c, bool icase) const { return m_traits.translate(c, icase); }
   static std::uint32_t code(charT c) { return static_cast<typename std::make_unsigned<charT>::type>(c); }

   thread start_thread() const
   {
      thread t(2, 0);
      if (m_data.m_flags & regbase::icase)
         t[1] = 1u << 31;
      return t;
   }
   static bool icase_of(const thread& t) { return (t[1] >> 31) != 0; }
   static void set_icase(thread& t, bool icase) { t[1] = (t[1] & 0x7FFFFFFFu) | (icase ? 1u << 31 : 0u); }

   static std::uint32_t count_of(const thread& t, int id)
   {
      for (std::size_t i = 2; i + 1 < t.size(); i += 2) {
         if (t[i] == static_cast<std::uint32_t>(id))
            return t[i + 1];
      }
      return 0;
   }
   // Counts are kept only while a thread is inside the repeat, so that two
   // threads at the same place compare equal whatever they did before.
   static void set_count(thread& t, int id, std::uint32_t c)
   {
      const std::uint32_t uid = static_cast<std::uint32_t>(id);
      std::size_t i = 2;
      while (i + 1 < t.size() && t[i] < uid)
         i += 2;
      if (i + 1 < t.size() && t[i] == uid) {
         if (c)
            t[i + 1] = c;
         else
            t.erase(t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(i + 2));
         return;
      }
      if (c) {
         const std::uint32_t pair[2] = {uid, c};
         t.insert(t.begin() + static_cast<std::ptrdiff_t>(i), pair, pair + 2);
      }
   }
   // Beyond `min` an unbounded repeat behaves the same at every count.
   static std::uint32_t bump(const re_repeat* rep, std::uint32_t c)
   {
      if (rep->max == repeat_unbounded && c >= rep->min)
         return c;
      return c + 1;
   }

   const re_syntax_base* node_of(const thread& t) const
   {
      return reinterpret_cast<const re_syntax_base*>(m_first + t[0]);
   }
   std::uint32_t offset_of(const re_syntax_base* s) const
   {
      return static_cast<std::uint32_t>(reinterpret_cast<const char*>(s) - m_first);
   }
   thread at(const thread& t, const re_syntax_base* s) const
   {
      thread r(t);
      r[0] = offset_of(s);
      r[1] &= 0x80000000u;
      return r;
   }

   // The backtracker's test of a branch map; code units beyond the map
   // always pass.
   static bool map_allows(const re_alt* node, bool at_end, charT c, unsigned char mask)
   {
      if (at_end)
         return (node->can_be_null & mask) != 0;
      return code(c) > 0xFFu || (node->_map[code(c)] & mask) != 0;
   }

   // Whether one character node accepts c.
   bool accepts(const re_syntax_base* s, charT c, std::uint32_t sub, bool icase) const
   {
      switch (s->type) {
      case syntax_element_literal: {
         const charT* what = reinterpret_cast<const charT*>(reinterpret_cast<const char*>(s) + sizeof(re_literal));
         return tr(c, icase) == what[sub];
      }
      case syntax_element_wild: {
         const unsigned char any_mask = (m_flags & regex_constants::match_not_dot_newline) ? test_not_newline
                                                                                           : test_newline;
         if (is_separator(c) && ((any_mask & static_cast<const re_dot*>(s)->mask) == 0))
            return false;
         return !((c == charT(0)) && (m_flags & regex_constants::match_not_dot_null));
      }
      case syntax_element_set: {
         const std::uint32_t u = code(tr(c, icase));
         return u <= 0xFFu && static_cast<const re_set*>(s)->_map[u] != 0;
      }
      case syntax_element_long_set:
         return re_is_set_member(&c, &c + 1, static_cast<const re_set_long<std::uint32_t>*>(s), m_data, icase) !=
                &c;
      default:
         return false;
      }
   }

   bool assertion_holds(unsigned type, unsigned ctx, bool at_end, charT c) const
   {
      const bool lf = !at_end && c == static_cast<charT>('\n');
      const bool avail = (ctx & ctx_avail) != 0;
      const bool backstop = (ctx & ctx_backstop) != 0;
      const bool next_word = !at_end && is_word(c);
      const bool prev_word = (ctx & ctx_word) != 0;
      switch (type) {
      case syntax_element_start_line:
         if (backstop && !avail)
            return !(m_flags & regex_constants::match_not_bol);
         if (!backstop && (m_flags & regex_constants::match_single_line))
            return false;
         if (!(ctx & ctx_sep))
            return false;
         return !((ctx & ctx_cr) && lf);
      case syntax_element_end_line:
         if (at_end)
            return !(m_flags & regex_constants::match_not_eol);
         if (m_flags & regex_constants::match_single_line)
            return false;
         if (!is_separator(c))
            return false;
         return !(avail && (ctx & ctx_cr) && lf);
      case syntax_element_word_boundary: {
         const bool cur = at_end ? (m_flags & regex_constants::match_not_eow) != 0 : next_word;
         const bool prev = avail ? prev_word : (m_flags & regex_constants::match_not_bow) != 0;
         return cur != prev;
      }
      case syntax_element_within_word:
         return !at_end && avail && (prev_word == next_word);
      case syntax_element_word_start:
         if (!next_word)
            return false;
         return avail ? !prev_word : !(m_flags & regex_constants::match_not_bow);
      case syntax_element_word_end:
         if (!avail || !prev_word)
            return false;
         return at_end ? !(m_flags & regex_constants::match_not_eow) : !next_word;
      case syntax_element_buffer_start:
         return backstop && !(m_flags & regex_constants::match_not_bob);
      case syntax_element_buffer_end:
         return at_end && !(m_flags & regex_constants::match_not_eob);
      default:
         return false;
      }
   }

   // The successors of one thread at the current position, in the order
   // the backtracker tries them: `out.zero` gets the zero-width ones,
   // `out.take` the ones that consume the next character; true when the
   // thread reaches a match.
   template <class Sink>
   bool follow(const thread& t, unsigned ctx, bool at_end, charT x, Sink& out) const
   {
      const re_syntax_base* s = node_of(t);
      const bool icase = icase_of(t);
      switch (s->type) {
      case syntax_element_startmark:
      case syntax_element_endmark: {
         thread n = at(t, s->next.p);
         set_icase(n, static_cast<const re_brace*>(s)->icase);
         out.zero(n);
         return false;
      }
      case syntax_element_toggle_case: {
         thread n = at(t, s->next.p);
         set_icase(n, static_cast<const re_case*>(s)->icase);
         out.zero(n);
         return false;
      }
      case syntax_element_literal: {
         const std::uint32_t sub = t[1] & 0x7FFFFFFFu;
         if (at_end || !accepts(s, x, sub, icase))
            return false;
         if (sub + 1 < static_cast<const re_literal*>(s)->length) {
            thread n(t);
            ++n[1];
            out.take(n);
         } else {
            out.take(at(t, s->next.p));
         }
         return false;
      }
      case syntax_element_wild:
      case syntax_element_set:
      case syntax_element_long_set:
         if (!at_end && accepts(s, x, 0, icase))
            out.take(at(t, s->next.p));
         return false;
      case syntax_element_match:
         if (m_whole && !at_end)
            return false;
         return (ctx & ctx_no_null) == 0;
      case syntax_element_jump:
         out.zero(at(t, static_cast<const re_jump*>(s)->alt.p));
         return false;
      case syntax_element_alt: {
         const re_alt* a = static_cast<const re_alt*>(s);
         if (map_allows(a, at_end, x, mask_take))
            out.zero(at(t, s->next.p));
         if (map_allows(a, at_end, x, mask_skip))
            out.zero(at(t, a->alt.p));
         return false;
      }
      case syntax_element_rep: {
         const re_repeat* rep = static_cast<const re_repeat*>(s);
         const std::uint32_t c = count_of(t, rep->state_id);
         const bool take_first = map_allows(rep, at_end, x, mask_take);
         const bool take_second = map_allows(rep, at_end, x, mask_skip);
         // match_any makes every repeat lazy, as in the backtracker.
         const bool greedy = rep->greedy && !(m_flags & regex_constants::match_any);
         const bool body = take_first && c < rep->max;
         const bool leave = c >= rep->min && take_second;
         if (body && greedy) {
            thread n = at(t, s->next.p);
            set_count(n, rep->state_id, bump(rep, c));
            out.zero(n);
         }
         if (leave) {
            thread n = at(t, rep->alt.p);
            set_count(n, rep->state_id, 0);
            out.zero(n);
         }
         if (body && !greedy) {
            thread n = at(t, s->next.p);
            set_count(n, rep->state_id, bump(rep, c));
            out.zero(n);
         }
         return false;
      }
      case syntax_element_dot_rep:
      case syntax_element_char_rep:
      case syntax_element_short_set_rep:
      case syntax_element_long_set_rep: {
         const re_repeat* rep = static_cast<const re_repeat*>(s);
         const std::uint32_t c = count_of(t, rep->state_id);
         const re_syntax_base* body = s->next.p;
         const bool more = !at_end && (c < rep->max) && accepts(body, x, 0, icase);
         const bool greedy = rep->greedy && !(m_flags & regex_constants::match_any);
         if (more && greedy) {
            thread n(t);
            set_count(n, rep->state_id, bump(rep, c));
            out.take(n);
         }
         if (c >= rep->min) {
            // The positions the backtracker goes on from: a greedy run
            // first where it stops, then, giving back, where the map
            // allows; a lazy one only where the map allows.
            bool go_on;
            if (greedy && !more)
               go_on = true;
            else
               go_on = map_allows(rep, at_end, x, mask_skip);
            if (go_on) {
               thread n = at(t, rep->alt.p);
               set_count(n, rep->state_id, 0);
               out.zero(n);
            }
         }
         if (more && !greedy) {
            thread n(t);
            set_count(n, rep->state_id, bump(rep, c));
            out.take(n);
         }
         return false;
      }
      default:
         if (assertion_holds(s->type, ctx, at_end, x))
            out.zero(at(t, s->next.p));
         return false;
      }
   }

   static std::string key_of(unsigned ctx, const std::set<thread>& kernel)
   {
      std::string k(1, static_cast<char>(ctx));
      for (const thread& t : kernel) {
         const std::uint32_t n = static_cast<std::uint32_t>(t.size());
         k.append(reinterpret_cast<const char*>(&n), sizeof(n));
         k.append(reinterpret_cast<const char*>(t.data()), sizeof(std::uint32_t) * t.size());
      }
      return k;
   }
   static void decode(const std::string& k, std::vector<thread>& out)
   {
      std::size_t i = 1;
      while (i < k.size()) {
         std::uint32_t n;
         std::memcpy(&n, k.data() + i, sizeof(n));
         i += sizeof(n);
         thread t(n);
         std::memcpy(t.data(), k.data() + i, sizeof(std::uint32_t) * n);
         i += sizeof(std::uint32_t) * n;
         out.push_back(t);
      }
   }

   const regex_data<charT, traits>&    m_data;
   const regex_traits_wrapper<traits>& m_traits;
   flag_type                           m_flags;
   bool                                m_anchored; // one start, at the first position
   bool                                m_whole;    // a match must end at the end of the text
   bool                                m_ordered;  // states keep the order of preference (step_ordered)
   bool                                m_longest;  // and a match ends only the later starts
   const char*                         m_first;    // the program's first node
};

// Adds a state to the cache; its index.
inline std::int32_t lazy_dfa_add_state(lazy_dfa_cache& c, const std::string& key, bool no_threads)
{
   const std::int32_t id = static_cast<std::int32_t>(c.keys.size());
   c.index.emplace(key, id);
   c.keys.push_back(key);
   c.no_threads.push_back(no_threads ? 1 : 0);
   c.next.insert(c.next.end(), lazy_dfa_cache::row, lazy_dfa_cache::unknown);
   c.next.back() = no_threads ? 1 : 0;
   c.bytes += 2 * key.size() + lazy_dfa_cache::row * sizeof(std::int32_t) + 96;
   if (c.profile & lazy_dfa_ordered_profile) {
      c.tags.resize(c.next.size());
      c.bytes += lazy_dfa_cache::row * sizeof(lazy_dfa_tag);
   }
   return id;
}

// The index of the state `key`, reached from state `s` (whose key is
// `here`), added when it is new.  A full cache is cleared first and `s`
// added again (its index changes).  The first two clears in one call are
// free; from the third on, one after fewer than 10 bytes scanned per
// cached state since the last answers -1: the call goes back to the
// backtracker.  `starts_anew`: a state without threads still takes a new
// start at each position (not so in an anchored plain scan).
inline std::int32_t lazy_dfa_intern(lazy_dfa_cache& c, const std::string& here, const std::string& key,
                                    std::int32_t& s, std::size_t limit, std::size_t& clears, std::size_t& scanned,
                                    bool starts_anew)
{
   auto it = c.index.find(key);
   if (it != c.index.end())
      return it->second;
   if (c.bytes > limit || c.keys.size() + 2 >= lazy_dfa_cache::max_states) {
      if (clears >= 2 && scanned < 10 * c.keys.size())
         return -1;
      ++clears;
      scanned = 0;
      c.clear();
      s = lazy_dfa_add_state(c, here, starts_anew && here.size() == 1);
   }
   return lazy_dfa_add_state(c, key, starts_anew && key.size() == 1);
}

// The tables a cache keeps by unit, filled on its first scan: the context
// each unit up to 0xFF leaves and its class (lazy_dfa_engine::byte_classes).
template <class charT, class traits>
void lazy_dfa_prepare(lazy_dfa_cache& c, const lazy_dfa_engine<charT, traits>& engine)
{
   if (c.byte_ctx_ready)
      return;
   for (unsigned b = 0; b < 256; ++b)
      c.byte_ctx[b] = static_cast<unsigned char>(engine.context_of(static_cast<charT>(b)));
   engine.byte_classes(c.byte_class);
   c.byte_ctx_ready = true;
}

// Records a transition worked out for unit `column` of the row at `base`
// for every unit of its class (with its tag, for a leftmost scan).
inline void lazy_dfa_record(lazy_dfa_cache& c, std::size_t base, std::size_t column, std::int32_t t,
                            const lazy_dfa_tag* tag)
{
   if (column >= 256) {
      c.next[base + column] = t;
      if (tag)
         c.tags[base + column] = *tag;
      return;
   }
   const unsigned char cls = c.byte_class[column];
   for (std::size_t b = 0; b < 256; ++b) {
      if (c.byte_class[b] == cls) {
         c.next[base + b] = t;
         if (tag)
            c.tags[base + b] = *tag;
      }
   }
}

// The state a scan starts in, for a context.
template <class charT, class traits>
std::int32_t lazy_dfa_initial(lazy_dfa_cache& c, const lazy_dfa_engine<charT, traits>& engine, unsigned ctx,
                              bool anchored)
{
   std::int32_t& s = c.initial[ctx];
   if (s == lazy_dfa_cache::unknown) {
      const std::string key = engine.initial_key(ctx);
      auto it = c.index.find(key);
      s = (it != c.index.end()) ? it->second : lazy_dfa_add_state(c, key, !anchored && key.size() == 1);
   }
   return s;
}

// The next position from j on that the start map admits (`start_map`
// with `mask`); where the search's own literal scan applies it jumps there
// (a vector scan, then the map decides), as the backtracker's restart
// loop does.  Line starts are the positions after a separator, and the
// scan's first position, whose neighbour is not looked at here (a
// candidate too many only costs a step).
template <class BidiIterator>
struct lazy_dfa_skipper {
   typedef typename std::iterator_traits<BidiIterator>::value_type char_type;
   typedef typename std::make_unsigned<char_type>::type            unit;

   BidiIterator             scan_first, last;
   const unsigned char*     start_map;
   unsigned char            mask;
   const literal_prefilter* filter;
   prefilter_scan           scan;

   bool admits(BidiIterator j) const
   {
      return static_cast<unit>(*j) > 0xFFu || (start_map[static_cast<unit>(*j)] & mask);
   }
   BidiIterator next(BidiIterator j) const
   {
      if (scan == scan_line_starts) {
         for (;;) {
            if (j == last)
               return j;
            if (j == scan_first || [&] {
                   BidiIterator before = j;
                   --before;
                   return is_separator(*before);
                }()) {
               if (admits(j))
                  return j;
            }
            j = start_scanner<BidiIterator>::next(j, last, *filter, scan_first_bytes);
            if (j == last)
               return j;
            ++j;
         }
      }
      if (scan != scan_none) {
         for (;;) {
            j = start_scanner<BidiIterator>::next(j, last, *filter, scan);
            // A unit beyond the map may start a match, as in the loop below.
            if (j == last || admits(j))
               return j;
            ++j;
         }
      }
      while (j != last && !admits(j))
         ++j;
      return j;
   }
};

// What the state at `from` knows of the character before it.
template <class BidiIterator, class charT, class traits>
unsigned lazy_dfa_start_context(const regex_data<charT, traits>& d, const lazy_dfa_engine<charT, traits>& engine,
                                regex_constants::match_flag_type flags, BidiIterator from, BidiIterator backstop,
                                BidiIterator search_base)
{
   unsigned ctx = 0;
   if (from == backstop)
      ctx |= ctx_backstop;
   if (from != backstop || (flags & regex_constants::match_prev_avail)) {
      // Read only when an assertion would read it too.
      ctx |= ctx_avail;
      if (d.m_lazy_dfa_looks_back) {
         BidiIterator p = from;
         --p;
         ctx |= engine.context_of(*p);
      }
   }
   if ((flags & regex_constants::match_not_initial_null) && from == search_base)
      ctx |= ctx_no_null;
   return ctx;
}

// A cache of the pool for one scan, given back when the scan ends; cleared
// first when it was built for another kind of scan.
struct lazy_dfa_lease {
   lazy_dfa_pool&  pool;
   lazy_dfa_cache* cache;
   lazy_dfa_lease(lazy_dfa_pool& p, std::uint32_t profile) : pool(p), cache(p.take(profile))
   {
      if (!cache->primed || cache->profile != profile) {
         cache->clear();
         cache->profile = profile;
         cache->primed = true;
      }
   }
   lazy_dfa_lease(const lazy_dfa_lease&) = delete;
   lazy_dfa_lease& operator=(const lazy_dfa_lease&) = delete;
   ~lazy_dfa_lease() { pool.give_back(cache); }
};

// Scans [from, last): whether a match begins at or after `from` (and, with
// `whole`, ends at `last`); `earliest` gets the position before which none
// can begin.  `backstop` and `search_base` are the matcher's.  Where no
// thread is alive, positions that `start_map` (with `mask`; null: none)
// rules out as starts are skipped as the backtracker skips them; `empty`
// says whether a match may start at the end of the text all the same.
template <class BidiIterator, class charT, class traits>
lazy_dfa_answer lazy_dfa_scan(const regex_data<charT, traits>& d, regex_constants::match_flag_type flags,
                              bool anchored, bool whole, BidiIterator from, BidiIterator last,
                              BidiIterator backstop, BidiIterator search_base, const unsigned char* start_map,
                              unsigned char mask, bool empty, BidiIterator& earliest_out,
                              const literal_prefilter* filter = nullptr, prefilter_scan scan = scan_none,
                              BidiIterator* match_end = nullptr)
{
   typedef typename std::make_unsigned<charT>::type unit;
   if (anchored)
      start_map = nullptr;
   const lazy_dfa_skipper<BidiIterator> skipper = {from, last, start_map, mask, filter, scan};
   const auto next_start = [&](BidiIterator j) { return skipper.next(j); };
   // Up to the first position where a match may start nothing is alive: a
   // text without one is answered as the backtracker's own loop answers it,
   // before any cache is taken.
   if (start_map) {
      from = next_start(from);
      if (from == last && !empty)
         return lazy_dfa_no_match;
   }
   const lazy_dfa_engine<charT, traits> engine(d, flags, anchored, whole);
   const unsigned ctx = lazy_dfa_start_context(d, engine, flags, from, backstop, search_base);
   const lazy_dfa_lease held(d.m_lazy_dfa.pool(), engine.profile());
   lazy_dfa_cache& c = *held.cache;
   lazy_dfa_pool& pool = held.pool;
   const std::size_t limit = pool.limit.load(std::memory_order_relaxed);

   // The context of the character before a position, by byte: asked at
   // every restart after a skip, where the traits' class test would cost
   // a call each time.
   lazy_dfa_prepare(c, engine);
   const auto context_before = [&](BidiIterator j) {
      --j;
      return sizeof(charT) == 1 ? unsigned(c.byte_ctx[static_cast<unit>(*j)]) : engine.context_of(*j);
   };

   std::int32_t s = lazy_dfa_initial(c, engine, ctx, anchored);
   // Kept in a local, which the hot loop can hold in a register.
   BidiIterator earliest = from;
   std::size_t clears = 0, scanned = 0;
   std::string next_key;
   for (BidiIterator i = from;;) {
      if (start_map && c.no_threads[static_cast<std::size_t>(s)] && i != last) {
         const BidiIterator j = next_start(i);
         if (j != i) {
            i = j;
            s = lazy_dfa_initial(c, engine, context_before(j), anchored);
            earliest = i;
         }
      }
      // The hot loop: units whose transitions are known (those up to 0xFF
      // have columns).  A transition still to work out, a wider unit or
      // the end of a match takes the general step below, and so does a
      // state with nothing alive where the search skips by a vector scan
      // (the map loop is no faster than the table).
      {
         const std::int32_t* const table = c.next.data();
         std::size_t at = static_cast<std::size_t>(s) * lazy_dfa_cache::row;
         std::size_t n = 0;
         if (scan != scan_none && start_map) {
            while (i != last) {
               const std::uint32_t u = static_cast<unit>(*i);
               if (sizeof(charT) > 1 && u > 0xFFu)
                  break;
               const std::int32_t t = table[at + u];
               if (t < 0)
                  break;
               at = static_cast<std::size_t>(t);
               ++i;
               ++n;
               if (table[at + lazy_dfa_cache::flag_column]) {
                  earliest = i;
                  // Nothing alive: such a state is the initial one of its
                  // context, so a unit the map admits goes on from it.
                  if (i == last)
                     break;
                  const std::uint32_t v = static_cast<unit>(*i);
                  if (v > 0xFFu || !(start_map[v] & mask))
                     break;
               }
            }
         } else {
            while (i != last) {
               const std::uint32_t u = static_cast<unit>(*i);
               if (sizeof(charT) > 1 && u > 0xFFu)
                  break;
               const std::int32_t t = table[at + u];
               if (t < 0)
                  break;
               at = static_cast<std::size_t>(t);
               ++i;
               ++n;
               // A select, not a branch: where nothing is alive changes
               // from byte to byte.
               earliest = table[at + lazy_dfa_cache::flag_column] ? i : earliest;
            }
         }
         if (n) {
            s = static_cast<std::int32_t>(at / lazy_dfa_cache::row);
            scanned += n;
            if (start_map && scan != scan_none && c.no_threads[static_cast<std::size_t>(s)])
               continue;
         }
      }
      const bool at_end = (i == last);
      const charT ch = at_end ? charT(0) : *i;
      const std::uint32_t u = static_cast<unit>(ch);
      // A code unit beyond 0xFF has no column: its transitions are kept
      // in the map.
      const bool cached = at_end || u <= 0xFFu;
      const std::size_t column = at_end ? std::size_t(lazy_dfa_cache::at_end_column) : u;
      std::int32_t t = static_cast<std::int32_t>(lazy_dfa_cache::unknown);
      if (cached) {
         t = c.next[static_cast<std::size_t>(s) * lazy_dfa_cache::row + column];
         if (t >= 0)
            t = static_cast<std::int32_t>(static_cast<std::size_t>(t) / lazy_dfa_cache::row);
      } else {
         const auto w = c.wide.find((static_cast<std::uint64_t>(static_cast<std::uint32_t>(s)) << 32) | u);
         if (w != c.wide.end())
            t = w->second;
      }
      if (t == lazy_dfa_cache::unknown) {
         const std::string here = c.keys[static_cast<std::size_t>(s)];
         t = engine.step(here, at_end, ch, next_key);
         if (t == 0) {
            t = lazy_dfa_intern(c, here, next_key, s, limit, clears, scanned, !anchored);
            if (t < 0)
               return lazy_dfa_gave_up;
         }
         if (cached) {
            lazy_dfa_record(c, static_cast<std::size_t>(s) * lazy_dfa_cache::row, column,
                            t >= 0 ? static_cast<std::int32_t>(static_cast<std::size_t>(t) * lazy_dfa_cache::row) : t,
                            nullptr);
         } else {
            c.wide.emplace((static_cast<std::uint64_t>(static_cast<std::uint32_t>(s)) << 32) | u, t);
            c.bytes += 32; // an entry of the map, roughly
         }
      }
      if (t == lazy_dfa_cache::found) {
         if (match_end)
            *match_end = i;
         earliest_out = earliest;
         return lazy_dfa_match;
      }
      if (t == lazy_dfa_cache::dead)
         return lazy_dfa_no_match;
      s = t;
      ++i;
      ++scanned;
      if (c.no_threads[static_cast<std::size_t>(s)])
         earliest = i;
   }
}

// Where each generation a leftmost scan tracks began, oldest first: for
// random-access positions offsets from the scan's first position, in a
// plain array that costs nothing to set up at each call.
template <class BidiIterator, bool = is_random_access<BidiIterator>::value>
struct lazy_dfa_starts {
   BidiIterator   origin;
   std::ptrdiff_t offset[64];
   explicit lazy_dfa_starts(BidiIterator o) : origin(o) {}
   void         set(std::size_t g, BidiIterator p) { offset[g] = p - origin; }
   BidiIterator get(std::size_t g) const { return origin + offset[g]; }
   void         move(std::size_t to, std::size_t from) { offset[to] = offset[from]; }
};
template <class BidiIterator>
struct lazy_dfa_starts<BidiIterator, false> {
   BidiIterator at[64];
   explicit lazy_dfa_starts(BidiIterator) {}
   void         set(std::size_t g, BidiIterator p) { at[g] = p; }
   BidiIterator get(std::size_t g) const { return at[g]; }
   void         move(std::size_t to, std::size_t from) { at[to] = at[from]; }
};

// The leftmost match in [from, last) as the backtracker reports it when
// only the whole match is asked for (narrow text): its start and end in
// `mstart` and `mend`.  Under Perl rules the match the backtracker would
// take first among those of the leftmost start (greedy and lazy repeats,
// the order of alternatives; every repeat lazy under match_any), under
// POSIX rules (`longest`) the longest from the leftmost start.  One pass:
// each state's threads keep the backtracker's order of preference, grouped
// by the start they come from, and the scan keeps the position of each
// group alive (at most 64; lazy_dfa_gave_up beyond, and where the cache
// is cleared too often).  The last match recorded when nothing preferred
// to it is alive any more is the answer.  The other arguments are
// lazy_dfa_scan's.
template <class BidiIterator, class charT, class traits>
lazy_dfa_answer lazy_dfa_leftmost(const regex_data<charT, traits>& d, regex_constants::match_flag_type flags,
                                  bool anchored, bool whole, bool longest, BidiIterator from, BidiIterator last,
                                  BidiIterator backstop, BidiIterator search_base, const unsigned char* start_map,
                                  unsigned char mask, bool empty, const literal_prefilter* filter,
                                  prefilter_scan scan, BidiIterator& mstart, BidiIterator& mend)
{
   typedef typename std::make_unsigned<charT>::type unit;
   if (anchored)
      start_map = nullptr;
   const lazy_dfa_skipper<BidiIterator> skipper = {from, last, start_map, mask, filter, scan};
   if (start_map) {
      from = skipper.next(from);
      if (from == last && !empty)
         return lazy_dfa_no_match;
   }
   const lazy_dfa_engine<charT, traits> engine(d, flags, anchored, whole, true, longest);
   const unsigned ctx = lazy_dfa_start_context(d, engine, flags, from, backstop, search_base);
   const lazy_dfa_lease held(d.m_lazy_dfa.pool(), engine.profile());
   lazy_dfa_cache& c = *held.cache;
   const std::size_t limit = held.pool.limit.load(std::memory_order_relaxed);
   lazy_dfa_prepare(c, engine);
   // A state without threads takes a new start at each position, as in an
   // unanchored plain scan (anchored, it ends the scan before that matters).
   std::int32_t s = lazy_dfa_initial(c, engine, ctx, false);
   lazy_dfa_starts<BidiIterator> starts(from);
   std::size_t live = 0;
   if (anchored)
      starts.set(live++, from);
   bool have = false;
   // A tagged transition's effect on the starts.
   const auto apply = [&](const lazy_dfa_tag& tag, BidiIterator at_pos) {
      if (tag.found) {
         have = true;
         mstart = tag.found - 1 < live ? starts.get(tag.found - 1) : at_pos;
         mend = at_pos;
      }
      const std::uint64_t all = live >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << live) - 1;
      if (tag.keep != all) {
         std::size_t kept = 0;
         for (std::size_t g = 0; g < live; ++g) {
            if (tag.keep & (std::uint64_t(1) << g))
               starts.move(kept++, g);
         }
         live = kept;
      }
      if (tag.born)
         starts.set(live++, at_pos);
   };
   std::size_t clears = 0, scanned = 0;
   std::string next_key;
   for (BidiIterator i = from;;) {
      if (live == 0 && !have && start_map && i != last && c.no_threads[static_cast<std::size_t>(s)]) {
         const BidiIterator j = skipper.next(i);
         if (j != i) {
            if (j == last && !empty)
               return lazy_dfa_no_match;
            i = j;
            BidiIterator before = j;
            --before;
            const std::uint32_t b = static_cast<unit>(*before);
            s = lazy_dfa_initial(c, engine, b <= 0xFFu ? unsigned(c.byte_ctx[b]) : engine.context_of(*before), false);
         }
      }
      // The hot loop runs over every known transition, applying the tags
      // of those that change the starts; it stops at one still to work
      // out, at the end of the text, and at a state with nothing alive
      // (the end of the search, or a skip by the map above).
      {
         const std::int32_t* const table = c.next.data();
         const lazy_dfa_tag* const tags = c.tags.data();
         std::size_t at = static_cast<std::size_t>(s) * lazy_dfa_cache::row;
         bool stop = false;
         while (i != last) {
            const std::uint32_t u = static_cast<unit>(*i);
            if (sizeof(charT) > 1 && u > 0xFFu)
               break;
            const std::size_t cell = at + u;
            const std::int32_t t = table[cell];
            if (t < 0)
               break;
            if (t & 1)
               apply(tags[cell], i);
            at = static_cast<std::size_t>(t & ~1);
            ++i;
            ++scanned;
            // Nothing is alive exactly when no generation is.
            if (live == 0) {
               if (have)
                  return lazy_dfa_match;
               if (anchored)
                  return lazy_dfa_no_match;
               // Such a state is the initial one of its context: a unit
               // the map admits goes on from it, others are skipped.
               if (start_map && (i == last || !skipper.admits(i))) {
                  stop = true;
                  break;
               }
            }
         }
         s = static_cast<std::int32_t>(at / lazy_dfa_cache::row);
         if (stop)
            continue;
      }
      const bool at_end = (i == last);
      const std::uint32_t u = at_end ? 0u : static_cast<unit>(*i);
      // A code unit beyond 0xFF has no column: its transitions and tags
      // are kept in maps by state and unit.
      const bool beyond = u > 0xFFu;
      const std::size_t column = at_end ? std::size_t(lazy_dfa_cache::at_end_column) : (beyond ? 0u : u);
      std::size_t cell = static_cast<std::size_t>(s) * lazy_dfa_cache::row + column;
      std::uint64_t wide_key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(s)) << 32) | u;
      std::int32_t known = lazy_dfa_cache::unknown;
      if (beyond) {
         const auto w = c.wide.find(wide_key);
         if (w != c.wide.end())
            known = w->second;
      } else {
         known = c.next[cell];
      }
      if (known == lazy_dfa_cache::unknown) {
         const std::string here = c.keys[static_cast<std::size_t>(s)];
         lazy_dfa_tag tag;
         std::int32_t t = engine.step_ordered(here, at_end, at_end ? charT(0) : *i, next_key, tag);
         if (t == lazy_dfa_cache::too_many)
            return lazy_dfa_gave_up;
         if (t == 0) {
            t = lazy_dfa_intern(c, here, next_key, s, limit, clears, scanned, true);
            if (t < 0)
               return lazy_dfa_gave_up;
            // A clear gives the state another index.
            cell = static_cast<std::size_t>(s) * lazy_dfa_cache::row + column;
            wide_key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(s)) << 32) | u;
            t = static_cast<std::int32_t>(static_cast<std::size_t>(t) * lazy_dfa_cache::row);
            if (!engine.plain_tag(tag, live))
               t |= 1;
         }
         if (beyond) {
            c.wide.emplace(wide_key, t);
            c.wide_tags.emplace(wide_key, tag);
            c.bytes += 64; // two entries of the maps, roughly
         } else {
            lazy_dfa_record(c, cell - column, column, t, &tag);
         }
         known = t;
      }
      if (at_end) {
         // The end of the text: the threads alive may match here.
         apply(c.tags[cell], i);
         return have ? lazy_dfa_match : lazy_dfa_no_match;
      }
      if (beyond) {
         // Taken here: the hot loop reads the table only.
         if (known & 1)
            apply(c.wide_tags[wide_key], i);
         s = static_cast<std::int32_t>(static_cast<std::size_t>(known & ~1) / lazy_dfa_cache::row);
         ++i;
         ++scanned;
         if (live == 0) {
            if (have)
               return lazy_dfa_match;
            if (anchored)
               return lazy_dfa_no_match;
         }
      }
      // Otherwise known now: the hot loop takes it.
   }
}

// Whether a search makes one attempt only, at its first position: under
// match_continuous, for a pattern that begins with \A, and for one that
// begins with ^ under match_single_line (the backtracker's restart loops
// try nothing else).
template <class charT, class traits>
bool lazy_dfa_one_start(const basic_regex<charT, traits>& e, regex_constants::match_flag_type flags)
{
   if (flags & regex_constants::match_continuous)
      return true;
   const unsigned kind = e.get_restart_type();
   return kind == regbase::restart_buf ||
          (kind == regbase::restart_line && (flags & regex_constants::match_single_line));
}

// perl_matcher.hpp: the start map a search skips by.
template <class charT, class traits>
const unsigned char* search_start_map(const basic_regex<charT, traits>& e, unsigned char& mask, bool& empty);

// "Is there a match in [first, last)", as regex_search with the same flags
// would answer it, when the DFA serves the expression and the flags;
// lazy_dfa_gave_up otherwise.
template <class BidiIterator, class charT, class traits>
lazy_dfa_answer lazy_dfa_search(BidiIterator first, BidiIterator last, const basic_regex<charT, traits>& e,
                                regex_constants::match_flag_type flags)
{
   if (e.empty() || (e.flags() & regex_constants::failbit))
      return lazy_dfa_gave_up;
   const regex_data<charT, traits>& d = e.get_data();
   if (!d.m_lazy_dfa_eligible || (flags & lazy_dfa_refused_flags) ||
       d.m_lazy_dfa.pool().disabled.load(std::memory_order_relaxed))
      return lazy_dfa_gave_up;
   // The two rule sets accept the same texts: only the flags that change
   // what is accepted matter here.
   unsigned char mask = 0;
   bool leading_empty = false;
   const unsigned char* map = search_start_map(e, mask, leading_empty);
   BidiIterator earliest = first;
   return lazy_dfa_scan(d, flags, lazy_dfa_one_start(e, flags), (flags & regex_constants::match_all) != 0, first,
                        last, first, first, map, mask, e.can_be_null(), earliest);
}

// Where the first match in [first, last) to end ends, with the same flags
// as regex_search (lazy_dfa_match, `end` set to that position), or that
// there is none; lazy_dfa_gave_up when the DFA does not serve the
// expression and the flags, or gives up.  No match is looked for, only
// where one ends: a search over lines learns which line holds a match
// without a backtracker.  The start-map skips are the restart loop's,
// with its vector scans over contiguous narrow text.
template <class BidiIterator, class charT, class traits>
lazy_dfa_answer lazy_dfa_first_end(BidiIterator first, BidiIterator last, const basic_regex<charT, traits>& e,
                                   regex_constants::match_flag_type flags, BidiIterator& end)
{
   if (e.empty() || (e.flags() & regex_constants::failbit))
      return lazy_dfa_gave_up;
   const regex_data<charT, traits>& d = e.get_data();
   if (!d.m_lazy_dfa_eligible || (flags & lazy_dfa_refused_flags) ||
       d.m_lazy_dfa.pool().disabled.load(std::memory_order_relaxed))
      return lazy_dfa_gave_up;
   unsigned char mask = 0;
   bool leading_empty = false;
   const unsigned char* map = search_start_map(e, mask, leading_empty);
   const bool anchored = lazy_dfa_one_start(e, flags);
   prefilter_scan scan = scan_none;
   const literal_prefilter* filter = &d.m_prefilter;
   if (!anchored && map && start_scanner<BidiIterator>::worth_it(first, last)) {
      const literal_prefilter& f = d.m_prefilter;
      const bool repeat_map = mask == static_cast<unsigned char>(mask_take);
      if (e.get_restart_type() == regbase::restart_any) {
         if (f.length && !(flags & regex_constants::match_partial))
            scan = scan_literal_prefix;
         else if (f.literals && !(flags & regex_constants::match_partial))
            scan = scan_set_literals;
         else if (f.set_size && f.set_from_repeat == repeat_map)
            scan = scan_first_bytes;
         else if (f.set_scan && f.set_from_repeat == repeat_map)
            scan = scan_set_members;
      } else if (e.get_restart_type() == regbase::restart_line && sizeof(charT) == 1) {
         scan = scan_line_starts;
         filter = &line_separator_bytes();
      }
   }
   BidiIterator earliest = first;
   return lazy_dfa_scan(d, flags, anchored, (flags & regex_constants::match_all) != 0, first, last, first, first,
                        map, mask, e.can_be_null(), earliest, filter, scan, &end);
}

// Tests: whether the DFA serves this expression, and a switch that sends
// every search of it to the backtracker.
template <class charT, class traits>
bool lazy_dfa_serves(const basic_regex<charT, traits>& e)
{
   return e.get_data().m_lazy_dfa_eligible;
}
template <class charT, class traits>
void lazy_dfa_disable(const basic_regex<charT, traits>& e, bool disabled)
{
   e.get_data().m_lazy_dfa.pool().disabled.store(disabled);
}
// The bytes one cache of the expression may hold before it is cleared.
template <class charT, class traits>
void lazy_dfa_set_cache_limit(const basic_regex<charT, traits>& e, std::size_t bytes)
{
   e.get_data().m_lazy_dfa.pool().limit.store(bytes);
}

} // namespace re_detail
} // namespace morvik

#endif
