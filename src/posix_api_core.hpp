/*
 * What the narrow and the wide POSIX-style functions share: compiling into a
 * caller's record, searching with it, and releasing it, written once over the
 * character type and the record type, and where an error message comes
 * from.  How the texts are copied out differs between the two sets, whose
 * error-text functions live in their own units.
 *
 * A record owns an expression exactly while its re_magic holds the set's
 * magic value; guts is never read otherwise.  Nothing here throws: every
 * exception is caught and turned into a code at this level.
 *
 * Misuse is refused before anything is read or written: a null record,
 * pattern or text, a null match array that would be written, and a
 * REG_STARTEND range that runs backwards give REG_INVARG; a record that
 * owns no expression gives REG_BADPAT from a search.  A failed compile,
 * refused arguments included, always leaves the record uncompiled.  Under
 * REG_NOSUB a search writes no entry at all, as POSIX has it.
 */
#ifndef MORVIK_REGEX_SRC_POSIX_API_CORE_HPP
#define MORVIK_REGEX_SRC_POSIX_API_CORE_HPP

#include <morvik/regex/pattern_except.hpp>
#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/c_regex_traits.hpp>
#include <morvik/regex/v4/cregex.hpp>
#include <morvik/regex/v4/match_flags.hpp>
#include <morvik/regex/v4/match_results.hpp>
#include <morvik/regex/v4/regbase.hpp>
#include <morvik/regex/v4/regex_search.hpp>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <new>
#include <string>

