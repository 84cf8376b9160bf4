// Under POSIX rules the match found must be the leftmost, and of the
// matches that start there the longest.  Small extended patterns (letters,
// the dot, a set, anchors, groups, alternation and every kind of repeat,
// nullable bodies included) are searched in every text of up to five
// letters over {a, b}, and the whole match is compared with the one a
// brute-force matcher finds: it computes, for each sub-pattern and start,
// the set of every end it can reach.  Captures are not compared: for
// them the order of choices, not only the sets, decides.
#include <morvik/regex.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace rc = morvik::regex_constants;

namespace {

class random_source {
public:
   explicit random_source(std::uint64_t seed) : m_state(seed) {}
   unsigned below(unsigned n)
   {
      m_state ^= m_state >> 12;
      m_state ^= m_state << 25;
      m_state ^= m_state >> 27;
      return static_cast<unsigned>((m_state * 0x2545F4914F6CDD1DULL) >> 33) % n;
   }

private:
   std::uint64_t m_state; // never 0
};

// A pattern tree and its text.
struct node {
   enum kind_type { letter, any, set_ab, bol, eol, group, concat, alternation, repeat } kind;
   char                                ch = 0;     // letter
   unsigned                            low = 0;    // repeat bounds, high == unbounded for none
   unsigned                            high = 0;
   std::vector<std::unique_ptr<node> > parts;      // group: 1, concat / alternation: 2+, repeat: 1
};

const unsigned unbounded = 1000;

typedef std::set<std::size_t> ends;

// Every end reachable from `from` by n over `text`.
ends reach(const node& n, const std::string& text, std::size_t from)
{
   ends r;
   switch (n.kind) {
   case node::letter:
      if (from < text.size() && text[from] == n.ch)
         r.insert(from + 1);
      break;
   case node::any:
   case node::set_ab:
      if (from < text.size())
         r.insert(from + 1);
      break;
   case node::bol:
      if (from == 0)
         r.insert(from);
      break;
   case node::eol:
      if (from == text.size())
         r.insert(from);
      break;
   case node::group:
      r = reach(*n.parts[0], text, from);
      break;
   case node::concat: {
      ends cur = {from};
      for (const auto& p : n.parts) {
         ends next;
         for (std::size_t i : cur) {
            const ends e = reach(*p, text, i);
            next.insert(e.begin(), e.end());
         }
         cur = next;
      }
      r = cur;
      break;
   }
   case node::alternation:
      for (const auto& p : n.parts) {
         const ends e = reach(*p, text, from);
         r.insert(e.begin(), e.end());
      }
      break;
   case node::repeat: {
      // Iteration k's ends; empty iterations are allowed, so past the
      // text's length more iterations add nothing new.
      ends cur = {from};
      const unsigned top = n.high == unbounded ? n.low + static_cast<unsigned>(text.size()) + 1 : n.high;
      if (n.low == 0)
         r.insert(from);
      for (unsigned k = 1; k <= top && !cur.empty(); ++k) {
         ends next;
         for (std::size_t i : cur) {
            const ends e = reach(*n.parts[0], text, i);
            next.insert(e.begin(), e.end());
         }
         cur = next;
         if (k >= n.low)
            r.insert(cur.begin(), cur.end());
      }
      break;
   }
   }
   return r;
}

class generator {
public:
   explicit generator(random_source& r) : m_random(r) {}

   std::unique_ptr<node> pattern(unsigned depth = 0)
   {
      if (depth < 2 && m_random.below(4) == 0) {
         auto n = make(node::alternation);
         n->parts.push_back(sequence(depth));
         n->parts.push_back(sequence(depth));
         return n;
      }
      return sequence(depth);
   }

   static std::string text(const node& n)
   {
      switch (n.kind) {
      case node::letter: return std::string(1, n.ch);
      case node::any: return ".";
      case node::set_ab: return "[[:alnum:]]";
      case node::bol: return "^";
      case node::eol: return "$";
      case node::group: return "(" + text(*n.parts[0]) + ")";
      case node::concat: {
         std::string s;
         for (const auto& p : n.parts)
            s += text(*p);
         return s;
      }
      case node::alternation: return text(*n.parts[0]) + "|" + text(*n.parts[1]);
      case node::repeat: {
         std::string s = text(*n.parts[0]);
         if (n.low == 0 && n.high == unbounded)
            return s + "*";
         if (n.low == 1 && n.high == unbounded)
            return s + "+";
         if (n.low == 0 && n.high == 1)
            return s + "?";
         if (n.high == unbounded)
            return s + "{" + std::to_string(n.low) + ",}";
         if (n.low == n.high)
            return s + "{" + std::to_string(n.low) + "}";
         return s + "{" + std::to_string(n.low) + "," + std::to_string(n.high) + "}";
      }
      }
      return "";
   }

private:
   static std::unique_ptr<node> make(node::kind_type k)
   {
      std::unique_ptr<node> n(new node);
      n->kind = k;
      return n;
   }

