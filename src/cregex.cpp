/*
 * RegEx, the high-level class, and its file search.
 *
 * All state sits in one RegExData.  `t` says where the accessors read:
 * type_pc from `m` (results over the caller's text, offsets from `pbase`),
 * type_pf from `fm` (results over the open file, offsets from `fbase`),
 * type_copy from `strings` and `positions`, which `update` fills from
 * whichever results are live and which depend on nothing else.
 *
 * Invariants the rest relies on:
 * - `fm` and `fbase` hold positions (and page references) of a mapfile
 *   only while that file is being searched.  A guard releases them before
 *   the view closes, on every path out, exceptions included; a copy of the
 *   object never takes them over (it converts them to plain copies).
 * - A string operation starts from empty `m`, so a failed one never reads
 *   the results of an earlier operation against the new text.
 * - A null pattern, text, format, wildcard or callback is refused with
 *   std::invalid_argument before the object is touched, so it keeps its
 *   expression and its results.
 *
 * The file list is built before any file is opened: depth first, the
 * files of sub-directories ahead of the directory's own.  A directory
 * already on the way down (a link back to an ancestor, say) is not entered
 * again, so a loop yields each file once.
 */
#include <morvik/cregex.hpp>
#include <morvik/regex.hpp>
#include <morvik/regex/v4/fileiter.hpp>
#include <morvik/regex/v4/regex_workaround.hpp>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>

namespace morvik {
namespace re_detail {

typedef basic_regex<char, regex_traits<char, cpp_regex_traits<char> > > regex_type;
typedef match_results<const char*>                                       string_results;
typedef match_results<mapfile_iterator>                                  file_results;

class RegExData {
public:
   enum type {
      type_pc   = 0,
      type_pf   = 1,
      type_copy = 2
   };

   RegExData() : e(), m(), fm(), t(type_copy), pbase(nullptr), fbase(), strings(), positions() {}

   // Everything but the live file positions: results that still refer to
   // an open file are handed over as plain copies, as update makes them.
   // So is the match a Grep callback is looking at: a copy made there must
   // not depend on the caller's text once the scan is over.
   RegExData(const RegExData& that)
      : e(that.e), m(that.m), fm(), t(that.t), pbase(that.pbase), fbase(), strings(that.strings),
        positions(that.positions)
   {
      if (that.t == type_pf && !that.fm.empty()) {
         fill_maps(that.fm, that.fbase);
         t = type_copy;
      } else if (that.t == type_pc && !that.m.empty() && that.m[0].matched) {
         fill_maps(that.m, that.pbase);
         t = type_copy;
      }
   }
   RegExData& operator=(const RegExData&) = delete;

   void update()
   {
      if (t == type_pc)
         fill_maps(m, pbase);
      else
         fill_maps(fm, fbase);
      t = type_copy;
   }

   // Drops every file position, the results' own base and null entry
   // included, so no page of the view stays referenced.
   void clean()
   {
      fbase = mapfile_iterator();
      fm = file_results();
   }

