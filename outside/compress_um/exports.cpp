// The user-mode compression module (module key CompressModule): the same compression code
// as zvpack3, with the ordinals that the page command generator binds.
#include "compress.h"
#include "win/loader.h"

ZVEXPORT const ZVORDINALEXPORT ZvOrdinalExports[] = {
    {ZVCOMPUM_ORD_GETCOMPRESSBUFFERSIZE, "ZVGetCompressBufferSize"},
    {ZVCOMPUM_ORD_COMPRESSIMAGE, "ZVCompressImage"},
    {ZVCOMPUM_ORD_EXPANDRLE, "ZVExpandRLE"},
    {ZVCOMPUM_ORD_COMPRESSGLYPH, "ZVCompressGlyph"},
    {0, NULL},
};
