// The document player without a driver: the engine draws a document with its
// own drawing into bitmaps of its own, one a page, as it would for a display
// or a bitmap in memory. Not a Windows interface.
#pragma once

#include <string>
#include <vector>

#include "zvplat/docplayer.h"

namespace zvplat {

// Where a played document goes: the surface the drawing reaches, and the
// document and page brackets. The printer's side is an EngineSession.
class DocTarget
{
  public:
    virtual ~DocTarget() = default;
    virtual SURFOBJ *Surface() = 0;
    virtual bool StartDoc(const std::u16string &docName, DWORD dwJobId) = 0;
    virtual bool StartPage() = 0;
    virtual bool SendPage() = 0;
    virtual bool EndDoc() = 0;
    // The device resolution fonts are realised for.
    virtual ULONG Dpi() { return 300; }
};

// Plays parsed commands into a target. false with a message on the first
// call that fails.
bool PlayDocumentTo(DocTarget &target, const std::vector<DocCommand> &commands, DWORD dwJobId,
                    std::string *pError);

// One drawn page: colours 0x00RRGGBB, rows from the top.
struct DocBitmapPage
{
    LONG cx = 0;
    LONG cy = 0;
    std::vector<ULONG> pixels;
};

// Draws every page of a document into a white bitmap of cx x cy pixels with
// the engine's own drawing, no driver loaded. false with a message.
bool RenderDocumentPages(const std::vector<DocCommand> &commands, LONG cx, LONG cy,
                         std::vector<DocBitmapPage> *pPages, std::string *pError);

} // namespace zvplat
