// The pieces of the print road that the print command and the tests share:
// turning a spooled journal stream into the spooler's steps, and reading the
// messages the driver raised.
#pragma once

#include <string>
#include <vector>

#include "zvplat/spoolside.h"

// The spooled job as the spooler hands it on: page brackets around each
// page's records, everything else as writes. false for a malformed stream.
bool ZVRoadSpoolSteps(const std::string &spool, std::vector<zvplat::SpoolStep> *pSteps,
                      int *pcPages, bool bProgress);

// The messages the driver raised through the message program, one
// "message CODE: meaning" each, joined by "; "; "" for none.
std::string ZVRoadDriverMessages();
