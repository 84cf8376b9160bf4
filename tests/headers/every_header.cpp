// Every public header in one translation unit, with the templates a client
// commonly instantiates, so that compiling it shows what a user's own strict
// flags would report.  Compiled, not run: check.cmake builds it with
// -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Werror for each
// compiler and language standard CMake found, and fails when a header under
// include/ is missing from the list below.
#include <morvik/cregex.hpp>
#include <morvik/regex.hpp>
#include <morvik/regex/config.hpp>
#include <morvik/regex/pattern_except.hpp>
#include <morvik/regex/pending/object_cache.hpp>
#include <morvik/regex/pending/static_mutex.hpp>
#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/basic_regex_creator.hpp>
#include <morvik/regex/v4/basic_regex_parser.hpp>
#include <morvik/regex/v4/c_regex_traits.hpp>
#include <morvik/regex/v4/cpp_regex_traits.hpp>
#include <morvik/regex/v4/cregex.hpp>
#include <morvik/regex/v4/error_type.hpp>
#include <morvik/regex/v4/fileiter.hpp>
#include <morvik/regex/v4/lazy_dfa.hpp>
#include <morvik/regex/v4/lazy_dfa_cache.hpp>
#include <morvik/regex/v4/literal_scan.hpp>
#include <morvik/regex/v4/literal_set_scan.hpp>
#include <morvik/regex/v4/match_flags.hpp>
#include <morvik/regex/v4/match_limits.hpp>
#include <morvik/regex/v4/match_results.hpp>
#include <morvik/regex/v4/mem_block_cache.hpp>
#include <morvik/regex/v4/perl_matcher.hpp>
#include <morvik/regex/v4/perl_matcher_common.hpp>
#include <morvik/regex/v4/perl_matcher_non_recursive.hpp>
#include <morvik/regex/v4/perl_matcher_u8.hpp>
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
#include <morvik/regex/v4/regex_workaround.hpp>
#include <morvik/regex/v4/states.hpp>
#include <morvik/regex/v4/sub_match.hpp>
#include <morvik/regex/v4/syntax_type.hpp>
#include <morvik/regex/v4/u16regex.hpp>
#include <morvik/regex/v4/u8_prefilter.hpp>
#include <morvik/regex/v4/u8regex.hpp>
#include <morvik/regex/v4/unicode_data.hpp>
#include <morvik/regex/v4/unicode_regex_traits.hpp>
#include <morvik/regex/v4/utf16_iterator.hpp>
#include <morvik/regex/v4/utf8_iterator.hpp>

#include <cstddef>
#include <iterator>
#include <list>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace rc = morvik::regex_constants;

// Forces templates to be instantiated by calling them and adding up what they return. main calls
// use_expression for three expression types; it builds expressions in several ways and hands two
// of them to use_algorithms, which runs matching, searching, iteration, replacing and splitting.
// Separate functions cover the C records and the RegEx class, the internal helpers and the UTF-8
// functions. Each returns its sum, and main folds the sums into the exit status, so the results
// count as used.
template <class charT>
struct counting_predicate {
   // A pointer rather than a count, so that a copy of the predicate still adds to the caller's
   // counter.
   std::size_t* count;
   template <class Results>
   bool operator()(const Results&) const
   {
      ++*count;
      return true;
   }
};

