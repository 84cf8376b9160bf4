/*
 * cpp_regex_traits<char>: character knowledge taken from a std::locale (its
 * ctype, collate and messages facets), with an optional message catalog
 * that can redefine syntax characters, error texts and class names.  The
 * traits of the expressions behind RegEx.
 *
 * What a locale yields (the 256-entry syntax map, the catalog reads, the
 * sort-key analysis) is costly to build, so it lives in one immutable
 * implementation object per locale, shared by every traits object made
 * under that locale and kept in a process-wide object_cache of five:
 *
 *   cpp_regex_traits -> shared_ptr -> cpp_regex_traits_implementation
 *                                       -> cpp_regex_traits_char_layer
 *                                         -> cpp_regex_traits_base (the cache key)
 *
 * The key is the three facet addresses, not the locale: two locales with
 * the same facets share one implementation.  The key keeps a copy of the
 * locale, so a cached key's facets stay alive and their addresses cannot
 * be reused by another locale's facets.
 *
 * The class mask puts the platform's ctype_base bits in the low 16 bits and
 * the library's own classes (blank, word, unicode, horizontal, vertical) in
 * bits 24 to 28.
 *
 * Only the char layer is exported; the rest is built into the library for
 * its own use (RegEx and the algorithms over it).
 *
 * Tested in tests/unit/cpp_traits*.cpp (tables, catalogs, compiling,
 * threads, the comparison with the C-runtime traits); the exported layer,
 * tests/api/cpp_traits_api.cpp and tests/api/cpp_traits_client.cpp.
 */
#ifndef MORVIK_REGEX_V4_CPP_REGEX_TRAITS_HPP
#define MORVIK_REGEX_V4_CPP_REGEX_TRAITS_HPP

#include <morvik/regex/config.hpp>
#include <morvik/regex/pattern_except.hpp>
#include <morvik/regex/pending/static_mutex.hpp>
#include <morvik/regex/v4/error_type.hpp>
#include <morvik/regex/v4/primary_transform.hpp>
#include <morvik/regex/v4/regex_traits.hpp>
#include <morvik/regex/v4/regex_traits_defaults.hpp>
#include <morvik/regex/v4/syntax_type.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ios>
#include <locale>
#include <map>
#include <memory>
#include <streambuf>
#include <string>

namespace morvik {

template <class charT>
class cpp_regex_traits;

namespace re_detail {

// A read-only stream buffer over a caller's characters, for reading numbers
// with the standard stream rules.  It owns no storage and never writes: a
// put-back of a different character fails instead of storing it.
template <class charT, class traits = std::char_traits<charT> >
class parser_buf : public std::basic_streambuf<charT, traits> {
   typedef std::basic_streambuf<charT, traits> base_type;

public:
   typedef typename base_type::char_type char_type;
   typedef typename base_type::pos_type  pos_type;
   typedef typename base_type::off_type  off_type;

   parser_buf() : base_type() { setbuf(nullptr, 0); }
   parser_buf(const parser_buf&) = delete;
   parser_buf& operator=(const parser_buf&) = delete;

   // Characters read so far.  Unlike a stream's tellg(), this stays valid
   // once the reader has hit the end of the range.
   std::streamsize consumed() const { return this->gptr() - this->eback(); }

protected:
   base_type* setbuf(char_type* s, std::streamsize n) override
   {
      this->setg(s, s, s + n);
      return this;
   }

   // Seeking from the end counts back: 0 <= off <= n gives position n - off.
   pos_type seekoff(off_type off, std::ios_base::seekdir way, std::ios_base::openmode which) override
   {
      if (which & std::ios_base::out)
         return fail();
      const off_type size = this->egptr() - this->eback();
      const off_type pos = this->gptr() - this->eback();
      off_type next;
      if (way == std::ios_base::beg)
         next = off;
      else if (way == std::ios_base::end)
         next = (off < 0 || off > size) ? off_type(-1) : size - off;
      else if (way == std::ios_base::cur)
         next = pos + off;
      else
         return fail();
      return move_to(next, size);
   }

   pos_type seekpos(pos_type sp, std::ios_base::openmode which) override
   {
      if (which & std::ios_base::out)
         return fail();
      return move_to(off_type(sp), this->egptr() - this->eback());
   }

private:
   static pos_type fail() { return pos_type(off_type(-1)); }

