/*
 * Many literal strings searched at once: an Aho-Corasick automaton, so that
 * a line costs one pass whatever the number of strings.
 *
 * The tool uses it two ways (line_matcher): a -F list is answered by it
 * alone, and for a list of expressions it holds each pattern's required
 * literal prefix, so that a line runs only the patterns whose prefix occurs
 * in it.  Case folding, when asked for, is ASCII's: the tool keeps the C
 * locale, where the library folds no other byte either.
 *
 * Layout: the trie's nodes in breadth-first order; the root's transitions
 * in a 256-entry table (most steps of a search fall back to the root), the
 * other nodes' children as sorted runs of one flat array, searched
 * linearly (a node has few children).  A failed step follows the failure
 * links; the words that end at a node are found through its output link,
 * the nearest node on its failure chain that ends a word.
 */
#ifndef MORVIK_GREP_LITERAL_SET_HPP
#define MORVIK_GREP_LITERAL_SET_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvik_grep {

class literal_set {
public:
   // Every word must be non-empty.  Words may repeat.
   literal_set(const std::vector<std::string>& words, bool icase);

   // Calls each(start, end, word) for every occurrence of every word in
   // [b, e): by end position, then longest first; the same string given
   // twice is reported for each of its indexes.  Stops as soon as `each`
   // returns false.
   template <class F>
   void for_each(const char* b, const char* e, F each) const
   {
      std::uint32_t s = 0;
      for (const char* p = b; p != e; ++p) {
         s = step(s, m_fold[static_cast<unsigned char>(*p)]);
         for (std::uint32_t t = m_nodes[s].word != none ? s : m_nodes[s].output; t != none; t = m_nodes[t].output) {
            const char* start = p + 1 - m_nodes[t].depth;
            for (std::uint32_t w = m_nodes[t].word; w != none; w = m_same[w])
               if (!each(start, p + 1, static_cast<std::size_t>(w)))
                  return;
         }
      }
   }

   // The leftmost occurrence in [from, e) for which accept(start, end)
   // holds, the longest of those at that start; `which` is the lowest
   // index of its word.
   template <class Accept>
   bool leftmost_longest(const char* from, const char* e, Accept accept, const char*& start, const char*& end,
                         std::size_t& which) const
   {
      const char* best = nullptr;
      const char* best_end = nullptr;
      std::uint32_t best_word = none;
      std::uint32_t s = 0;
      for (const char* p = from; p != e; ++p) {
         // Nothing that ends from here on can start at or before `best`.
         if (best && static_cast<std::size_t>(p - best) >= m_longest)
            break;
         s = step(s, m_fold[static_cast<unsigned char>(*p)]);
         for (std::uint32_t t = m_nodes[s].word != none ? s : m_nodes[s].output; t != none; t = m_nodes[t].output) {
            const char* first = p + 1 - m_nodes[t].depth;
            if (best && first > best)
               break; // shorter words on the chain start later still
            if (best && first == best && p + 1 <= best_end)
               continue;
            if (!accept(first, p + 1))
               continue;
            best = first;
            best_end = p + 1;
            best_word = m_nodes[t].word;
         }
      }
      if (!best)
         return false;
      start = best;
      end = best_end;
      which = best_word;
      return true;
   }

   // Whether [b, e) is one of the words; `which` is the lowest index.
   bool equals(const char* b, const char* e, std::size_t& which) const;

private:
   static constexpr std::uint32_t none = 0xffffffffu;

   struct node {
      std::uint32_t fail   = 0;    // longest proper suffix that is a trie node
      std::uint32_t output = none; // nearest node on the failure chain that ends a word
      std::uint32_t word   = none; // lowest index of a word ending here
      std::uint32_t depth  = 0;    // length of the string this node spells
      std::uint32_t first  = 0;    // its children: m_child_byte/m_child_node[first, first + count)
      std::uint32_t count  = 0;
   };

   // The child of `s` on byte c, or none.
   std::uint32_t child(std::uint32_t s, unsigned char c) const
   {
      if (s == 0)
         return m_root[c];
      const node& n = m_nodes[s];
      const unsigned char* bytes = m_child_byte.data() + n.first;
      for (std::uint32_t i = 0; i < n.count; ++i)
         if (bytes[i] == c)
            return m_child_node[n.first + i];
      return none;
   }

   std::uint32_t step(std::uint32_t s, unsigned char c) const
   {
      for (;;) {
         const std::uint32_t next = child(s, c);
         if (next != none)
            return next;
         if (s == 0)
            return 0;
         s = m_nodes[s].fail;
      }
   }

   std::vector<node>          m_nodes;      // breadth-first; 0 is the root
   std::vector<unsigned char> m_child_byte; // children of the non-root nodes, runs sorted by byte
   std::vector<std::uint32_t> m_child_node;
   std::uint32_t              m_root[256];  // the root's children; none where it has none
   std::vector<std::uint32_t> m_same;       // the next higher index of the same word, or none
   unsigned char              m_fold[256];  // byte -> byte as compared
   std::size_t                m_longest    = 0;
};

} // namespace morvik_grep

#endif
