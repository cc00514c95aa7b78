// Page and settings files into the replay: a spooled stream whose settings
// records are made to name this machine's data file and printer, so that the
// despooler accepts the job and its page and settings files reach the replay
// (job control, the page command generator and the output).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_machine.h"
#include "jnl_reader.h"
#include "jobsettings.h"
#include "road.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zvfuzz::Machine();
    std::string stream(reinterpret_cast<const char *>(data), size);
    const std::string dataFile = zvfuzz::DataFile();
    for (size_t pos = 0; pos < stream.size();) {
        BYTE *pb = reinterpret_cast<BYTE *>(stream.data()) + pos;
        DWORD cb = ZVJnlRecordSize(pb, (DWORD)(stream.size() - pos));
        if (cb == 0)
            break;
        if ((pb[0] == JNL_STARTDOC || pb[0] == JNL_RESTARTDOC) && cb >= sizeof(STARTDOCRECORD)) {
            STARTDOCRECORD *prec = reinterpret_cast<STARTDOCRECORD *>(pb);
            memset(prec->js.szDataFile, 0, sizeof prec->js.szDataFile);
            memcpy(prec->js.szDataFile, dataFile.c_str(), dataFile.size());
            memset(prec->js.szPrinter, 0, sizeof prec->js.szPrinter);
            memcpy(prec->js.szPrinter, FUZZ_PRINTER, sizeof FUZZ_PRINTER);
        }
        pos += cb;
    }
    std::vector<zvplat::SpoolStep> steps;
    int cPages = 0;
    if (!ZVRoadSpoolSteps(stream, &steps, &cPages, false))
        return 0;
    zvfuzz::PlayJob(steps, 4096);
    return 0;
}