   regex_type                     e;         // the pattern
   string_results                 m;         // results of the last string operation
   file_results                   fm;        // results of the last file match
   type                           t;         // where the accessors read
   const char*                    pbase;     // start of the text of the last string operation
   mapfile_iterator               fbase;     // start of the file being searched
   std::map<int, std::string>     strings;   // group to text, matched groups only
   std::map<int, std::ptrdiff_t>  positions; // group to start offset, -1 when not matched

private:
   template <class Results, class Base>
   void fill_maps(const Results& r, const Base& base)
   {
      strings.clear();
      positions.clear();
      for (std::size_t k = 0; k < r.size(); ++k) {
         const int i = static_cast<int>(k);
         const typename Results::value_type& s = r[i];
         if (s.matched)
            strings[i] = s.str();
         positions[i] = s.matched ? static_cast<std::ptrdiff_t>(s.first - base) : -1;
      }
   }
};

// The predicates handed to regex_grep; each serves the RegEx `pe`.
struct pred1 {
   RegEx::GrepCallback cb;
   RegEx*              pe;
   bool operator()(const string_results& what)
   {
      // The callback reads the current match through the accessors.
      pe->pdata->m = what;
      return cb(*pe);
   }
};

struct pred2 {
   std::vector<std::string>* v;
   RegEx*                    pe;
   bool operator()(const string_results& what)
   {
      pe->pdata->m = what;
      v->push_back(what[0].str());
      return true;
   }
};

struct pred3 {
   std::vector<unsigned int>* v;
   const char*                base;
   RegEx*                     pe;
   bool operator()(const string_results& what)
   {
      pe->pdata->m = what;
      v->push_back(static_cast<unsigned int>(what[0].first - base));
      return true;
   }
};

struct pred4 {
   RegEx::GrepFileCallback cb;
   RegEx*                  pe;
   const char*             file;
   bool                    ok;
   bool operator()(const file_results& what)
   {
      RegExData& d = *pe->pdata;
      d.t = RegExData::type_pf;
      d.fm = what;
      d.update();
      ok = cb(file, *pe);
      return ok;
   }
};

namespace {

// Releases the file results on the way out of a file's search and out of
// the whole operation.  Leaving by an exception also leaves the object in
// file mode with nothing in it: results of an interrupted search are not
// offered, and the accessors say so (the logic error of empty results).
class file_results_guard {
public:
   explicit file_results_guard(RegExData& d) : m_data(d), m_exceptions(std::uncaught_exceptions()) {}
   ~file_results_guard()
   {
      m_data.clean();
      if (std::uncaught_exceptions() > m_exceptions)
         m_data.t = RegExData::type_pf;
   }
   file_results_guard(const file_results_guard&) = delete;
   file_results_guard& operator=(const file_results_guard&) = delete;

private:
   RegExData& m_data;       // the object being served
   int        m_exceptions; // exceptions in flight when the guard was made
};

// The matcher would refuse these too; checking first gives every string
// operation the same answer, also those that might not build a matcher
// (Split with a count of 0, say).
void require_expression(const regex_type& e)
{
   if (e.empty())
      throw std::invalid_argument("Invalid regular expression object");
}

const char* end_of(const char* p)
{
   return p + std::strlen(p);
}

// Refuses a null pointer argument (a string or a callback).
template <class P>
void require_argument(P p, const char* message)
{
   if (!p)
      throw std::invalid_argument(message);
}

const char* const null_pattern = "morvik::RegEx: the pattern is a null pointer";

// The text after the last "/" of the wildcard: the name pattern applied in
// every sub-directory.  (A wildcard directly under "/" also gives only its
// name part, so no doubled separator appears in the paths.)
const char* name_pattern(const char* files)
{
   const char* sep = std::strrchr(files, '/');
   return sep ? sep + 1 : files;
}

// `descent` holds the identities of the directories from the top of the
// search down to the one being listed.
void build_file_list(std::list<std::string>& pl, const char* files, bool recurse,
                     std::vector<fi_file_identity>& descent)
{
   file_iterator start(files);
   const file_iterator end;

   if (recurse) {
      char dirs[fi_max_path];
      const char* root = *start.root() ? start.root() : ".";
      overflow_error_if_not_zero(strcpy_s(dirs, fi_max_path, root));
      if (root[std::strlen(root) - 1] != '/')
         overflow_error_if_not_zero(strcat_s(dirs, fi_max_path, directory_iterator::separator()));
      overflow_error_if_not_zero(strcat_s(dirs, fi_max_path, "*"));

      const char* pattern = name_pattern(files);
      if (descent.empty()) {
         fi_file_identity top;
         if (fi_get_file_identity(root, top))
            descent.push_back(top);
      }
      directory_iterator di(dirs);
      const directory_iterator dend;
      for (; di != dend; ++di) {
         // A directory that cannot be examined is entered all the same:
         // without its identity a loop through it is still bounded, as
         // every level lengthens the path and a path that outgrows the
         // buffer is not followed.
         fi_file_identity id;
         const bool known = fi_get_file_identity(di.path(), id);
         if (known && std::find(descent.begin(), descent.end(), id) != descent.end())
            continue;
         // A sub-directory whose wildcard would not fit a path buffer is
         // skipped, as the listings skip entries whose path is too long:
         // one deep folder does not end the search of the rest.
         char sub[fi_max_path];
         if (strcpy_s(sub, fi_max_path, di.path()) || strcat_s(sub, fi_max_path, directory_iterator::separator()) ||
             strcat_s(sub, fi_max_path, pattern))
            continue;
         if (known)
            descent.push_back(id);
         try {
            build_file_list(pl, sub, true, descent);
         } catch (...) {
            if (known)
               descent.pop_back();
            throw;
         }
         if (known)
            descent.pop_back();
      }
   }

   for (; start != end; ++start)
      pl.push_back(*start);
}

} // namespace
} // namespace re_detail

using re_detail::RegExData;

const std::size_t RegEx::npos;

namespace {

std::size_t size_or_npos(std::ptrdiff_t n)
{
   return n < 0 ? RegEx::npos : static_cast<std::size_t>(n);
}

} // namespace

// ------------------------------------------------------- life and copies

RegEx::RegEx() : pdata(new RegExData) {}

RegEx::RegEx(const RegEx& that) : pdata(new RegExData(*that.pdata)) {}

RegEx::~RegEx()
{
   delete pdata;
}

RegEx::RegEx(const char* c, bool icase) : pdata(nullptr)
{
   re_detail::require_argument(c, re_detail::null_pattern);
   std::unique_ptr<RegExData> data(new RegExData);
   pdata = data.get();
   SetExpression(c, icase);
   data.release();
}

RegEx::RegEx(const std::string& s, bool icase) : RegEx(s.c_str(), icase) {}

RegEx& RegEx::operator=(const RegEx& that)
{
   RegExData* copy = new RegExData(*that.pdata);
   delete pdata;
   pdata = copy;
   return *this;
}

RegEx& RegEx::operator=(const char* p)
{
   SetExpression(p, false);
   return *this;
}

// ------------------------------------------------------------ expression

unsigned int RegEx::SetExpression(const char* p, bool icase)
{
   re_detail::require_argument(p, re_detail::null_pattern);
   const regex_constants::syntax_option_type f =
      icase ? regex_constants::normal | regex_constants::icase : regex_constants::normal;
   return pdata->e.set_expression(p, f);
}

std::string RegEx::Expression() const
{
   return pdata->e.str();
}

unsigned int RegEx::error_code() const
{
   return static_cast<unsigned int>(pdata->e.error_code());
}

std::size_t RegEx::Marks() const
{
   return pdata->e.empty() ? 0 : pdata->e.mark_count();
}

// ------------------------------------------------------- string operations

bool RegEx::Match(const char* p, regex_constants::match_flag_type flags)
{
   re_detail::require_argument(p, "morvik::RegEx::Match: the text is a null pointer");
   RegExData& d = *pdata;
   re_detail::require_expression(d.e);
   d.t = RegExData::type_pc;
   d.pbase = p;
   d.m = re_detail::string_results();
   if (!regex_match(p, re_detail::end_of(p), d.m, d.e, flags))
      return false;
   d.update();
   return true;
}

bool RegEx::Search(const char* p, regex_constants::match_flag_type flags)
{
   re_detail::require_argument(p, "morvik::RegEx::Search: the text is a null pointer");
   RegExData& d = *pdata;
   re_detail::require_expression(d.e);
   d.t = RegExData::type_pc;
   d.pbase = p;
   d.m = re_detail::string_results();
   if (!regex_search(p, re_detail::end_of(p), d.m, d.e, flags))
      return false;
   d.update();
   return true;
}

unsigned int RegEx::Grep(GrepCallback cb, const char* p, regex_constants::match_flag_type flags)
{
   re_detail::require_argument(cb, "morvik::RegEx::Grep: the callback is a null pointer");
   re_detail::require_argument(p, "morvik::RegEx::Grep: the text is a null pointer");
   RegExData& d = *pdata;
   re_detail::require_expression(d.e);
   d.t = RegExData::type_pc;
   d.pbase = p;
   d.m = re_detail::string_results();
   const re_detail::pred1 pred = {cb, this};
   const unsigned int count = regex_grep(pred, p, re_detail::end_of(p), d.e, flags);
   if (count)
      d.update();
   return count;
}

unsigned int RegEx::Grep(std::vector<std::string>& v, const char* p, regex_constants::match_flag_type flags)
{
   re_detail::require_argument(p, "morvik::RegEx::Grep: the text is a null pointer");
   RegExData& d = *pdata;
   re_detail::require_expression(d.e);
   d.t = RegExData::type_pc;
   d.pbase = p;
   d.m = re_detail::string_results();
   const re_detail::pred2 pred = {&v, this};
   const unsigned int count = regex_grep(pred, p, re_detail::end_of(p), d.e, flags);
   if (count)
      d.update();
   return count;
}

unsigned int RegEx::Grep(std::vector<unsigned int>& v, const char* p, regex_constants::match_flag_type flags)
{
   re_detail::require_argument(p, "morvik::RegEx::Grep: the text is a null pointer");
   RegExData& d = *pdata;
   re_detail::require_expression(d.e);
   d.t = RegExData::type_pc;
   d.pbase = p;
   d.m = re_detail::string_results();
   const re_detail::pred3 pred = {&v, p, this};
   const unsigned int count = regex_grep(pred, p, re_detail::end_of(p), d.e, flags);
   if (count)
      d.update();
   return count;
}

std::string RegEx::Merge(const std::string& in, const std::string& fmt, bool copy,
                         regex_constants::match_flag_type flags)
{
   re_detail::require_expression(pdata->e);
   std::string result;
   if (!copy)
      flags |= regex_constants::format_no_copy;
   regex_replace(string_out_iterator<std::string>(result), in.begin(), in.end(), pdata->e, fmt.c_str(), flags);
   return result;
}

std::string RegEx::Merge(const char* in, const char* fmt, bool copy, regex_constants::match_flag_type flags)
{
   re_detail::require_argument(in, "morvik::RegEx::Merge: the text is a null pointer");
   re_detail::require_argument(fmt, "morvik::RegEx::Merge: the format is a null pointer");
   re_detail::require_expression(pdata->e);
   std::string result;
   if (!copy)
      flags |= regex_constants::format_no_copy;
   regex_replace(string_out_iterator<std::string>(result), in, re_detail::end_of(in), pdata->e, fmt, flags);
   return result;
}

unsigned int RegEx::Split(std::vector<std::string>& v, std::string& s, regex_constants::match_flag_type flags,
                          unsigned int max_count)
{
   re_detail::require_expression(pdata->e);
   return static_cast<unsigned int>(regex_split(std::back_inserter(v), s, pdata->e, flags, max_count));
}

// ------------------------------------------------------------- file search

void RegEx::BuildFileList(std::list<std::string>& pl, const char* files, bool recurse)
{
   std::vector<re_detail::fi_file_identity> descent;
   re_detail::build_file_list(pl, files, recurse, descent);
}

unsigned int RegEx::GrepFiles(GrepFileCallback cb, const char* files, bool recurse,
                              regex_constants::match_flag_type flags)
{
   re_detail::require_argument(cb, "morvik::RegEx::GrepFiles: the callback is a null pointer");
   re_detail::require_argument(files, "morvik::RegEx::GrepFiles: the wildcard is a null pointer");
   RegExData& d = *pdata;
   std::list<std::string> file_list;
   BuildFileList(file_list, files, recurse);
   const re_detail::file_results_guard operation(d);
   unsigned int result = 0;
   for (const std::string& path : file_list) {
      // The view is made before the guard, so the guard's release of the
      // file results runs first.  A file that changes while it is searched
      // is read page by page as it is then, at the size it had when opened:
      // a file that shrank fails a page read, and that ends the operation
      // with "Unable to read file." like any read failure (the class
      // promises it; callers that must go on list and search the files
      // themselves, as morvik-grep does).
      const re_detail::mapfile view(path.c_str());
      const re_detail::file_results_guard guard(d);
      d.t = RegExData::type_pf;
      d.fbase = view.begin();
      re_detail::pred4 pred = {cb, this, path.c_str(), true};
      result += regex_grep(std::ref(pred), view.begin(), view.end(), d.e, flags);
      if (!pred.ok)
         return result;
   }
   return result;
}

unsigned int RegEx::FindFiles(FindFilesCallback cb, const char* files, bool recurse,
                              regex_constants::match_flag_type flags)
{
   re_detail::require_argument(cb, "morvik::RegEx::FindFiles: the callback is a null pointer");
   re_detail::require_argument(files, "morvik::RegEx::FindFiles: the wildcard is a null pointer");
   RegExData& d = *pdata;
   std::list<std::string> file_list;
   BuildFileList(file_list, files, recurse);
   const re_detail::file_results_guard operation(d);
   unsigned int result = 0;
   for (const std::string& path : file_list) {
      const re_detail::mapfile view(path.c_str());
      const re_detail::file_results_guard guard(d);
      d.t = RegExData::type_pf;
      d.fbase = view.begin();
      if (regex_search(view.begin(), view.end(), d.fm, d.e, flags)) {
         ++result;
         if (!cb(path.c_str()))
            return result;
      }
   }
   return result;
}

// --------------------------------------------------------------- accessors

std::size_t RegEx::Position(int i) const
{
   const RegExData& d = *pdata;
   switch (d.t) {
   case RegExData::type_pc:
      if (d.m.empty() || !d.m[i].matched)
         return npos;
      return size_or_npos(d.m[i].first - d.pbase);
   case RegExData::type_pf:
      if (d.fm.empty())
         re_detail::file_results::raise_logic_error();
      if (!d.fm[i].matched)
         return npos;
      return size_or_npos(d.fm[i].first - d.fbase);
   case RegExData::type_copy:
      break;
   }
   const std::map<int, std::ptrdiff_t>::const_iterator p = d.positions.find(i);
   return p == d.positions.end() ? npos : size_or_npos(p->second);
}

std::size_t RegEx::Length(int i) const
{
   const RegExData& d = *pdata;
   switch (d.t) {
   case RegExData::type_pc:
      if (d.m.empty() || !d.m[i].matched)
         return npos;
      return size_or_npos(d.m[i].length());
   case RegExData::type_pf:
      if (d.fm.empty())
         re_detail::file_results::raise_logic_error();
      if (!d.fm[i].matched)
         return npos;
      return size_or_npos(d.fm[i].length());
   case RegExData::type_copy:
      break;
   }
   const std::map<int, std::string>::const_iterator p = d.strings.find(i);
   return p == d.strings.end() ? npos : p->second.size();
}

bool RegEx::Matched(int i) const
{
   const RegExData& d = *pdata;
   switch (d.t) {
   case RegExData::type_pc:
      return !d.m.empty() && d.m[i].matched;
   case RegExData::type_pf:
      if (d.fm.empty())
         re_detail::file_results::raise_logic_error();
      return d.fm[i].matched;
   case RegExData::type_copy:
      break;
   }
   return d.strings.find(i) != d.strings.end();
}

std::string RegEx::What(int i) const
{
   const RegExData& d = *pdata;
   switch (d.t) {
   case RegExData::type_pc:
      if (d.m.empty() || !d.m[i].matched)
         return std::string();
      return d.m[i].str();
   case RegExData::type_pf:
      if (d.fm.empty())
         re_detail::file_results::raise_logic_error();
      if (!d.fm[i].matched)
         return std::string();
      return d.fm[i].str();
   case RegExData::type_copy:
      break;
   }
   const std::map<int, std::string>::const_iterator p = d.strings.find(i);
   return p == d.strings.end() ? std::string() : p->second;
}

} // namespace morvik
