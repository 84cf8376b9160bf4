/*
 * The traits layers: one complete interface over any traits class.
 *
 * No engine component holds a traits class directly; parser, builder and
 * matcher all call the expression's regex_traits_wrapper<T>.  When T
 * supplies every operation of the interface the wrapper derives from T
 * itself; when it lacks some (the C-runtime traits have no syntax tables,
 * toi, error texts or two-argument translate), the wrapper derives from
 * default_wrapper<T>, which adds each missing operation from the default
 * tables and forwards the ones T has.  Which operations T has is decided at
 * compile time, one operation at a time.
 *
 *   regex_traits_wrapper<T> -> [default_wrapper<T> ->] T
 *
 * regex_traits<charT, implementationT> adds construction only over a
 * complete implementation class (the locale traits).  None of the layers
 * has state of its own.
 *
 * Tested in tests/unit/traits_defaults.cpp, tests/unit/cpp_traits.cpp; the
 * default traits from this header alone, tests/api/traits_api.cpp.
 */
#ifndef MORVIK_REGEX_V4_REGEX_TRAITS_HPP
#define MORVIK_REGEX_V4_REGEX_TRAITS_HPP

#include <morvik/regex/config.hpp>
#include <morvik/regex/pattern_except.hpp>
#include <morvik/regex/v4/c_regex_traits.hpp>
#include <morvik/regex/v4/error_type.hpp>
#include <morvik/regex/v4/primary_transform.hpp>
#include <morvik/regex/v4/regex_traits_defaults.hpp>
#include <morvik/regex/v4/syntax_type.hpp>

#include <string>
#include <type_traits>
#include <utility>

namespace morvik {

template <class charT, class implementationT>
struct regex_traits : public implementationT {
   regex_traits() : implementationT() {}
};

namespace re_detail {

// One detector per operation the default layer can supply.
#define MORVIK_REGEX_DETECT(name, expr)                                                            \
   template <class T, class = void>                                                               \
   struct name : std::false_type {};                                                              \
   template <class T>                                                                             \
   struct name<T, std::void_t<decltype(expr)> > : std::true_type {}

template <class T> using traits_char_t = typename T::char_type;

MORVIK_REGEX_DETECT(has_syntax_type, std::declval<const T&>().syntax_type(std::declval<traits_char_t<T> >()));
MORVIK_REGEX_DETECT(has_escape_syntax_type,
                    std::declval<const T&>().escape_syntax_type(std::declval<traits_char_t<T> >()));
MORVIK_REGEX_DETECT(has_toi, std::declval<const T&>().toi(std::declval<const traits_char_t<T>*&>(),
                                                          std::declval<const traits_char_t<T>*>(), 10));
MORVIK_REGEX_DETECT(has_error_string, std::declval<const T&>().error_string(regex_constants::error_ok));
MORVIK_REGEX_DETECT(has_translate_icase,
                    std::declval<const T&>().translate(std::declval<traits_char_t<T> >(), true));
MORVIK_REGEX_DETECT(has_tolower, std::declval<const T&>().tolower(std::declval<traits_char_t<T> >()));
MORVIK_REGEX_DETECT(has_toupper, std::declval<const T&>().toupper(std::declval<traits_char_t<T> >()));

#undef MORVIK_REGEX_DETECT

template <class T>
struct has_full_traits_interface
   : std::integral_constant<bool, has_syntax_type<T>::value && has_escape_syntax_type<T>::value &&
                                     has_toi<T>::value && has_error_string<T>::value &&
                                     has_translate_icase<T>::value && has_tolower<T>::value &&
                                     has_toupper<T>::value> {};

// Supplies what T lacks from the default tables.  Bodies are instantiated
// only when called, so a traits class that lacks an operation no component
// calls on it (the handle tests' minimal traits) still wraps.
template <class T>
class default_wrapper : public T {
public:
   typedef typename T::char_type char_type;

   // Codes 0..127 only, tested on the full code unit: no wide code unit
   // aliases an ASCII entry.
   regex_constants::syntax_type syntax_type(char_type c) const
   {
      if constexpr (has_syntax_type<T>::value)
         return T::syntax_type(c);
      else
         return code_of(c) < 128u ? get_default_syntax_type(static_cast<char>(c)) : 0;
   }

   regex_constants::escape_syntax_type escape_syntax_type(char_type c) const
   {
      if constexpr (has_escape_syntax_type<T>::value)
         return T::escape_syntax_type(c);
      else
         return code_of(c) < 128u ? get_default_escape_syntax_type(static_cast<char>(c)) : 0;
   }

   int toi(const char_type*& p1, const char_type* p2, int radix) const
   {
      if constexpr (has_toi<T>::value)
         return T::toi(p1, p2, radix);
      else
         return global_toi(p1, p2, radix, *this);
   }

   std::string error_string(regex_constants::error_type e) const
   {
      if constexpr (has_error_string<T>::value)
         return T::error_string(e);
      else
         return std::string(get_default_error_string(e));
   }

   char_type translate(char_type c) const { return T::translate(c); }

   char_type translate(char_type c, bool icase) const
   {
      if constexpr (has_translate_icase<T>::value)
         return T::translate(c, icase);
      else
         return icase ? this->translate_nocase(c) : T::translate(c);
   }

   // Only the formatter calls these; without the traits' own, the C
   // runtime's mappings of the current locale serve.
   char_type tolower(char_type c) const
   {
      if constexpr (has_tolower<T>::value)
         return T::tolower(c);
      else
         return do_global_lower(c);
   }

   char_type toupper(char_type c) const
   {
      if constexpr (has_toupper<T>::value)
         return T::toupper(c);
      else
         return do_global_upper(c);
   }
};

template <class T>
using traits_wrapper_base =
   typename std::conditional<has_full_traits_interface<T>::value, T, default_wrapper<T> >::type;

} // namespace re_detail

template <class BaseT>
struct regex_traits_wrapper : public re_detail::traits_wrapper_base<BaseT> {
   regex_traits_wrapper() {}
};

} // namespace morvik

#endif
