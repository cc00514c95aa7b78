// Changing one field of a model record inside the bytes of a built resource
// module, for tests that need a model the shipped data does not have.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "modelinfo.h"
#include "resource_types.h"

// Sets the u16 at byte `at` of the model record named pszModel in the
// resource module's bytes; the number of records changed (0 when the bytes
// hold no such record or are too short to be a module).
inline int PatchModelWord(std::string &bytes, const char *pszModel, size_t at, uint16_t w)
{
    if (bytes.size() < 16)
        return 0;
    uint32_t cEntries;
    memcpy(&cEntries, &bytes[8], 4);
    int cPatched = 0;
    for (uint32_t i = 0; i < cEntries && 16 + 20 * (size_t)(i + 1) <= bytes.size(); i++) {
        uint32_t type, off, cb;
        memcpy(&type, &bytes[16 + 20 * i], 4);
        memcpy(&off, &bytes[16 + 20 * i + 12], 4);
        memcpy(&cb, &bytes[16 + 20 * i + 16], 4);
        if (type != RES_MODELINFO || cb < at + 2 || (size_t)off + cb > bytes.size() ||
            cb < MI_NAME + MI_NAME_SIZE ||
            strncmp(&bytes[off + MI_NAME], pszModel, MI_NAME_SIZE) != 0)
            continue;
        memcpy(&bytes[off + at], &w, 2);
        cPatched++;
    }
    return cPatched;
}