// The algorithms over one expression type and one text type.
template <class Regex, class String>
std::size_t use_algorithms(const Regex& e, const String& text, const String& format)
{
   // text is a const reference, so begin() yields const_iterator, and match_results has to be
   // declared for that same type.
   typedef typename String::const_iterator iterator;
   typedef typename Regex::value_type      charT;
   std::size_t n = 0;

   morvik::match_results<iterator> what;
   n += morvik::regex_match(text, what, e) ? 1u : 0u;
   // Refills what, so the lines below read this search and not the regex_match above. For "(a)|b"
   // in "xaby" the match is the a at position 1.
   n += morvik::regex_search(text.begin(), text.end(), what, e, rc::match_default | rc::match_partial) ? 1u : 0u;
   n += morvik::regex_search(text, e, rc::match_any) ? 1u : 0u;
   // length and position are signed, so they are cast explicitly; adding them to a size_t as they
   // are would trip -Wsign-conversion.
   n += what.size() + static_cast<std::size_t>(what.length(0)) + static_cast<std::size_t>(what.position(0));
   // For "xaby" the prefix x, the suffix by and the match a add 1 + 2 + 1 = 4.
   n += what.prefix().str().size() + static_cast<std::size_t>(what.suffix().length()) + what[0].str().size();
   n += what.format(format.c_str(), rc::format_default, e).size();
   n += (what[0] == text) ? 1u : 0u;
   // Nothing is less than itself, so this adds 0; it is here to instantiate the comparison.
   n += (what[0] < what[0]) ? 1u : 0u;

   const charT* p = text.c_str();
   // Searching a plain pointer needs results declared for pointers, a different type from what.
   morvik::match_results<const charT*> pwhat;
   n += morvik::regex_search(p, pwhat, e) ? 1u : 0u;
   n += morvik::regex_match(p, p + text.size(), e) ? 1u : 0u;

   // A default-constructed iterator marks the end. In "xaby" the loop visits a and then b, adding
   // 1 for each.
   for (morvik::regex_iterator<iterator, charT, typename Regex::traits_type> i(text.begin(), text.end(), e), end;
        i != end; ++i)
      n += static_cast<std::size_t>((*i)[0].length());

   n += morvik::regex_replace(text, e, format).size();
   n += morvik::regex_replace(text, e, format, rc::format_sed | rc::format_first_only).size();
   String out;
   // This form writes through an output iterator, so the text produced is counted by the size of
   // out afterwards.
   morvik::regex_replace(std::back_inserter(out), text.begin(), text.end(), e, format, rc::format_all);
   n += out.size();

   n += morvik::regex_grep(counting_predicate<charT>{&n}, text.begin(), text.end(), e);
   n += morvik::regex_grep(counting_predicate<charT>{&n}, text, e);

   // text is const, so the split gets a modifiable copy of its own.
   String s = text;
   std::list<String> fields;
   n += morvik::regex_split(std::back_inserter(fields), s, e);
   n += fields.size();

   std::basic_ostringstream<charT> os;
   os << what[0];
   n += os.str().size();
   return n;
}

// Gives Regex its pattern by constructor, set_expression, a pointer range and copy assignment, so
// each of these is instantiated for the type. Only e and the mod_x temporary go on to
// use_algorithms.
template <class Regex, class String>
std::size_t use_expression(const String& pattern, const String& text, const String& format)
{
   Regex e(pattern);
   std::size_t n = use_algorithms(e, text, format);
   Regex f;
   n += f.set_expression(pattern, rc::extended | rc::icase | rc::no_except);
   n += f.mark_count() + static_cast<std::size_t>(f.status()) + f.str().size() + e.can_be_null();
   // The compiled result is not used, since the next line replaces it with a copy of e; only the
   // overload and its flags matter here.
   f.assign(pattern.c_str(), pattern.c_str() + pattern.size(), rc::basic | rc::no_except);
   f = e;
   n += f.empty() ? 0u : 1u;
   // The temporary lives until the whole statement ends, so the reference held by use_algorithms
   // stays valid during the call.
   n += use_algorithms(Regex(pattern, rc::perl | rc::mod_x), text, format);
   return n;
}

