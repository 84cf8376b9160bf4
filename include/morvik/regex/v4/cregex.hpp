/*
 * The C-callable, POSIX-style interface: compile a pattern into a record the
 * caller owns, search a string and receive the offsets of the match and its
 * groups, turn a code into text (or into its symbolic name and back), free
 * the record.  The A forms take char text, the W forms wchar_t text; both
 * compile through the C-runtime traits and never let an exception out.
 *
 * The first block below is plain C99 (and C++): C programs include this
 * header as it is.  C++ sees the same declarations inside namespace morvik,
 * with C linkage, so the exported names are the bare function names.
 * After the C part, C++ alone sees the RegEx class.
 *
 * Tested in tests/api/posix_api.cpp, tests/api/posix_api_mt.cpp,
 * tests/api/regex_class.cpp and tests/api/file_search.cpp; misuse in
 * tests/api/c_functions_misuse.cpp and tests/api/regex_class_misuse.cpp;
 * the shared core, tests/unit/posix_api_core.cpp; as C99, tests/c/main.c.
 */
#ifndef MORVIK_REGEX_V4_CREGEX_HPP
#define MORVIK_REGEX_V4_CREGEX_HPP

#include <morvik/regex/config.hpp>

#include <stddef.h>

/* ------------------------------------------------------------------------
 * The C part.
 * ---------------------------------------------------------------------- */

#ifdef __cplusplus
namespace morvik {
extern "C" {
#endif

/*
 * Offsets are as wide as a pointer difference, so any offset into a buffer
 * the process can hold fits (32 bits on 32-bit Windows, 64 on 64-bit
 * Linux).  Counts of entries and buffer sizes stay 32 bits everywhere.
 */
typedef ptrdiff_t    regoff_t;
typedef unsigned int regsize_t;
typedef unsigned int reg_error_t;

/* A compiled narrow expression; `guts` is the library's, never the caller's. */
typedef struct regex_tA {
   unsigned int re_magic; /* non-zero library value while the record owns an expression */
   size_t       re_nsub;  /* number of marked sub-expressions */
   const char*  re_endp;  /* input: pattern end under REG_PEND, name for REG_ATOI */
   void*        guts;     /* the compiled expression */
   unsigned int eflags;   /* match flags added to every search */
} regex_tA;

/* A compiled wide expression; fields as in regex_tA. */
typedef struct regex_tW {
   unsigned int   re_magic; /* non-zero library value while the record owns an expression */
   size_t         re_nsub;  /* number of marked sub-expressions */
   const wchar_t* re_endp;  /* input: pattern end under REG_PEND */
   void*          guts;     /* the compiled expression */
   unsigned int   eflags;   /* match flags added to every search */
} regex_tW;

/* One matched range, in characters from the start of the searched buffer. */
typedef struct regmatch_t {
   regoff_t rm_so; /* first character, -1 when the group did not take part */
   regoff_t rm_eo; /* one past the last character, -1 likewise */
} regmatch_t;

/* Compile flags (regcompA / regcompW) and the regerror selectors. */
enum {
   REG_BASIC           = 0,
   REG_EXTENDED        = 1,
   REG_ICASE           = 2,
   REG_NOSUB           = 4,
   REG_NEWLINE         = 8,
   REG_NOSPEC          = 16,
   REG_PEND            = 32,
   REG_DUMP            = 128,
   REG_NOCOLLATE       = 256,
   REG_ESCAPE_IN_LISTS = 512,
   REG_NEWLINE_ALT     = 1024,
   REG_PERLEX          = 2048,

   REG_PERL  = REG_EXTENDED | REG_NOCOLLATE | REG_ESCAPE_IN_LISTS | REG_PERLEX,
   REG_AWK   = REG_EXTENDED | REG_ESCAPE_IN_LISTS,
   REG_GREP  = REG_BASIC | REG_NEWLINE_ALT,
   REG_EGREP = REG_EXTENDED | REG_NEWLINE_ALT,

   REG_ASSERT = 15,
   REG_INVARG = 16,
   REG_ATOI   = 255,
   REG_ITOA   = 256
};

/* Execution flags (regexecA / regexecW). */
enum {
   REG_NOTBOL   = 1,
   REG_NOTEOL   = 2,
   REG_STARTEND = 4
};

/* Result codes; 0 to 21 are the library's error_type values, one for one. */
enum {
   REG_NOERROR     = 0,
   REG_NOMATCH     = 1,
   REG_BADPAT      = 2,
   REG_ECOLLATE    = 3,
   REG_ECTYPE      = 4,
   REG_EESCAPE     = 5,
   REG_ESUBREG     = 6,
   REG_EBRACK      = 7,
   REG_EPAREN      = 8,
   REG_EBRACE      = 9,
   REG_BADBR       = 10,
   REG_ERANGE      = 11,
   REG_ESPACE      = 12,
   REG_BADRPT      = 13,
   REG_EEND        = 14,
   REG_ESIZE       = 15,
   REG_ERPAREN     = 8,
   REG_EMPTY       = 17,
   REG_E_MEMORY    = 15,
   REG_ECOMPLEXITY = 18,
   REG_ESTACK      = 19,
   REG_E_PERL      = 20,
   REG_E_UNKNOWN   = 21,
   REG_ENOSYS      = 21
};

MORVIK_REGEX_DECL int MORVIK_REGEX_CCALL regcompA(regex_tA* expression, const char* ptr, int f);
MORVIK_REGEX_DECL int MORVIK_REGEX_CCALL regexecA(const regex_tA* expression, const char* buf, regsize_t n,
                                                  regmatch_t* array, int eflags);
MORVIK_REGEX_DECL size_t MORVIK_REGEX_CCALL regerrorA(int code, const regex_tA* e, char* buf,
                                                      regsize_t buf_size);
MORVIK_REGEX_DECL void MORVIK_REGEX_CCALL regfreeA(regex_tA* expression);

MORVIK_REGEX_DECL int MORVIK_REGEX_CCALL regcompW(regex_tW* expression, const wchar_t* ptr, int f);
MORVIK_REGEX_DECL int MORVIK_REGEX_CCALL regexecW(const regex_tW* expression, const wchar_t* buf, regsize_t n,
                                                  regmatch_t* array, int eflags);
MORVIK_REGEX_DECL size_t MORVIK_REGEX_CCALL regerrorW(int code, const regex_tW* e, wchar_t* buf,
                                                      regsize_t buf_size);
MORVIK_REGEX_DECL void MORVIK_REGEX_CCALL regfreeW(regex_tW* expression);

#ifdef __cplusplus
} /* extern "C" */
} /* namespace morvik */
#endif

