/*
 * basic_regex: the handle of one compiled pattern.
 *
 * The handle is thin: everything compiled lives in one
 * basic_regex_implementation, shared (with an atomic count) by every copy
 * of the handle and by every match result that keeps the name table, and
 * never modified once compiled.  Compiling builds a new implementation and
 * swaps it in only when the parser returns, so a throwing compile leaves
 * the handle, and its copies, as they were.
 *
 *   basic_regex -> basic_regex_implementation -> regex_data -> named_subexpressions
 *
 * named_subexpressions maps capture names to group numbers.  Names are
 * identified only by hash_value_from_capture_name, whose values start at
 * first_name_hash (10000), so one integer field of a node can hold either
 * a group number or a name hash.
 *
 * Tested in tests/unit/expression_object.cpp (handles, sharing, the name
 * table), tests/unit/start_maps.cpp (the maps and can_be_null); through the
 * library, tests/api/matcher_search.cpp.
 */
#ifndef MORVIK_REGEX_V4_BASIC_REGEX_HPP
#define MORVIK_REGEX_V4_BASIC_REGEX_HPP

#include <morvik/regex/config.hpp>
#include <morvik/regex/pattern_except.hpp>
#include <morvik/regex/v4/error_type.hpp>
#include <morvik/regex/v4/literal_scan.hpp>
#include <morvik/regex/v4/lazy_dfa_cache.hpp>
#include <morvik/regex/v4/match_flags.hpp>
#include <morvik/regex/v4/range_checks.hpp>
#include <morvik/regex/v4/regbase.hpp>
#include <morvik/regex/v4/regex_raw_buffer.hpp>
#include <morvik/regex/v4/regex_traits.hpp>
#include <morvik/regex/v4/states.hpp>
#include <morvik/regex/v4/u8_prefilter.hpp>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace morvik {

template <class charT> class c_regex_traits;
template <class charT, class traits = c_regex_traits<charT> > class basic_regex;

namespace re_detail {

template <class charT, class traits> class basic_regex_parser;

// The value of one character as the name hash sees it: `char` bytes are
// sign-extended (0x80 gives 0xFFFFFF80), wider characters keep their code.
inline std::uint32_t capture_name_char_value(char c)
{
   return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
}
template <class charT>
inline std::uint32_t capture_name_char_value(charT c)
{
   return static_cast<std::uint32_t>(c);
}

// Hash of a capture name, in first_name_hash..2147483645.
template <class charT>
inline int hash_value_from_capture_name(const charT* i, const charT* j)
{
   std::uint32_t seed = 0;
   for (; i != j; ++i)
      seed ^= capture_name_char_value(*i) + 0x9E3779B9u + (seed << 6) + (seed >> 2);
   return static_cast<int>(seed % (2147483646u - static_cast<std::uint32_t>(first_name_hash))) + first_name_hash;
}

// Names of marked sub-expressions, kept as (group number, name hash)
// records sorted by hash; records with equal hashes keep the order in
// which they were added.  The characters of a name are not kept, so two
// names with one hash cannot be told apart.
class named_subexpressions {
public:
   struct name {
      template <class charT>
      name(const charT* i, const charT* j, int idx)
         : index(idx), hash(hash_value_from_capture_name(i, j))
      {
      }
      name(int h, int idx) : index(idx), hash(h) {}

      int index; // the group that bears the name
      int hash;  // hash_value_from_capture_name of its characters

      bool operator<(const name& other) const { return hash < other.hash; }
      bool operator==(const name& other) const { return hash == other.hash; }
   };
   typedef std::vector<name>::const_iterator const_iterator;
   typedef std::pair<const_iterator, const_iterator> range_type;

   named_subexpressions() {}

   template <class charT>
   void set_name(const charT* i, const charT* j, int index)
   {
      m_sub_names.push_back(name(i, j, index));
      bubble_down_one();
   }

   // The group of the first record with hash h, or -1.
   int get_id(int h) const
   {
      name t(h, 0);
      const_iterator pos = std::lower_bound(m_sub_names.begin(), m_sub_names.end(), t);
      if (pos != m_sub_names.end() && *pos == t)
         return pos->index;
      return -1;
   }

   template <class charT>
   range_type equal_range(const charT* i, const charT* j) const
   {
      return equal_range(hash_value_from_capture_name(i, j));
   }

   range_type equal_range(int h) const
   {
      name t(h, 0);
      return std::equal_range(m_sub_names.begin(), m_sub_names.end(), t);
   }

private:
   // Moves the record just appended down to its sorted place; equal hashes
   // are never swapped, so it lands after the earlier ones.
   void bubble_down_one()
   {
      if (m_sub_names.size() < 2)
         return;
      std::vector<name>::iterator pos = m_sub_names.end() - 1;
      while (pos != m_sub_names.begin() && *pos < *(pos - 1)) {
         std::iter_swap(pos, pos - 1);
         --pos;
      }
   }