   std::unique_ptr<node> sequence(unsigned depth)
   {
      auto n = make(node::concat);
      const unsigned count = 1 + m_random.below(3);
      for (unsigned i = 0; i < count; ++i)
         n->parts.push_back(item(depth));
      return n;
   }

   std::unique_ptr<node> item(unsigned depth)
   {
      std::unique_ptr<node> a = atom(depth);
      if ((a->kind == node::bol) || (a->kind == node::eol) || (m_random.below(2) == 0))
         return a;
      static const unsigned bounds[][2] = {{0, unbounded}, {1, unbounded}, {0, 1},        {2, 2},
                                           {1, 2},         {0, 2},         {2, unbounded}, {3, 3}};
      const unsigned pick = m_random.below(8);
      auto r = make(node::repeat);
      r->low = bounds[pick][0];
      r->high = bounds[pick][1];
      r->parts.push_back(std::move(a));
      return r;
   }

   std::unique_ptr<node> atom(unsigned depth)
   {
      const unsigned roll = m_random.below(depth >= 2 ? 6 : 9);
      if (roll < 2) {
         auto n = make(node::letter);
         n->ch = "ab"[m_random.below(2)];
         return n;
      }
      if (roll == 2)
         return make(node::any);
      if (roll == 3)
         return make(node::set_ab);
      if (roll == 4)
         return make(node::bol);
      if (roll == 5)
         return make(node::eol);
      auto g = make(node::group);
      g->parts.push_back(pattern(depth + 1));
      return g;
   }

   random_source& m_random;
};

// The leftmost start with any match, and the longest end from it.
std::string brute_force(const node& n, const std::string& text)
{
   for (std::size_t s = 0; s <= text.size(); ++s) {
      const ends e = reach(n, text, s);
      if (!e.empty())
         return std::to_string(s) + "," + std::to_string(*e.rbegin());
   }
   return "none";
}

template <class charT>
std::string ours(const morvik::basic_regex<charT>& e, const std::basic_string<charT>& text)
{
   morvik::match_results<const charT*> m;
   try {
      if (!morvik::regex_search(text.data(), text.data() + text.size(), m, e))
         return "none";
   } catch (const std::runtime_error&) {
      // Nested nullable repeats make every way to split the text a path
      // that POSIX rules must try: the step limit may end the search.
      return "limit";
   }
   return std::to_string(m[0].first - text.data()) + "," + std::to_string(m[0].second - text.data());
}

std::vector<std::string> all_texts()
{
   std::vector<std::string> texts = {""};
   for (std::size_t from = 0; from < texts.size() && texts[from].size() < 5; ++from) {
      texts.push_back(texts[from] + "a");
      texts.push_back(texts[from] + "b");
   }
   return texts;
}

TEST(PosixRules, FindTheLongestOfTheLeftmostMatches)
{
   random_source r(20261231);
   generator gen(r);
   const std::vector<std::string> texts = all_texts();
   unsigned differences = 0, cases = 0, matched = 0, limits = 0;
   for (unsigned i = 0; i < 3000; ++i) {
      const std::unique_ptr<node> tree = gen.pattern();
      const std::string pattern = generator::text(*tree);
      morvik::regex e;
      morvik::wregex w;
      ASSERT_EQ(0u, e.set_expression(pattern, rc::extended)) << pattern;
      ASSERT_EQ(0u, w.set_expression(std::wstring(pattern.begin(), pattern.end()), rc::extended)) << pattern;
      for (const std::string& text : texts) {
         const std::string expected = brute_force(*tree, text);
         const std::string narrow = ours(e, text);
         const std::string wide = ours(w, std::wstring(text.begin(), text.end()));
         ++cases;
         matched += expected != "none";
         if (narrow == "limit" || wide == "limit") {
            ++limits;
            continue;
         }
         if ((narrow != expected || wide != expected) && ++differences <= 20)
            ADD_FAILURE() << "/" << pattern << "/ on \"" << text << "\": expected " << expected << ", narrow "
                          << narrow << ", wide " << wide;
      }
   }
   EXPECT_EQ(0u, differences) << "of " << cases << " cases";
   EXPECT_GT(matched, cases / 3) << "too few texts match to say much";
   EXPECT_LT(limits, cases / 1000) << "too many searches hit the step limit";
}

} // namespace
