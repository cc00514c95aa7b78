// The whole print road beside Ghostscript writing a page language, on the
// same pages: bench/road/make_docs.py writes each page count once as a page
// description for the print command and as PostScript for Ghostscript
// (pxlmono at 600 dpi). Each side runs as a child process; the table gives
// the median of the repetitions for wall time, the CPU time of the child
// (user and system), its peak resident memory and the bytes it wrote, and
// the ratios of the two sides. Without Ghostscript only the print command
// is measured, and the benchmark says so. A second table puts the Windows
// 2000 road beside the NT 4.0 road on the same documents.
//
// usage: road_bench [--pages 1,10,100,1000] [--repeat N] [--keep]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "quiet_child.h"

namespace fs = std::filesystem;

namespace {

struct Run
{
    bool ok = false;
    double wall = 0; // seconds
    double cpu = 0;  // seconds of the child, user and system
    long peakKiB = 0;
    long long bytes = 0;
};

// Runs argv with stdout and stderr to /dev/null; the child's own figures.
Run RunChild(const std::vector<std::string> &args, const fs::path &output)
{
    Run r;
    std::error_code ec;
    fs::remove(output, ec);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = StartQuietChild(args);
    int status = 0;
    struct rusage usage = {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0)
        return r;
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.cpu = (double)usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
            (double)usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    r.peakKiB = usage.ru_maxrss;
    r.bytes = (long long)fs::file_size(output, ec);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !ec;
    return r;
}

// The median of each figure over the runs.
Run Median(std::vector<Run> runs)
{
    Run m;
    m.ok = !runs.empty();
    auto pick = [&](auto field) {
        std::vector<double> v;
        for (const Run &r : runs)
            v.push_back((double)(r.*field));
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    m.wall = pick(&Run::wall);
    m.cpu = pick(&Run::cpu);
    m.peakKiB = (long)pick(&Run::peakKiB);
    m.bytes = (long long)pick(&Run::bytes);
    return m;
}

bool OnPath(const std::string &program)
{
    const char *path = getenv("PATH");
    std::string dirs = path ? path : "";
    size_t pos = 0;
    while (pos <= dirs.size()) {
        size_t end = dirs.find(':', pos);
        std::string dir = dirs.substr(pos, end == std::string::npos ? end : end - pos);
        if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    return false;
}

int Usage()
{
    fprintf(stderr, "usage: road_bench [--pages N,N,...] [--repeat N] [--keep]\n");
    return 2;
}

bool ParseCounts(const char *s, std::vector<int> *pOut)
{
    pOut->clear();
    std::string text = s;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(',', pos);
        std::string item = text.substr(pos, end == std::string::npos ? end : end - pos);
        char *stop = nullptr;
        long v = strtol(item.c_str(), &stop, 10);
        if (item.empty() || *stop != '\0' || v < 1 || v > 100000)
            return false;
        pOut->push_back((int)v);
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    return !pOut->empty();
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> counts = {1, 10, 100, 1000};
    int repeat = 5;
    bool keep = false;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--pages" && i + 1 < argc) {
            if (!ParseCounts(argv[++i], &counts))
                return Usage();
        } else if (arg == "--repeat" && i + 1 < argc) {
            char *stop = nullptr;
            long v = strtol(argv[++i], &stop, 10);
            if (*stop != '\0' || v < 1 || v > 1000)
                return Usage();
            repeat = (int)v;
        } else if (arg == "--keep") {
            keep = true;
        } else {
            fprintf(stderr, "road_bench: unknown argument: %s\n", arg.c_str());
            return Usage();
        }
    }
    bool bGs = OnPath("gs");
    if (!bGs)
        printf("road_bench: gs is not installed: Ghostscript's side is skipped "
               "(apt-get install ghostscript)\n");

    fs::path work = fs::temp_directory_path() / ("zvbench-road-" + std::to_string(getpid()));
    fs::create_directories(work);
    printf("%d repetitions each, medians; CPU = user + system of the child\n\n", repeat);
    printf("| pages | print command | Ghostscript | ratio | CPU ours / gs | ratio | peak MiB "
           "ours / gs | bytes ours / gs |\n");
    printf("|---|---|---|---|---|---|---|---|\n");
    std::vector<std::pair<int, Run>> ours;
    std::vector<std::pair<Run, Run>> roads; // per count: NT 4.0 road, Windows 2000 road
    int failures = 0;
    for (int pages : counts) {
        fs::path prefix = work / ("doc" + std::to_string(pages));
        std::string make = "python3 '" ZV_SOURCE_DIR "/bench/road/make_docs.py' " +
                           std::to_string(pages) + " '" + prefix.string() + "'";
        if (system(make.c_str()) != 0) {
            fprintf(stderr, "road_bench: cannot write the documents (%s)\n", make.c_str());
            return 1;
        }
        fs::path outZv = work / "out.prn", outGs = work / "out.pxl";
        std::vector<std::string> zv = {ZV_ZVPRINT, "-r",           (work / "root").string(),
                                       "-o",       outZv.string(), prefix.string() + ".zvd"};
        std::vector<std::string> gs = {"gs",
                                       "-q",
                                       "-dNOPAUSE",
                                       "-dBATCH",
                                       "-dSAFER",
                                       "-sDEVICE=pxlmono",
                                       "-r600",
                                       "-sOutputFile=" + outGs.string(),
                                       prefix.string() + ".ps"};
        std::vector<std::string> zvW2k = zv;
        zvW2k.insert(zvW2k.begin() + 1, {"--road", "w2k"});
        // One run each first, not counted: the machine root is installed and
        // the files are in the cache for both sides alike.
        RunChild(zv, outZv);
        RunChild(zvW2k, outZv);
        if (bGs)
            RunChild(gs, outGs);
        std::vector<Run> runsZv, runsGs, runsW2k;
        for (int i = 0; i < repeat; i++) {
            Run r = RunChild(zv, outZv);
            failures += !r.ok;
            if (r.ok)
                runsZv.push_back(r);
            Run w = RunChild(zvW2k, outZv);
            failures += !w.ok;
            if (w.ok)
                runsW2k.push_back(w);
            if (bGs) {
                Run g = RunChild(gs, outGs);
                failures += !g.ok;
                if (g.ok)
                    runsGs.push_back(g);
            }
        }
        Run z = Median(runsZv), g = Median(runsGs);
        ours.push_back({pages, z});
        roads.push_back({z, Median(runsW2k)});
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        if (bGs)
            printf("| %d | %.3f s | %.3f s | %.2f | %.3f / %.3f s | %.2f | %.1f / %.1f | %lld / "
                   "%lld |\n",
                   pages, z.wall, g.wall, ratio(z.wall, g.wall), z.cpu, g.cpu, ratio(z.cpu, g.cpu),
                   z.peakKiB / 1024.0, g.peakKiB / 1024.0, z.bytes, g.bytes);
        else
            printf("| %d | %.3f s | - | - | %.3f s | - | %.1f | %lld |\n", pages, z.wall, z.cpu,
                   z.peakKiB / 1024.0, z.bytes);
        fflush(stdout);
    }
    printf("\n| pages | NT 4.0 road | peak MiB | Windows 2000 road | peak MiB |\n");
    printf("|---|---|---|---|---|\n");
    for (size_t i = 0; i < roads.size(); i++) {
        const Run &n = roads[i].first, &w = roads[i].second;
        int pages = ours[i].first;
        printf("| %d | %.0f pages/s | %.1f | %.0f pages/s | %.1f |\n", pages,
               n.wall > 0 ? pages / n.wall : 0.0, n.peakKiB / 1024.0,
               w.wall > 0 ? pages / w.wall : 0.0, w.peakKiB / 1024.0);
    }
    // Fixed and marginal cost from the smallest and the largest count.
    if (ours.size() >= 2 && ours.back().first > ours.front().first) {
        const auto &a = ours.front(), &b = ours.back();
        double perPage = (b.second.wall - a.second.wall) / (b.first - a.first);
        printf("\nprint command: %.3f ms a page, %.3f s fixed (wall)\n", perPage * 1000,
               a.second.wall - perPage * a.first);
    }
    if (!keep) {
        std::error_code ec;
        fs::remove_all(work, ec);
    } else {
        printf("kept: %s\n", work.c_str());
    }
    if (failures)
        fprintf(stderr, "road_bench: %d runs failed\n", failures);
    return failures ? 1 : 0;
}
