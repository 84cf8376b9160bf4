// Hand-built programs for white-box tests of the matcher.
//
// ascii_test_traits is a small deterministic traits class (ASCII case
// folding, word characters [A-Za-z0-9_] as class bit 1).  Expressions over
// it are not parsed: the "parser" for this traits class runs whatever
// program_builder function the test installed, which lays the nodes out
// exactly as the real builder does (states.hpp), links them and fills the
// maps conservatively (every branch possible at every character), so the
// matcher can be driven node by node, including constructs the parser
// cannot produce yet.
#ifndef MORVIK_TEST_HAND_PROGRAM_HPP
#define MORVIK_TEST_HAND_PROGRAM_HPP

#include <morvik/regex/v4/basic_regex.hpp>

#include "widen.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

template <class charT>
struct ascii_test_traits {
   typedef charT                    char_type;
   typedef std::size_t              size_type;
   typedef std::basic_string<charT> string_type;
   typedef std::uint32_t            char_class_type;
   struct locale_type {};

   enum : std::uint32_t { word_class = 1 };

   static size_type length(const char_type* p)
   {
      size_type n = 0;
      while (p[n])
         ++n;
      return n;
   }
   char_type translate(char_type c) const { return c; }
   char_type translate_nocase(char_type c) const
   {
      return (c >= 'A' && c <= 'Z') ? static_cast<char_type>(c - 'A' + 'a') : c;
   }
   char_type translate(char_type c, bool icase) const { return icase ? translate_nocase(c) : c; }
   bool isctype(char_type c, char_class_type m) const
   {
      if ((m & word_class) == 0)
         return false;
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
   }
   string_type transform(const char_type* p1, const char_type* p2) const { return string_type(p1, p2); }
   string_type transform_primary(const char_type* p1, const char_type* p2) const
   {
      string_type s;
      for (; p1 != p2; ++p1)
         s.push_back(translate_nocase(*p1));
      return s;
   }
   std::string error_string(morvik::regex_constants::error_type e) const
   {
      return morvik::re_detail::get_default_error_string(e);
   }
};

// Lays out one program.  Nodes are numbered in the order appended; `next`
// defaults to the following node, `alt` is set explicitly.
template <class charT>
class program_builder {
public:
   typedef morvik::re_detail::regex_data<charT, ascii_test_traits<charT> > data_type;

   explicit program_builder(data_type& d) : m_data(d) {}

