// Text output is recorded as device-font text or glyph bitmaps; until those
// records are written here the engine is told the call was not drawn.
#include "journal/journal.h"

BOOL JnlTextOut(SURFOBJ * /*pso*/, STROBJ * /*pstro*/, FONTOBJ * /*pfo*/, CLIPOBJ * /*pco*/,
                RECTL * /*prclExtra*/, RECTL * /*prclOpaque*/, BRUSHOBJ * /*pboFore*/,
                BRUSHOBJ * /*pboOpaque*/, POINTL * /*pptlOrg*/, MIX /*mix*/)
{
    return FALSE;
}