   pos_type move_to(off_type next, off_type size)
   {
      if (next < 0 || next > size)
         return fail();
      this->setg(this->eback(), this->eback() + next, this->egptr());
      return pos_type(next);
   }
};

template <class charT>
class cpp_regex_traits_base;

// The locale and its three facets; the cache key.
template <>
class cpp_regex_traits_base<char> {
public:
   typedef char char_type;

   explicit cpp_regex_traits_base(const std::locale& l)
      : m_locale(l), m_pctype(&std::use_facet<std::ctype<char> >(l)),
        m_pmessages(std::has_facet<std::messages<char> >(l) ? &std::use_facet<std::messages<char> >(l) : nullptr),
        m_pcollate(&std::use_facet<std::collate<char> >(l))
   {
   }

   bool operator<(const cpp_regex_traits_base& b) const
   {
      const std::less<const void*> less;
      if (m_pctype != b.m_pctype)
         return less(m_pctype, b.m_pctype);
      if (m_pmessages != b.m_pmessages)
         return less(m_pmessages, b.m_pmessages);
      return less(m_pcollate, b.m_pcollate);
   }
   bool operator==(const cpp_regex_traits_base& b) const
   {
      return m_pctype == b.m_pctype && m_pmessages == b.m_pmessages && m_pcollate == b.m_pcollate;
   }

   std::locale                m_locale;    // keeps the facets alive
   const std::ctype<char>*    m_pctype;    // classification and case
   const std::messages<char>* m_pmessages; // the catalog facet, null when the locale has none
   const std::collate<char>*  m_pcollate;  // sort keys
};

template <class charT>
class cpp_regex_traits_char_layer;

// Adds the syntax map: one byte per character, read both outside and after
// a backslash.
template <>
class MORVIK_REGEX_DECL cpp_regex_traits_char_layer<char> : public cpp_regex_traits_base<char> {
public:
   explicit cpp_regex_traits_char_layer(const cpp_regex_traits_base<char>& b);

   regex_constants::syntax_type syntax_type(char c) const { return m_char_map[static_cast<unsigned char>(c)]; }
   regex_constants::escape_syntax_type escape_syntax_type(char c) const
   {
      return m_char_map[static_cast<unsigned char>(c)];
   }

private:
   void init();

   regex_constants::syntax_type m_char_map[1u << 8]; // syntax type by unsigned code
};

template <class charT>
class cpp_regex_traits_implementation;

// Adds what the catalog can redefine beyond syntax, and the sort-key shape.
// Built completely by its constructor and never changed afterwards.
// Exported, with the cache lookup below and the catalog-name operations of
// cpp_regex_traits<char>, so that clients of the shared libraries can
// compile expressions over the locale traits themselves: the cache and the
// catalog name must be one per process, which only the library can own.
template <>
class MORVIK_REGEX_DECL cpp_regex_traits_implementation<char> : public cpp_regex_traits_char_layer<char> {
public:
   typedef char          char_type;
   typedef std::string   string_type;
   typedef std::uint32_t char_class_type;

   // The ctype bits the classes use, and the library's own classes above
   // them.
   static constexpr char_class_type mask_base = static_cast<char_class_type>(
      std::ctype_base::alnum | std::ctype_base::alpha | std::ctype_base::cntrl | std::ctype_base::digit |
      std::ctype_base::graph | std::ctype_base::lower | std::ctype_base::print | std::ctype_base::punct |
      std::ctype_base::space | std::ctype_base::upper | std::ctype_base::xdigit);
   static constexpr char_class_type mask_blank      = 0x1000000u;
   static constexpr char_class_type mask_word       = 0x2000000u;
   static constexpr char_class_type mask_unicode    = 0x4000000u;
   static constexpr char_class_type mask_horizontal = 0x8000000u;
   static constexpr char_class_type mask_vertical   = 0x10000000u;
   static_assert((mask_base & 0xFFFF0000u) == 0, "the ctype bits must stay below the library's own");

   explicit cpp_regex_traits_implementation(const cpp_regex_traits_base<char>& b);