   int startmark(int index, bool icase = false) { return brace(morvik::re_detail::syntax_element_startmark, index, icase); }
   int endmark(int index, bool icase = false) { return brace(morvik::re_detail::syntax_element_endmark, index, icase); }
   int backref(int index) { return brace(morvik::re_detail::syntax_element_backref, index, false); }
   int backstep(int width) { return brace(morvik::re_detail::syntax_element_backstep, width, false); }
   int assert_backref(int index) { return brace(morvik::re_detail::syntax_element_assert_backref, index, false); }
   int simple(morvik::re_detail::syntax_element_type t) { return append(t, sizeof(morvik::re_detail::re_syntax_base)); }
   int wild(unsigned char mask = morvik::re_detail::dont_care)
   {
      int n = append(morvik::re_detail::syntax_element_wild, sizeof(morvik::re_detail::re_dot));
      node<morvik::re_detail::re_dot>(n)->mask = mask;
      return n;
   }
   int toggle_case(bool icase)
   {
      int n = append(morvik::re_detail::syntax_element_toggle_case, sizeof(morvik::re_detail::re_case));
      node<morvik::re_detail::re_case>(n)->icase = icase;
      return n;
   }
   int literal(const std::basic_string<charT>& s)
   {
      int n = append(morvik::re_detail::syntax_element_literal,
                     sizeof(morvik::re_detail::re_literal) + s.size() * sizeof(charT));
      morvik::re_detail::re_literal* lit = node<morvik::re_detail::re_literal>(n);
      lit->length = static_cast<std::uint32_t>(s.size());
      std::memcpy(reinterpret_cast<char*>(lit) + sizeof(morvik::re_detail::re_literal), s.data(), s.size() * sizeof(charT));
      return n;
   }
   // An ASCII literal, widened for wide programs.
   int lit(const char* s) { return literal(morvik_test::widen<charT>(s)); }
   // A map set over the narrow codes listed in `members`.
   int set(const std::string& members)
   {
      int n = append(morvik::re_detail::syntax_element_set, sizeof(morvik::re_detail::re_set));
      morvik::re_detail::re_set* s = node<morvik::re_detail::re_set>(n);
      std::memset(s->_map, 0, sizeof(s->_map));
      for (unsigned char c : members)
         s->_map[c] = 1;
      return n;
   }
   // A long set with an empty body, decided by its class masks.
   int long_set(std::uint32_t classes, bool negated)
   {
      typedef morvik::re_detail::re_set_long<std::uint32_t> set_type;
      int n = append(morvik::re_detail::syntax_element_long_set, sizeof(set_type));
      set_type* s = node<set_type>(n);
      s->cclasses = classes;
      s->isnot = negated;
      s->singleton = true;
      return n;
   }
   int jump() { return append(morvik::re_detail::syntax_element_jump, sizeof(morvik::re_detail::re_jump)); }
   // An alternative whose maps allow both branches everywhere, unless
   // `first`/`second` narrow them to one start character each.
   int alt(int first = -1, int second = -1)
   {
      int n = append(morvik::re_detail::syntax_element_alt, sizeof(morvik::re_detail::re_alt));
      morvik::re_detail::re_alt* a = node<morvik::re_detail::re_alt>(n);
      if (first < 0 && second < 0) {
         std::memset(a->_map, morvik::re_detail::mask_any, sizeof(a->_map));
         a->can_be_null = morvik::re_detail::mask_any;
      } else {
         std::memset(a->_map, 0, sizeof(a->_map));
         if (first >= 0)
            a->_map[first] |= morvik::re_detail::mask_take;
         if (second >= 0)
            a->_map[second] |= morvik::re_detail::mask_skip;
         a->can_be_null = 0;
      }
      return n;
   }
   int recurse(int state_id = 0)
   {
      int n = append(morvik::re_detail::syntax_element_recurse, sizeof(morvik::re_detail::re_recurse));
      node<morvik::re_detail::re_recurse>(n)->state_id = state_id;
      return n;
   }

   data_type& data() { return m_data; }
   void set_alt(int from, int to) { m_nodes[static_cast<std::size_t>(from)].alt = to; }
   void set_next(int from, int to) { m_nodes[static_cast<std::size_t>(from)].next = to; }
   int size() const { return static_cast<int>(m_nodes.size()); }

   // Appends the match node, copies `pattern` (only its length matters: it
   // feeds the state-count estimate) and turns the links into pointers.
   void finish(const std::string& narrow_pattern, unsigned mark_count, unsigned restart, std::uint32_t flags = 0)
   {
      const std::basic_string<charT> pattern(narrow_pattern.begin(), narrow_pattern.end());
      simple(morvik::re_detail::syntax_element_match);
      m_nodes.back().next = -1;
      m_data.m_data.align();
      charT* text = static_cast<charT*>(m_data.m_data.extend((pattern.size() + 1) * sizeof(charT)));
      std::memcpy(text, pattern.c_str(), (pattern.size() + 1) * sizeof(charT));
      std::ptrdiff_t text_offset = reinterpret_cast<unsigned char*>(text) - static_cast<unsigned char*>(m_data.m_data.data());
      unsigned char* base = static_cast<unsigned char*>(m_data.m_data.data());
      for (std::size_t i = 0; i < m_nodes.size(); ++i) {
         morvik::re_detail::re_syntax_base* s = reinterpret_cast<morvik::re_detail::re_syntax_base*>(base + m_nodes[i].offset);
         s->next.p = (m_nodes[i].next >= 0) ? at(m_nodes[i].next) : nullptr;
         if (m_nodes[i].alt >= 0)
            static_cast<morvik::re_detail::re_jump*>(s)->alt.p = at(m_nodes[i].alt);
      }
      m_data.m_expression = reinterpret_cast<const charT*>(base + text_offset);
      m_data.m_expression_len = static_cast<std::ptrdiff_t>(pattern.size());
      m_data.m_mark_count = mark_count;
      m_data.m_first_state = at(0);
      m_data.m_restart_type = restart;
      std::memset(m_data.m_startmap, morvik::re_detail::mask_any, sizeof(m_data.m_startmap));
      m_data.m_can_be_null = morvik::re_detail::mask_all;
      m_data.m_word_mask = ascii_test_traits<charT>::word_class;
      m_data.m_flags = flags;
      m_data.m_status = 0;
      // What sealing works out for the matcher beside the maps.
      m_data.m_leading_repeat = morvik::re_detail::leading_required_repeat(m_data.m_first_state);
      m_data.fill_byte_tables();
   }

private:
   struct node_info {
      std::size_t offset;
      int         next;
      int         alt;
   };