namespace morvik {
namespace re_detail {

// The syntax options that compile flags `f` select.
inline regex_constants::syntax_option_type posix_syntax_options(int f)
{
   regex_constants::syntax_option_type o = regbase::basic;
   if (f & REG_PERLEX)
      o = regbase::perl;
   else if (f & REG_EXTENDED)
      o = regbase::extended;

   if (f & REG_NOCOLLATE)
      o &= ~static_cast<regex_constants::syntax_option_type>(regbase::collate);
   if (f & REG_NOSUB)
      o |= regbase::nosubs;
   // Literal text is a syntax group of its own: adding its bit to the basic
   // group would make the invalid group 3, so it replaces the group instead.
   if (f & REG_NOSPEC)
      o = (o & ~static_cast<regex_constants::syntax_option_type>(regbase::main_option_type)) | regbase::literal;
   if (f & REG_ICASE)
      o |= regbase::icase;
   if (f & REG_ESCAPE_IN_LISTS)
      o &= ~static_cast<regex_constants::syntax_option_type>(regbase::no_escape_in_lists);
   if (f & REG_NEWLINE_ALT)
      o |= regbase::newline_alt;
   return o;
}

template <class charT>
struct posix_expression {
   typedef basic_regex<charT, c_regex_traits<charT> > type;
};

template <class charT, class Record>
void posix_free(Record* expression, unsigned magic)
{
   typedef typename posix_expression<charT>::type expression_type;
   if (!expression)
      return;
   if (expression->re_magic == magic && expression->guts)
      delete static_cast<expression_type*>(expression->guts);
   expression->re_magic = 0;
}

// The message of `code` (0 to 21): the expression's traits give it when the
// record owns one, the default table otherwise (and if the traits fail to
// build the text).
template <class charT, class Record>
std::string posix_error_text(int code, const Record* e, unsigned magic)
{
   typedef typename posix_expression<charT>::type expression_type;
   const regex_constants::error_type err = static_cast<regex_constants::error_type>(code);
   if (e && e->re_magic == magic) {
      try {
         return static_cast<const expression_type*>(e->guts)->get_traits().error_string(err);
      } catch (...) {
      }
   }
   return get_default_error_string(err);
}

// Compiles into the record's expression; throws what the engine throws.
template <class charT, class Record>
int posix_compile_into(Record* expression, const charT* ptr, int f)
{
   typedef typename posix_expression<charT>::type expression_type;
   const charT* end;
   if (f & REG_PEND) {
      end = expression->re_endp;
      // An end before the start (or a null end) would hand the parser a
      // range running backwards through memory.
      if (std::less<const charT*>()(end, ptr))
         return REG_INVARG;
   } else {
      end = ptr + c_regex_traits<charT>::length(ptr);
   }
   expression_type* e = static_cast<expression_type*>(expression->guts);
   const int result = static_cast<int>(e->set_expression(ptr, end, posix_syntax_options(f)));
   // A failed compile may leave no marks counted; the record is released
   // then anyway, but re_nsub should not read as a huge count meanwhile.
   expression->re_nsub = (result == 0 && e->mark_count() > 0) ? e->mark_count() - 1 : 0;
   return result;
}

template <class charT, class Record>
int posix_compile(Record* expression, const charT* ptr, int f, unsigned magic)
{
   typedef typename posix_expression<charT>::type expression_type;
   if (!expression)
      return REG_INVARG;
   if (!ptr) {
      posix_free<charT>(expression, magic);
      return REG_INVARG;
   }
   if (expression->re_magic != magic) {
      expression->guts = new (std::nothrow) expression_type();
      if (!expression->guts)
         return REG_ESPACE;
   }
   expression->eflags = (f & REG_NEWLINE) ? regex_constants::match_not_dot_newline : regex_constants::match_default;
   // Owned from here on, so every failure below can release it.
   expression->re_magic = magic;

   int result;
   try {
      result = posix_compile_into(expression, ptr, f);
   } catch (const regex_error& err) {
      result = err.code();
   } catch (...) {
      result = REG_E_UNKNOWN;
   }
   if (result != 0)
      posix_free<charT>(expression, magic);
   return result;
}

// Searches [first, last) and stores the offsets (from `buf`) of the first
// min(n, groups) entries, -1 for groups that did not take part and -1 for
// the entries past the groups.  Nothing is written unless every offset fits
// the record's offset type.
template <class charT, class Match>
int posix_search(const typename posix_expression<charT>::type& e, std::size_t groups, const charT* buf,
                 const charT* first, const charT* last, regex_constants::match_flag_type flags, regsize_t n,
                 Match* array)
{
   typedef decltype(array->rm_so) offset_type;
   const std::size_t filled = std::min<std::size_t>(n, groups);
   // No offset asked for: whether there is a match is the whole answer,
   // which the lazy DFA gives alone when it serves the expression.
   if (filled == 0) {
      const lazy_dfa_answer quick = lazy_dfa_search(first, last, e, flags);
      if (quick != lazy_dfa_gave_up) {
         for (std::size_t i = 0; i < n; ++i) {
            array[i].rm_so = -1;
            array[i].rm_eo = -1;
         }
         return quick == lazy_dfa_match ? 0 : REG_NOMATCH;
      }
   }
   match_results<const charT*> m;
   if (!regex_search(first, last, m, e, flags))
      return REG_NOMATCH;

   // Offsets are never negative (every match lies at or after buf), so they
   // compare as unsigned against the largest the record can hold.
   const unsigned long long largest = static_cast<unsigned long long>(std::numeric_limits<offset_type>::max());
   for (std::size_t i = 0; i < filled; ++i) {
      const int k = static_cast<int>(i);
      if (m[k].matched && static_cast<unsigned long long>(m[k].second - buf) > largest)
         return REG_ESPACE;
   }
   for (std::size_t i = 0; i < filled; ++i) {
      const int k = static_cast<int>(i);
      if (m[k].matched) {
         array[i].rm_so = static_cast<offset_type>(m[k].first - buf);
         array[i].rm_eo = static_cast<offset_type>(m[k].second - buf);
      } else {
         array[i].rm_so = -1;
         array[i].rm_eo = -1;
      }
   }
   for (std::size_t i = filled; i < n; ++i) {
      array[i].rm_so = -1;
      array[i].rm_eo = -1;
   }
   return 0;
}

template <class charT, class Record, class Match>
int posix_exec(const Record* expression, const charT* buf, regsize_t n, Match* array, int eflags, unsigned magic)
{
   typedef typename posix_expression<charT>::type expression_type;
   if (!expression || !buf)
      return REG_INVARG;
   // A record that owns no expression has nothing to search; success would
   // tell the caller to read offsets that were never written.
   if (expression->re_magic != magic)
      return REG_BADPAT;
   const expression_type& e = *static_cast<const expression_type*>(expression->guts);
   // Under REG_NOSUB the entries are not written, so the count is ignored;
   // otherwise a null array can only stand for no entries.  REG_STARTEND
   // reads entry 0 in every case.
   if (e.flags() & regbase::nosubs)
      n = 0;
   if (!array && ((eflags & REG_STARTEND) || n != 0))
      return REG_INVARG;

   regex_constants::match_flag_type flags = regex_constants::match_default | expression->eflags;
   if (eflags & REG_NOTBOL)
      flags |= regex_constants::match_not_bol;
   if (eflags & REG_NOTEOL)
      flags |= regex_constants::match_not_eol;

   const charT* first = buf;
   const charT* last;
   if (eflags & REG_STARTEND) {
      // The end cannot be checked against the buffer (it may hold NULs),
      // but a range that starts before it or runs backwards is never valid.
      if (array[0].rm_so < 0 || array[0].rm_eo < array[0].rm_so)
         return REG_INVARG;
      first = buf + array[0].rm_so;
      last = buf + array[0].rm_eo;
   } else {
      last = buf + c_regex_traits<charT>::length(buf);
   }

   try {
      return posix_search(e, expression->re_nsub + 1, buf, first, last, flags, n, array);
   } catch (...) {
      return REG_E_UNKNOWN;
   }
}

} // namespace re_detail
} // namespace morvik

#endif
