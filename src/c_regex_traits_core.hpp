/*
 * What the narrow and the wide C-runtime traits share, written once over
 * the traits class: the mask of each class name, and the cut of a full
 * collation key down to its primary part.  Only the runtime calls differ
 * between the two (tolower or towlower, strxfrm or wcsxfrm), and each
 * unit reaches them through its own translate_nocase and transform.
 *
 * transform_primary detects the sort-key syntax on its first call and
 * keeps it for the process, one detection per character type.
 */
#ifndef MORVIK_REGEX_SRC_C_REGEX_TRAITS_CORE_HPP
#define MORVIK_REGEX_SRC_C_REGEX_TRAITS_CORE_HPP

#include <morvik/regex/v4/c_regex_traits.hpp>
#include <morvik/regex/v4/primary_transform.hpp>
#include <morvik/regex/v4/regex_traits_defaults.hpp>

#include <algorithm>
#include <cstddef>

namespace morvik {
namespace re_detail {

// Mask of each default class name, by class id + 1 (entry 0: not found).
inline constexpr c_regex_traits_classes::char_class_type c_class_masks[22] = {
   0,
   c_regex_traits_classes::char_class_alnum,
   c_regex_traits_classes::char_class_alpha,
   c_regex_traits_classes::char_class_blank,
   c_regex_traits_classes::char_class_cntrl,
   c_regex_traits_classes::char_class_digit,
   c_regex_traits_classes::char_class_digit,
   c_regex_traits_classes::char_class_graph,
   c_regex_traits_classes::char_class_horizontal,
   c_regex_traits_classes::char_class_lower,
   c_regex_traits_classes::char_class_lower,
   c_regex_traits_classes::char_class_print,
   c_regex_traits_classes::char_class_punct,
   c_regex_traits_classes::char_class_space,
   c_regex_traits_classes::char_class_space,
   c_regex_traits_classes::char_class_upper,
   c_regex_traits_classes::char_class_unicode,
   c_regex_traits_classes::char_class_upper,
   c_regex_traits_classes::char_class_vertical,
   c_regex_traits_classes::char_class_word | c_regex_traits_classes::char_class_alpha |
      c_regex_traits_classes::char_class_digit,
   c_regex_traits_classes::char_class_word | c_regex_traits_classes::char_class_alpha |
      c_regex_traits_classes::char_class_digit,
   c_regex_traits_classes::char_class_xdigit,
};

template <class traits>
typename traits::string_type c_lower_case_copy(const typename traits::char_type* p1,
                                               const typename traits::char_type* p2)
{
   const traits t;
   typename traits::string_type s(p1, p2);
   for (auto& c : s)
      c = t.translate_nocase(c);
   return s;
}

// A class name as written, else lower-cased.
template <class traits>
typename traits::char_class_type c_lookup_classname(const typename traits::char_type* p1,
                                                    const typename traits::char_type* p2)
{
   int id = get_default_class_id(p1, p2);
   if (id < 0) {
      const typename traits::string_type lower = c_lower_case_copy<traits>(p1, p2);
      id = get_default_class_id(lower.data(), lower.data() + lower.size());
   }
   return c_class_masks[id + 1];
}

// The primary key of [p1, p2) for the sort-key syntax `type` and its
// delimiter or width `delim`, as find_sort_syntax found them.  A fixed
// width is read as the unsigned code of the character that holds it, so
// that a narrow width from 128 up stays positive.  Never empty: a text
// without a key gets one NUL.
template <class traits>
typename traits::string_type c_primary_key(const typename traits::char_type* p1, const typename traits::char_type* p2,
                                           unsigned type, typename traits::char_type delim)
{
   typedef typename traits::string_type string_type;
   string_type result;
   switch (type) {
   case sort_C:
   case sort_unknown: {
      const string_type lower = c_lower_case_copy<traits>(p1, p2);
      result = traits::transform(lower.data(), lower.data() + lower.size());
      break;
   }
   case sort_fixed:
      result = traits::transform(p1, p2);
      result.resize(std::min(result.size(), static_cast<std::size_t>(code_of(delim))));
      break;
   case sort_delim:
      result = traits::transform(p1, p2);
      if (!result.empty() && result[0] == delim)
         break;
      result = result.substr(0, result.find(delim));
      break;
   default:
      break;
   }
   if (result.empty())
      result = string_type(1, typename traits::char_type(0));
   return result;
}

// transform_primary of the C-runtime traits.  The syntax is detected once
// per process and character type; the guarded static makes concurrent
// first calls wait for the one that runs the analysis.
template <class traits>
typename traits::string_type c_transform_primary(const typename traits::char_type* p1,
                                                 const typename traits::char_type* p2)
{
   static typename traits::char_type s_delim;
   const traits self;
   static const unsigned s_collate_type = find_sort_syntax(&self, &s_delim);
   return c_primary_key<traits>(p1, p2, s_collate_type, s_delim);
}

} // namespace re_detail
} // namespace morvik

#endif
