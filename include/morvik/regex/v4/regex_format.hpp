/*
 * Format strings: the replacement text written for one match.
 *
 * basic_regex_formatter reads a format string from left to right and
 * writes through an output iterator: literal characters, references to the
 * whole match, to groups by number or name, to the text before and after
 * the match, escapes for control characters, case conversion, and (under
 * format_all) parenthesised scopes and ?n if:else conditionals.  Four
 * dialects are chosen by the format flags: Perl ($ references, the
 * default), sed (& and \n only), extended (format_all, Perl plus scopes and
 * conditionals) and literal (copied verbatim, no formatter at all).
 *
 * Every character goes through put(), which applies the output state: copy,
 * lower or upper case (one character or until \E), or discard (the branch
 * of a conditional that is not taken).  A malformed sequence is never an
 * error: it degrades to literal text.  Every look at the next character is
 * preceded by an end test, and the fixed-width number windows (\xHH, the
 * octal \0ooo, ?nn) are clipped to what remains, so a format string that
 * stops in the middle of a sequence is never read past its end; the format
 * string need not be NUL-terminated.
 *
 * Scopes and conditionals are formatted by recursion; past
 * max_format_nesting levels a ( or ? is written as text, which bounds the
 * machine stack whatever the format string.
 *
 * The format string is read as contiguous characters (a pointer range):
 * numbers are read through the traits' toi, which takes pointers.
 *
 * Tested in tests/unit/format_strings.cpp; through the algorithms,
 * tests/api/algorithms.cpp.
 */
#ifndef MORVIK_REGEX_V4_REGEX_FORMAT_HPP
#define MORVIK_REGEX_V4_REGEX_FORMAT_HPP

#include <morvik/regex/v4/match_flags.hpp>
#include <morvik/regex/v4/sub_match.hpp>

#include <cstddef>
#include <iterator>
#include <type_traits>

namespace morvik {

// An output position that appends every character written to a string.
// Appending is amortised constant time, so a replacement of any length is
// written without quadratic copying.
template <class S>
class string_out_iterator {
public:
   typedef std::output_iterator_tag    iterator_category;
   typedef void                        value_type;
   typedef void                        difference_type;
   typedef void                        pointer;
   typedef void                        reference;
   typedef typename S::value_type      char_type;

   explicit string_out_iterator(S& s) : out(&s) {}

   string_out_iterator& operator*() { return *this; }
   string_out_iterator& operator++() { return *this; }
   string_out_iterator& operator++(int) { return *this; }
   string_out_iterator& operator=(char_type c)
   {
      out->push_back(c);
      return *this;
   }

private:
   S* out; // the string written to
};

namespace re_detail {

// Deeper scopes and conditionals are written as text: real format strings
// nest a few levels, and each level costs two frames of machine stack.
const int max_format_nesting = 256;

template <class OutputIterator, class Results, class traits, class ForwardIter>
class basic_regex_formatter {
public:
   typedef typename traits::char_type    char_type;
   typedef typename Results::value_type  sub_match_type;

   static_assert(std::is_same<ForwardIter, const char_type*>::value,
                 "format strings are read as a range of const character pointers");

   basic_regex_formatter(OutputIterator o, const Results& r, const traits& t)
      : m_traits(t), m_results(r), m_out(o), m_position(), m_end(), m_flags(0), m_state(output_copy),
        m_restore_state(output_copy), m_have_conditional(false), m_nesting(0)
   {
   }

   OutputIterator format(ForwardIter p1, ForwardIter p2, regex_constants::match_flag_type f)
   {
      m_position = p1;
      m_end = p2;
      m_flags = f;
      format_all();
      // Only a ) stops the top level early: with no scope open it is
      // text, and the rest of the string still counts.
      while (m_position != m_end) {
         put(*m_position);
         ++m_position;
         format_all();
      }
      return m_out;
   }

   basic_regex_formatter(const basic_regex_formatter&) = delete;
   basic_regex_formatter& operator=(const basic_regex_formatter&) = delete;

private:
   enum output_state {
      output_copy       = 0,
      output_next_lower = 1,
      output_next_upper = 2,
      output_lower      = 3,
      output_upper      = 4,
      output_none       = 5
   };