/* ------------------------------------------------------------------------
 * End of the C part.
 * ---------------------------------------------------------------------- */

#ifdef __cplusplus

/*
 * RegEx: one compiled expression (narrow text, Perl syntax, the locale
 * traits) and the results of its last operation, read back by group number.
 *
 * Results live in one of three places: the match results of a string
 * operation (read directly while a Grep callback runs and after a failed
 * Match or Search), the match results of a file operation (while a
 * FindFiles callback runs), or plain copies (strings and offsets) made
 * after every successful operation.  Only the copies survive the text they
 * came from; file results never outlive the file's view.  Accessors answer
 * npos, false or "" for a group that did not take part.
 *
 * Default arguments (our choice): case-sensitive, match_default, Merge
 * copies the text between matches, Split has no limit, file search does
 * not recurse.  The std::string forms and operator[] forward to the
 * pointer forms and to What.
 */
#include <morvik/regex/v4/match_flags.hpp>

#include <cstddef>
#include <list>
#include <string>
#include <vector>

namespace morvik {

namespace re_detail {
class RegExData;
struct pred1;
struct pred2;
struct pred3;
struct pred4;
} // namespace re_detail

class MORVIK_REGEX_DECL RegEx {
public:
   typedef bool (*GrepCallback)(const RegEx& expression);
   typedef bool (*GrepFileCallback)(const char* file, const RegEx& expression);
   typedef bool (*FindFilesCallback)(const char* file);

   // What the size accessors answer for "no such group" or "not matched".
   static const std::size_t npos = static_cast<std::size_t>(-1);

   RegEx();
   RegEx(const RegEx& that);
   ~RegEx();
   RegEx(const char* c, bool icase = false);
   RegEx(const std::string& s, bool icase = false);
   RegEx& operator=(const RegEx& that);
   RegEx& operator=(const char* p);
   RegEx& operator=(const std::string& s) { return *this = s.c_str(); }

