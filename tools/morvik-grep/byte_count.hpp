// Counting one byte value over a range: the line count of every line a
// search skips, so it runs over nearly all of a file's bytes.  And finding
// its last occurrence: where the line of a match begins.
#ifndef MORVIK_GREP_BYTE_COUNT_HPP
#define MORVIK_GREP_BYTE_COUNT_HPP

namespace morvik_grep {

// The number of bytes equal to `c` in [b, e), by the best way the CPU has.
long count_bytes(const char* b, const char* e, char c);

// The last byte equal to `c` in [b, e), or nullptr.
const char* find_last(const char* b, const char* e, char c);

// The ways, for the tests, which compare every one with `plain`.  A way the
// build or the CPU lacks is not available and counts as `plain` does.
enum class count_way { plain, sse2, avx2 };
bool count_way_available(count_way way);
long count_bytes_by(count_way way, const char* b, const char* e, char c);
// find_last by a way (sse2 is plain here).
const char* find_last_by(count_way way, const char* b, const char* e, char c);

} // namespace morvik_grep

#endif
