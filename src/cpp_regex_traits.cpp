/*
 * cpp_regex_traits<char>: building the per-locale implementation (syntax
 * map, catalog texts and names, sort-key shape), the cache in front of it,
 * the process-wide catalog name, and reading numbers through a stream.
 *
 * A catalog is read only while the catalog name is non-empty.  Messages
 * 1 to 59 list the characters of each syntax type, 200 to 221 the error
 * texts, 300 to 313 extra class names; every message falls back to the
 * library's default, so a catalog need only hold what it changes.  How a
 * catalog finds a message is the platform's: glibc's std::messages looks
 * up the default text (not the number) in a gettext domain, and never
 * looks up an empty default, so there class names cannot be added.
 *
 * Lock order: the cache's mutex, then the catalog name's (an
 * implementation is built under the first and reads the name under the
 * second); nothing takes them the other way round.
 */
#include <morvik/regex/pending/object_cache.hpp>
#include <morvik/regex/pending/static_mutex.hpp>
#include <morvik/regex/v4/cpp_regex_traits.hpp>
#include <morvik/regex/v4/primary_transform.hpp>
#include <morvik/regex/v4/regex_traits_defaults.hpp>

#include <algorithm>
#include <istream>
#include <stdexcept>

namespace morvik {

template struct regex_traits<char, cpp_regex_traits<char> >;

namespace re_detail {

namespace {

typedef cpp_regex_traits_implementation<char> implementation;
typedef implementation::char_class_type       char_class_type;

// ---------------------------------------------------------------- catalog name

// The name outlives nothing it should: once its destructor has run (at
// exit) the flag says so and readers get "", instead of a destroyed string.
struct catalog_name_record {
   std::string name; // "" = no catalog

   catalog_name_record() {}
   ~catalog_name_record();
};

static_mutex s_catalog_mutex = MORVIK_STATIC_MUTEX_INIT; // guards the name and the flag
bool         s_catalog_name_destroyed = false;             // the record's destructor has run

// Call with the catalog mutex held; null once the record is gone.
std::string* catalog_name_inst()
{
   if (s_catalog_name_destroyed)
      return nullptr;
   static catalog_name_record s_record;
   return &s_record.name;
}

// ---------------------------------------------------------------- catalog

// An open catalog of a locale's messages facet, closed on every way out.
// Not open when the catalog name is empty or the locale has no facet.
class open_catalog {
public:
   explicit open_catalog(const cpp_regex_traits_base<char>& b) : m_pmessages(nullptr), m_cat(-1)
   {
      const std::string name = cpp_regex_traits<char>::get_catalog_name();
      if (name.empty() || !b.m_pmessages)
         return;
      m_cat = b.m_pmessages->open(name, b.m_locale);
      if (m_cat < 0)
         raise_runtime_error(std::runtime_error("Unable to open message catalog: " + name));
      m_pmessages = b.m_pmessages;
   }
   ~open_catalog()
   {
      if (m_pmessages)
         m_pmessages->close(m_cat);
   }
   open_catalog(const open_catalog&) = delete;
   open_catalog& operator=(const open_catalog&) = delete;

