/*
 * Storage of the lazy DFA: which programs it may serve, the state caches
 * and the per-expression pool that hands them out.
 *
 * Nothing here depends on the character type, so the expression's data
 * carries one pointer (lazy_dfa_slot) that stays null until the first
 * search asks for a cache.  The engine that fills the caches is
 * lazy_dfa.hpp.
 *
 * Thread safety, the same in both builds of the library: a search takes a
 * cache out of the pool with one atomic exchange and puts it back with one
 * compare-exchange, so a cache is only ever used by one search at a time
 * and no lock is taken.  When every pooled cache is in use the search makes
 * a fresh one and drops it afterwards if the pool is still full.
 */
#ifndef MORVIK_REGEX_V4_LAZY_DFA_CACHE_HPP
#define MORVIK_REGEX_V4_LAZY_DFA_CACHE_HPP

#include <morvik/regex/v4/states.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace morvik {
namespace re_detail {

// Counted repeats are followed with one counter per repeat; beyond this
// bound the state sets grow too large to be worth building.
enum : std::uint32_t { lazy_dfa_max_count = 1000 };

// Whether the body of the general repeat `rep` can reach its closing jump
// without consuming a character.  The backtracker ends such an iteration
// early, which a set of threads does not model, so those repeats stay with
// it.  `budget` bounds the walk; running out counts as "can".
inline bool lazy_dfa_nullable_body(const re_repeat* rep, std::size_t& budget)
{
   std::vector<const re_syntax_base*> todo(1, rep->next.p);
   // Most bodies are a few nodes: a short list, and a set past that.
   const re_syntax_base* few[16];
   std::size_t nfew = 0;
   std::unordered_set<const re_syntax_base*> many;
   while (!todo.empty()) {
      const re_syntax_base* s = todo.back();
      todo.pop_back();
      if (!s)
         continue;
      bool known = false;
      for (std::size_t i = 0; i < nfew && !known; ++i)
         known = (few[i] == s);
      if (known || (!many.empty() && many.count(s)))
         continue;
      if (nfew < 16)
         few[nfew++] = s;
      else
         many.insert(s);
      if (budget-- == 0)
         return true;
      switch (s->type) {
      case syntax_element_jump:
         if (static_cast<const re_jump*>(s)->alt.p == rep)
            return true;
         todo.push_back(static_cast<const re_jump*>(s)->alt.p);
         break;
      case syntax_element_alt:
         todo.push_back(s->next.p);
         todo.push_back(static_cast<const re_jump*>(s)->alt.p);
         break;
      case syntax_element_rep:
      case syntax_element_dot_rep:
      case syntax_element_char_rep:
      case syntax_element_short_set_rep:
      case syntax_element_long_set_rep:
         // A nested repeat passes without consuming only when it may run
         // no iteration (its own body is checked on its own).
         if (static_cast<const re_repeat*>(s)->min == 0)
            todo.push_back(static_cast<const re_jump*>(s)->alt.p);
         break;
      case syntax_element_literal:
      case syntax_element_wild:
      case syntax_element_set:
      case syntax_element_long_set:
      case syntax_element_match:
         break;
      default:
         todo.push_back(s->next.p);
         break;
      }
   }
   return false;
}

// Decided once when the program is sealed: every node is one the DFA
// follows exactly.  `next` links every node in storage order.
// `looks_back` tells whether an assertion reads the character before a
// position.
inline bool lazy_dfa_eligible_program(const re_syntax_base* first, bool has_recursions, bool& looks_back)
{
   looks_back = false;
   if (has_recursions)
      return false;
   std::size_t budget = 100000; // nodes the nullable-body walks may visit in all
   for (const re_syntax_base* s = first; s; s = s->next.p) {
      switch (s->type) {
      case syntax_element_startmark:
      case syntax_element_endmark:
         if (static_cast<const re_brace*>(s)->index < 0)
            return false; // look-around, independent, conditional, \K
         break;
      case syntax_element_start_line:
      case syntax_element_end_line:
      case syntax_element_word_boundary:
      case syntax_element_within_word:
      case syntax_element_word_start:
      case syntax_element_word_end:
         looks_back = true;
         break;
      case syntax_element_literal:
      case syntax_element_wild:
      case syntax_element_match:
      case syntax_element_buffer_start:
      case syntax_element_buffer_end:
      case syntax_element_set:
      case syntax_element_jump:
      case syntax_element_alt:
      case syntax_element_toggle_case:
         break;
      case syntax_element_long_set:
         // A set with multi-character elements may consume two characters.
         if (!static_cast<const re_set_long<std::uint32_t>*>(s)->singleton)
            return false;
         break;
      case syntax_element_rep:
      case syntax_element_dot_rep:
      case syntax_element_char_rep:
      case syntax_element_short_set_rep:
      case syntax_element_long_set_rep: {
         const re_repeat* rep = static_cast<const re_repeat*>(s);
         if (rep->min > lazy_dfa_max_count || (rep->max != repeat_unbounded && rep->max > lazy_dfa_max_count))
            return false;
         if (s->type == syntax_element_long_set_rep &&
             !static_cast<const re_set_long<std::uint32_t>*>(s->next.p)->singleton)
            return false;
         if (s->type == syntax_element_rep && lazy_dfa_nullable_body(rep, budget))
            return false;
         break;
      }
      default:
         // back-references, \Z, \X, \G, look-behind steps, conditions,
         // recursion
         return false;
      }
   }
   return true;
}

// The states built for one kind of search (the flags that change what the
// program accepts and the search mode, `profile`).  A state is a set of
// threads plus what is known of the character before its position; its
// 257 transitions (the bytes, then the end of the text) are filled in as the
// text needs them.
// What a transition of a leftmost scan (lazy_dfa_leftmost) does to the
// starts it tracks: which of the old state's generations (threads of one
// start, in priority order) live on, whether the start at this position
// does, and which generation, if any, reached the match here.
struct lazy_dfa_tag {
   std::uint64_t keep = 0;  // bit g: old generation g has threads in the next state
   std::uint32_t found = 0; // 1 + the generation that matched (the old count: this position's start); 0 none
   std::uint32_t born = 0;  // the start at this position has threads in the next state
};

struct lazy_dfa_cache {
   enum : std::int32_t {
      unknown = -1, // not built yet
      dead    = -2, // no thread survives: no match from here
      found   = -3, // a match ends at this position
      too_many = -4 // leftmost scans: more starts alive than a tag tracks
   };
   // A row: the 256 bytes, the end of the text, then the state's own
   // no-threads flag.  A known transition holds the row's offset (the
   // state's index times row), so the scan's hot loop adds the next byte
   // to it without a multiplication, and reads the flag from the row it is
   // about to use.
   enum : std::size_t { row = 258, at_end_column = 256, flag_column = 257 };
   // Offsets stay 32-bit: a cache never holds more states than this.
   enum : std::size_t { max_states = 0x7FFFFFFF / row - 1 };

