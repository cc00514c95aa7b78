// The pieces of the print road that the print command and the tests share:
// turning a spooled journal stream into the spooler's steps, and reading the
// messages the driver raised.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "zvplat/spoolside.h"

// The spooled job as the spooler hands it on: page brackets around each
// page's records, everything else as writes. false for a malformed stream.
bool ZVRoadSpoolSteps(std::string_view spool, std::vector<zvplat::SpoolStep> *pSteps, int *pcPages,
                      bool bProgress);

// One spooled job: its spooler steps and how many pages it holds.
struct ZVRoadJob
{
    std::vector<zvplat::SpoolStep> steps;
    int cPages = 0;
};

// The spooled stream cut into the spooler's jobs: every StartDoc record of a
// starting document (type 17) begins a job of its own, as the spooler makes
// one job of each document an application prints; a continued document
// (type 18) stays in its job. false for a malformed stream.
bool ZVRoadSpoolJobs(std::string_view spool, std::vector<ZVRoadJob> *pJobs, bool bProgress);

// The messages the driver raised through the message program, one
// "message CODE: meaning" each, joined by "; "; "" for none.
std::string ZVRoadDriverMessages();