   bool is_open() const { return m_pmessages != nullptr; }
   std::string get(int n, const std::string& dflt) const { return m_pmessages->get(m_cat, 0, n, dflt); }

private:
   const std::messages<char>*  m_pmessages; // the facet, null when nothing is open
   std::messages_base::catalog m_cat;       // its catalog id
};

// ---------------------------------------------------------------- class masks

// Mask of each default class name, by class id + 1 (entry 0: not found).
const char_class_type s_class_masks[22] = {
   0,
   std::ctype_base::alnum,
   std::ctype_base::alpha,
   implementation::mask_blank,
   std::ctype_base::cntrl,
   std::ctype_base::digit,
   std::ctype_base::digit,
   std::ctype_base::graph,
   implementation::mask_horizontal,
   std::ctype_base::lower,
   std::ctype_base::lower,
   std::ctype_base::print,
   std::ctype_base::punct,
   std::ctype_base::space,
   std::ctype_base::space,
   std::ctype_base::upper,
   implementation::mask_unicode,
   std::ctype_base::upper,
   implementation::mask_vertical,
   std::ctype_base::alnum | implementation::mask_word,
   std::ctype_base::alnum | implementation::mask_word,
   std::ctype_base::xdigit,
};

// Masks of the catalog's class names 300 to 313, in message order.
const char_class_type s_catalog_class_masks[14] = {
   std::ctype_base::alnum,         std::ctype_base::alpha, std::ctype_base::cntrl, std::ctype_base::digit,
   std::ctype_base::graph,         implementation::mask_horizontal, std::ctype_base::lower,
   std::ctype_base::print,         std::ctype_base::punct, std::ctype_base::space, std::ctype_base::upper,
   implementation::mask_vertical,  std::ctype_base::xdigit, implementation::mask_blank,
};

std::string strip_trailing_nuls(std::string s)
{
   while (!s.empty() && s.back() == '\0')
      s.pop_back();
   return s;
}

} // namespace

catalog_name_record::~catalog_name_record()
{
   scoped_static_mutex_lock lk(s_catalog_mutex);
   s_catalog_name_destroyed = true;
   name.clear();
}

// ---------------------------------------------------------------- char layer

cpp_regex_traits_char_layer<char>::cpp_regex_traits_char_layer(const cpp_regex_traits_base<char>& b)
   : cpp_regex_traits_base<char>(b)
{
   init();
}

void cpp_regex_traits_char_layer<char>::init()
{
   std::fill(m_char_map, m_char_map + (1u << 8), regex_constants::syntax_type(0));
   {
      const open_catalog cat(*this);
      for (regex_constants::syntax_type n = 1; n < regex_constants::syntax_max; ++n) {
         const std::string chars = cat.is_open() ? cat.get(n, get_default_syntax(n)) : get_default_syntax(n);
         for (const char c : chars)
            m_char_map[static_cast<unsigned char>(c)] = n;
      }
   }
   // Letters without a role of their own: the parser reads a lower-case
   // one after a backslash as a class escape, an upper-case one as its
   // negation.
   for (unsigned i = 'A'; i < (1u << 8); ++i) {
      if (m_char_map[i] != 0)
         continue;
      const char c = static_cast<char>(i);
      if (m_pctype->is(std::ctype_base::lower, c))
         m_char_map[i] = regex_constants::escape_type_class;
      else if (m_pctype->is(std::ctype_base::upper, c))
         m_char_map[i] = regex_constants::escape_type_not_class;
   }
}

// ---------------------------------------------------------------- implementation

cpp_regex_traits_implementation<char>::cpp_regex_traits_implementation(const cpp_regex_traits_base<char>& b)
   : cpp_regex_traits_char_layer<char>(b), m_collate_type(sort_unknown), m_collate_delim(0)
{
   init();
}

void cpp_regex_traits_implementation<char>::init()
{
   {
      const open_catalog cat(*this);
      if (cat.is_open()) {
         for (int n = 0; n <= regex_constants::error_unknown; ++n) {
            const char* dflt = get_default_error_string(static_cast<regex_constants::error_type>(n));
            std::string wide;
            for (const char* p = dflt; *p; ++p)
               wide.push_back(m_pctype->widen(*p));
            const std::string text = cat.get(200 + n, wide);
            std::string narrow;
            for (const char c : text)
               narrow.push_back(m_pctype->narrow(c, 0));
            m_error_strings[n] = narrow;
         }
         for (int j = 0; j < 14; ++j) {
            const std::string name = cat.get(300 + j, std::string());
            if (!name.empty())
               m_custom_class_names[name] = s_catalog_class_masks[j];
         }
      }
   }
   m_collate_type = find_sort_syntax(this, &m_collate_delim);
}

std::string cpp_regex_traits_implementation<char>::transform(const char* p1, const char* p2) const
{
   try {
      return strip_trailing_nuls(m_pcollate->transform(p1, p2));
   } catch (...) {
      // A facet that cannot key the text gives no key; the set compiler
      // then rejects or ignores the range instead of the compile failing
      // with the facet's own exception.
      return std::string();
   }
}

std::string cpp_regex_traits_implementation<char>::transform_primary(const char* p1, const char* p2) const
{
   std::string result;
   try {
      switch (m_collate_type) {
      case sort_C:
      case sort_unknown: {
         std::string lower(p1, p2);
         m_pctype->tolower(&lower[0], &lower[0] + lower.size());
         result = m_pcollate->transform(lower.data(), lower.data() + lower.size());
         break;
      }
      case sort_fixed:
         // The width is stored in a char; read it unsigned so that a width
         // from 128 up does not turn negative.
         result = m_pcollate->transform(p1, p2);
         result.resize(std::min(result.size(), static_cast<std::size_t>(static_cast<unsigned char>(m_collate_delim))));
         break;
      case sort_delim:
         result = m_pcollate->transform(p1, p2);
         result.resize(std::min(result.size(), result.find(m_collate_delim)));
         break;
      default:
         break;
      }
   } catch (...) {
      result.clear();
   }
   result = strip_trailing_nuls(result);
   if (result.empty())
      result.assign(1, '\0');
   return result;
}

char_class_type cpp_regex_traits_implementation<char>::lookup_classname_imp(const char* p1, const char* p2) const
{
   if (!m_custom_class_names.empty()) {
      const auto pos = m_custom_class_names.find(std::string(p1, p2));
      if (pos != m_custom_class_names.end())
         return pos->second;
   }
   return s_class_masks[get_default_class_id(p1, p2) + 1];
}

char_class_type cpp_regex_traits_implementation<char>::lookup_classname(const char* p1, const char* p2) const
{
   const char_class_type r = lookup_classname_imp(p1, p2);
   if (r != 0)
      return r;
   std::string lower(p1, p2);
   m_pctype->tolower(&lower[0], &lower[0] + lower.size());
   return lookup_classname_imp(lower.data(), lower.data() + lower.size());
}

std::string cpp_regex_traits_implementation<char>::lookup_collatename(const char* p1, const char* p2) const
{
   const std::string name(p1, p2);
   if (!m_custom_collate_names.empty()) {
      const auto pos = m_custom_collate_names.find(name);
      if (pos != m_custom_collate_names.end())
         return pos->second;
   }
   std::string result = lookup_default_collate_name(name);
   if (result.empty() && name.size() == 1)
      result = name;
   return result;
}

std::string cpp_regex_traits_implementation<char>::error_string(regex_constants::error_type n) const
{
   if (!m_error_strings.empty()) {
      const auto pos = m_error_strings.find(n);
      if (pos != m_error_strings.end())
         return pos->second;
   }
   return get_default_error_string(n);
}

std::shared_ptr<const cpp_regex_traits_implementation<char> > create_cpp_regex_traits(const std::locale& l)
{
   const cpp_regex_traits_base<char> key(l);
   return object_cache<cpp_regex_traits_base<char>, cpp_regex_traits_implementation<char> >::get(key, 5);
}

} // namespace re_detail

// ---------------------------------------------------------------- traits

int cpp_regex_traits<char>::toi(const char*& first, const char* last, int radix) const
{
   re_detail::parser_buf<char> sbuf;
   std::istream is(&sbuf);
   // The separator ends the number: grouped digits are no number here.
   last = std::find(first, last, std::use_facet<std::numpunct<char> >(is.getloc()).thousands_sep());
   sbuf.pubsetbuf(const_cast<char*>(first), last - first);
   if (radix == 16 || radix == -16)
      is >> std::hex;
   else if (radix == 8 || radix == -8)
      is >> std::oct;
   else
      is >> std::dec;
   // Every caller reads -1 as "no number, nothing consumed": a signed
   // value could be a success that moves the position ({2,-5}, $-1).
   is >> std::ws;
   const std::istream::int_type next = is.peek();
   if (next == std::istream::traits_type::to_int_type('+') || next == std::istream::traits_type::to_int_type('-'))
      return -1;
   int value = 0;
   if (!(is >> value))
      return -1;
   first += sbuf.consumed();
   return value;
}

static_mutex& cpp_regex_traits<char>::get_mutex_inst()
{
   return re_detail::s_catalog_mutex;
}

std::string cpp_regex_traits<char>::catalog_name(const std::string& name)
{
   scoped_static_mutex_lock lk(get_mutex_inst());
   std::string* current = re_detail::catalog_name_inst();
   if (!current)
      return std::string();
   std::string previous = *current;
   *current = name;
   return previous;
}

std::string cpp_regex_traits<char>::get_catalog_name()
{
   scoped_static_mutex_lock lk(get_mutex_inst());
   const std::string* current = re_detail::catalog_name_inst();
   return current ? *current : std::string();
}

} // namespace morvik
