// Running text through the whole print road: pages of 3,000 characters of
// text in a TrueType face (60 lines of 50 characters), printed by the print
// command as a child process. The glyphs of the face are downloaded once
// and referenced after, so the bytes a page cost fall as the pages grow; the
// table gives, per page count, the median wall time of the repetitions, the
// pages per second, the bytes per page, and the glyph downloads and
// references the strict reader finds in the stream.
//
// usage: text_bench [--pages 10,100,1000] [--repeat N] [--keep]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "quiet_child.h"
#include "voltra_reader.h"

namespace fs = std::filesystem;

namespace {

// Words of plain running text, picked by a fixed seed so every run prints
// the same pages.
const char *const kWords[] = {
    "the",     "printer", "driver", "sends",   "each",    "glyph", "once",    "and",
    "refers",  "to",      "it",     "by",      "number",  "after", "pages",   "of",
    "text",    "cost",    "little", "once",    "their",   "faces", "are",     "known",
    "a",       "line",    "holds",  "fifty",   "letters", "in",    "serif",   "type",
    "commas,", "points.", "Words",  "Numbers", "1999",    "2026",  "quickly", "jumps"};

std::string Line(std::mt19937 &rnd)
{
    std::string line;
    while (line.size() < 50) {
        const char *w = kWords[rnd() % (sizeof(kWords) / sizeof(kWords[0]))];
        if (!line.empty())
            line += ' ';
        line += w;
    }
    line.resize(50);
    if (line.back() == ' ')
        line.back() = '.';
    return line;
}

void WriteDocument(const fs::path &path, int cPages)
{
    std::ofstream out(path);
    std::mt19937 rnd(3000);
    out << "document Running text\nfont DejaVu Serif 50\npen black 0\n";
    for (int p = 0; p < cPages; p++) {
        out << "page\n";
        for (int l = 0; l < 60; l++)
            out << "text 300 " << 400 + l * 100 << ' ' << Line(rnd) << '\n';
        out << "end-page\n";
    }
    out << "end-document\n";
}

double RunPrint(const std::vector<std::string> &args)
{
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = StartQuietChild(args);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

bool ParseCounts(const char *s, std::vector<int> *pOut)
{
    pOut->clear();
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ',')) {
        char *stop = nullptr;
        long v = strtol(item.c_str(), &stop, 10);
        if (item.empty() || *stop != '\0' || v < 1 || v > 100000)
            return false;
        pOut->push_back((int)v);
    }
    return !pOut->empty();
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> counts = {10, 100, 1000};
    int repeat = 3;
    bool keep = false;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--pages" && i + 1 < argc && ParseCounts(argv[i + 1], &counts)) {
            i++;
        } else if (arg == "--repeat" && i + 1 < argc) {
            repeat = atoi(argv[++i]);
            if (repeat < 1 || repeat > 1000)
                return 2;
        } else if (arg == "--keep") {
            keep = true;
        } else {
            fprintf(stderr, "usage: text_bench [--pages N,N,...] [--repeat N] [--keep]\n");
            return 2;
        }
    }
    fs::path work = fs::temp_directory_path() / ("zv-text-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    printf("%7s %9s %9s %11s %10s %10s\n", "pages", "seconds", "pages/s", "bytes/page", "downloads",
           "references");
    int rc = 0;
    for (int cPages : counts) {
        fs::path doc = work / ("text-" + std::to_string(cPages) + ".zvd");
        fs::path out = work / "out.prn";
        WriteDocument(doc, cPages);
        std::vector<double> times;
        for (int r = 0; r < repeat; r++) {
            double t = RunPrint(
                {ZV_ZVPRINT, "-r", (work / "root").string(), "-o", out.string(), doc.string()});
            if (t < 0) {
                fprintf(stderr, "text_bench: the print command failed on %d pages\n", cPages);
                rc = 1;
                break;
            }
            times.push_back(t);
        }
        if (times.empty())
            continue;
        std::sort(times.begin(), times.end());
        double t = times[times.size() / 2];
        std::ifstream in(out, std::ios::binary);
        std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        zvvoltra::Result result = zvvoltra::Read(stream, true);
        size_t cDown = 0, cRef = 0;
        for (const zvvoltra::Item &item : result.items) {
            cDown += item.kind == zvvoltra::Kind::Command && item.terminator == "db{I";
            cRef += item.kind == zvvoltra::Kind::Command && item.terminator == "dbI";
        }
        if (!result.ok || result.pages != (size_t)cPages) {
            fprintf(stderr, "text_bench: the stream of %d pages is not read strictly: %s\n", cPages,
                    result.error.c_str());
            rc = 1;
        }
        printf("%7d %9.3f %9.1f %11.0f %10zu %10zu\n", cPages, t, cPages / t,
               (double)stream.size() / cPages, cDown, cRef);
    }
    if (!keep) {
        std::error_code ec;
        fs::remove_all(work, ec);
    } else {
        printf("documents and the last stream kept in %s\n", work.c_str());
    }
    return rc;
}
