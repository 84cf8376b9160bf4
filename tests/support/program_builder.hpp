// Helpers for white-box tests of compiled programs.
//
// program_builder assembles a program node by node through the builder's
// own append_state/append_literal/append_set and seals it with finalize,
// so the sealing steps (fix-up, recursions, look-behind widths, start maps)
// can be tested on node shapes the parser cannot produce yet.  Nodes are
// appended in program order and forward links are patched with link():
//
//   program_builder<char> b;
//   auto r = b.rep(0, morvik::re_detail::repeat_unbounded);
//   b.lit("a");
//   b.link(b.jump(), r);          // the loop back
//   b.link(r, b.here());          // the exit: whatever is appended next
//   b.finish();
//
// kinds_of() lists the node kinds of a sealed program in `next` order.
#ifndef MORVIK_TEST_PROGRAM_BUILDER_HPP
#define MORVIK_TEST_PROGRAM_BUILDER_HPP

#include <morvik/regex/v4/basic_regex.hpp>

#include "ascii_traits.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

using namespace morvik::re_detail;

inline std::vector<int> kinds_from(const re_syntax_base* s)
{
   std::vector<int> v;
   for (; s; s = s->next.p)
      v.push_back(static_cast<int>(s->type));
   return v;
}

template <class Regex>
std::vector<int> kinds_of(const Regex& e)
{
   return kinds_from(e.get_first_state());
}

// The n-th node of a sealed program in `next` order.
template <class Node = re_syntax_base>
const Node* nth_node(const re_syntax_base* s, int n)
{
   while (n-- > 0 && s)
      s = s->next.p;
   return static_cast<const Node*>(s);
}

template <class charT, class traits>
struct data_holder {
   regex_data<charT, traits> data;
};

template <class charT, class traits = ascii_traits<charT> >
class program_builder : private data_holder<charT, traits>, public basic_regex_creator<charT, traits> {
   typedef basic_regex_creator<charT, traits> base;

public:
   typedef std::ptrdiff_t offset;

   explicit program_builder(std::uint32_t flags = 0) : base(&this->data_holder<charT, traits>::data)
   {
      this->init(flags);
   }

   regex_data<charT, traits>& data() { return this->data_holder<charT, traits>::data; }

   offset node(syntax_element_type t, std::size_t size = sizeof(re_syntax_base))
   {
      return this->getoffset(this->append_state(t, size));
   }
   offset brace(syntax_element_type t, int index)
   {
      re_brace* b = static_cast<re_brace*>(this->append_state(t, sizeof(re_brace)));
      b->index = index;
      b->icase = this->m_icase;
      return this->getoffset(b);
   }
   // A new literal node (never merged into the previous one).
   offset lit(const char* s)
   {
      re_literal* l = static_cast<re_literal*>(this->append_state(syntax_element_literal, sizeof(re_literal)));
      l->length = 0;
      for (; *s; ++s)
         this->append_literal(static_cast<charT>(static_cast<unsigned char>(*s)));
      return this->getoffset(this->m_last_state);
   }
   offset wide_lit(charT c)
   {
      this->append_state(syntax_element_literal, sizeof(re_literal));
      static_cast<re_literal*>(this->m_last_state)->length = 0;
      this->append_literal(c);
      return this->getoffset(this->m_last_state);
   }
   offset dot(unsigned char mask = 1)
   {
      re_dot* d = static_cast<re_dot*>(this->append_state(syntax_element_wild, sizeof(re_dot)));
      d->mask = mask;
      return this->getoffset(d);
   }
   offset jump() { return node(syntax_element_jump, sizeof(re_jump)); }
   offset alt() { return node(syntax_element_alt, sizeof(re_alt)); }
   offset rep(std::uint32_t min, std::uint32_t max, bool greedy = true)
   {
      re_repeat* r = static_cast<re_repeat*>(this->append_state(syntax_element_rep, sizeof(re_repeat)));
      r->min = min;
      r->max = max;
      r->greedy = greedy;
      return this->getoffset(r);
   }
   offset recurse(std::ptrdiff_t target)
   {
      re_recurse* r = static_cast<re_recurse*>(this->append_state(syntax_element_recurse, sizeof(re_recurse)));
      r->alt.i = target;
      return this->getoffset(r);
   }
   offset toggle_case(bool icase)
   {
      re_case* c = static_cast<re_case*>(this->append_state(syntax_element_toggle_case, sizeof(re_case)));
      c->icase = icase;
      this->m_icase = icase;
      return this->getoffset(c);
   }
   offset set(const basic_char_set<charT, traits>& s)
   {
      re_syntax_base* n = this->append_set(s);
      return n ? this->getoffset(n) : -1;
   }
   // Where the next node will start.
   offset here()
   {
      this->m_pdata->m_data.align();
      return static_cast<offset>(this->m_pdata->m_data.size());
   }
   // Points the `alt` of the jump-derived node at `from` to `to`.
   void link(offset from, offset to) { static_cast<re_jump*>(this->getaddress(from))->alt.i = to - from; }

   // A repeat of what `body` appends: rep, body, jump back; exits to here().
   template <class F>
   offset repeat(std::uint32_t min, std::uint32_t max, F body)
   {
      const offset r = rep(min, max);
      body();
      link(jump(), r);
      link(r, here());
      return r;
   }
   // A look-behind (index -1) around what `body` appends.
   template <class F>
   offset lookbehind(F body)
   {
      const offset start = brace(syntax_element_startmark, -1);
      const offset j = jump();
      brace(syntax_element_backstep, 0);
      body();
      link(j, here());
      brace(syntax_element_endmark, -1);
      return start;
   }

   void finish(const std::basic_string<charT>& text = std::basic_string<charT>())
   {
      this->finalize(text.data(), text.data() + text.size());
   }

   const re_syntax_base* first() { return data().m_first_state; }
   template <class Node = re_syntax_base>
   Node* at(offset o)
   {
      return static_cast<Node*>(static_cast<void*>(static_cast<char*>(data().m_data.data()) + o));
   }
   using base::append_literal;
   using base::append_set;
   using base::append_state;
   using base::insert_state;
};

} // namespace test_support

#endif
