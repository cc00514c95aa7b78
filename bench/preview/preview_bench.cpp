// The page preview of the road benchmark's 100-page document (the sample's
// pages repeated) at 100 dpi: pages per second. The document is printed once
// through the road; only the preview is timed.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "preview.h"

namespace fs = std::filesystem;

namespace {

// The sample's pages, repeated to the page count.
std::string Document(int pages)
{
    std::ifstream in(ZV_SOURCE_DIR "/examples/sample.zvd");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> bodies;
    size_t pos = 0;
    // The newline in the pattern ties the match to the start of a line, so the "page" inside
    // "end-page" does not open a new body. Text outside the pages is left out.
    while ((pos = text.find("\npage", pos)) != std::string::npos) {
        size_t end = text.find("end-page", pos);
        // Drops the leading newline and keeps the 8 characters of "end-page": pos 10 and end 50
        // give 47 characters from 11.
        bodies.push_back(text.substr(pos + 1, end + 8 - pos - 1));
        pos = end;
    }
    std::string doc = "document bench\n";
    for (int i = 0; i < pages; i++)
        doc += bodies[i % bodies.size()] + "\n";
    return doc + "end-document\n";
}

// The document's VOLTRA stream through the print command; empty on failure.
std::string Print(const fs::path &work, int pages)
{
    fs::path document = work / "doc.zvd";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // child reads it.
    std::ofstream(document) << Document(pages);
    // The sample's pattern images, which it names beside itself.
    std::error_code ec;
    for (const char *image : {"stripes.png", "tile.png"})
        fs::copy_file(fs::path(ZV_SOURCE_DIR) / "examples" / image, work / image,
                      fs::copy_options::overwrite_existing, ec);
    // These strings own the buffers argv points into, so they must outlive the fork and exec.
    std::string out = (work / "out.prn").string(), root = (work / "root").string(),
                doc = document.string();
    std::vector<char *> argv = {(char *)ZV_ZVPRINT, (char *)"-r", root.data(), (char *)"-o",
                                out.data(),         doc.data(),   nullptr};
    pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and 127 makes the parent return an empty stream.
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "";
    std::ifstream in(out, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The library may call this function several times while it settles the iteration count, and each
// call prints the document again. That happens before the loop, so it is not timed.
void BM_Preview(benchmark::State &state)
{
    int pages = (int)state.range(0);
    fs::path work = fs::temp_directory_path() / ("zvbench-preview-" + std::to_string(getpid()));
    fs::create_directories(work);
    std::string stream = Print(work, pages);
    std::error_code ec;
    // The stream is already in memory, so the files can go before the timing starts.
    fs::remove_all(work, ec);
    if (stream.empty()) {
        state.SkipWithError("the print command failed");
        return;
    }
    zvpreview::Options options;
    options.dpi = 100;
    for (auto _ : state) {
        zvpreview::Result r = zvpreview::Render(reinterpret_cast<const uint8_t *>(stream.data()),
                                                stream.size(), options);
        // The page count is checked too, so that a short result is not reported as a fast one.
        if (!r.ok || r.pages.size() != (size_t)pages) {
            state.SkipWithError("the preview failed");
            break;
        }
        benchmark::DoNotOptimize(r.pages.data());
    }
    // The library multiplies the count by the iterations and divides by the time: 100 pages, 10
    // iterations and 2 seconds give 500.
    state.counters["pages_per_s"] =
        benchmark::Counter((double)pages, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// UseRealTime bases the rate on wall time instead of the main thread's CPU time.
BENCHMARK(BM_Preview)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