   std::uint32_t                                  profile = 0;
   bool                                           primed = false; // profile holds
   std::unordered_map<std::string, std::int32_t>  index;          // state by its key
   std::vector<std::string>                       keys;           // key of each state
   std::vector<unsigned char>                     no_threads;     // no thread besides a new start
   std::vector<std::int32_t>                      next;           // a row per state: row offsets, or unknown / dead / found
   std::unordered_map<std::uint64_t, std::int32_t> wide;          // transitions on units beyond 0xFF (state indexes), by state << 32 | unit
   std::vector<lazy_dfa_tag>                      tags;           // leftmost scans: a tag per transition, parallel to next
   std::unordered_map<std::uint64_t, lazy_dfa_tag> wide_tags;     // and those of the transitions in `wide`
   std::size_t                                    bytes = 0;      // memory the states take, roughly
   std::int32_t                                   initial[64];    // the first state, by context; -1: not yet
   // The context each byte gives the position after it (narrow text),
   // filled once: it depends only on the traits.
   unsigned char                                  byte_ctx[256];
   unsigned char                                  byte_class[256]; // bytes every step treats alike share a class
   bool                                           byte_ctx_ready = false; // both tables are filled

   lazy_dfa_cache() { clear(); }
   void clear()
   {
      for (std::int32_t& i : initial)
         i = unknown;
      index.clear();
      keys.clear();
      no_threads.clear();
      next.clear();
      tags.clear();
      wide.clear();
      wide_tags.clear();
      bytes = 0;
   }
};

// The pool of one expression.
struct lazy_dfa_pool {
   enum { slots = 4 };
   std::atomic<lazy_dfa_cache*> cache[slots];
   std::atomic<std::uint32_t>   hint[slots]; // the profile the cache in the slot was last given back with
   std::atomic<int>             made{0};     // caches alive, in the slots or taken
   std::atomic<std::size_t>     limit;    // bytes one cache may hold before it is cleared
   std::atomic<bool>            disabled; // tests: force the backtracker

