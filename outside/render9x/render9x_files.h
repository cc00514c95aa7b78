// The rendering side's files of one job: the journal stream cut into
// settings files and page files beside the job file, in the system
// temporary folder.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "render9x.h"

struct RENDER9XFILES
{
    std::string folder;  // Windows path, ending in a backslash
    std::string jobFile; // Windows path
    // Each file as it is announced (its base name and two-letter code) and
    // as it lies in the folder (Windows path).
    std::vector<std::string> names;
    std::vector<std::string> paths;
    int cPages = 0;
};

// Cuts the records from *pPos on into one job's files named after the job
// id, up to the next document start that follows a file of the job or the
// stream's end; *pPos moves past them. FALSE with *pError for a malformed
// stream, a record this road does not carry, or a file that cannot be
// written (the files written stay listed, for the caller to delete).
BOOL Render9xCutJob(const BYTE *pb, size_t cb, size_t *pPos, const std::string &jobId,
                    RENDER9XFILES *pFiles, std::string *pError);

// Writes the job file: printer, document and output names, and the flags
// that ask for the banner event and the status monitor.
BOOL Render9xWriteJobFile(const RENDER9XJOB &job, const std::string &jobId, RENDER9XFILES *pFiles,
                          std::string *pError);

// Deletes the files of the job that are still there.
void Render9xDeleteFiles(const RENDER9XFILES &files, size_t iFirst);