   std::vector<name> m_sub_names; // sorted by hash
};

// The compiled program and everything the matcher reads from it.
template <class charT, class traits>
struct regex_data : public named_subexpressions {
   typedef regex_constants::syntax_option_type flag_type;
   typedef std::size_t                         size_type;

   regex_data()
      : m_ptraits(new regex_traits_wrapper<traits>()), m_flags(0), m_status(0), m_expression(nullptr),
        m_expression_len(0), m_mark_count(0), m_first_state(nullptr), m_restart_type(0), m_startmap{},
        m_can_be_null(0), m_word_mask(0), m_has_recursions(false), m_reads_captures(false), m_prefilter()
   {
   }
   explicit regex_data(const std::shared_ptr<regex_traits_wrapper<traits> >& t)
      : m_ptraits(t), m_flags(0), m_status(0), m_expression(nullptr), m_expression_len(0), m_mark_count(0),
        m_first_state(nullptr), m_restart_type(0), m_startmap{}, m_can_be_null(0), m_word_mask(0),
        m_has_recursions(false), m_reads_captures(false), m_prefilter()
   {
   }

   std::shared_ptr<regex_traits_wrapper<traits> > m_ptraits;  // compiles and matches; shared by re-compiles
   flag_type                                      m_flags;    // options as the caller passed them
   int                                            m_status;   // 0, or the code of the first error
   const charT*                                   m_expression;     // NUL-terminated pattern copy in m_data
   std::ptrdiff_t                                 m_expression_len; // pattern length in characters
   std::uint32_t                                  m_mark_count;     // marked sub-expressions + 1
   re_syntax_base*                                m_first_state;    // first node, the start of m_data
   std::uint32_t                                  m_restart_type;   // a regbase::restart_info
   unsigned char                                  m_startmap[1 << 8]; // first-character map
   std::uint32_t                                  m_can_be_null;    // mask_all if it can match empty
   raw_storage                                    m_data;           // the nodes, then the pattern copy
   typename traits::char_class_type               m_word_mask;      // traits mask of the "w" class
   std::vector<std::pair<std::size_t, std::size_t> > m_subs;        // pattern offsets of group n's ( and )
   bool                                           m_has_recursions; // the program recurses
   bool                                           m_reads_captures; // back-references, conditions or recursions
   re_detail::literal_prefilter                   m_prefilter;      // narrow search: the bytes a match starts with
   re_detail::literal_set                         m_literal_set = {}; // narrow search: the literals a match starts with (m_prefilter.literals)
   re_detail::literal_prefilter                   m_required{};     // narrow text: bytes every match holds somewhere (length 0: none known)
   re_detail::literal_prefilter                   m_behind{};       // narrow text: the bytes a leading look-behind asks for just before every match
   re_detail::u8_prefilter                        m_u8_prefilter;   // UTF-8 search of a char32_t program: the same in bytes
   bool                                           m_lazy_dfa_eligible = false; // the lazy DFA can decide it
   bool                                           m_single_run = false; // one single-character repeat, then the match
   bool                                           m_starts_at_words = false; // every match starts a word (a leading \b)
   bool                                           m_lazy_dfa_looks_back = false; // and reads the character before
   const re_detail::re_repeat*                    m_leading_repeat = nullptr; // leading_required_repeat of the program
   bool                                           m_backtracks_little = false; // a literal prefix and at most one repeat, of one character
   // Narrow text: the traits' answers for every byte value, asked once at
   // sealing as the start maps are: whether it is a word character, and
   // its case-folded form.
   typedef typename std::conditional<sizeof(charT) == 1, charT, unsigned char>::type byte_char_type;
   unsigned char                                  m_word_bytes[1 << 8] = {};
   byte_char_type                                 m_fold_bytes[1 << 8] = {};
   bool                                           m_plain_bytes = false; // translation outside icase changes no byte

