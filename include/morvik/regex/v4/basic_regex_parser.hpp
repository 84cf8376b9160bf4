/*
 * basic_regex_parser: reads the text of one pattern and decides which nodes
 * the builder emits, and where.
 *
 * A recursive-descent reader: `parse_all` runs the syntax group's dispatch
 * routine (`parse_extended` for the Perl group, `parse_basic`, or
 * `parse_literal`) until the pattern is consumed or a closing parenthesis
 * ends the current group; each group recurses once through
 * `parse_open_paren` (or the (?...) reader) and `parse_all`.  Roles of
 * characters come only from the traits' syntax types, never from the
 * characters themselves.
 *
 * Alternation is built after the fact: at each | the parser appends a jump
 * that ends the alternative just read, inserts an alternative node where
 * that alternative began (`m_alt_insert_point`), and leaves the jump's
 * offset in `m_alt_jumps`; `unwind_alts` points the pending jumps of a
 * group at whatever follows the group once it closes.  Insertions happen
 * only at the start of the current alternative, atom or group, which no
 * pending link crosses.
 *
 * Escapes are decided by the escape syntax type of the character after the
 * backslash; `unescape_character` turns the character escapes into one
 * character for literals and sets alike.  A bracket expression is read
 * element by element into a basic_char_set, which the builder compiles at
 * its closing ]; every read inside it is preceded by an end-of-pattern
 * check, so a set cut short is an error, never a read past the pattern.
 *
 * Every syntax error goes through `fail`: the first error's code is kept
 * in the expression's status, the parse stops (m_position moves to the
 * end), and unless no_except is in force a regex_error is thrown.
 *
 * Limit: groups nest at most max_nesting_depth levels (see parse_all).
 *
 * Tested in tests/unit/compiler_layout.cpp and
 * tests/unit/compiler_errors.cpp (the core),
 * tests/unit/repeats_parsing.cpp, tests/unit/escapes_*.cpp,
 * tests/unit/perlext_parse.cpp; end to end, tests/unit/conformance.cpp.
 */
#ifndef MORVIK_REGEX_V4_BASIC_REGEX_PARSER_HPP
#define MORVIK_REGEX_V4_BASIC_REGEX_PARSER_HPP

#include <morvik/regex/pattern_except.hpp>
#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/basic_regex_creator.hpp>
#include <morvik/regex/v4/match_limits.hpp>
#include <morvik/regex/v4/error_type.hpp>
#include <morvik/regex/v4/regbase.hpp>
#include <morvik/regex/v4/regex_traits_defaults.hpp>
#include <morvik/regex/v4/states.hpp>
#include <morvik/regex/v4/syntax_type.hpp>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace morvik {
namespace re_detail {

// Traits whose property names differ from their class names (the Unicode
// traits: \pL is Letter, \L is not-lower) supply lookup_property, which may
// also negate (\p{^Lu}); every other traits class names properties by its
// class names.
template <class T, class = void>
struct has_lookup_property : std::false_type {};
template <class T>
struct has_lookup_property<T, std::void_t<decltype(std::declval<const T&>().lookup_property(
                                 std::declval<const typename T::char_type*>(),
                                 std::declval<const typename T::char_type*>(), std::declval<bool&>()))> >
   : std::true_type {};

template <class charT, class traits>
class basic_regex_parser : public basic_regex_creator<charT, traits> {
public:
   typedef basic_regex_creator<charT, traits>  base_type;
   typedef regex_constants::syntax_option_type flag_type;
   typedef typename traits::string_type        string_type;
   typedef typename traits::char_class_type    char_class_type;
   typedef basic_char_set<charT, traits>       char_set_type;

   // How deeply groups may nest: 500 levels inside the pattern's top level.
   // The parser, the analysis and the matcher recurse once per level; 500
   // stay well inside a 1 MB stack (the smallest we run on, 32-bit
   // Windows), and no sane pattern comes near.  A deeper pattern is refused
   // with error_size.
   enum : int { max_nesting_depth = 500 };

   explicit basic_regex_parser(regex_data<charT, traits>* data);

   void parse(const charT* p1, const charT* p2, flag_type l_flags);

   void fail(regex_constants::error_type error_code, std::ptrdiff_t position);
   void fail(regex_constants::error_type error_code, std::ptrdiff_t position, std::string message);
   void fail(regex_constants::error_type error_code, std::ptrdiff_t position, std::string message,
             std::ptrdiff_t start_pos);

   bool parse_all();
   bool parse_extended();
   bool parse_basic();
   bool parse_literal();
   bool parse_match_any();
   bool parse_open_paren();
   bool parse_alt();
   bool unwind_alts(std::ptrdiff_t last_paren_start);

   // Repeats.
   bool parse_repeat(std::uint32_t low = 0, std::uint32_t high = repeat_unbounded);
   bool parse_repeat_range(bool isbasic);
   // Escapes.
   bool parse_extended_escape();
   bool parse_basic_escape();
   charT unescape_character();
   bool parse_backref();
   bool parse_QE();
   // Bracket expressions.
   bool parse_set();
   bool parse_inner_set(char_set_type& char_set);
   void parse_set_literal(char_set_type& char_set);
   digraph<charT> get_next_set_literal(char_set_type& char_set);
   // Perl extensions and options.
   bool parse_perl_extension();
   flag_type parse_options();
   bool add_emacs_code(bool negate);

protected:
   bool (basic_regex_parser::*m_parser_proc)(); // dispatch routine of the syntax group
   const charT*                m_base;            // start of the pattern
   const charT*                m_end;             // end of the pattern
   const charT*                m_position;        // next character to parse
   std::uint32_t               m_mark_count;      // marked sub-expressions opened so far
   int                         m_mark_reset;      // mark count at a branch-reset group's start, else -1
   std::uint32_t               m_max_mark;        // highest mark count of a branch-reset group's alternatives
   std::ptrdiff_t              m_paren_start;     // offset of the startmark of the group closed last
   std::ptrdiff_t              m_alt_insert_point; // offset where the current alternative starts
   bool                        m_has_case_change; // a case-mode switch happened in the current group
   bool                        m_closed_switch;   // the group closed last is a bare (?imsx)
   std::vector<std::ptrdiff_t> m_alt_jumps;       // offsets of jumps still waiting for their target
   int                         m_nesting;         // parse_all calls in progress

   regex_constants::syntax_type syntax_at(const charT* p) const { return this->m_traits.syntax_type(*p); }
   regex_constants::escape_syntax_type escape_syntax_at(const charT* p) const
   {
      return this->m_traits.escape_syntax_type(*p);
   }
   bool perl_group() const { return 0 == (this->flags() & regbase::main_option_type); }
   bool empty_alternatives_allowed() const
   {
      return perl_group() && 0 == (this->flags() & regbase::no_empty_expressions);
   }
   bool perl_extensions_allowed() const;
   bool parse_anchor(syntax_element_type t);
   bool parse_bad_repeat_start(const char* message);
   void skip_repeat_space();
   bool fail_repeat_brace();
   bool parse_basic_word_escape(bool negate);
   void note_group_start(std::uint32_t markid, std::size_t open_offset);

   // What a (?...) group saves when it opens and puts back when it closes.
   struct perl_group_state {
      int            markid;             // the group's index: 0, a group number, or -1 to -4
      std::ptrdiff_t jump_offset;        // the jump after a look-around's or independent group's startmark, else 0
      std::ptrdiff_t last_paren_start;   // offset of the group's startmark
      std::ptrdiff_t last_alt_point;     // the enclosing m_alt_insert_point
      std::ptrdiff_t expected_alt_point; // where a conditional's alternative node belongs
      bool           restore_flags;      // false only for a standalone (?imsx)
      flag_type      old_flags;          // the options in force before the group
      bool           old_case_change;    // the enclosing m_has_case_change
      int            mark_reset;         // the enclosing m_mark_reset
      std::uint32_t  max_mark;           // the enclosing m_max_mark
   };
   bool fail_at_open_mark();
   bool fail_at_open_mark(regex_constants::error_type code, const std::string& message);
   void open_perl_group(perl_group_state& g);
   void open_assertion(perl_group_state& g, bool behind);
   bool parse_named_group(perl_group_state& g, charT delimiter, std::size_t open_offset);
   bool parse_raw_extension(perl_group_state& g);
   bool parse_named_recursion(perl_group_state& g);
   void append_recursion(perl_group_state& g, std::ptrdiff_t target);
   bool parse_inline_options(perl_group_state& g);
   bool parse_condition();
   void append_condition(int index);
   bool close_condition();
   bool close_perl_group(perl_group_state& g);
   bool check_conditional(const perl_group_state& g);

