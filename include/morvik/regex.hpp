/*
 * The whole C++ engine: compiled expressions, match results, the search
 * and match algorithms, format strings, the iterate, replace, grep and
 * split algorithms, and everything they build on.
 */
#ifndef MORVIK_REGEX_HPP
#define MORVIK_REGEX_HPP

#include <morvik/regex/config.hpp>
#include <morvik/regex/pattern_except.hpp>
#include <morvik/regex/pending/object_cache.hpp>
#include <morvik/regex/pending/static_mutex.hpp>
#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/c_regex_traits.hpp>
#include <morvik/regex/v4/cpp_regex_traits.hpp>
#include <morvik/regex/v4/error_type.hpp>
#include <morvik/regex/v4/match_flags.hpp>
#include <morvik/regex/v4/match_results.hpp>
#include <morvik/regex/v4/mem_block_cache.hpp>
#include <morvik/regex/v4/perl_matcher.hpp>
#include <morvik/regex/v4/primary_transform.hpp>
#include <morvik/regex/v4/protected_call.hpp>
#include <morvik/regex/v4/range_checks.hpp>
#include <morvik/regex/v4/regbase.hpp>
#include <morvik/regex/v4/regex_format.hpp>
#include <morvik/regex/v4/regex_grep.hpp>
#include <morvik/regex/v4/regex_iterator.hpp>
#include <morvik/regex/v4/regex_match.hpp>
#include <morvik/regex/v4/regex_raw_buffer.hpp>
#include <morvik/regex/v4/regex_replace.hpp>
#include <morvik/regex/v4/regex_search.hpp>
#include <morvik/regex/v4/regex_split.hpp>
#include <morvik/regex/v4/regex_traits.hpp>
#include <morvik/regex/v4/regex_traits_defaults.hpp>
#include <morvik/regex/v4/states.hpp>
#include <morvik/regex/v4/sub_match.hpp>
#include <morvik/regex/v4/syntax_type.hpp>

#endif
