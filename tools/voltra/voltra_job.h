// The structure of a VOLTRA job: its job-language bracket, the job setup in
// its order, the pages and the final command.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "voltra_reader.h"

namespace zvvoltra {

// Checks the jobs of a stream whose first item is job-language text; a
// stream that starts otherwise is a piece of a page and has no job to check.
// complete is false when reading stopped early: the checks that need the end
// of a job are then left out. Returns false with the first fault.
bool CheckJobs(const std::vector<Item> &items, size_t streamSize, bool complete, size_t *offset,
               std::string *why);

} // namespace zvvoltra