   // Escapes and bracket expressions.
   bool parse_class_escape(bool negate);
   bool parse_property_escape(bool negate);
   bool parse_property_name(char_class_type& m, bool& negate);
   bool parse_extended_backref();
   bool parse_line_ending_escape();
   bool append_backref(int index);
   bool group_closed(long long n) const;
   charT fail_escape(const charT* escape, regex_constants::error_type code, const char* message);
   charT unescape_hex(const charT* escape);
   charT unescape_octal(const charT* escape);
   charT unescape_named(const charT* escape);
   bool parse_set_class_escape(char_set_type& char_set);
   digraph<charT> parse_collating_element();
};

template <class charT, class traits>
basic_regex_parser<charT, traits>::basic_regex_parser(regex_data<charT, traits>* data)
   : base_type(data), m_parser_proc(nullptr), m_base(nullptr), m_end(nullptr), m_position(nullptr), m_mark_count(0),
     m_mark_reset(-1), m_max_mark(0), m_paren_start(0), m_alt_insert_point(0), m_has_case_change(false),
     m_closed_switch(false), m_nesting(0)
{
}

template <class charT, class traits>
void basic_regex_parser<charT, traits>::parse(const charT* p1, const charT* p2, flag_type l_flags)
{
   this->init(l_flags);
   m_position = m_base = p1;
   m_end = p2;
   // The caller's bound on pattern length (match_limits.hpp), before any
   // memory is spent on the program.
   const std::size_t longest = get_max_pattern_length();
   if ((longest != 0) && (static_cast<std::size_t>(p2 - p1) > longest)) {
      fail(regex_constants::error_size, 0, "The pattern is longer than the pattern-length limit.");
      return;
   }
   if (p1 == p2 && (0 != (l_flags & regbase::main_option_type) || 0 != (l_flags & regbase::no_empty_expressions))) {
      fail(regex_constants::error_empty, 0);
      return;
   }
   switch (l_flags & regbase::main_option_type) {
   case regbase::perl_syntax_group: {
      m_parser_proc = &basic_regex_parser::parse_extended;
      // The implicit group of the whole pattern.  Alternatives of the top
      // level begin after it, so the group encloses every one of them and
      // a whole-pattern recursion (which enters at this startmark) can
      // take any alternative, not only the first.
      re_brace* br = static_cast<re_brace*>(this->append_state(syntax_element_startmark, sizeof(re_brace)));
      br->index = 0;
      br->icase = (l_flags & regbase::icase) != 0;
      this->m_pdata->m_data.align();
      m_alt_insert_point = static_cast<std::ptrdiff_t>(this->m_pdata->m_data.size());
      break;
   }
   case regbase::basic_syntax_group:
      m_parser_proc = &basic_regex_parser::parse_basic;
      break;
   case regbase::literal:
      m_parser_proc = &basic_regex_parser::parse_literal;
      break;
   default:
      fail(regex_constants::error_unknown, 0, "An invalid combination of regular expression syntax flags was used.");
      return;
   }

   const bool result = parse_all();
   unwind_alts(-1);
   this->flags(l_flags);
   if (!result) {
      fail(regex_constants::error_paren, m_position - m_base,
           "Found a closing ) with no corresponding openening parenthesis.");
      return;
   }
   if (this->m_pdata->m_status)
      return;
   this->m_pdata->m_mark_count = 1 + m_mark_count;
   this->finalize(p1, p2);
}

template <class charT, class traits>
void basic_regex_parser<charT, traits>::fail(regex_constants::error_type error_code, std::ptrdiff_t position)
{
   fail(error_code, position, this->m_traits.error_string(error_code));
}

template <class charT, class traits>
void basic_regex_parser<charT, traits>::fail(regex_constants::error_type error_code, std::ptrdiff_t position,
                                             std::string message)
{
   fail(error_code, position, message, position);
}

template <class charT, class traits>
void basic_regex_parser<charT, traits>::fail(regex_constants::error_type error_code, std::ptrdiff_t position,
                                             std::string message, std::ptrdiff_t start_pos)
{
   if (0 == this->m_pdata->m_status)
      this->m_pdata->m_status = error_code;
   m_position = m_end;

   const std::ptrdiff_t length = m_end - m_base;
   if (start_pos == position)
      start_pos = position - 10 > 0 ? position - 10 : 0;
   const std::ptrdiff_t end_pos = position + 10 < length ? position + 10 : length;
   if (error_code != regex_constants::error_empty) {
      if (start_pos != 0 || end_pos != length)
         message += "  The error occured while parsing the regular expression fragment: '";
      else
         message += "  The error occured while parsing the regular expression: '";
      if (start_pos != end_pos) {
         // Wide characters are shown by their low 8 bits.
         for (std::ptrdiff_t i = start_pos; i < position && i < length; ++i)
            message += static_cast<char>(static_cast<unsigned char>(m_base[i] & 0xFF));
         message += ">>>HERE>>>";
         for (std::ptrdiff_t i = position < 0 ? 0 : position; i < end_pos; ++i)
            message += static_cast<char>(static_cast<unsigned char>(m_base[i] & 0xFF));
      }
      message += "'.";
   }
   if (0 == (this->flags() & regbase::no_except))
      throw regex_error(message, error_code, position);
}

// The nesting bound lives here because every construct that nests (groups,
// the (?...) forms, the \R expansion) recurses through this function.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_all()
{
   if (m_nesting > max_nesting_depth) {
      fail(regex_constants::error_size, m_position - m_base,
           "Groups are nested too deeply: the limit is 500 levels.");
      return false;
   }
   ++m_nesting;
   bool result = true;
   while (result && (m_position != m_end))
      result = (this->*m_parser_proc)();
   --m_nesting;
   return result;
}

template <class charT, class traits>
bool basic_regex_parser<charT, traits>::perl_extensions_allowed() const
{
   const flag_type f = this->flags();
   return ((f & (regbase::main_option_type | regbase::no_perl_ex)) == 0) ||
          ((f & (regbase::main_option_type | regbase::emacs_ex)) ==
           (regbase::basic_syntax_group | regbase::emacs_ex));
}

template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_anchor(syntax_element_type t)
{
   ++m_position;
   this->append_state(t);
   return true;
}

template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_bad_repeat_start(const char* message)
{
   fail(regex_constants::error_badrepeat, 0, message);
   return false;
}

template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_extended()
{
   switch (syntax_at(m_position)) {
   case regex_constants::syntax_open_mark:
      return parse_open_paren();
   case regex_constants::syntax_close_mark:
      return false;
   case regex_constants::syntax_dollar:
      return parse_anchor((this->flags() & regbase::no_mod_m) ? syntax_element_buffer_end : syntax_element_end_line);
   case regex_constants::syntax_caret:
      return parse_anchor((this->flags() & regbase::no_mod_m) ? syntax_element_buffer_start
                                                               : syntax_element_start_line);
   case regex_constants::syntax_dot:
      return parse_match_any();
   case regex_constants::syntax_star:
      if (m_position == m_base)
         return parse_bad_repeat_start("The repeat operator \"*\" cannot start a regular expression.");
      ++m_position;
      return parse_repeat();
   case regex_constants::syntax_plus:
      if (m_position == m_base)
         return parse_bad_repeat_start("The repeat operator \"+\" cannot start a regular expression.");
      ++m_position;
      return parse_repeat(1);
   case regex_constants::syntax_question:
      if (m_position == m_base)
         return parse_bad_repeat_start("The repeat operator \"?\" cannot start a regular expression.");
      ++m_position;
      return parse_repeat(0, 1);
   case regex_constants::syntax_open_set:
      return parse_set();
   case regex_constants::syntax_escape:
      return parse_extended_escape();
   case regex_constants::syntax_hash:
      // A comment in free-spacing mode runs to the end of the line.
      if ((this->flags() & (regbase::no_perl_ex | regbase::mod_x)) == regbase::mod_x) {
         const charT* const from = m_position;
         while (m_position != m_end && !is_separator(*m_position))
            ++m_position;
         if (m_position != m_end)
            ++m_position;
         this->m_pdata->m_ignored_len += m_position - from;
         return true;
      }
      return parse_literal();
   case regex_constants::syntax_open_brace:
      ++m_position;
      return parse_repeat_range(false);
   case regex_constants::syntax_close_brace:
      fail(regex_constants::error_brace, m_position - m_base,
           "Found a closing repetition operator } with no corresponding {.");
      return false;
   case regex_constants::syntax_newline:
      if (this->flags() & regbase::newline_alt)
         return parse_alt();
      return parse_literal();
   case regex_constants::syntax_or:
      return parse_alt();
   default:
      return parse_literal();
   }
}

template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_basic()
{
   const re_syntax_base* last = this->m_last_state;
   const bool star_is_literal = !last || last->type == syntax_element_start_line;
   switch (syntax_at(m_position)) {
   case regex_constants::syntax_escape:
      return parse_basic_escape();
   case regex_constants::syntax_dot:
      return parse_match_any();
   case regex_constants::syntax_caret:
      return parse_anchor(syntax_element_start_line);
   case regex_constants::syntax_dollar:
      return parse_anchor(syntax_element_end_line);
   case regex_constants::syntax_star:
      if (star_is_literal)
         return parse_literal();
      ++m_position;
      return parse_repeat();
   case regex_constants::syntax_plus:
      if (star_is_literal || !(this->flags() & regbase::emacs_ex))
         return parse_literal();
      ++m_position;
      return parse_repeat(1);
   case regex_constants::syntax_question:
      if (star_is_literal || !(this->flags() & regbase::emacs_ex))
         return parse_literal();
      ++m_position;
      return parse_repeat(0, 1);
   case regex_constants::syntax_open_set:
      return parse_set();
   case regex_constants::syntax_newline:
      if (this->flags() & regbase::newline_alt)
         return parse_alt();
      return parse_literal();
   default:
      return parse_literal();
   }
}

template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_literal()
{
   // Free spacing drops white space, in the Perl group only.
   if (((this->flags() & (regbase::main_option_type | regbase::mod_x | regbase::no_perl_ex)) != regbase::mod_x) ||
       !this->m_traits.isctype(*m_position, this->m_mask_space))
      this->append_literal(*m_position);
   else
      ++this->m_pdata->m_ignored_len;
   ++m_position;
   return true;
}

template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_match_any()
{
   ++m_position;
   re_dot* dot = static_cast<re_dot*>(this->append_state(syntax_element_wild, sizeof(re_dot)));
   // Bit 4096 is mod_s in the Perl group and emacs_ex in the basic group,
   // so an emacs dot matches line separators too.
   if (this->flags() & regbase::no_mod_s)
      dot->mask = static_cast<unsigned char>(force_not_newline);
   else if (this->flags() & regbase::mod_s)
      dot->mask = static_cast<unsigned char>(force_newline);
   else
      dot->mask = static_cast<unsigned char>(dont_care);
   return true;
}

template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_open_paren()
{
   if (++m_position == m_end) {
      fail(regex_constants::error_paren, m_position - m_base);
      return false;
   }
   if (perl_extensions_allowed() && syntax_at(m_position) == regex_constants::syntax_question)
      return parse_perl_extension();

   std::uint32_t markid = 0;
   if (0 == (this->flags() & regbase::nosubs)) {
      markid = ++m_mark_count;
      if (this->flags() & regbase::save_subexpression_location)
         note_group_start(markid, static_cast<std::size_t>(m_position - m_base - 1));
   }
   re_brace* pb = static_cast<re_brace*>(this->append_state(syntax_element_startmark, sizeof(re_brace)));
   pb->index = static_cast<int>(markid);
   pb->icase = (this->flags() & regbase::icase) != 0;
   const std::ptrdiff_t last_paren_start = this->getoffset(pb);

   const std::ptrdiff_t last_alt_point = m_alt_insert_point;
   this->m_pdata->m_data.align();
   m_alt_insert_point = static_cast<std::ptrdiff_t>(this->m_pdata->m_data.size());

   const flag_type opts = this->flags();
   const bool old_case_change = m_has_case_change;
   m_has_case_change = false;
   const int mark_reset = m_mark_reset;
   m_mark_reset = -1;

   parse_all();
   if (!unwind_alts(last_paren_start))
      return false;
   if (m_has_case_change) {
      re_case* pc = static_cast<re_case*>(this->append_state(syntax_element_toggle_case, sizeof(re_case)));
      pc->icase = (opts & regbase::icase) != 0;
   }
   this->flags(opts);
   m_has_case_change = old_case_change;
   m_mark_reset = mark_reset;

   if (m_position == m_end) {
      fail(regex_constants::error_paren, m_end - m_base);
      return false;
   }
   if (markid && (this->flags() & regbase::save_subexpression_location))
      this->m_pdata->m_subs[markid - 1].second = static_cast<std::size_t>(m_position - m_base);
   ++m_position;
   pb = static_cast<re_brace*>(this->append_state(syntax_element_endmark, sizeof(re_brace)));
   pb->index = static_cast<int>(markid);
   pb->icase = (this->flags() & regbase::icase) != 0;

   m_paren_start = last_paren_start;
   m_alt_insert_point = last_alt_point;
   m_closed_switch = false;
   if (markid > 0 && markid <= 31)
      this->m_backrefs |= 1u << (markid - 1);
   return true;
}

// Entries are kept by group number, not by parenthesis: under branch reset
// several parentheses share one number, and the last one read wins.
template <class charT, class traits>
void basic_regex_parser<charT, traits>::note_group_start(std::uint32_t markid, std::size_t open_offset)
{
   std::vector<std::pair<std::size_t, std::size_t> >& subs = this->m_pdata->m_subs;
   if (subs.size() < markid)
      subs.resize(markid);
   subs[markid - 1] = std::pair<std::size_t, std::size_t>(open_offset, 0);
}

template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_alt()
{
   if ((!this->m_last_state || this->m_last_state->type == syntax_element_startmark) &&
       !empty_alternatives_allowed()) {
      fail(regex_constants::error_empty, m_position - m_base,
           "A regular expression can start with the alternation operator |.");
      return false;
   }
   if (m_max_mark < m_mark_count)
      m_max_mark = m_mark_count;
   if (m_mark_reset >= 0)
      m_mark_count = static_cast<std::uint32_t>(m_mark_reset);
   ++m_position;

   re_syntax_base* pj = this->append_state(syntax_element_jump, sizeof(re_jump));
   std::ptrdiff_t jump_offset = this->getoffset(pj);
   re_alt* palt = static_cast<re_alt*>(this->insert_state(m_alt_insert_point, syntax_element_alt, re_alt_size));
   jump_offset += re_alt_size;
   this->m_pdata->m_data.align();
   palt->alt.i = static_cast<std::ptrdiff_t>(this->m_pdata->m_data.size()) - this->getoffset(palt);
   m_alt_insert_point = static_cast<std::ptrdiff_t>(this->m_pdata->m_data.size());
   if (m_has_case_change) {
      re_case* pc = static_cast<re_case*>(this->append_state(syntax_element_toggle_case, sizeof(re_case)));
      pc->icase = this->m_icase;
   }
   m_alt_jumps.push_back(jump_offset);
   return true;
}

template <class charT, class traits>
bool basic_regex_parser<charT, traits>::unwind_alts(std::ptrdiff_t last_paren_start)
{
   if ((m_alt_insert_point == static_cast<std::ptrdiff_t>(this->m_pdata->m_data.size())) && !m_alt_jumps.empty() &&
       (m_alt_jumps.back() > last_paren_start) && !empty_alternatives_allowed()) {
      fail(regex_constants::error_empty, m_position - m_base,
           "Can't terminate a sub-expression with an alternation operator |.");
      return false;
   }
   while (!m_alt_jumps.empty() && (m_alt_jumps.back() > last_paren_start)) {
      const std::ptrdiff_t jump_offset = m_alt_jumps.back();
      m_alt_jumps.pop_back();
      this->m_pdata->m_data.align();
      re_jump* jmp = static_cast<re_jump*>(this->getaddress(jump_offset));
      // Something inserted in front of a pending jump would have moved it;
      // refuse rather than write a link into another node.
      if (jmp->type != syntax_element_jump) {
         fail(regex_constants::error_unknown, m_position - m_base,
              "Internal error: an alternation jump was displaced while compiling the expression.");
         return false;
      }
      jmp->alt.i = static_cast<std::ptrdiff_t>(this->m_pdata->m_data.size()) - jump_offset;
   }
   return true;
}

// ---------------------------------------------------------------- escapes

template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_basic_word_escape(bool negate)
{
   char_set_type char_set;
   if (negate)
      char_set.negate();
   char_set.add_class(this->m_word_mask);
   if (nullptr == this->append_set(char_set)) {
      fail(regex_constants::error_ctype, m_position - m_base);
      return false;
   }
   ++m_position;
   return true;
}

template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_basic_escape()
{
   if (++m_position == m_end) {
      fail(regex_constants::error_escape, m_position - m_base, "Escape sequence terminated prematurely.");
      return false;
   }
   const flag_type f = this->flags();
   const bool emacs = (f & regbase::emacs_ex) != 0;
   switch (escape_syntax_at(m_position)) {
   case regex_constants::syntax_open_mark:
      return parse_open_paren();
   case regex_constants::syntax_close_mark:
      return false;
   case regex_constants::syntax_plus:
      if (f & regbase::bk_plus_qm) {
         ++m_position;
         return parse_repeat(1);
      }
      return parse_literal();
   case regex_constants::syntax_question:
      if (f & regbase::bk_plus_qm) {
         ++m_position;
         return parse_repeat(0, 1);
      }
      return parse_literal();
   case regex_constants::syntax_or:
      if (f & regbase::bk_vbar)
         return parse_alt();
      return parse_literal();
   case regex_constants::syntax_open_brace:
      if (f & regbase::no_intervals)
         return parse_literal();
      ++m_position;
      return parse_repeat_range(true);
   case regex_constants::syntax_close_brace:
      if (f & regbase::no_intervals)
         return parse_literal();
      fail(regex_constants::error_brace, m_position - m_base,
           "Found a closing repetition operator } with no corresponding {.");
      return false;
   case regex_constants::syntax_digit:
      return parse_backref();
   case regex_constants::escape_type_word_assert:
      return emacs ? parse_anchor(syntax_element_word_boundary) : parse_literal();
   case regex_constants::escape_type_not_word_assert:
      return emacs ? parse_anchor(syntax_element_within_word) : parse_literal();
   case regex_constants::escape_type_left_word:
      return emacs ? parse_anchor(syntax_element_word_start) : parse_literal();
   case regex_constants::escape_type_right_word:
      return emacs ? parse_anchor(syntax_element_word_end) : parse_literal();
   case regex_constants::escape_type_start_buffer:
      return emacs ? parse_anchor(syntax_element_buffer_start) : parse_literal();
   case regex_constants::escape_type_end_buffer:
      return emacs ? parse_anchor(syntax_element_buffer_end) : parse_literal();
   default:
      break;
   }
   if (!emacs)
      return parse_literal();
   // The emacs escapes are recognised by the character itself.
   switch (static_cast<unsigned long>(set_code_unit(*m_position))) {
   case 'C':
   case 'c':
      fail(regex_constants::error_escape, m_position - m_base,
           "The \\c and \\C escape sequences are not supported by POSIX basic regular expressions: try the Perl "
           "syntax instead.");
      return false;
   case 's':
      return add_emacs_code(false);
   case 'S':
      return add_emacs_code(true);
   case 'w':
      return parse_basic_word_escape(false);
   case 'W':
      return parse_basic_word_escape(true);
   default:
      return parse_literal();
   }
}

// ---------------------------------------------------------------- repeats

// Wraps the last atom in rep ... jump, inserting the repeat node in front
// of the atom after the fact.  The atom is the group that closed last (its
// startmark is at m_paren_start), the last character of a literal run
// (split off into a node of its own), or the last node.  A possessive
// repeat is then wrapped once more in an independent group.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_repeat(std::uint32_t low, std::uint32_t high)
{
   bool greedy = true;
   bool possessive = false;
   if ((m_position != m_end) && perl_extensions_allowed()) {
      if (syntax_at(m_position) == regex_constants::syntax_question) {
         ++m_position;
         greedy = false;
      }
      if (perl_group() && (m_position != m_end) && (syntax_at(m_position) == regex_constants::syntax_plus)) {
         ++m_position;
         possessive = true;
      }
   }
   if (!this->m_last_state) {
      fail(regex_constants::error_badrepeat, m_position - m_base, "Nothing to repeat.");
      return false;
   }

   std::ptrdiff_t insert_point;
   switch (this->m_last_state->type) {
   case syntax_element_endmark:
      // A bare (?imsx) matches nothing, and a repeat that skipped it would
      // leave the matcher in the wrong case mode for what follows, which
      // was compiled in the new one: refused like the anchors below.
      if (m_closed_switch) {
         fail(regex_constants::error_badrepeat, m_position - m_base);
         return false;
      }
      insert_point = m_paren_start;
      break;
   case syntax_element_literal:
      if (static_cast<re_literal*>(this->m_last_state)->length > 1) {
         // Only the last character is repeated: it moves to a node of its
         // own.  It is stored already translated, so it is copied as is.
         re_literal* lit = static_cast<re_literal*>(this->m_last_state);
         const charT c = reinterpret_cast<charT*>(lit + 1)[lit->length - 1];
         --(lit->length);
         lit = static_cast<re_literal*>(this->append_state(syntax_element_literal, sizeof(re_literal) + sizeof(charT)));
         lit->length = 1;
         *reinterpret_cast<charT*>(lit + 1) = c;
      }
      insert_point = this->getoffset(this->m_last_state);
      break;
   case syntax_element_startmark:
   case syntax_element_start_line:
   case syntax_element_end_line:
   case syntax_element_word_boundary:
   case syntax_element_within_word:
   case syntax_element_word_start:
   case syntax_element_word_end:
   case syntax_element_buffer_start:
   case syntax_element_buffer_end:
   case syntax_element_jump:
   case syntax_element_alt:
   case syntax_element_soft_buffer_end:
   case syntax_element_restart_continue:
   case syntax_element_backstep:
   case syntax_element_toggle_case: // an option switch opens the alternative or group
      fail(regex_constants::error_badrepeat, m_position - m_base);
      return false;
   default:
      insert_point = this->getoffset(this->m_last_state);
      break;
   }

   re_repeat* rep =
      static_cast<re_repeat*>(this->insert_state(insert_point, syntax_element_rep, re_repeater_size));
   rep->min = low;
   rep->max = high;
   rep->greedy = greedy;
   rep->leading = false;
   const std::ptrdiff_t rep_off = this->getoffset(rep);
   re_jump* back = static_cast<re_jump*>(this->append_state(syntax_element_jump, sizeof(re_jump)));
   back->alt.i = rep_off - this->getoffset(back);
   this->m_pdata->m_data.align();
   // Appending may have moved the storage.
   rep = static_cast<re_repeat*>(this->getaddress(rep_off));
   rep->alt.i = static_cast<std::ptrdiff_t>(this->m_pdata->m_data.size()) - rep_off;
   if (!possessive)
      return true;

   if ((m_position != m_end)) {
      const regex_constants::syntax_type t = syntax_at(m_position);
      if ((t == regex_constants::syntax_star) || (t == regex_constants::syntax_plus) ||
          (t == regex_constants::syntax_question)) {
         fail(regex_constants::error_badrepeat, m_position - m_base);
         return false;
      }
   }
   const bool case_mode = (this->flags() & regbase::icase) != 0;
   re_brace* pb = static_cast<re_brace*>(this->insert_state(insert_point, syntax_element_startmark, sizeof(re_brace)));
   pb->index = group_independent;
   pb->icase = case_mode;
   const std::ptrdiff_t jump_off = insert_point + static_cast<std::ptrdiff_t>(sizeof(re_brace));
   this->insert_state(jump_off, syntax_element_jump, re_jump_size);
   this->m_pdata->m_data.align();
   static_cast<re_jump*>(this->getaddress(jump_off))->alt.i =
      static_cast<std::ptrdiff_t>(this->m_pdata->m_data.size()) - jump_off;
   pb = static_cast<re_brace*>(this->append_state(syntax_element_endmark, sizeof(re_brace)));
   pb->index = group_independent;
   pb->icase = case_mode;
   // The wrapper is now the group that closed last: a brace repeat right
   // after it (a*+{2}) repeats the whole wrapper, as (?>a*){2} would.
   m_paren_start = insert_point;
   return true;
}

// Reads {m}, {m,} or {m,n} (\{ ... \} in the basic group) with `m_position`
// just after the opening brace, then hands the bounds to parse_repeat.
// White space may surround the numbers in every syntax.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_repeat_range(bool isbasic)
{
   skip_repeat_space();
   if (m_position == m_end)
      return fail_repeat_brace();
   const int min = this->m_traits.toi(m_position, m_end, 10);
   skip_repeat_space();
   if (min < 0) {
      fail(regex_constants::error_badbrace, m_position - m_base);
      return false;
   }
   if (m_position == m_end)
      return fail_repeat_brace();
   std::uint32_t max = static_cast<std::uint32_t>(min);
   const charT* max_start = m_position;
   if (syntax_at(m_position) == regex_constants::syntax_comma) {
      ++m_position;
      skip_repeat_space();
      if (m_position == m_end)
         return fail_repeat_brace();
      max_start = m_position;
      const int v = this->m_traits.toi(m_position, m_end, 10);
      if (v >= 0) {
         max = static_cast<std::uint32_t>(v);
      } else if (syntax_at(m_position) == regex_constants::syntax_digit) {
         // Digits that do not make a number (too large for toi) are no
         // bound at all, not the absence of one.
         fail(regex_constants::error_badbrace, m_position - m_base);
         return false;
      } else {
         max = repeat_unbounded;
      }
   }
   skip_repeat_space();
   if (m_position == m_end)
      return fail_repeat_brace();
   if (isbasic) {
      if (syntax_at(m_position) != regex_constants::syntax_escape)
         return fail_repeat_brace();
      if (++m_position == m_end)
         return fail_repeat_brace();
   }
   if (syntax_at(m_position) != regex_constants::syntax_close_brace)
      return fail_repeat_brace();
   ++m_position;
   if (static_cast<std::uint32_t>(min) > max) {
      // Reported at the upper bound, wherever spaces or the basic group's
      // backslash put it.
      fail(regex_constants::error_badbrace, max_start - m_base);
      return false;
   }
   return parse_repeat(static_cast<std::uint32_t>(min), max);
}

template <class charT, class traits>
void basic_regex_parser<charT, traits>::skip_repeat_space()
{
   while ((m_position != m_end) && this->m_traits.isctype(*m_position, this->m_mask_space))
      ++m_position;
}

template <class charT, class traits>
bool basic_regex_parser<charT, traits>::fail_repeat_brace()
{
   fail(regex_constants::error_brace, m_position - m_base, "Missing } in quantified repetition.");
   return false;
}

// Escapes of the Perl group.  What follows a backslash is decided by its
// escape syntax type; \v, \g, \k, \K and \R keep their Perl meaning only
// while Perl extensions are on, and are class escapes (so, failing a class
// of that name, the letter itself) otherwise.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_extended_escape()
{
   if (++m_position == m_end) {
      fail(regex_constants::error_escape, m_position - m_base, "Escape sequence terminated prematurely.");
      return false;
   }
   const bool perl_ex = 0 == (this->flags() & regbase::no_perl_ex);
   switch (escape_syntax_at(m_position)) {
   case regex_constants::syntax_digit:
      return parse_backref();
   case regex_constants::escape_type_word_assert:
      return parse_anchor(syntax_element_word_boundary);
   case regex_constants::escape_type_not_word_assert:
      return parse_anchor(syntax_element_within_word);
   case regex_constants::escape_type_left_word:
      return parse_anchor(syntax_element_word_start);
   case regex_constants::escape_type_right_word:
      return parse_anchor(syntax_element_word_end);
   case regex_constants::escape_type_start_buffer:
      return parse_anchor(syntax_element_buffer_start);
   case regex_constants::escape_type_end_buffer:
      return parse_anchor(syntax_element_buffer_end);
   case regex_constants::escape_type_Z:
      return parse_anchor(syntax_element_soft_buffer_end);
   case regex_constants::escape_type_G:
      return parse_anchor(syntax_element_restart_continue);
   case regex_constants::escape_type_X:
      return parse_anchor(syntax_element_combining);
   case regex_constants::escape_type_C:
      return parse_match_any();
   case regex_constants::escape_type_Q:
      return parse_QE();
   case regex_constants::escape_type_class:
      return parse_class_escape(false);
   case regex_constants::escape_type_not_class:
      return parse_class_escape(true);
   case regex_constants::escape_type_property:
      return parse_property_escape(false);
   case regex_constants::escape_type_not_property:
      return parse_property_escape(true);
   case regex_constants::escape_type_control_v:
      if (perl_ex)
         return parse_class_escape(false);
      break;
   case regex_constants::escape_type_extended_backref:
      return perl_ex ? parse_extended_backref() : parse_class_escape(false);
   case regex_constants::escape_type_reset_start_mark:
      if (perl_ex) {
         re_brace* pb = static_cast<re_brace*>(this->append_state(syntax_element_startmark, sizeof(re_brace)));
         pb->index = group_reset_start;
         pb->icase = this->m_icase;
         this->m_pdata->m_data.align();
         ++m_position;
         return true;
      }
      return parse_class_escape(false);
   case regex_constants::escape_type_line_ending:
      return perl_ex ? parse_line_ending_escape() : parse_class_escape(false);
   default:
      break;
   }
   this->append_literal(unescape_character());
   return true;
}

// \d, \W and the like: a set of the class named by the escaped letter, or
// the letter itself when no class has that name.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_class_escape(bool negate)
{
   const char_class_type m = this->m_traits.lookup_classname(m_position, m_position + 1);
   if (0 == m) {
      this->append_literal(unescape_character());
      return true;
   }
   char_set_type char_set;
   if (negate)
      char_set.negate();
   char_set.add_class(m);
   if (nullptr == this->append_set(char_set)) {
      fail(regex_constants::error_ctype, m_position - m_base);
      return false;
   }
   ++m_position;
   return true;
}

// \pL, \p{name} and their negations \P: like a class escape, but an
// unknown name is an error.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_property_escape(bool negate)
{
   char_class_type m;
   if (!parse_property_name(m, negate))
      return false;
   char_set_type char_set;
   if (negate)
      char_set.negate();
   char_set.add_class(m);
   if (nullptr == this->append_set(char_set)) {
      fail(regex_constants::error_ctype, m_position - m_base);
      return false;
   }
   return true;
}

// The name after \p or \P (m_position at the letter), one character or
// braced; steps past it.  False after a failure.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_property_name(char_class_type& m, bool& negate)
{
   if (++m_position == m_end) {
      fail(regex_constants::error_escape, m_position - m_base, "Incomplete property escape found.");
      return false;
   }
   const charT* name_first = m_position;
   const charT* name_last;
   if (syntax_at(m_position) == regex_constants::syntax_open_brace) {
      name_first = ++m_position;
      while (m_position != m_end && syntax_at(m_position) != regex_constants::syntax_close_brace)
         ++m_position;
      if (m_position == m_end) {
         fail(regex_constants::error_escape, m_position - m_base, "Closing } missing from property escape sequence.");
         return false;
      }
      name_last = m_position++;
   } else {
      name_last = ++m_position;
   }
   if constexpr (has_lookup_property<traits>::value)
      m = this->m_traits.lookup_property(name_first, name_last, negate);
   else
      m = this->m_traits.lookup_classname(name_first, name_last);
   if (0 == m) {
      fail(regex_constants::error_ctype, m_position - m_base,
           "Escape sequence was neither a valid property nor a valid character class name.");
      return false;
   }
   return true;
}

// Whether a back-reference may name group n: it must exist and be closed.
// Groups 1 to 31 are told by the 32-bit m_backrefs; a larger number is
// accepted once the builder has written that group's end mark.  Numbers
// from first_name_hash on cannot name a group at all: a back-reference node reads
// them as name hashes.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::group_closed(long long n) const
{
   if (n >= 1 && n <= 31)
      return 0 != (this->m_backrefs & (1u << (n - 1)));
   if (n < 1 || n >= first_name_hash)
      return false;
   return this->end_mark_written(static_cast<int>(n));
}

template <class charT, class traits>
bool basic_regex_parser<charT, traits>::append_backref(int index)
{
   re_brace* pb = static_cast<re_brace*>(this->append_state(syntax_element_backref, sizeof(re_brace)));
   pb->index = index;
   pb->icase = this->m_icase;
   return true;
}

// \1 to \9 (one digit only); \0, and any digit under no_bk_refs, start an
// octal escape instead.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_backref()
{
   const charT* pc = m_position;
   const int i = this->m_traits.toi(pc, pc + 1, 10);
   if (i <= 0 || (perl_group() && (this->flags() & regbase::no_bk_refs))) {
      this->append_literal(unescape_character());
      return true;
   }
   if (!group_closed(i)) {
      --m_position;
      fail(regex_constants::error_backref, m_position - m_base);
      return false;
   }
   ++m_position;
   return append_backref(i);
}

// \g and \k: a number (relative with a leading -), or a name when the
// reference is delimited by {}, <> or ''.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_extended_backref()
{
   static const char incomplete[] = "Incomplete \\g escape found.";
   if (++m_position == m_end) {
      fail(regex_constants::error_escape, m_position - m_base, incomplete);
      return false;
   }
   // Which closing delimiter the reference needs, if any.
   enum { none, brace, angle, quote } delimiter = none;
   if (syntax_at(m_position) == regex_constants::syntax_open_brace)
      delimiter = brace;
   else if (escape_syntax_at(m_position) == regex_constants::escape_type_left_word)
      delimiter = angle;
   else if (escape_syntax_at(m_position) == regex_constants::escape_type_end_buffer)
      delimiter = quote;
   const auto closes = [&](const charT* p) {
      switch (delimiter) {
      case brace:
         return syntax_at(p) == regex_constants::syntax_close_brace;
      case angle:
         return escape_syntax_at(p) == regex_constants::escape_type_right_word;
      case quote:
         return escape_syntax_at(p) == regex_constants::escape_type_end_buffer;
      default:
         return false;
      }
   };
   if (delimiter != none && ++m_position == m_end) {
      fail(regex_constants::error_escape, m_position - m_base, incomplete);
      return false;
   }
   bool relative = false;
   if (*m_position == static_cast<charT>(45)) {
      relative = true;
      if (++m_position == m_end) {
         fail(regex_constants::error_escape, m_position - m_base, incomplete);
         return false;
      }
   }
   const charT* pc = m_position;
   long long i = this->m_traits.toi(pc, m_end, 10);
   if (i < 0 && delimiter != none) {
      while (pc != m_end && !closes(pc))
         ++pc;
      i = hash_value_from_capture_name(m_position, pc);
      m_position = pc;
      // A hash names the groups that bear it; relative names mean nothing.
      const int id = relative ? -1 : this->m_pdata->get_id(static_cast<int>(i));
      if (id <= 0 || !group_closed(id)) {
         fail(regex_constants::error_backref, m_position - m_base);
         return false;
      }
   } else {
      if (i >= 0 && relative)
         i = static_cast<long long>(m_mark_count) - i + 1;
      if (i < 0 || !group_closed(i)) {
         fail(regex_constants::error_backref, m_position - m_base);
         return false;
      }
      m_position = pc;
   }
   append_backref(static_cast<int>(i));
   if (delimiter != none) {
      if (m_position == m_end || !closes(m_position)) {
         fail(regex_constants::error_escape, m_position - m_base, incomplete);
         return false;
      }
      ++m_position;
   }
   return true;
}

// \R: the traits' text for "any line ending", parsed in place of the
// escape.  It is parsed without free spacing, newline alternation and
// no_escape_in_lists, whatever the pattern's flags: the first two would
// read its CR and LF as syntax, the last its \x{2028} (wide text) as six
// characters of a set.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_line_ending_escape()
{
   const charT* const saved_base = m_base;
   const charT* const saved_end = m_end;
   const charT* const after = m_position + 1;
   const flag_type saved_flags = this->flags();
   this->flags(saved_flags &
               ~static_cast<flag_type>(regbase::mod_x | regbase::newline_alt | regbase::no_escape_in_lists));
   m_base = m_position = get_escape_R_string<charT>();
   m_end = m_base + this->m_traits.length(m_base);
   const bool result = parse_all();
   this->flags(saved_flags);
   m_base = saved_base;
   m_end = saved_end;
   // After an error recorded under no_except the parse stops here, as after
   // any other error.
   if (this->m_pdata->m_status) {
      m_position = m_end;
      return false;
   }
   m_position = after;
   return result;
}

// \Q...\E: everything up to \E (or to the end) is literal, one literal
// node, so a following repeat takes its last character only.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_QE()
{
   const charT* const start = ++m_position;
   const charT* end;
   for (;;) {
      while (m_position != m_end && syntax_at(m_position) != regex_constants::syntax_escape)
         ++m_position;
      if (m_position == m_end) {
         end = m_end;
         break;
      }
      if (++m_position == m_end) {
         fail(regex_constants::error_escape, m_position - m_base, "Unterminated \\Q...\\E sequence.");
         return false;
      }
      if (escape_syntax_at(m_position) == regex_constants::escape_type_E) {
         end = m_position - 1;
         ++m_position;
         break;
      }
   }
   for (const charT* p = start; p != end; ++p)
      this->append_literal(*p);
   return true;
}

// Reports an error of the escape that began at the backslash `escape`.
template <class charT, class traits>
charT basic_regex_parser<charT, traits>::fail_escape(const charT* escape, regex_constants::error_type code,
                                                     const char* message)
{
   m_position = escape;
   if (message)
      fail(code, m_position - m_base, message);
   else
      fail(code, m_position - m_base);
   return charT(0);
}

template <class charT, class traits>
charT basic_regex_parser<charT, traits>::unescape_character()
{
   if (m_position == m_end) {
      fail(regex_constants::error_escape, m_position - m_base, "Escape sequence terminated prematurely.");
      return charT(0);
   }
   const charT* const escape = m_position - 1;
   charT result;
   switch (escape_syntax_at(m_position)) {
   case regex_constants::escape_type_control_a:
      result = charT(7);
      break;
   case regex_constants::escape_type_e:
      result = charT(27);
      break;
   case regex_constants::escape_type_control_f:
      result = charT(12);
      break;
   case regex_constants::escape_type_control_n:
      result = charT(10);
      break;
   case regex_constants::escape_type_control_r:
      result = charT(13);
      break;
   case regex_constants::escape_type_control_t:
      result = charT(9);
      break;
   case regex_constants::escape_type_control_v:
      result = charT(11);
      break;
   case regex_constants::escape_type_word_assert:
      result = charT(8);
      break;
   case regex_constants::escape_type_ascii_control: {
      if (++m_position == m_end)
         return fail_escape(escape, regex_constants::error_escape, "ASCII escape sequence terminated prematurely.");
      // The remainder keeps the sign of the value; narrow characters count
      // as signed, as on the platforms we build for.
      const long v = sizeof(charT) == 1 ? static_cast<long>(static_cast<signed char>(*m_position))
                                        : static_cast<long>(*m_position);
      result = static_cast<charT>(v % 32);
      break;
   }
   case regex_constants::escape_type_hex:
      return unescape_hex(escape);
   case regex_constants::syntax_digit:
      return unescape_octal(escape);
   case regex_constants::escape_type_named_char:
      return unescape_named(escape);
   default:
      result = *m_position;
      break;
   }
   ++m_position;
   return result;
}

// \xHH (one or two digits) or \x{H...}.  The braced form takes any value
// of the character type: up to 127 for char, 65535 for a 16-bit wchar_t,
// and the full positive range of a 32-bit one.
template <class charT, class traits>
charT basic_regex_parser<charT, traits>::unescape_hex(const charT* escape)
{
   if (++m_position == m_end)
      return fail_escape(escape, regex_constants::error_escape, "Hexadecimal escape sequence terminated prematurely.");
   if (syntax_at(m_position) == regex_constants::syntax_open_brace) {
      if (++m_position == m_end)
         return fail_escape(escape, regex_constants::error_escape, "Missing } in hexadecimal escape sequence.");
      const charT* pc = m_position;
      const long long i = this->m_traits.toi(pc, m_end, 16);
      if (pc == m_end || i < 0 || i > static_cast<long long>(std::numeric_limits<charT>::max()) ||
          syntax_at(pc) != regex_constants::syntax_close_brace)
         return fail_escape(escape, regex_constants::error_badbrace, "Hexadecimal escape sequence was invalid.");
      m_position = pc + 1;
      return static_cast<charT>(i);
   }
   const charT* pc = m_position;
   const charT* const limit = (m_end - m_position > 2) ? m_position + 2 : m_end;
   const int i = this->m_traits.toi(pc, limit, 16);
   if (i < 0 || i > 0xFF)
      return fail_escape(escape, regex_constants::error_escape, "Escape sequence did not encode a valid character.");
   m_position = pc;
   return static_cast<charT>(i);
}

// \0 followed by up to three more octal digits; narrow characters keep the
// low 8 bits of the value.
template <class charT, class traits>
charT basic_regex_parser<charT, traits>::unescape_octal(const charT* escape)
{
   const charT* pc = m_position;
   if (0 != this->m_traits.toi(pc, pc + 1, 8))
      return fail_escape(escape, regex_constants::error_escape, "Invalid octal escape sequence.");
   pc = m_position;
   const charT* const limit = (m_end - m_position > 4) ? m_position + 4 : m_end;
   const int i = this->m_traits.toi(pc, limit, 8);
   if (i < 0)
      return fail_escape(escape, regex_constants::error_escape, "Octal escape sequence is invalid.");
   m_position = pc;
   if (sizeof(charT) == 1)
      return static_cast<charT>(static_cast<unsigned char>(i & 0xFF));
   return static_cast<charT>(i);
}

// \N{name}: a collating element name that stands for one character.
template <class charT, class traits>
charT basic_regex_parser<charT, traits>::unescape_named(const charT* escape)
{
   if (++m_position == m_end || syntax_at(m_position) != regex_constants::syntax_open_brace)
      return fail_escape(escape, regex_constants::error_escape, nullptr);
   const charT* const name_first = ++m_position;
   while (m_position != m_end && syntax_at(m_position) != regex_constants::syntax_close_brace)
      ++m_position;
   if (m_position == m_end)
      return fail_escape(escape, regex_constants::error_escape, nullptr);
   const string_type s = this->m_traits.lookup_collatename(name_first, m_position);
   ++m_position;
   if (s.empty())
      return fail_escape(escape, regex_constants::error_collate, nullptr);
   if (s.size() > 1)
      return fail_escape(escape, regex_constants::error_escape, nullptr);
   return s[0];
}

// ------------------------------------------------------ bracket expressions
//
// A bracket expression is read element by element into a basic_char_set
// and compiled by the builder when its closing ] is reached.  Every step
// that moves forward checks for the end of the pattern before it looks at
// the next character: a set cut short anywhere is an error, never a read
// past the pattern.

template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_set()
{
   static const char incomplete[] = "Character set declaration starting with [ terminated prematurely - either no ] "
                                    "was found or the set had no content.";
   if (++m_position == m_end) {
      fail(regex_constants::error_brack, m_position - m_base, incomplete);
      return false;
   }
   char_set_type char_set;
   const charT* const base = m_position;
   const charT* item_base = m_position;
   while (m_position != m_end) {
      switch (syntax_at(m_position)) {
      case regex_constants::syntax_open_set:
         // False: an error, or a word assertion that replaces the set.
         if (!parse_inner_set(char_set))
            return true;
         break;
      case regex_constants::syntax_caret:
         if (m_position == base) {
            char_set.negate();
            item_base = ++m_position;
         } else {
            parse_set_literal(char_set);
         }
         break;
      case regex_constants::syntax_close_set:
         if (m_position == item_base) {
            parse_set_literal(char_set);
            break;
         }
         ++m_position;
         if (nullptr == this->append_set(char_set)) {
            fail(regex_constants::error_ctype, m_position - m_base);
            return false;
         }
         return true;
      case regex_constants::syntax_escape:
         // Traits with property names of their own (the Unicode traits)
         // take \p and \P in sets too.
         if constexpr (has_lookup_property<traits>::value) {
            const regex_constants::escape_syntax_type t =
               m_position + 1 != m_end ? escape_syntax_at(m_position + 1) : 0;
            if (t == regex_constants::escape_type_property || t == regex_constants::escape_type_not_property) {
               ++m_position;
               bool negate = t == regex_constants::escape_type_not_property;
               char_class_type m;
               if (!parse_property_name(m, negate))
                  return false;
               if (negate)
                  char_set.add_negated_class(m);
               else
                  char_set.add_class(m);
               break;
            }
         }
         // Class escapes work whatever no_escape_in_lists says.
         if (!parse_set_class_escape(char_set))
            parse_set_literal(char_set);
         break;
      default:
         parse_set_literal(char_set);
         break;
      }
   }
   if (0 == this->m_pdata->m_status)
      fail(regex_constants::error_brack, m_position - m_base, incomplete);
   return false;
}

// At a backslash inside a set: adds \d, \S and the like as a class and
// steps past them; false (nothing read) for any other escape.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_set_class_escape(char_set_type& char_set)
{
   const charT* const letter = m_position + 1;
   if (letter == m_end)
      return false;
   const regex_constants::escape_syntax_type t = escape_syntax_at(letter);
   if (t != regex_constants::escape_type_class && t != regex_constants::escape_type_not_class)
      return false;
   const char_class_type m = this->m_traits.lookup_classname(letter, letter + 1);
   if (0 == m)
      return false;
   if (t == regex_constants::escape_type_class)
      char_set.add_class(m);
   else
      char_set.add_negated_class(m);
   m_position = letter + 1;
   return true;
}

// [:class:], [=equiv=], or a [ that is an ordinary element.  [[:<:]] and
// [[:>:]] are word assertions: the set they stand in is dropped, and with
// it any negation written before them, which nothing could apply to.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_inner_set(char_set_type& char_set)
{
   static const char incomplete[] = "Character class declaration starting with [ terminated prematurely - either no "
                                    "] was found or the set had no content.";
   const charT* const open = m_position;
   if (++m_position == m_end) {
      fail(regex_constants::error_brack, m_position - m_base, incomplete);
      return false;
   }
   const regex_constants::syntax_type kind = syntax_at(m_position);
   if ((kind != regex_constants::syntax_colon && kind != regex_constants::syntax_equal) ||
       (kind == regex_constants::syntax_colon &&
        (this->flags() & (regbase::main_option_type | regbase::no_char_classes)) ==
           (regbase::basic_syntax_group | regbase::no_char_classes))) {
      // [. is read by get_next_set_literal, anything else is a plain [.
      m_position = open;
      parse_set_literal(char_set);
      return true;
   }

   // The name between the two delimiters, at least one character long,
   // and the closing ] right after them.
   const charT* name_first = ++m_position;
   if (m_position == m_end || ++m_position == m_end) {
      fail(regex_constants::error_brack, m_position - m_base, incomplete);
      return false;
   }
   while (m_position != m_end && syntax_at(m_position) != kind)
      ++m_position;
   const charT* const name_last = m_position;
   if (m_position == m_end || ++m_position == m_end ||
       syntax_at(m_position) != regex_constants::syntax_close_set) {
      fail(regex_constants::error_brack, m_position - m_base, incomplete);
      return false;
   }

   if (kind == regex_constants::syntax_equal) {
      const string_type s = this->m_traits.lookup_collatename(name_first, name_last);
      if (s.empty() || s.size() > 2) {
         fail(regex_constants::error_collate, name_first - m_base);
         return false;
      }
      char_set.add_equivalent(digraph<charT>(s[0], s.size() > 1 ? s[1] : charT(0)));
      ++m_position;
      return true;
   }

   const bool one_character = name_last - name_first == 1;
   bool negated = false;
   if (syntax_at(name_first) == regex_constants::syntax_caret) {
      negated = true;
      ++name_first;
   }
   const char_class_type m = this->m_traits.lookup_classname(name_first, name_last);
   if (m) {
      if (negated)
         char_set.add_negated_class(m);
      else
         char_set.add_class(m);
      ++m_position;
      return true;
   }
   const regex_constants::escape_syntax_type e = escape_syntax_at(name_first);
   if (char_set.empty() && one_character && !negated &&
       (e == regex_constants::escape_type_left_word || e == regex_constants::escape_type_right_word)) {
      // The set's own ] must follow; at the end the set is cut short.
      if (m_position + 1 == m_end) {
         m_position = m_end;
         fail(regex_constants::error_brack, m_position - m_base,
              "Character set declaration starting with [ terminated prematurely - either no ] was found or the set "
              "had no content.");
         return false;
      }
      if (syntax_at(m_position + 1) == regex_constants::syntax_close_set) {
         m_position += 2;
         this->append_state(e == regex_constants::escape_type_left_word ? syntax_element_word_start
                                                                        : syntax_element_word_end);
         return false;
      }
   }
   fail(regex_constants::error_ctype, name_first - m_base);
   return false;
}

// One element, or a range of two.
template <class charT, class traits>
void basic_regex_parser<charT, traits>::parse_set_literal(char_set_type& char_set)
{
   const digraph<charT> start = get_next_set_literal(char_set);
   if (this->m_pdata->m_status)
      return;
   if (m_position == m_end) {
      fail(regex_constants::error_brack, m_position - m_base);
      return;
   }
   if (syntax_at(m_position) != regex_constants::syntax_dash) {
      char_set.add_single(start);
      return;
   }
   if (++m_position == m_end) {
      fail(regex_constants::error_brack, m_position - m_base);
      return;
   }
   if (syntax_at(m_position) == regex_constants::syntax_close_set) {
      // A dash before the closing ] is an element of its own, read next.
      --m_position;
      char_set.add_single(start);
      return;
   }
   const digraph<charT> end = get_next_set_literal(char_set);
   if (this->m_pdata->m_status)
      return;
   char_set.add_range(start, end);
   if (m_position != m_end && syntax_at(m_position) == regex_constants::syntax_dash) {
      if (++m_position == m_end) {
         fail(regex_constants::error_brack, m_position - m_base);
         return;
      }
      if (syntax_at(m_position) == regex_constants::syntax_close_set) {
         --m_position;
         return;
      }
      fail(regex_constants::error_range, m_position - m_base);
   }
}

template <class charT, class traits>
digraph<charT> basic_regex_parser<charT, traits>::get_next_set_literal(char_set_type& char_set)
{
   digraph<charT> result;
   switch (syntax_at(m_position)) {
   case regex_constants::syntax_escape:
      if (this->flags() & regbase::no_escape_in_lists) {
         result = digraph<charT>(*m_position++);
         break;
      }
      ++m_position;
      result = unescape_character();
      break;
   case regex_constants::syntax_dash:
      // Only first in the set or last before the ] is a dash an element.
      if (!char_set.empty()) {
         if (++m_position == m_end) {
            fail(regex_constants::error_brack, m_position - m_base);
            return result;
         }
         if (syntax_at(m_position) != regex_constants::syntax_close_set) {
            fail(regex_constants::error_range, m_position - m_base);
            return result;
         }
         --m_position;
      }
      result = digraph<charT>(*m_position++);
      break;
   case regex_constants::syntax_open_set:
      if (++m_position == m_end) {
         fail(regex_constants::error_collate, m_position - m_base);
         return result;
      }
      if (syntax_at(m_position) != regex_constants::syntax_dot) {
         --m_position;
         result = digraph<charT>(*m_position++);
         break;
      }
      return parse_collating_element();
   default:
      result = digraph<charT>(*m_position++);
      break;
   }
   return result;
}

// [.name.], at the dot: a named collating element of one or two
// characters.
template <class charT, class traits>
digraph<charT> basic_regex_parser<charT, traits>::parse_collating_element()
{
   if (++m_position == m_end) {
      fail(regex_constants::error_collate, m_position - m_base);
      return digraph<charT>();
   }
   const charT* const name_first = m_position;
   const charT* name_last = nullptr;
   if (++m_position != m_end) {
      while (m_position != m_end && syntax_at(m_position) != regex_constants::syntax_dot)
         ++m_position;
      name_last = m_position;
   }
   if (m_position == m_end || ++m_position == m_end || syntax_at(m_position) != regex_constants::syntax_close_set) {
      fail(regex_constants::error_collate, name_first - m_base);
      return digraph<charT>();
   }
   ++m_position;
   const string_type s = this->m_traits.lookup_collatename(name_first, name_last);
   if (s.empty() || s.size() > 2) {
      fail(regex_constants::error_collate, name_first - m_base);
      return digraph<charT>();
   }
   return digraph<charT>(s[0], s.size() > 1 ? s[1] : charT(0));
}

// ------------------------------------------------------- the (?...) forms
//
// A (?...) group saves the enclosing parser state when it opens
// (open_perl_group) and puts it back when it closes (close_perl_group), so
// options set inside, a branch-reset count and the alternation insertion
// point never leak out of it.  The forms differ only in what comes between:
// a jump (and a backstep) for look-arounds, a name, a condition, a
// recursion node, or option letters.  Failures are reported at the nearest
// opening parenthesis before the point of failure, the start of the
// construct the writer has to look at.

template <class charT, class traits>
bool basic_regex_parser<charT, traits>::fail_at_open_mark(regex_constants::error_type code,
                                                          const std::string& message)
{
   // Strictly before: the character that failed is never the mark itself.
   const charT* p = m_position;
   while (p != m_base) {
      --p;
      if (syntax_at(p) == regex_constants::syntax_open_mark)
         break;
   }
   m_position = p;
   fail(code, p - m_base, message);
   return false;
}

template <class charT, class traits>
bool basic_regex_parser<charT, traits>::fail_at_open_mark()
{
   return fail_at_open_mark(regex_constants::error_perl_extension,
                            this->m_traits.error_string(regex_constants::error_perl_extension));
}

template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_perl_extension()
{
   const std::size_t open_offset = static_cast<std::size_t>(m_position - m_base) - 1;
   if (++m_position == m_end)
      return fail_at_open_mark();
   if (syntax_at(m_position) == regex_constants::syntax_hash) {
      // A comment leaves no node; an unterminated one runs to the end.
      const charT* const from = m_position - 2;
      while (m_position != m_end && syntax_at(m_position++) != regex_constants::syntax_close_mark) {
      }
      this->m_pdata->m_ignored_len += m_position - from;
      return true;
   }

   perl_group_state g;
   open_perl_group(g);
   bool ok = true;
   switch (syntax_at(m_position)) {
   case regex_constants::syntax_or:
      m_mark_reset = static_cast<int>(m_mark_count);
      ++m_position;
      break;
   case regex_constants::syntax_colon:
      ++m_position;
      break;
   case regex_constants::syntax_equal:
      g.markid = group_assert_positive;
      ++m_position;
      open_assertion(g, false);
      break;
   case regex_constants::syntax_not:
      g.markid = group_assert_negative;
      ++m_position;
      open_assertion(g, false);
      break;
   case regex_constants::escape_type_right_word:
      g.markid = group_independent;
      ++m_position;
      open_assertion(g, false);
      break;
   case regex_constants::escape_type_left_word:
      if (++m_position == m_end)
         return fail_at_open_mark();
      if (syntax_at(m_position) == regex_constants::syntax_equal ||
          syntax_at(m_position) == regex_constants::syntax_not) {
         g.markid = syntax_at(m_position) == regex_constants::syntax_equal ? group_assert_positive
                                                                           : group_assert_negative;
         ++m_position;
         open_assertion(g, true);
      } else {
         --m_position;
         ok = parse_named_group(g, charT('>'), open_offset);
      }
      break;
   case regex_constants::escape_type_end_buffer:
      ok = parse_named_group(g, charT('\''), open_offset);
      break;
   case regex_constants::syntax_open_mark:
      g.markid = group_conditional;
      ok = parse_condition();
      break;
   case regex_constants::syntax_plus: {
      ++m_position;
      const int n = this->m_traits.toi(m_position, m_end, 10);
      // The target must stay an int, like every group number.
      if (n < 1 || m_position == m_end || syntax_at(m_position) != regex_constants::syntax_close_mark ||
          static_cast<long long>(n) + m_mark_count > INT_MAX)
         return fail_at_open_mark(regex_constants::error_perl_extension,
                                  "An invalid or unterminated recursive sub-expression.");
      append_recursion(g, static_cast<std::ptrdiff_t>(n + static_cast<long long>(m_mark_count)));
      break;
   }
   case regex_constants::syntax_dash: {
      const charT* dash = m_position;
      ++m_position;
      const int n = this->m_traits.toi(m_position, m_end, 10);
      if (n < 1) {
         m_position = dash;
         ok = parse_inline_options(g);
         break;
      }
      const long long target = static_cast<long long>(m_mark_count) - n + 1;
      if (target < 1)
         return fail_at_open_mark(regex_constants::error_perl_extension,
                                  "An invalid or unterminated recursive sub-expression.");
      append_recursion(g, static_cast<std::ptrdiff_t>(target));
      break;
   }
   case regex_constants::syntax_digit: {
      const int n = this->m_traits.toi(m_position, m_end, 10);
      if (n < 0 || m_position == m_end || syntax_at(m_position) != regex_constants::syntax_close_mark)
         return fail_at_open_mark(
            regex_constants::error_perl_extension,
            "The recursive sub-expression refers to an invalid marking group, or is unterminated.");
      append_recursion(g, n);
      break;
   }
   case regex_constants::syntax_close_mark:
      return fail_at_open_mark();
   default:
      ok = parse_raw_extension(g);
      break;
   }
   if (!ok)
      return false;
   static_cast<re_brace*>(this->getaddress(g.last_paren_start))->index = g.markid;
   return close_perl_group(g);
}

template <class charT, class traits>
void basic_regex_parser<charT, traits>::open_perl_group(perl_group_state& g)
{
   re_brace* pb = static_cast<re_brace*>(this->append_state(syntax_element_startmark, sizeof(re_brace)));
   pb->index = 0;
   pb->icase = (this->flags() & regbase::icase) != 0;
   g.markid = 0;
   g.jump_offset = 0;
   g.last_paren_start = this->getoffset(pb);
   g.last_alt_point = m_alt_insert_point;
   this->m_pdata->m_data.align();
   m_alt_insert_point = g.expected_alt_point = static_cast<std::ptrdiff_t>(this->m_pdata->m_data.size());
   g.restore_flags = true;
   g.old_flags = this->flags();
   g.old_case_change = m_has_case_change;
   m_has_case_change = false;
   g.mark_reset = m_mark_reset;
   g.max_mark = m_max_mark;
   m_mark_reset = -1;
   m_max_mark = m_mark_count;
}

// The jump is never run: it tells the matcher where the body ends.
template <class charT, class traits>
void basic_regex_parser<charT, traits>::open_assertion(perl_group_state& g, bool behind)
{
   g.jump_offset = this->getoffset(this->append_state(syntax_element_jump, sizeof(re_jump)));
   if (behind)
      this->append_state(syntax_element_backstep, sizeof(re_brace)); // width set when sealing
   this->m_pdata->m_data.align();
   m_alt_insert_point = static_cast<std::ptrdiff_t>(this->m_pdata->m_data.size());
}

// At the opening delimiter of (?<name>...) or (?'name'...).  Names are
// hashed, not kept, so any characters may form one, the empty name too.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_named_group(perl_group_state& g, charT delimiter, std::size_t open_offset)
{
   g.markid = 0;
   if (0 == (this->flags() & regbase::nosubs)) {
      g.markid = static_cast<int>(++m_mark_count);
      if (this->flags() & regbase::save_subexpression_location)
         note_group_start(m_mark_count, open_offset);
   }
   if (++m_position == m_end)
      return fail_at_open_mark();
   const charT* name = m_position;
   while (m_position != m_end && *m_position != delimiter)
      ++m_position;
   if (m_position == m_end)
      return fail_at_open_mark();
   this->m_pdata->set_name(name, m_position, g.markid);
   ++m_position;
   return true;
}

// The forms recognised by the character itself, not by its syntax type.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_raw_extension(perl_group_state& g)
{
   const unsigned long c = static_cast<unsigned long>(set_code_unit(*m_position));
   if (c == 'R') {
      if (++m_position == m_end || syntax_at(m_position) != regex_constants::syntax_close_mark)
         return fail_at_open_mark();
      append_recursion(g, 0);
      return true;
   }
   if (c == '&') {
      ++m_position;
      return parse_named_recursion(g);
   }
   if (c == 'P') {
      if (++m_position == m_end)
         return fail_at_open_mark();
      if (*m_position == charT('>')) {
         ++m_position;
         return parse_named_recursion(g);
      }
      // Any other P is passed over: (?Pi) reads as (?i).
   }
   return parse_inline_options(g);
}

// The name runs to the closing parenthesis, which the group's end consumes.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_named_recursion(perl_group_state& g)
{
   const charT* name = m_position;
   while (m_position != m_end && syntax_at(m_position) != regex_constants::syntax_close_mark)
      ++m_position;
   if (m_position == m_end)
      return fail_at_open_mark();
   append_recursion(g, hash_value_from_capture_name(name, m_position));
   return true;
}

// The target is a group number, 0 for the whole pattern, or a name hash;
// sealing resolves it.  The toggle after the recursion node brings the
// caller's case mode back when the recursion returns.
template <class charT, class traits>
void basic_regex_parser<charT, traits>::append_recursion(perl_group_state& g, std::ptrdiff_t target)
{
   g.markid = 0;
   re_recurse* r = static_cast<re_recurse*>(this->append_state(syntax_element_recurse, sizeof(re_recurse)));
   r->alt.i = target;
   r->state_id = 0;
   re_case* pc = static_cast<re_case*>(this->append_state(syntax_element_toggle_case, sizeof(re_case)));
   pc->icase = this->m_icase;
}

// (?imsx-imsx) sets the options up to the end of the enclosing group, whose
// own end then restores them; (?imsx-imsx:...) sets them for its body.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_inline_options(perl_group_state& g)
{
   const flag_type opts = parse_options();
   if (m_position == m_end)
      return fail_at_open_mark();
   m_has_case_change = ((opts ^ this->flags()) & regbase::icase) != 0;
   g.markid = 0;
   if (syntax_at(m_position) == regex_constants::syntax_close_mark) {
      this->flags(opts);
      g.restore_flags = false;
      g.old_case_change = g.old_case_change || m_has_case_change;
   } else if (syntax_at(m_position) == regex_constants::syntax_colon) {
      this->flags(opts);
      ++m_position;
   } else {
      return fail_at_open_mark();
   }
   if (m_has_case_change) {
      re_case* pc = static_cast<re_case*>(this->append_state(syntax_element_toggle_case, sizeof(re_case)));
      pc->icase = (opts & regbase::icase) != 0;
   }
   return true;
}

// After (?( : a group number, R forms, a name, DEFINE, or a look-around,
// which is left in place for the body to parse as an ordinary group.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::parse_condition()
{
   if (++m_position == m_end)
      return fail_at_open_mark();
   int v = this->m_traits.toi(m_position, m_end, 10);
   if (m_position == m_end)
      return fail_at_open_mark();
   const unsigned long c = static_cast<unsigned long>(set_code_unit(*m_position));
   if (c == 'R') {
      if (++m_position == m_end)
         return fail_at_open_mark();
      if (*m_position == charT('&')) {
         const charT* name = ++m_position;
         while (m_position != m_end && syntax_at(m_position) != regex_constants::syntax_close_mark)
            ++m_position;
         if (m_position == m_end)
            return fail_at_open_mark();
         v = hash_value_from_capture_name(name, m_position);
      } else {
         v = this->m_traits.toi(m_position, m_end, 10);
      }
      // In range: -v - 1 is at least INT_MIN for any non-negative v.
      v = -v;
      append_condition(v < 0 ? v - 1 : 0);
      return close_condition();
   }
   if (c == '\'' || c == '<') {
      if (++m_position == m_end)
         return fail_at_open_mark();
      const charT* name = m_position;
      while (m_position != m_end && *m_position != charT('>') && *m_position != charT('\''))
         ++m_position;
      if (m_position == m_end || m_position + 1 == m_end)
         return fail_at_open_mark(regex_constants::error_perl_extension, "Unterminated named capture.");
      append_condition(hash_value_from_capture_name(name, m_position));
      ++m_position;
      return close_condition();
   }
   if (c == 'D') {
      for (const char* d = "DEFINE"; *d; ++d, ++m_position)
         if (m_position == m_end || *m_position != charT(*d))
            return fail_at_open_mark();
      append_condition(assert_never);
      return close_condition();
   }
   if (v >= 1) {
      append_condition(v);
      return close_condition();
   }
   if (syntax_at(m_position) != regex_constants::syntax_question || ++m_position == m_end)
      return fail_at_open_mark();
   std::ptrdiff_t back = 2;
   if (syntax_at(m_position) == regex_constants::escape_type_left_word) {
      if (++m_position == m_end)
         return fail_at_open_mark();
      back = 3;
   }
   if (syntax_at(m_position) != regex_constants::syntax_equal && syntax_at(m_position) != regex_constants::syntax_not)
      return fail_at_open_mark();
   m_position -= back; // onto the look-around's parenthesis
   return true;
}

template <class charT, class traits>
void basic_regex_parser<charT, traits>::append_condition(int index)
{
   re_brace* b = static_cast<re_brace*>(this->append_state(syntax_element_assert_backref, sizeof(re_brace)));
   b->index = index;
   b->icase = this->m_icase;
}

template <class charT, class traits>
bool basic_regex_parser<charT, traits>::close_condition()
{
   if (m_position == m_end || syntax_at(m_position) != regex_constants::syntax_close_mark || ++m_position == m_end)
      return fail_at_open_mark();
   return true;
}

// The body, the closing parenthesis, and everything the group's end puts
// back or checks.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::close_perl_group(perl_group_state& g)
{
   parse_all();
   if (!unwind_alts(g.last_paren_start))
      return fail_at_open_mark(regex_constants::error_perl_extension,
                               "Invalid alternation operators within (?...) block.");
   if (m_position == m_end) {
      fail(regex_constants::error_paren, m_end - m_base);
      return false;
   }
   const std::size_t close_offset = static_cast<std::size_t>(m_position - m_base);
   ++m_position;
   if (g.restore_flags) {
      if (m_has_case_change) {
         re_case* pc = static_cast<re_case*>(this->append_state(syntax_element_toggle_case, sizeof(re_case)));
         pc->icase = (g.old_flags & regbase::icase) != 0;
      }
      this->flags(g.old_flags);
   }
   if (g.jump_offset != 0) {
      this->m_pdata->m_data.align();
      re_jump* jmp = static_cast<re_jump*>(this->getaddress(g.jump_offset));
      jmp->alt.i = static_cast<std::ptrdiff_t>(this->m_pdata->m_data.size()) - g.jump_offset;
      // Nothing after the jump, or after a look-behind's backstep: the
      // body is empty.
      const re_syntax_base* last = this->m_last_state;
      if (last == jmp || (last->type == syntax_element_backstep &&
                          this->getoffset(last) == g.jump_offset + jmp->next.i && jmp->next.i != 0))
         return fail_at_open_mark(regex_constants::error_perl_extension, "Invalid or empty zero width assertion.");
   }
   if (g.markid == group_conditional && !check_conditional(g))
      return false;
   re_brace* pb = static_cast<re_brace*>(this->append_state(syntax_element_endmark, sizeof(re_brace)));
   pb->index = g.markid;
   pb->icase = (this->flags() & regbase::icase) != 0;

   m_paren_start = g.last_paren_start;
   m_alt_insert_point = g.last_alt_point;
   m_closed_switch = !g.restore_flags;
   m_has_case_change = g.old_case_change;
   if (m_mark_count < m_max_mark)
      m_mark_count = m_max_mark;
   m_mark_reset = g.mark_reset;
   m_max_mark = g.max_mark;
   if (g.markid > 0) {
      const std::size_t n = static_cast<std::size_t>(g.markid);
      if ((this->flags() & regbase::save_subexpression_location) && n <= this->m_pdata->m_subs.size())
         this->m_pdata->m_subs[n - 1].second = close_offset;
      if (n <= 31)
         this->m_backrefs |= 1u << (n - 1);
   }
   return true;
}

// startmark(-4), alt, condition, yes [jump no], endmark(-4).  The alt that
// separates the branches is inserted here when the body had no |.  Offsets
// are checked against the storage end before a node is read: an empty
// no-branch designates the end, where nothing is written yet.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::check_conditional(const perl_group_state& g)
{
   this->m_pdata->m_data.align();
   const std::ptrdiff_t at = g.expected_alt_point;
   std::ptrdiff_t size = static_cast<std::ptrdiff_t>(this->m_pdata->m_data.size());
   if (at < size && this->getaddress(at)->type == syntax_element_alt) {
      const re_alt* alt = static_cast<const re_alt*>(this->getaddress(at));
      const std::ptrdiff_t no_branch = at + alt->alt.i;
      if (no_branch < size && this->getaddress(no_branch)->type == syntax_element_alt)
         return fail_at_open_mark(regex_constants::error_bad_pattern,
                                  "More than one alternation operator | was encountered inside a conditional "
                                  "expression.");
      const std::ptrdiff_t cond = at + alt->next.i;
      if (cond < size && this->getaddress(cond)->type == syntax_element_assert_backref &&
          static_cast<const re_brace*>(this->getaddress(cond))->index == assert_never)
         return fail_at_open_mark(regex_constants::error_bad_pattern,
                                  "Alternation operators are not allowed inside a DEFINE block.");
   } else {
      re_alt* alt = static_cast<re_alt*>(this->insert_state(at, syntax_element_alt, re_alt_size));
      this->m_pdata->m_data.align();
      size = static_cast<std::ptrdiff_t>(this->m_pdata->m_data.size());
      alt->alt.i = size - at;
   }
   const std::ptrdiff_t cond = at + static_cast<const re_alt*>(this->getaddress(at))->next.i;
   const syntax_element_type t = cond < size ? this->getaddress(cond)->type : syntax_element_match;
   if (t != syntax_element_assert_backref && t != syntax_element_startmark)
      return fail_at_open_mark(regex_constants::error_badrepeat,
                               "A repetition operator cannot be applied to a zero-width assertion.");
   return true;
}

// Raw letters: i, m, s, x, then optionally a hyphen and more letters.
template <class charT, class traits>
typename basic_regex_parser<charT, traits>::flag_type basic_regex_parser<charT, traits>::parse_options()
{
   flag_type f = this->flags();
   for (bool negative = false;;) {
      switch (static_cast<unsigned long>(set_code_unit(*m_position))) {
      case 'i':
         f = negative ? (f & ~regbase::icase) : (f | regbase::icase);
         break;
      case 'm':
         f = negative ? (f | regbase::no_mod_m) : (f & ~regbase::no_mod_m);
         break;
      case 's':
         f = negative ? ((f & ~regbase::mod_s) | regbase::no_mod_s) : ((f & ~regbase::no_mod_s) | regbase::mod_s);
         break;
      case 'x':
         f = negative ? (f & ~regbase::mod_x) : (f | regbase::mod_x);
         break;
      case '-':
         if (negative)
            return f;
         negative = true;
         break;
      default:
         return f;
      }
      if (++m_position == m_end) {
         fail_at_open_mark(regex_constants::error_paren, this->m_traits.error_string(regex_constants::error_paren));
         return 0;
      }
   }
}

// \s and \S in the emacs variant name a syntax class by the character that
// follows.
template <class charT, class traits>
bool basic_regex_parser<charT, traits>::add_emacs_code(bool negate)
{
   if (++m_position == m_end) {
      while (m_position != m_base && syntax_at(m_position - 1) != regex_constants::syntax_escape)
         --m_position;
      if (m_position != m_base)
         --m_position;
      fail(regex_constants::error_escape, m_position - m_base);
      return false;
   }
   char_set_type char_set;
   if (negate)
      char_set.negate();
   static const charT punct[] = {charT('p'), charT('u'), charT('n'), charT('c'), charT('t')};
   const char* singles = nullptr;
   switch (static_cast<unsigned long>(set_code_unit(*m_position))) {
   case ' ':
   case 's':
      char_set.add_class(this->m_mask_space);
      break;
   case 'w':
      char_set.add_class(this->m_word_mask);
      break;
   case '_':
      singles = "$&*+-_<>";
      break;
   case '.':
      char_set.add_class(this->m_traits.lookup_classname(punct, punct + 5));
      break;
   case '(':
      singles = "([{";
      break;
   case ')':
      singles = ")]}";
      break;
   case '"':
      singles = "\"'`";
      break;
   case '\'':
      singles = "',#";
      break;
   case '<':
      singles = ";";
      break;
   case '>':
      singles = "\n\f";
      break;
   default:
      fail(regex_constants::error_ctype, m_position - m_base);
      return false;
   }
   for (; singles && *singles; ++singles)
      char_set.add_single(digraph<charT>(charT(*singles)));
   if (nullptr == this->append_set(char_set)) {
      fail(regex_constants::error_ctype, m_position - m_base);
      return false;
   }
   ++m_position;
   return true;
}

} // namespace re_detail
} // namespace morvik

#endif
