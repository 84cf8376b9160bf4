// RegEx::GrepFiles and RegEx::FindFiles over the benchmark texts read in
// place through the paged view, set against a search over the same text
// already in memory: what paging costs per byte.
#include <morvik/cregex.hpp>

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Times two searches that open the text by path and one over a string loaded beforehand. Each
// benchmark first confirms that its text can be read, then compiles its expression once, so
// neither step falls inside the timed loop. The path-based ones take their byte count from
// file_size and hand over the path in every iteration, while the in-memory one uses the length of
// its string.
const std::string data_dir = MORVIK_BENCH_DATA_DIR;

// Opens the file positioned at its end, so the read position is the size in bytes. A file that
// cannot be opened gives -1; an empty one gives 0, which passes the callers' size < 0 test.
long long file_size(const std::string& path)
{
   std::ifstream in(path, std::ios::binary | std::ios::ate);
   return in ? static_cast<long long>(in.tellg()) : -1;
}

bool count_match(const char*, const morvik::RegEx&)
{
   return true;
}

bool count_file(const char*)
{
   return true;
}

void BM_GrepFiles(benchmark::State& state, const char* file, const char* pattern)
{
   const std::string path = data_dir + "/" + file;
   const long long size = file_size(path);
   if (size < 0) {
      state.SkipWithError("the benchmark text is missing");
      return;
   }
   morvik::RegEx e(pattern);
   // Overwritten in each iteration, so the counter reports one pass and not a sum.
   unsigned matches = 0;
   for (auto _ : state)
      benchmark::DoNotOptimize(matches = e.GrepFiles(&count_match, path.c_str()));
   state.counters["matches"] = matches;
   state.SetBytesProcessed(state.iterations() * size);
}

void BM_FindFilesWithoutMatch(benchmark::State& state, const char* file)
{
   const std::string path = data_dir + "/" + file;
   const long long size = file_size(path);
   if (size < 0) {
      state.SkipWithError("the benchmark text is missing");
      return;
   }
   // The whole file is read: nothing in it matches.
   morvik::RegEx e("qqqzzzq");
   for (auto _ : state)
      benchmark::DoNotOptimize(e.FindFiles(&count_file, path.c_str()));
   state.SetBytesProcessed(state.iterations() * size);
}

void BM_GrepInMemory(benchmark::State& state, const char* file, const char* pattern)
{
   std::ifstream in(data_dir + "/" + file, std::ios::binary);
   std::ostringstream all;
   all << in.rdbuf();
   const std::string text = all.str();
   // A missing file and an empty one both end up here.
   if (text.empty()) {
      state.SkipWithError("the benchmark text is missing");
      return;
   }
   morvik::RegEx e(pattern);
   std::vector<unsigned int> offsets;
   for (auto _ : state) {
      // Clearing keeps the vector's capacity, so later passes can reuse the storage grown by the
      // first.
      offsets.clear();
      benchmark::DoNotOptimize(e.Grep(offsets, text.c_str()));
   }
   state.counters["matches"] = static_cast<double>(offsets.size());
   state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}

} // namespace

BENCHMARK_CAPTURE(BM_GrepFiles, sherlock_names, "sherlock.txt", "Holmes|Watson")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GrepInMemory, sherlock_names, "sherlock.txt", "Holmes|Watson")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GrepFiles, subtitles_words, "opensubtitles-en-sampled.txt", "\\b\\w+ing\\b")
   ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindFilesWithoutMatch, learnx, "learnxinyminutes-en.txt")->Unit(benchmark::kMillisecond);
