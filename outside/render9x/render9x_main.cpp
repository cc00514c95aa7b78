// zvrender9x: the Windows 95/98 rendering side as a program. It prints a
// journal stream (a host file) through the despool host of the machine
// named by the environment, starting the host when none runs.
#include <cstdio>
#include <cstring>
#include <string>

#include "render9x.h"

// Returns 2, which main passes on as the exit code, so a bad command line can be told apart from a
// failed print (1) and a success (0).
static int Usage()
{
    fprintf(stderr, "usage: zvrender9x [options] journal-stream\n"
                    "  -p PRINTER   printer name (default \"ZV Sample\")\n"
                    "  -n DOCUMENT  document name (default the stream's file name)\n"
                    "  -o PATH      output file (a Windows path); without it, the printer\n"
                    "  --banner     the host sets the job's banner event after the printer job\n"
                    "  --monitor    the despooler starts the printer's status monitor\n"
                    "  --host PATH  the despool host program (a Windows path)\n");
    return 2;
}

int main(int argc, char **argv)
{
    RENDER9XJOB job;
    job.printer = "ZV Sample";
    std::string journal;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // Null when the option is the last argument. A closing "-p" then matches none of the tests
        // below and ends in the usage text. A value is taken as it comes, dash or not: "-p
        // --banner" names the printer "--banner".
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "-p" && value)
            job.printer = argv[++i];
        else if (arg == "-n" && value)
            job.document = argv[++i];
        else if (arg == "-o" && value)
            job.output = argv[++i];
        else if (arg == "--host" && value)
            job.hostProgram = argv[++i];
        else if (arg == "--banner")
            job.banner = true;
        else if (arg == "--monitor")
            job.monitor = true;
        else if (!arg.empty() && arg[0] != '-' && journal.empty())
            journal = arg;
        else
            return Usage();
    }
    if (journal.empty())
        return Usage();
    // Runs after the loop, so -n may stand before or after the stream. "jobs/a.jnl" gives "a.jnl";
    // a backslash does not count as a separator.
    if (job.document.empty()) {
        size_t slash = journal.find_last_of('/');
        job.document = slash == std::string::npos ? journal : journal.substr(slash + 1);
    }
    RENDER9XRESULT result;
    BOOL bOk = ZVRender9xPrint(job, journal, &result);
    // Printed before bOk is looked at, so a failed run also shows its counts on stdout, while the
    // error text goes to stderr.
    printf("zvrender9x: %d job%s, %d page%s, %d files, last job %s%s%s\n", result.cJobs,
           result.cJobs == 1 ? "" : "s", result.cPages, result.cPages == 1 ? "" : "s",
           result.cFiles, result.jobId.c_str(), result.bHostStarted ? ", host started" : "",
           result.bBanner ? ", banner" : "");
    if (!bOk) {
        fprintf(stderr, "zvrender9x: %s\n", result.error.c_str());
        return 1;
    }
    return 0;
}