   lazy_dfa_pool() : limit(std::size_t(2) << 20), disabled(false)
   {
      for (int i = 0; i < slots; ++i) {
         cache[i].store(nullptr);
         hint[i].store(0);
      }
   }
   lazy_dfa_pool(const lazy_dfa_pool&) = delete;
   lazy_dfa_pool& operator=(const lazy_dfa_pool&) = delete;
   ~lazy_dfa_pool()
   {
      for (int i = 0; i < slots; ++i)
         delete cache[i].load();
   }

   // A cache built for the same kind of search (`profile`) if one is
   // free, else any: searches of two kinds by turns (a buffer, then one
   // line of it) would otherwise clear the one cache at every turn.  The
   // profiles of the free caches are hints, kept beside the slots (a free
   // cache may be taken and deleted by another thread at any time, so it
   // is never read before it is taken); the scan checks the cache itself.
   lazy_dfa_cache* take(std::uint32_t profile)
   {
      for (int i = 0; i < slots; ++i) {
         if (hint[i].load(std::memory_order_relaxed) != profile)
            continue;
         lazy_dfa_cache* c = cache[i].load(std::memory_order_relaxed);
         if (c && cache[i].compare_exchange_strong(c, nullptr))
            return c;
      }
      // Fewer caches than slots so far: a new one, rather than another
      // kind's, which would have to be cleared.
      if (made.fetch_add(1) < slots)
         return new lazy_dfa_cache();
      made.fetch_sub(1);
      for (int i = 0; i < slots; ++i) {
         if (lazy_dfa_cache* c = cache[i].exchange(nullptr))
            return c;
      }
      made.fetch_add(1);
      return new lazy_dfa_cache();
   }
   void give_back(lazy_dfa_cache* c)
   {
      const std::uint32_t profile = c->profile;
      for (int i = 0; i < slots; ++i) {
         lazy_dfa_cache* expected = nullptr;
         if (cache[i].compare_exchange_strong(expected, c)) {
            hint[i].store(profile, std::memory_order_relaxed);
            return;
         }
      }
      made.fetch_sub(1);
      delete c;
   }
};

// The expression's pointer to its pool, made on first use; a copy of the
// expression data starts without one.
class lazy_dfa_slot {
public:
   lazy_dfa_slot() : m_pool(nullptr) {}
   lazy_dfa_slot(const lazy_dfa_slot&) : m_pool(nullptr) {}
   lazy_dfa_slot& operator=(const lazy_dfa_slot&) { return *this; }
   ~lazy_dfa_slot() { delete m_pool.load(); }

   lazy_dfa_pool& pool() const
   {
      lazy_dfa_pool* p = m_pool.load(std::memory_order_acquire);
      if (p)
         return *p;
      lazy_dfa_pool* fresh = new lazy_dfa_pool();
      if (m_pool.compare_exchange_strong(p, fresh, std::memory_order_acq_rel))
         return *fresh;
      delete fresh; // another search made it first
      return *p;
   }

private:
   mutable std::atomic<lazy_dfa_pool*> m_pool;
};

} // namespace re_detail
} // namespace morvik

#endif