   int append(morvik::re_detail::syntax_element_type t, std::size_t size)
   {
      m_data.m_data.align();
      std::size_t off = m_data.m_data.size();
      void* p = m_data.m_data.extend(size);
      std::memset(p, 0, size);
      static_cast<morvik::re_detail::re_syntax_base*>(p)->type = t;
      m_nodes.push_back(node_info{off, static_cast<int>(m_nodes.size()) + 1, -1});
      return static_cast<int>(m_nodes.size()) - 1;
   }
   int brace(morvik::re_detail::syntax_element_type t, int index, bool icase)
   {
      int n = append(t, sizeof(morvik::re_detail::re_brace));
      node<morvik::re_detail::re_brace>(n)->index = index;
      node<morvik::re_detail::re_brace>(n)->icase = icase;
      return n;
   }
   template <class T>
   T* node(int n)
   {
      return reinterpret_cast<T*>(static_cast<unsigned char*>(m_data.m_data.data()) + m_nodes[static_cast<std::size_t>(n)].offset);
   }
   morvik::re_detail::re_syntax_base* at(int n) { return node<morvik::re_detail::re_syntax_base>(n); }

   data_type&             m_data;  // the expression being laid out
   std::vector<node_info> m_nodes; // every node, in storage order
};

// The program the next expression over ascii_test_traits<charT> gets.
template <class charT>
struct hand_program {
   static std::function<void(program_builder<charT>&)>& current()
   {
      static std::function<void(program_builder<charT>&)> f;
      return f;
   }
};

namespace morvik {
namespace re_detail {

template <>
class basic_regex_parser<char, ascii_test_traits<char> > {
public:
   explicit basic_regex_parser(regex_data<char, ascii_test_traits<char> >* data) : m_pdata(data) {}
   void parse(const char*, const char*, unsigned)
   {
      program_builder<char> b(*m_pdata);
      hand_program<char>::current()(b);
   }

private:
   regex_data<char, ascii_test_traits<char> >* m_pdata;
};

template <>
class basic_regex_parser<wchar_t, ascii_test_traits<wchar_t> > {
public:
   explicit basic_regex_parser(regex_data<wchar_t, ascii_test_traits<wchar_t> >* data) : m_pdata(data) {}
   void parse(const wchar_t*, const wchar_t*, unsigned)
   {
      program_builder<wchar_t> b(*m_pdata);
      hand_program<wchar_t>::current()(b);
   }

private:
   regex_data<wchar_t, ascii_test_traits<wchar_t> >* m_pdata;
};

} // namespace re_detail
} // namespace morvik

typedef morvik::basic_regex<char, ascii_test_traits<char> >       hand_regex;
typedef morvik::basic_regex<wchar_t, ascii_test_traits<wchar_t> > hand_wregex;

// Compiles the program `build` lays out; `pattern` only gives the length
// (it feeds the state-count estimate).
inline hand_regex make_hand_regex(std::function<void(program_builder<char>&)> build,
                                  const std::string& pattern = "x")
{
   hand_program<char>::current() = build;
   hand_regex e(pattern);
   hand_program<char>::current() = nullptr;
   return e;
}

inline hand_wregex make_hand_wregex(std::function<void(program_builder<wchar_t>&)> build,
                                    const std::wstring& pattern = L"x")
{
   hand_program<wchar_t>::current() = build;
   hand_wregex e(pattern);
   hand_program<wchar_t>::current() = nullptr;
   return e;
}

#endif
