/*
 * basic_regex_parser: reads a pattern and drives the builder.
 *
 * Placeholder of the foundation: the parser and the builder arrive with
 * the compiler.  Until then every pattern is refused with error_unknown,
 * through the same two paths as a real syntax error (thrown, or recorded
 * in the status under no_except).
 */
#ifndef MORVIK_REGEX_V4_BASIC_REGEX_PARSER_HPP
#define MORVIK_REGEX_V4_BASIC_REGEX_PARSER_HPP

#include <morvik/regex/v4/basic_regex.hpp>

namespace morvik {
namespace re_detail {

template <class charT, class traits>
class basic_regex_parser {
public:
   explicit basic_regex_parser(regex_data<charT, traits>* data) : m_pdata(data) {}

   void parse(const charT*, const charT*, unsigned flags)
   {
      m_pdata->m_flags = flags;
      m_pdata->m_status = regex_constants::error_unknown;
      m_pdata->m_expression = nullptr;
      m_pdata->m_expression_len = 0;
      if (0 == (flags & regex_constants::no_except))
         throw regex_error(regex_constants::error_unknown);
   }

private:
   regex_data<charT, traits>* m_pdata;
};

} // namespace re_detail
} // namespace morvik

#endif