// Each record is searched and freed only if its compile returned 0. The RegEx part after that
// keeps its expression and last match in one object.
std::size_t use_c_interface()
{
   std::size_t n = 0;
   morvik::regex_tA a;
   morvik::regmatch_t m[2];
   char buffer[64];
   if (morvik::regcompA(&a, "a(b)", morvik::REG_EXTENDED) == 0) {
      // m is read only when the search returned 0. In "ab" the group b spans 1 to 2, so this adds
      // 2.
      n += morvik::regexecA(&a, "ab", 2, m, 0) == 0 ? static_cast<std::size_t>(m[1].rm_eo) : 0u;
      morvik::regfreeA(&a);
   }
   n += morvik::regerrorA(morvik::REG_BADPAT, &a, buffer, sizeof buffer);
   morvik::regex_tW w;
   if (morvik::regcompW(&w, L"a(b)", morvik::REG_EXTENDED | morvik::REG_ICASE) == 0) {
      n += morvik::regexecW(&w, L"AB", 2, m, 0) == 0 ? 1u : 0u;
      morvik::regfreeW(&w);
   }

   morvik::RegEx e("(\\d+)-(\\d+)");
   // What, Position and Length describe the last search, so they are asked only after it succeeds.
   // Here they give "555" with 3 characters, 9 for the start of 1234, and 8 for the whole match.
   if (e.Search("call 555-1234"))
      n += e.What(1).size() + e.Position(2) + e.Length(0) + e.Marks();
   std::vector<std::string> v;
   n += e.Grep(v, "1-2 3-4");
   std::string fields = "a1-2b";
   n += e.Split(v, fields);
   // The format swaps the two groups, turning "1-2" into "2-1".
   n += e.Merge(std::string("1-2"), std::string("$2-$1")).size();
   return n;
}

std::size_t use_internals()
{
   std::size_t n = 0;
   morvik::re_detail::mapfile_iterator i;
   n += static_cast<std::size_t>(i.position());
   n += morvik::re_detail::iswild("*.c", "a.c") ? 1u : 0u;
   morvik::re_detail::file_iterator f;
   morvik::re_detail::directory_iterator d;
   n += (f == morvik::re_detail::file_iterator()) ? 1u : 0u;
   n += (d == morvik::re_detail::directory_iterator()) ? 1u : 0u;
   char path[8];
   // The copy has to come first because strcat_s appends to a terminated string. "x", "y" and the
   // zero take 3 of the 8 bytes.
   n += morvik::re_detail::strcpy_s(path, sizeof path, "x");
   n += morvik::re_detail::strcat_s(path, sizeof path, "y");
   morvik::re_detail::raw_storage storage;
   n += storage.size();
   n += std::string(morvik::re_detail::get_default_error_string(rc::error_brack)).size();
   return n;
}

// The UTF-8 algorithms over contiguous bytes (the byte-level restart
// loop) and over another iterator (the decoding one).
std::size_t use_utf8()
{
   std::size_t n = 0;
   const morvik::u32regex e = morvik::make_u32regex("(?i)\\w+\xC3\xA9|Kr\xC3\xBCger");
   // The literal is split after \x89 because C is a hexadecimal digit and would otherwise be read
   // as part of the escape.
   const std::string text = "Die \xC3\x89" "COLE, Kr\xC3\xBCger";
   morvik::u8smatch m;
   // No word character stands before the accented capital, so the first alternative finds nothing
   // and the second matches the name that starts at byte 12.
   n += morvik::u8regex_search(text, m, e) ? static_cast<std::size_t>(m.position(0)) : 0u;
   for (morvik::u8cregex_iterator i(text.c_str(), text.c_str() + text.size(), e), j; i != j; ++i)
      n += static_cast<std::size_t>((*i)[0].length());
   const std::list<char> bytes(text.begin(), text.end());
   n += morvik::u8regex_search(bytes.begin(), bytes.end(), e) ? 1u : 0u;
   // $& stands for the whole match, so each match is put in brackets.
   n += morvik::u8regex_replace(text, e, "[$&]").size();
   return n;
}

} // namespace

int main()
{
   // The same character type as morvik::regex with other traits, which makes a third, separate set
   // of instantiations.
   typedef morvik::basic_regex<char, morvik::regex_traits<char, morvik::cpp_regex_traits<char> > > cpp_regex;
   std::size_t n = 0;
   n += use_expression<morvik::regex>(std::string("(a)|b"), std::string("xaby"), std::string("[$1]"));
   n += use_expression<morvik::wregex>(std::wstring(L"(a)|b"), std::wstring(L"xaby"), std::wstring(L"[$1]"));
   n += use_expression<cpp_regex>(std::string("(a)|b"), std::string("xaby"), std::string("[$1]"));
   n += use_c_interface();
   n += use_internals();
   n += use_utf8();
   // The sum is a size_t, so it is reduced to 0 or 1 rather than narrowed to int.
   return n == 0 ? 1 : 0;
}