   // Sort keys; [p1, p2) must be followed by a NUL.  Both swallow a
   // throwing facet: transform then gives "", transform_primary one NUL.
   string_type transform(const char* p1, const char* p2) const;
   string_type transform_primary(const char* p1, const char* p2) const;

   char_class_type lookup_classname(const char* p1, const char* p2) const;
   string_type lookup_collatename(const char* p1, const char* p2) const;
   std::string error_string(regex_constants::error_type n) const;

   bool isctype(char c, char_class_type f) const
   {
      if ((f & mask_base) && m_pctype->is(static_cast<std::ctype_base::mask>(f & mask_base), c))
         return true;
      // mask_unicode: no narrow character is beyond Latin-1.
      if ((f & mask_word) && c == '_')
         return true;
      if ((f & mask_blank) && m_pctype->is(std::ctype_base::space, c) && !is_separator(c))
         return true;
      if ((f & mask_vertical) && (is_separator(c) || c == '\v'))
         return true;
      if ((f & mask_horizontal) && isctype(c, std::ctype_base::space) && !isctype(c, mask_vertical))
         return true;
      return false;
   }

   std::map<int, std::string>             m_error_strings;        // catalog error texts
   std::map<std::string, char_class_type> m_custom_class_names;   // catalog class names
   std::map<std::string, std::string>     m_custom_collate_names; // consulted before the defaults
   unsigned                               m_collate_type;         // sort_C, sort_fixed, ...
   char                                   m_collate_delim;        // its delimiter or fixed width

private:
   void init();
   char_class_type lookup_classname_imp(const char* p1, const char* p2) const;
};

// The shared implementation for l, from the cache.
MORVIK_REGEX_DECL std::shared_ptr<const cpp_regex_traits_implementation<char> >
create_cpp_regex_traits(const std::locale& l);

} // namespace re_detail

template <>
class MORVIK_REGEX_DECL cpp_regex_traits<char> {
   typedef re_detail::cpp_regex_traits_implementation<char> implementation_type;

public:
   typedef char                                 char_type;
   typedef std::size_t                          size_type;
   typedef std::string                          string_type;
   typedef std::locale                          locale_type;
   typedef implementation_type::char_class_type char_class_type;

   // Follows the global locale of the moment.
   cpp_regex_traits() : m_pimpl(re_detail::create_cpp_regex_traits(std::locale())) {}

   static size_type length(const char_type* p) { return std::char_traits<char>::length(p); }

   regex_constants::syntax_type syntax_type(char c) const { return m_pimpl->syntax_type(c); }
   regex_constants::escape_syntax_type escape_syntax_type(char c) const { return m_pimpl->escape_syntax_type(c); }

   char translate(char c, bool icase) const { return icase ? m_pimpl->m_pctype->tolower(c) : c; }
   char tolower(char c) const { return m_pimpl->m_pctype->tolower(c); }
   char toupper(char c) const { return m_pimpl->m_pctype->toupper(c); }

   string_type transform(const char* p1, const char* p2) const { return m_pimpl->transform(p1, p2); }
   string_type transform_primary(const char* p1, const char* p2) const
   {
      return m_pimpl->transform_primary(p1, p2);
   }
   char_class_type lookup_classname(const char* p1, const char* p2) const
   {
      return m_pimpl->lookup_classname(p1, p2);
   }
   string_type lookup_collatename(const char* p1, const char* p2) const
   {
      return m_pimpl->lookup_collatename(p1, p2);
   }
   bool isctype(char c, char_class_type f) const { return m_pimpl->isctype(c, f); }

   // Reads a number at first with the stream rules of the global locale
   // (leading white space skipped, digits cut at its thousands separator).
   // A sign is no number: -1, first unchanged, as for every failure.
   int toi(const char*& first, const char* last, int radix) const;

   std::string error_string(regex_constants::error_type n) const { return m_pimpl->error_string(n); }

   // The process-wide catalog name: empty (the default) means no catalog.
   // Setting it returns the previous name; implementations already cached
   // keep what they were built with.
   static std::string catalog_name(const std::string& name);
   static std::string get_catalog_name();

private:
   static static_mutex& get_mutex_inst();

   std::shared_ptr<const implementation_type> m_pimpl; // shared, immutable
};

} // namespace morvik

#endif
