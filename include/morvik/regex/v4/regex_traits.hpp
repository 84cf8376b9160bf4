/*
 * regex_traits_wrapper: the one view through which every engine component
 * sees a traits class.
 *
 * Placeholder of the foundation: the wrapper adds construction only.  The
 * traits layer replaces it with the full form that supplies the default
 * operations a traits class lacks.
 */
#ifndef MORVIK_REGEX_V4_REGEX_TRAITS_HPP
#define MORVIK_REGEX_V4_REGEX_TRAITS_HPP

namespace morvik {

template <class BaseT>
struct regex_traits_wrapper : public BaseT {
   regex_traits_wrapper() {}
};

} // namespace morvik

#endif