   // Fills m_word_bytes (where the program tests words), m_fold_bytes
   // (where it ignores case anywhere) and m_plain_bytes, once m_word_mask
   // is known.  The traits are fixed once the expression is sealed (its
   // start maps hold their answers already), so the matcher reads these
   // tables instead of calling the traits for every character it tests;
   // tables the program never reads are not asked for, as asking costs a
   // good part of a short pattern's compile.
   void fill_byte_tables(bool words = true, bool folds = true)
   {
      if constexpr (sizeof(charT) == 1) {
         m_plain_bytes = true;
         for (unsigned i = 0; i < (1u << 8); ++i) {
            const charT c = static_cast<charT>(i);
            if (words)
               m_word_bytes[i] = m_ptraits->isctype(c, m_word_mask) ? 1 : 0;
            if (folds)
               m_fold_bytes[i] = m_ptraits->translate(c, true);
            m_plain_bytes = m_plain_bytes && m_ptraits->translate(c, false) == c;
         }
      } else {
         (void)words, (void)folds;
      }
   }
   lazy_dfa_slot                                  m_lazy_dfa;       // its state caches, made on first use
   std::ptrdiff_t                                 m_ignored_len = 0; // pattern characters that left no trace (comments, free spacing)
};

// The shared, immutable body of a basic_regex.
template <class charT, class traits>
class basic_regex_implementation : public regex_data<charT, traits> {
public:
   typedef regex_constants::syntax_option_type flag_type;
   typedef std::ptrdiff_t                      difference_type;
   typedef std::size_t                         size_type;
   typedef typename traits::locale_type        locale_type;
   typedef const charT*                        const_iterator;

   basic_regex_implementation() {}
   explicit basic_regex_implementation(const std::shared_ptr<regex_traits_wrapper<traits> >& t)
      : regex_data<charT, traits>(t)
   {
   }

   // The one place where a pattern enters the parser, which drives the
   // builder; both write into this object's regex_data.
   void assign(const charT* arg_first, const charT* arg_last, flag_type f)
   {
      regex_data<charT, traits>* pdat = this;
      basic_regex_parser<charT, traits> parser(pdat);
      parser.parse(arg_first, arg_last, f);
   }

   int status() const { return this->m_status; }
   size_type mark_count() const { return this->m_mark_count; }
   const charT* expression() const { return this->m_expression; }
   difference_type size() const { return this->m_expression_len; }
   flag_type flags() const { return this->m_flags; }
   const re_detail::re_syntax_base* get_first_state() const { return this->m_first_state; }
   unsigned get_restart_type() const { return this->m_restart_type; }
   const unsigned char* get_map() const { return this->m_startmap; }
   const regex_traits_wrapper<traits>& get_traits() const { return *(this->m_ptraits); }
   unsigned can_be_null() const { return this->m_can_be_null; }
   const regex_data<charT, traits>& get_data() const { return *this; }
   std::shared_ptr<regex_traits_wrapper<traits> > get_ptraits() const { return this->m_ptraits; }
};

} // namespace re_detail

template <class charT, class traits>
class basic_regex : public regbase {
public:
   typedef std::size_t                         traits_size_type;
   typedef typename traits::string_type        traits_string_type;
   typedef charT                               char_type;
   typedef traits                              traits_type;
   typedef charT                               value_type;
   typedef charT&                              reference;
   typedef const charT&                        const_reference;
   typedef const charT*                        const_iterator;
   typedef const_iterator                      iterator;
   typedef std::ptrdiff_t                      difference_type;
   typedef std::size_t                         size_type;
   typedef regex_constants::syntax_option_type flag_type;
   typedef typename traits::locale_type        locale_type;

   basic_regex() {}
   explicit basic_regex(const charT* p, flag_type f = regex_constants::normal) { assign(p, f); }
   basic_regex(const charT* p1, const charT* p2, flag_type f = regex_constants::normal) { assign(p1, p2, f); }
   basic_regex(const charT* p, size_type len, flag_type f) { assign(p, len, f); }
   template <class ST, class SA>
   explicit basic_regex(const std::basic_string<charT, ST, SA>& s, flag_type f = regex_constants::normal)
   {
      assign(s, f);
   }

   basic_regex(const basic_regex& that) = default;
   basic_regex& operator=(const basic_regex& that) = default;
   basic_regex(basic_regex&& that) noexcept = default;
   basic_regex& operator=(basic_regex&& that) noexcept = default;
   ~basic_regex() = default;

   basic_regex& operator=(const charT* ptr) { return assign(ptr); }
   template <class ST, class SA>
   basic_regex& operator=(const std::basic_string<charT, ST, SA>& s)
   {
      return assign(s.data(), s.data() + s.size());
   }

   basic_regex& assign(const basic_regex& that) { return *this = that; }
   // A null pattern pointer, or a range that is none, throws
   // std::invalid_argument (also from set_expression, whose status reports
   // pattern errors only) and leaves the expression as it was.
   basic_regex& assign(const charT* p, flag_type f = regex_constants::normal)
   {
      re_detail::require_string(p, "morvik::basic_regex: the pattern is a null pointer");
      return assign(p, p + traits::length(p), f);
   }
   basic_regex& assign(const charT* p, size_type len, flag_type f)
   {
      if (len)
         re_detail::require_string(p, "morvik::basic_regex: the pattern is a null pointer");
      return assign(p, len ? p + len : p, f);
   }
   template <class ST, class SA>
   basic_regex& assign(const std::basic_string<charT, ST, SA>& s, flag_type f = regex_constants::normal)
   {
      return assign(s.data(), s.data() + s.size(), f);
   }
   basic_regex& assign(const charT* p1, const charT* p2, flag_type f = regex_constants::normal)
   {
      return do_assign(p1, p2, f);
   }