   static char_type ch(char c) { return static_cast<char_type>(c); }
   bool at(char c) const { return (m_position != m_end) && (*m_position == ch(c)); }
   bool flag(regex_constants::match_flag_type f) const { return (m_flags & f) != 0; }
   // At most n characters from the current position: the fixed windows
   // never reach past the end of the format string.
   ForwardIter window(std::ptrdiff_t n) const { return (m_end - m_position > n) ? m_position + n : m_end; }

   void format_all();
   void format_perl();
   bool handle_perl_verb(bool have_brace);
   void format_escape();
   void format_conditional();
   void format_until_scope_end();
   void put(char_type c);
   void put(const sub_match_type& sub);
   void put_last_paren();
   int  toi(ForwardIter& i, ForwardIter j, int radix) const;
   bool case_escape(char_type c);

   // Whether another scope or conditional may open here.
   bool may_nest() const { return m_nesting < max_format_nesting; }

   const traits&                    m_traits;           // digits and case conversion
   const Results&                   m_results;          // the match being formatted
   OutputIterator                   m_out;              // where the text goes; returned at the end
   ForwardIter                      m_position;         // current position in the format string
   ForwardIter                      m_end;              // end of the format string
   regex_constants::match_flag_type m_flags;            // the format flags of this run
   output_state                     m_state;            // what put() does to each character
   output_state                     m_restore_state;    // the state after a one-character case change
   bool                             m_have_conditional; // an if-part is running: ':' ends it
   int                              m_nesting;          // scopes and conditionals open now
};

template <class O, class R, class T, class F>
void basic_regex_formatter<O, R, T, F>::format_all()
{
   while (m_position != m_end) {
      const char_type c = *m_position;
      if (c == ch('&') && flag(regex_constants::format_sed)) {
         ++m_position;
         put(m_results[0]);
      } else if (c == ch('\\')) {
         format_escape();
      } else if (c == ch('(') && flag(regex_constants::format_all) && may_nest()) {
         ++m_position;
         const bool have_conditional = m_have_conditional;
         m_have_conditional = false;
         ++m_nesting;
         format_until_scope_end();
         --m_nesting;
         m_have_conditional = have_conditional;
         if (m_position == m_end)
            return;
         ++m_position; // the closing )
      } else if (c == ch(')') && flag(regex_constants::format_all)) {
         return;
      } else if (c == ch(':') && flag(regex_constants::format_all) && m_have_conditional) {
         return;
      } else if (c == ch('?') && flag(regex_constants::format_all) && may_nest()) {
         ++m_position;
         ++m_nesting;
         format_conditional();
         --m_nesting;
      } else if (c == ch('$') && !flag(regex_constants::format_sed)) {
         format_perl();
      } else {
         put(c);
         ++m_position;
      }
   }
}

template <class O, class R, class T, class F>
void basic_regex_formatter<O, R, T, F>::format_perl()
{
   const F dollar = m_position;
   ++m_position;
   if (m_position == m_end) {
      put(ch('$'));
      return;
   }
   bool have_brace = false;
   const char_type c = *m_position;
   if (c == ch('$')) {
      ++m_position;
      put(ch('$'));
      return;
   }
   if (c == ch('&')) {
      ++m_position;
      put(m_results[0]);
      return;
   }
   if (c == ch('`')) {
      ++m_position;
      put(m_results.prefix());
      return;
   }
   if (c == ch('\'')) {
      ++m_position;
      put(m_results.suffix());
      return;
   }
   if (c == ch('+')) {
      ++m_position;
      if (at('{')) {
         const F name = m_position + 1;
         F close = name;
         while (close != m_end && *close != ch('}'))
            ++close;
         if (close != m_end) {
            put(m_results.named_subexpression(name, close));
            m_position = close + 1;
            return;
         }
         // Unclosed: the brace and what follows are text.
      }
      put_last_paren();
      return;
   }
   if (c == ch('{')) {
      ++m_position;
      have_brace = true;
   }
   const F after_brace = m_position;
   const int v = toi(m_position, m_end, 10);
   if (v >= 0 && (!have_brace || at('}'))) {
      put(m_results[v]);
      if (have_brace)
         ++m_position;
      return;
   }
   m_position = after_brace;
   if (handle_perl_verb(have_brace))
      return;
   // Not a reference: the $ is text, and so is what follows it.
   m_position = dollar + 1;
   put(ch('$'));
}

template <class O, class R, class T, class F>
bool basic_regex_formatter<O, R, T, F>::handle_perl_verb(bool have_brace)
{
   static const char match_name[] = "MATCH";
   static const char prematch_name[] = "PREMATCH";
   static const char postmatch_name[] = "POSTMATCH";
   static const char last_paren_name[] = "LAST_PAREN_MATCH";
   static const char last_sub_name[] = "LAST_SUBMATCH_RESULT";
   static const char caret_n_name[] = "^N";
   static const char* const names[] = {match_name,      prematch_name, postmatch_name,
                                       last_paren_name, last_sub_name, caret_n_name};

   if (m_position == m_end)
      return false;
   if (have_brace && *m_position == ch('^'))
      ++m_position;
   for (int k = 0; k < 6; ++k) {
      const char* name = names[k];
      std::ptrdiff_t len = 0;
      while (name[len])
         ++len;
      // Compared only when the whole name remains.
      if (m_end - m_position < len)
         continue;
      std::ptrdiff_t i = 0;
      while (i < len && m_position[i] == ch(name[i]))
         ++i;
      if (i != len)
         continue;
      m_position += len;
      if (have_brace) {
         if (!at('}'))
            return false;
         ++m_position;
      }
      switch (k) {
      case 0: put(m_results[0]); break;
      case 1: put(m_results.prefix()); break;
      case 2: put(m_results.suffix()); break;
      case 3: put_last_paren(); break;
      default: put(m_results.get_last_closed_paren()); break;
      }
      return true;
   }
   return false;
}

// The highest-numbered group, whether or not it matched.
template <class O, class R, class T, class F>
void basic_regex_formatter<O, R, T, F>::put_last_paren()
{
   if (m_results.size() > 1)
      put(m_results[static_cast<int>(m_results.size() - 1)]);
   else
      put(m_results[1]);
}

template <class O, class R, class T, class F>
void basic_regex_formatter<O, R, T, F>::format_escape()
{
   ++m_position;
   if (m_position == m_end) {
      put(ch('\\'));
      return;
   }
   const char_type c = *m_position;
   switch (static_cast<typename std::make_unsigned<char_type>::type>(c) < 128u ? static_cast<char>(c) : '\0') {
   case 'a': ++m_position; put(ch('\a')); return;
   case 'f': ++m_position; put(ch('\f')); return;
   case 'n': ++m_position; put(ch('\n')); return;
   case 'r': ++m_position; put(ch('\r')); return;
   case 't': ++m_position; put(ch('\t')); return;
   case 'v': ++m_position; put(ch('\v')); return;
   case 'e': ++m_position; put(ch(27)); return;
   case 'x': {
      ++m_position;
      if (at('{')) {
         const F brace = m_position;
         ++m_position;
         const int v = toi(m_position, m_end, 16);
         if (v < 0) {
            put(ch('x'));
            put(ch('{'));
            return;
         }
         if (!at('}')) {
            m_position = brace; // the brace and the digits are text
            put(ch('x'));
            return;
         }
         ++m_position;
         put(static_cast<char_type>(v));
         return;
      }
      const int v = toi(m_position, window(2), 16);
      put(v < 0 ? ch('x') : static_cast<char_type>(v));
      return;
   }
   case 'c': {
      ++m_position;
      if (m_position == m_end) {
         put(ch('c'));
         return;
      }
      const int code = static_cast<int>(*m_position);
      ++m_position;
      put(static_cast<char_type>(code % 32));
      return;
   }
   default:
      break;
   }
   if (!flag(regex_constants::format_sed) && case_escape(c)) {
      ++m_position;
      return;
   }
   F p = m_position;
   int v = toi(p, window(1), 10);
   if (v > 0) {
      m_position = p;
      put(m_results[v]);
      return;
   }
   if (v == 0) {
      if (flag(regex_constants::format_sed)) {
         ++m_position;
         put(m_results[0]);
         return;
      }
      v = toi(m_position, window(4), 8);
      put(static_cast<char_type>(v));
      return;
   }
   put(c);
   ++m_position;
}

// \l \u \L \U \E.  While output is discarded they change nothing: a case
// escape in a branch not taken must not switch output back on.
template <class O, class R, class T, class F>
bool basic_regex_formatter<O, R, T, F>::case_escape(char_type c)
{
   output_state next;
   if (c == ch('l'))
      next = output_next_lower;
   else if (c == ch('u'))
      next = output_next_upper;
   else if (c == ch('L'))
      next = output_lower;
   else if (c == ch('U'))
      next = output_upper;
   else if (c == ch('E'))
      next = output_copy;
   else
      return false;
   if (m_state == output_none)
      return true;
   if (next == output_next_lower || next == output_next_upper)
      m_restore_state = m_state;
   m_state = next;
   return true;
}

template <class O, class R, class T, class F>
void basic_regex_formatter<O, R, T, F>::format_conditional()
{
   if (m_position == m_end) {
      put(ch('?'));
      return;
   }
   int v;
   if (*m_position == ch('{')) {
      const F brace = m_position;
      ++m_position;
      v = toi(m_position, m_end, 10);
      if (v < 0) {
         const F name = m_position;
         while (m_position != m_end && *m_position != ch('}'))
            ++m_position;
         v = m_results.named_subexpression_index(name, m_position);
      }
      if (v < 0 || !at('}')) {
         m_position = brace;
         put(ch('?'));
         return;
      }
      ++m_position;
   } else {
      v = toi(m_position, window(2), 10);
      if (v < 0) {
         put(ch('?'));
         return;
      }
   }
   if (m_results[v].matched) {
      m_have_conditional = true;
      format_all();
      m_have_conditional = false;
      if (at(':')) {
         ++m_position;
         const output_state saved = m_state;
         m_state = output_none;
         format_until_scope_end();
         m_state = saved;
      }
   } else {
      const output_state saved = m_state;
      m_state = output_none;
      m_have_conditional = true;
      format_all();
      m_have_conditional = false;
      m_state = saved;
      if (at(':')) {
         ++m_position;
         format_until_scope_end();
      }
   }
}

template <class O, class R, class T, class F>
void basic_regex_formatter<O, R, T, F>::format_until_scope_end()
{
   for (;;) {
      format_all();
      if (m_position == m_end || *m_position == ch(')'))
         return;
      // A ':' that ended an inner if-part is text here.
      put(*m_position);
      ++m_position;
   }
}

template <class O, class R, class T, class F>
void basic_regex_formatter<O, R, T, F>::put(char_type c)
{
   switch (m_state) {
   case output_none:
      return;
   case output_next_lower:
      c = m_traits.tolower(c);
      m_state = m_restore_state;
      break;
   case output_next_upper:
      c = m_traits.toupper(c);
      m_state = m_restore_state;
      break;
   case output_lower:
      c = m_traits.tolower(c);
      break;
   case output_upper:
      c = m_traits.toupper(c);
      break;
   default:
      break;
   }
   *m_out = c;
   ++m_out;
}

// An unmatched group writes nothing, and so does a range whose end lies
// before its start (\K inside a look-around).
template <class O, class R, class T, class F>
void basic_regex_formatter<O, R, T, F>::put(const sub_match_type& sub)
{
   if (!sub.matched || is_reversed_range(sub.first, sub.second))
      return;
   for (typename sub_match_type::iterator i = sub.first; i != sub.second; ++i)
      put(*i);
}

// -1, position unchanged, when [i, j) does not start with a digit.
template <class O, class R, class T, class F>
int basic_regex_formatter<O, R, T, F>::toi(F& i, F j, int radix) const
{
   if (i == j)
      return -1;
   F p = i;
   const int v = m_traits.toi(p, j, radix);
   if (v < 0)
      return -1;
   i = p;
   return v;
}

template <class OutputIterator, class Results, class traits>
OutputIterator regex_format_imp(OutputIterator out, const Results& m, const typename traits::char_type* p1,
                                const typename traits::char_type* p2, regex_constants::match_flag_type flags,
                                const traits& t)
{
   if (flags & regex_constants::format_literal) {
      for (; p1 != p2; ++p1) {
         *out = *p1;
         ++out;
      }
      return out;
   }
   basic_regex_formatter<OutputIterator, Results, traits, const typename traits::char_type*> f(out, m, t);
   return f.format(p1, p2, flags);
}

// A NUL-terminated format string.
template <class charT>
class format_functor_c_string {
public:
   explicit format_functor_c_string(const charT* ps) : func(ps) {}

   template <class Match, class OutputIter, class Traits>
   OutputIter operator()(const Match& m, OutputIter out, regex_constants::match_flag_type f, const Traits& t) const
   {
      const charT* end = func;
      while (*end)
         ++end;
      return regex_format_imp(out, m, func, end, f, t);
   }

private:
   const charT* func; // the format string
};

} // namespace re_detail
} // namespace morvik

#endif
