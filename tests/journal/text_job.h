// A text job through the driver's text entry on an enabled engine session:
// the clip and the solid black brush every text call takes, the document
// started, and at the end the document ended, the objects and the font
// freed and the device disabled.
#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "zvplat/engine_objects.h"
#include "zvplat/engine_session.h"
#include "zvplat/engine_text.h"

// A bitmap font of the family at lEm pixels an em (600 dpi, 2048 units an
// em), turned by the escapement; NULL when it cannot be made.
inline FONTOBJ *FamilyFontObj(const char *pszFamily, LONG lEm, LONG lEsc)
{
    IFIMETRICS ifi;
    memset(&ifi, 0, sizeof(ifi));
    for (int i = 0; pszFamily[i] && i < IFI_FAMILY_CCH - 1; i++)
        ifi.wszFamilyName[i] = (WCHAR)pszFamily[i];
    ifi.fwdUnitsPerEm = 2048;
    zvplat::FontRealization r;
    r.lEmPixels = lEm;
    r.ulDpi = 600;
    r.lEscapement = lEsc;
    return zvplat::CreateBitmapFontObj(r, &ifi);
}

struct TextJob
{
    // The clip covers (0, 0) to (lArea, lArea); the job owns pfo from here on.
    TextJob(zvplat::EngineSession &s, FONTOBJ *pfoText, LONG lArea, const std::u16string &doc)
        : session(s), pfnText(s.Fn<PFN_DrvTextOut>(INDEX_DrvTextOut)), pfo(pfoText),
          pco(zvplat::CreateTrivialClipObj(RECTL{0, 0, lArea, lArea})),
          pbo(zvplat::CreateSolidBrushObj(0, s.Surface()))
    {
        EXPECT_TRUE(session.StartDoc(doc, 1));
    }
    // The string drawn in black, under the job's clip or the one given.
    bool Text(STROBJ *pstro, CLIPOBJ *pcoText = nullptr)
    {
        return pfnText && pfnText(session.Surface(), pstro, pfo, pcoText ? pcoText : pco, nullptr,
                                  nullptr, pbo, nullptr, nullptr, 0x0D0D);
    }
    // Ends the document (the caller has sent its last page) and the session.
    void End()
    {
        EXPECT_TRUE(session.EndDoc());
        zvplat::DeleteEngineBrush(pbo);
        zvplat::DeleteEngineClip(pco);
        zvplat::DeleteEngineFont(pfo);
        session.DisableDevice();
    }

    zvplat::EngineSession &session;
    PFN_DrvTextOut pfnText;
    FONTOBJ *pfo;
    CLIPOBJ *pco;
    BRUSHOBJ *pbo;
};