   // As assign, but errors are reported through the returned status.
   unsigned set_expression(const charT* p1, const charT* p2, flag_type f = regex_constants::normal)
   {
      assign(p1, p2, f | regex_constants::no_except);
      return static_cast<unsigned>(status());
   }
   unsigned set_expression(const charT* p, flag_type f = regex_constants::normal)
   {
      assign(p, f | regex_constants::no_except);
      return static_cast<unsigned>(status());
   }
   template <class ST, class SA>
   unsigned set_expression(const std::basic_string<charT, ST, SA>& s, flag_type f = regex_constants::normal)
   {
      return set_expression(s.data(), s.data() + s.size(), f);
   }

   flag_type flags() const { return m_pimpl.get() ? m_pimpl->flags() : 0; }
   flag_type getflags() const { return flags(); }
   int status() const { return m_pimpl.get() ? m_pimpl->status() : regex_constants::error_empty; }
   int error_code() const { return status(); }
   bool empty() const { return (m_pimpl.get() ? 0 != m_pimpl->status() : true); }
   size_type mark_count() const { return m_pimpl.get() ? m_pimpl->mark_count() : 0; }
   size_type size() const { return m_pimpl.get() ? static_cast<size_type>(m_pimpl->size()) : 0; }
   size_type length() const { return size(); }
   const charT* expression() const
   {
      return (m_pimpl.get() && 0 == m_pimpl->status()) ? m_pimpl->expression() : nullptr;
   }
   std::basic_string<charT> str() const
   {
      const charT* e = expression();
      return e ? std::basic_string<charT>(e, e + size()) : std::basic_string<charT>();
   }
   const_iterator begin() const { return expression(); }
   const_iterator end() const { return expression() ? expression() + size() : nullptr; }

   void swap(basic_regex& that) noexcept { m_pimpl.swap(that.m_pimpl); }

   // Engine access.  These need an implementation: any handle on which
   // assign or set_expression has returned holds one, even a failed one.
   const re_detail::re_syntax_base* get_first_state() const
   {
      assert(m_pimpl.get());
      return m_pimpl->get_first_state();
   }
   unsigned get_restart_type() const
   {
      assert(m_pimpl.get());
      return m_pimpl->get_restart_type();
   }
   const unsigned char* get_map() const
   {
      assert(m_pimpl.get());
      return m_pimpl->get_map();
   }
   const regex_traits_wrapper<traits>& get_traits() const
   {
      assert(m_pimpl.get());
      return m_pimpl->get_traits();
   }
   // mask_all when the expression can match the empty string, else 0.
   unsigned can_be_null() const
   {
      assert(m_pimpl.get());
      return m_pimpl->can_be_null();
   }
   const re_detail::regex_data<charT, traits>& get_data() const
   {
      assert(m_pimpl.get());
      return m_pimpl->get_data();
   }
   // The name table; the pointer keeps the whole implementation alive.
   std::shared_ptr<const re_detail::named_subexpressions> get_named_subs() const
   {
      return std::shared_ptr<const re_detail::named_subexpressions>(m_pimpl, m_pimpl.get());
   }

private:
   basic_regex& do_assign(const charT* p1, const charT* p2, flag_type f)
   {
      re_detail::require_range(p1, p2, "morvik::basic_regex: the pattern range runs backwards or has one null end");
      std::shared_ptr<re_detail::basic_regex_implementation<charT, traits> > temp;
      if (!m_pimpl.get())
         temp.reset(new re_detail::basic_regex_implementation<charT, traits>());
      else
         temp.reset(new re_detail::basic_regex_implementation<charT, traits>(m_pimpl->get_ptraits()));
      temp->assign(p1, p2, f);
      temp.swap(m_pimpl);
      return *this;
   }

   std::shared_ptr<re_detail::basic_regex_implementation<charT, traits> > m_pimpl; // null when empty
};

template <class charT, class traits>
inline void swap(basic_regex<charT, traits>& a, basic_regex<charT, traits>& b) noexcept
{
   a.swap(b);
}

typedef basic_regex<char>    regex;
typedef basic_regex<wchar_t> wregex;

} // namespace morvik

// The parser needs the definitions above; included last so that including
// this header alone is enough to compile patterns.
#include <morvik/regex/v4/basic_regex_parser.hpp>

#endif
