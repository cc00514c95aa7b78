// The whole print road for the sample document repeated to 10, 100 and 1000
// pages, through the Windows NT 4.0 road and the Windows 2000 road in the
// same run: pages per second and the print command's peak memory. Each run
// is a fresh print command (its own machine), timed as a whole.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace fs = std::filesystem;

namespace {

// The sample's pages, repeated to the page count.
std::string Document(int pages)
{
    std::ifstream in(ZV_SOURCE_DIR "/examples/sample.zvd");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> bodies;
    size_t pos = 0;
    while ((pos = text.find("\npage", pos)) != std::string::npos) {
        size_t end = text.find("end-page", pos);
        bodies.push_back(text.substr(pos + 1, end + 8 - pos - 1));
        pos = end;
    }
    std::string doc = "document bench\n";
    for (int i = 0; i < pages; i++)
        doc += bodies[i % bodies.size()] + "\n";
    return doc + "end-document\n";
}

// Runs the print command; its peak resident size in kB, -1 on failure.
long RunPrint(const fs::path &work, const fs::path &document, const char *road)
{
    std::string out = (work / "out.prn").string(), root = (work / "root").string(),
                doc = document.string();
    std::vector<char *> argv = {(char *)ZV_ZVPRINT, (char *)"--road", (char *)road,
                                (char *)"-r",       root.data(),      (char *)"-o",
                                out.data(),         doc.data(),       nullptr};
    pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage = {};
    if (wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

void BM_PrintRoad(benchmark::State &state)
{
    int pages = (int)state.range(0);
    const char *road = state.range(1) ? "w2k" : "nt4";
    state.SetLabel(road);
    fs::path work = fs::temp_directory_path() /
                    ("zvbench-road-" + std::string(road) + "-" + std::to_string(getpid()));
    fs::create_directories(work);
    fs::path document = work / "doc.zvd";
    // The images the sample names, beside the document.
    std::error_code ecCopy;
    for (const char *image : {"stripes.png", "tile.png"})
        fs::copy_file(fs::path(ZV_SOURCE_DIR "/examples") / image, work / image,
                      fs::copy_options::overwrite_existing, ecCopy);
    std::ofstream(document) << Document(pages);
    long peak = 0;
    for (auto _ : state) {
        peak = RunPrint(work, document, road);
        if (peak < 0) {
            state.SkipWithError("the print command failed");
            break;
        }
    }
    state.counters["pages_per_s"] =
        benchmark::Counter((double)pages, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_kB"] = (double)peak;
    std::error_code ec;
    fs::remove_all(work, ec);
}

} // namespace

// Second argument: 0 the Windows NT 4.0 road, 1 the Windows 2000 road.
BENCHMARK(BM_PrintRoad)
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_MAIN();
