// Stand-in for long-set membership, which the builder provides, until it
// is merged; include after basic_regex.hpp and before the matcher.
#ifndef MORVIK_TEST_PENDING_DEPS_HPP
#define MORVIK_TEST_PENDING_DEPS_HPP

#include <morvik/regex/v4/basic_regex.hpp>

namespace morvik {
namespace re_detail {

template <class iterator, class charT, class traits_type, class char_classT>
iterator re_is_set_member(iterator next, iterator, const re_set_long<char_classT>*, const regex_data<charT, traits_type>&, bool)
{
   return next;
}

} // namespace re_detail
} // namespace morvik

#endif
