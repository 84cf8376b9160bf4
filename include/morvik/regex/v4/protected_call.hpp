/*
 * abstract_protected_call: an exported interface for running a piece of
 * work through a single virtual call.  Nothing in the library derives from
 * it or calls it; it is kept for clients built against it.
 *
 * Not tested beyond compiling: tests/headers/every_header.cpp.
 */
#ifndef MORVIK_REGEX_V4_PROTECTED_CALL_HPP
#define MORVIK_REGEX_V4_PROTECTED_CALL_HPP

#include <morvik/regex/config.hpp>

namespace morvik {
namespace re_detail {

class MORVIK_REGEX_DECL abstract_protected_call {
public:
   virtual ~abstract_protected_call();
   virtual bool call() const = 0;
};

} // namespace re_detail
} // namespace morvik

#endif
