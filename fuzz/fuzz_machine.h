// The machine the fuzz targets run in: a root folder of its own under the
// temporary folder, made once per process and removed at exit, with one
// printer installed on the built driver folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win/base.h"
#include "zvplat/spoolside.h"

namespace zvfuzz {

#define FUZZ_PRINTER "Fuzz Printer"
#define FUZZ_MODEL   "ZV Desk 1200"

// Makes the machine and installs FUZZ_PRINTER (once); aborts when it cannot.
void Machine();
// Replaces a host file with the bytes.
void WriteHostFile(const std::string &hostPath, const uint8_t *p, size_t n);
// Writes the input as the file of a Windows path in the folder C:\FUZZ (made
// once).
void WriteFuzzFile(const char *pszFile, const uint8_t *p, size_t n);

// FUZZ_PRINTER, opened once with all access.
HANDLE Printer();

// The data file of the installed driver (Windows path).
std::string DataFile();
// Plays the steps into the despooler of FUZZ_PRINTER as a new spool job.
zvplat::DespoolResult PlayJob(const std::vector<zvplat::SpoolStep> &steps, size_t chunk);

} // namespace zvfuzz
