#include "literal_set.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace morvik_grep {

namespace {

// The trie while it grows: each node's children as a list of siblings.
struct growing_node {
   std::uint32_t first_child  = 0; // 0: none (the root is nobody's child)
   std::uint32_t next_sibling = 0;
   unsigned char byte         = 0;
};

} // namespace

literal_set::literal_set(const std::vector<std::string>& words, bool icase)
{
   for (int c = 0; c < 256; ++c) {
      const bool upper = c >= 'A' && c <= 'Z';
      m_fold[c] = static_cast<unsigned char>(icase && upper ? c - 'A' + 'a' : c);
   }
   if (words.size() >= none)
      throw std::length_error("too many patterns");
   for (const std::string& w : words)
      if (w.empty())
         throw std::invalid_argument("an empty word cannot be searched as a literal");

   // 1. The trie, and the lowest index of each word at its end node.
   std::vector<growing_node> grow(1);
   std::vector<std::uint32_t> word_at(1, none);
   m_same.assign(words.size(), none);
   std::vector<std::uint32_t> last_same(1, none);
   for (std::size_t w = 0; w < words.size(); ++w) {
      std::uint32_t s = 0;
      for (const char ch : words[w]) {
         const unsigned char c = m_fold[static_cast<unsigned char>(ch)];
         std::uint32_t k = grow[s].first_child;
         while (k && grow[k].byte != c)
            k = grow[k].next_sibling;
         if (!k) {
            if (grow.size() >= none)
               throw std::length_error("patterns too long");
            k = static_cast<std::uint32_t>(grow.size());
            growing_node n;
            n.byte         = c;
            n.next_sibling = grow[s].first_child;
            grow.push_back(n);
            grow[s].first_child = k;
            word_at.push_back(none);
            last_same.push_back(none);
         }
         s = k;
      }
      m_longest = std::max(m_longest, words[w].size());
      if (word_at[s] == none)
         word_at[s] = static_cast<std::uint32_t>(w);
      else
         m_same[last_same[s]] = static_cast<std::uint32_t>(w);
      last_same[s] = static_cast<std::uint32_t>(w);
   }

   // 2. Renumber breadth first, children sorted by byte, into the flat
   // layout; failure and output links follow in the same order, since a
   // node's failure target is shallower than the node.
   std::vector<std::uint32_t> order(1, 0); // new number -> trie node
   std::vector<std::uint32_t> renumber(grow.size(), none);
   renumber[0] = 0;
   m_nodes.resize(grow.size());
   std::vector<std::pair<unsigned char, std::uint32_t>> kids;
   for (std::size_t i = 0; i < order.size(); ++i) {
      const std::uint32_t old = order[i];
      kids.clear();
      for (std::uint32_t k = grow[old].first_child; k; k = grow[k].next_sibling)
         kids.emplace_back(grow[k].byte, k);
      std::sort(kids.begin(), kids.end());
      node& n = m_nodes[i];
      n.word  = word_at[old];
      n.first = static_cast<std::uint32_t>(m_child_byte.size());
      n.count = static_cast<std::uint32_t>(kids.size());
      for (const auto& kid : kids) {
         const std::uint32_t number = static_cast<std::uint32_t>(order.size());
         renumber[kid.second] = number;
         order.push_back(kid.second);
         m_nodes[number].depth = n.depth + 1;
         if (i != 0) {
            m_child_byte.push_back(kid.first);
            m_child_node.push_back(number);
         }
      }
   }
   std::fill(m_root, m_root + 256, none);
   for (std::uint32_t k = grow[0].first_child; k; k = grow[k].next_sibling)
      m_root[grow[k].byte] = renumber[k];
   m_nodes[0].count = 0;

   // 3. Failure links in breadth-first order: a child of s on byte c fails
   // to the node reached from s's failure target by c.
   for (std::uint32_t s = 0; s < m_nodes.size(); ++s) {
      const node& n = m_nodes[s];
      auto link = [&](unsigned char c, std::uint32_t kid) {
         std::uint32_t f = 0;
         if (s != 0) {
            std::uint32_t t = n.fail;
            for (;;) {
               const std::uint32_t next = child(t, c);
               if (next != none) {
                  f = next;
                  break;
               }
               if (t == 0)
                  break;
               t = m_nodes[t].fail;
            }
         }
         node& k = m_nodes[kid];
         k.fail   = f;
         k.output = m_nodes[f].word != none ? f : m_nodes[f].output;
      };
      if (s == 0) {
         for (int c = 0; c < 256; ++c)
            if (m_root[c] != none)
               link(static_cast<unsigned char>(c), m_root[c]);
      } else {
         for (std::uint32_t i = 0; i < n.count; ++i)
            link(m_child_byte[n.first + i], m_child_node[n.first + i]);
      }
   }
   m_nodes[0].output = none;
}

bool literal_set::equals(const char* b, const char* e, std::size_t& which) const
{
   std::uint32_t s = 0;
   for (const char* p = b; p != e; ++p) {
      s = child(s, m_fold[static_cast<unsigned char>(*p)]);
      if (s == none)
         return false;
   }
   if (m_nodes[s].word == none)
      return false;
   which = m_nodes[s].word;
   return true;
}

} // namespace morvik_grep
