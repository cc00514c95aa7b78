// zvpack3: the ordinals of the compression module's exports.
#include "compress.h"
#include "win/loader.h"

// Pairs each ordinal constant with the name of its export; the {0, NULL} entry ends the table, so
// a new export goes in before it.
ZVEXPORT const ZVORDINALEXPORT ZvOrdinalExports[] = {
    {ZVPACK3_ORD_COMPRESSBITSIMAGE, "ZVCompressBitsImage"},
    {ZVPACK3_ORD_COMPRESSGLYPH, "ZVCompressGlyph"},
    {ZVPACK3_ORD_COMPRESSIMAGE, "ZVCompressImage"},
    {ZVPACK3_ORD_EXPANDBITSRLE, "ZVExpandBitsRLE"},
    {ZVPACK3_ORD_EXPANDRLE, "ZVExpandRLE"},
    {ZVPACK3_ORD_GETCOMPRESSBITSBUFFERSIZE, "ZVGetCompressBitsBufferSize"},
    {ZVPACK3_ORD_GETCOMPRESSBUFFERSIZE, "ZVGetCompressBufferSize"},
    {0, NULL},
};