   // Compiles p; a bad pattern is reported by the returned code (0 for
   // success), never thrown, and replaces the old expression all the same.
   unsigned int SetExpression(const char* p, bool icase = false);
   unsigned int SetExpression(const std::string& s, bool icase = false)
   {
      return SetExpression(s.c_str(), icase);
   }
   // The pattern text; empty when no expression compiled.
   std::string Expression() const;
   unsigned int error_code() const;

   bool Match(const char* p, regex_constants::match_flag_type flags = regex_constants::match_default);
   bool Match(const std::string& s, regex_constants::match_flag_type flags = regex_constants::match_default)
   {
      return Match(s.c_str(), flags);
   }
   bool Search(const char* p, regex_constants::match_flag_type flags = regex_constants::match_default);
   bool Search(const std::string& s, regex_constants::match_flag_type flags = regex_constants::match_default)
   {
      return Search(s.c_str(), flags);
   }

   unsigned int Grep(GrepCallback cb, const char* p,
                     regex_constants::match_flag_type flags = regex_constants::match_default);
   unsigned int Grep(GrepCallback cb, const std::string& s,
                     regex_constants::match_flag_type flags = regex_constants::match_default)
   {
      return Grep(cb, s.c_str(), flags);
   }
   unsigned int Grep(std::vector<std::string>& v, const char* p,
                     regex_constants::match_flag_type flags = regex_constants::match_default);
   unsigned int Grep(std::vector<std::string>& v, const std::string& s,
                     regex_constants::match_flag_type flags = regex_constants::match_default)
   {
      return Grep(v, s.c_str(), flags);
   }
   unsigned int Grep(std::vector<unsigned int>& v, const char* p,
                     regex_constants::match_flag_type flags = regex_constants::match_default);
   unsigned int Grep(std::vector<unsigned int>& v, const std::string& s,
                     regex_constants::match_flag_type flags = regex_constants::match_default)
   {
      return Grep(v, s.c_str(), flags);
   }

   unsigned int GrepFiles(GrepFileCallback cb, const char* files, bool recurse = false,
                          regex_constants::match_flag_type flags = regex_constants::match_default);
   unsigned int GrepFiles(GrepFileCallback cb, const std::string& files, bool recurse = false,
                          regex_constants::match_flag_type flags = regex_constants::match_default)
   {
      return GrepFiles(cb, files.c_str(), recurse, flags);
   }
   unsigned int FindFiles(FindFilesCallback cb, const char* files, bool recurse = false,
                          regex_constants::match_flag_type flags = regex_constants::match_default);
   unsigned int FindFiles(FindFilesCallback cb, const std::string& files, bool recurse = false,
                          regex_constants::match_flag_type flags = regex_constants::match_default)
   {
      return FindFiles(cb, files.c_str(), recurse, flags);
   }

   std::string Merge(const std::string& in, const std::string& fmt, bool copy = true,
                     regex_constants::match_flag_type flags = regex_constants::match_default);
   std::string Merge(const char* in, const char* fmt, bool copy = true,
                     regex_constants::match_flag_type flags = regex_constants::match_default);
   unsigned int Split(std::vector<std::string>& v, std::string& s,
                      regex_constants::match_flag_type flags = regex_constants::match_default,
                      unsigned int max_count = ~0u);

   std::size_t Position(int i = 0) const;
   std::size_t Length(int i = 0) const;
   bool Matched(int i = 0) const;
   std::size_t Marks() const;
   std::string What(int i = 0) const;
   std::string operator[](int i) const { return What(i); }

private:
   friend struct re_detail::pred1;
   friend struct re_detail::pred2;
   friend struct re_detail::pred3;
   friend struct re_detail::pred4;

   // Appends the files that match the wildcard, those of sub-directories
   // first when recursing.
   static void BuildFileList(std::list<std::string>& pl, const char* files, bool recurse);

   re_detail::RegExData* pdata; // the whole state; never null
};

} // namespace morvik

#endif /* __cplusplus */

#endif /* MORVIK_REGEX_V4_CREGEX_HPP */
