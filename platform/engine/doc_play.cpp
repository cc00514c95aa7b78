// The document player: each command becomes the engine objects and DDI calls
// an application's drawing would cause, through the engine's dispatch (the
// driver's hooked entry, or the engine's own drawing).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/eng_objects.h"
#include "win/strings.h"
#include "zvplat/docbitmap.h"
#include "zvplat/docplayer.h"
#include "zvplat/engine_objects.h"
#include "zvplat/engine_session.h"
#include "zvplat/engine_text.h"
#include "zvplat/machine.h"

namespace zvplat {

namespace {

constexpr MIX kMixCopy = 0x0D0D;     // R2_COPYPEN for foreground and background
constexpr ROP4 kRopPatCopy = 0xF0F0; // the brush over the target
constexpr ROP4 kRopSrcCopy = 0xCCCC; // the source over the target
// Map refuses device coordinates beyond this. In 28.4 the limit is 1000000 * 16 = 16000000, so the
// cast to a 32-bit FIX cannot overflow.
constexpr double kMaxCoord = 1000000.0;
constexpr double kPi = 3.14159265358979323846;

// World to device: x' = x m11 + y m21 + dx, y' = x m12 + y m22 + dy.
struct Matrix
{
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    // This step applied first, then the matrix m.
    Matrix Then(const Matrix &m) const
    {
        // The order matters. A scale by 2 followed by a move of 10 gives x' = 2x + 10, while the
        // move followed by the scale gives x' = 2x + 20.
        return Matrix{m11 * m.m11 + m12 * m.m21,      m11 * m.m12 + m12 * m.m22,
                      m21 * m.m11 + m22 * m.m21,      m21 * m.m12 + m22 * m.m22,
                      dx * m.m11 + dy * m.m21 + m.dx, dx * m.m12 + dy * m.m22 + m.dy};
    }
    // The tolerance absorbs rounding in sin and cos: a half turn leaves about 1e-16 in m12 and
    // still counts as aligned. A quarter turn has m12 = 1 and does not, so Rect draws it as a
    // polygon.
    bool AxisAligned() const { return std::fabs(m12) < 1e-12 && std::fabs(m21) < 1e-12; }
    FLOATOBJ_XFORM Float() const
    {
        return FLOATOBJ_XFORM{(FLOATOBJ)m11, (FLOATOBJ)m12, (FLOATOBJ)m21,
                              (FLOATOBJ)m22, (FLOATOBJ)dx,  (FLOATOBJ)dy};
    }
};

// Keeps the drawing state between commands and owns the engine objects behind it through raw
// pointers, which the setters replace and Reset deletes. Run dispatches a command; Map takes world
// points to the device, and Clip and Attrs supply the clip and line attributes for the drawing
// calls. One instance must see the commands in document order, because pen, brush, transform, clip
// and open path carry over from one to the next.
class Player
{
  public:
    // The target is held by reference and must outlive the player.
    Player(DocTarget &session, DWORD dwJobId) : m_session(session), m_dwJobId(dwJobId) {}
    ~Player() { Reset(); }

    // Stops at the first command that fails, and what was already drawn stays drawn. An empty list
    // succeeds.
    bool Play(const std::vector<DocCommand> &commands, std::string *pError)
    {
        for (const DocCommand &c : commands)
            if (!PlayOne(c, pError))
                return false;
        return true;
    }

    bool PlayOne(const DocCommand &c, std::string *pError)
    {
        // Clears the thread's last error, so that the number in the message cannot be left over
        // from an earlier command.
        SetLastError(ERROR_SUCCESS);
        if (!Run(c)) {
            if (pError)
                *pError = "line " + std::to_string(c.line) + ": " + m_what + " failed (error " +
                          std::to_string(GetLastError()) + ")";
            return false;
        }
        return true;
    }

  private:
    void Reset()
    {
        // The fonts need their own setter because the two slots may hold the same object. m_ppo is
        // still set here if a path was begun but never painted or made a clip.
        SetFonts(nullptr, nullptr);
        SetPenBrush(nullptr);
        SetBrush(nullptr);
        SetClip(nullptr);
        Replace(m_pcoPage, nullptr, DeleteEngineClip);
        Replace(m_pxo, nullptr, DeleteEngineXform);
        Replace(m_ppo, nullptr, EngDeletePath);
    }
    // Puts obj in the slot, deleting the object the slot held with destroy.
    template <typename T, typename Destroy>
    static void Replace(T *&slot, std::type_identity_t<T> *obj, Destroy destroy)
    {
        // The old object goes even when obj is null, so a failed creation leaves the slot empty
        // instead of keeping the previous object. obj must not be the object already in the slot,
        // or the slot would keep a deleted pointer. type_identity_t takes obj out of the template
        // deduction, which lets callers pass a plain nullptr.
        if (slot)
            destroy(slot);
        slot = obj;
    }
    void SetPenBrush(BRUSHOBJ *pbo) { Replace(m_pboPen, pbo, DeleteEngineBrush); }
    void SetBrush(BRUSHOBJ *pbo) { Replace(m_pboFill, pbo, DeleteEngineBrush); }
    void SetClip(CLIPOBJ *pco) { Replace(m_pcoUser, pco, DeleteEngineClip); }
    void SetFonts(FONTOBJ *pfo, FONTOBJ *pfoFace)
    {
        // Without a device font both slots hold the same face, and this test keeps it from being
        // deleted twice.
        if (m_pfo && m_pfo != m_pfoFace)
            DeleteEngineFont(m_pfo);
        if (m_pfoFace)
            DeleteEngineFont(m_pfoFace);
        m_pfo = pfo;
        m_pfoFace = pfoFace;
    }
    // The user clip replaces the page clip instead of being combined with it here; the clip
    // commands work in m_rclPage when they build it.
    CLIPOBJ *Clip() { return m_pcoUser ? m_pcoUser : m_pcoPage; }

    // The family's face closest to the style: a bold or italic face where the
    // family has one, else the regular face made bold or slanted by the engine.
    static FONTOBJ *OpenFace(const std::string &family, bool bBold, bool bItalic, FontRealization r)
    {
        std::vector<const char *> styles;
        if (bBold && bItalic)
            styles = {"Bold Italic", "Bold Oblique"};
        else if (bBold)
            styles = {"Bold"};
        else if (bItalic)
            styles = {"Italic", "Oblique"};
        // The face's own style flags decide, not the name that was asked for. A face without a
        // wanted bold or italic bit is deleted and the next style name tried. For a regular
        // request the list is empty and the loop is skipped.
        for (const char *style : styles) {
            FONTOBJ *pfo = CreateTrueTypeFontObj(family, style, r);
            if (pfo == nullptr)
                return nullptr;
            const IFIMETRICS *pifi = FONTOBJ_pifi(pfo);
            if (pifi && (!bBold || (pifi->fsStyle & IFI_BOLD)) &&
                (!bItalic || (pifi->fsStyle & IFI_ITALIC)))
                return pfo;
            DeleteEngineFont(pfo);
        }
        // r is a by-value copy, so the simulation flags set here do not reach the caller's
        // realization.
        r.bSimBold = bBold;
        r.bSimItalic = bItalic;
        return CreateTrueTypeFontObj(family, "", r);
    }

    // A font command: the TrueType face, and the device font when one is
    // named. The driver reports no metrics for its device fonts, so the
    // device font object carries none and is scaled in the engine's device
    // font units (the driver's own metrics give its widths and sizes); where
    // the driver has no such device font the face prints the text.
    bool SetFont(const DocCommand &c)
    {
        FontRealization r;
        // Rounded to a whole pixel: an em of 41.6 becomes 42.
        r.lEmPixels = (LONG)std::lround(c.real[0]);
        r.lEscapement = c.num[2];
        r.ulDpi = m_session.Dpi();
        FONTOBJ *pfoFace = OpenFace(c.text, c.num[0] != 0, c.num[1] != 0, r);
        if (pfoFace == nullptr) {
            m_what += " (no font of the family \"" + c.text + "\" could be opened)";
            return false;
        }
        // Both pointers being equal is how the rest of the class knows that there is no device
        // font.
        FONTOBJ *pfo = pfoFace;
        SURFOBJ *pso = Surface();
        // A device font number of 0 means none was named, and a surface without an hdev has no
        // device to ask for one.
        if (c.num[3] != 0 && pso->hdev != nullptr) {
            r.bSimBold = c.num[0] != 0;
            r.bSimItalic = c.num[1] != 0;
            pfo = CreateDeviceFontObj(pso->hdev, pso->dhpdev, (ULONG)c.num[3], nullptr, r);
            if (pfo == nullptr)
                pfo = pfoFace;
        }
        // Reached only once a face is open, so a font command that fails leaves the previous fonts
        // in force.
        SetFonts(pfo, pfoFace);
        return true;
    }

    static bool InSystemCodePage(const std::u16string &text)
    {
        // With no output buffer the call only counts the bytes needed. bDefault is set when a
        // character had to be replaced by the code page's default character, which means that the
        // text does not fit.
        BOOL bDefault = FALSE;
        int cb = WideCharToMultiByte(CP_ACP, 0, (LPCWSTR)text.data(), (int)text.size(), NULL, 0,
                                     NULL, &bDefault);
        return cb > 0 && !bDefault;
    }

    // A text command: the string laid out from its origin on the baseline, in
    // the pen's colour (black without a pen), transparent.
    bool DrawText(const DocCommand &c)
    {
        std::vector<POINTFIX> at;
        if (!Map({c.num[0] * 16, c.num[1] * 16}, 0, at))
            return false;
        // Rounds 28.4 to whole pixels, halves upwards: 2.5 is 40, and (40 + 8) >> 4 = 3.
        POINTL origin = {(at[0].x + 8) >> 4, (at[0].y + 8) >> 4};
        std::u16string text = Utf8ToUtf16(c.text);
        if (text.empty())
            return true;
        // m_pboPen has to be tested before the colour is read, because NoPen drops the brush but
        // leaves the old values in m_pen.
        std::unique_ptr<BRUSHOBJ, void (*)(BRUSHOBJ *)> fore(
            CreateSolidBrushObj(m_pboPen ? m_pen.color : 0x000000, Surface()), DeleteEngineBrush);
        if (!fore)
            return false;
        // The string object is built inside the lambda because it belongs to one font; falling
        // back to the face needs a new one at the same origin.
        auto draw = [&](FONTOBJ *pfo) {
            std::unique_ptr<STROBJ, void (*)(STROBJ *)> str(CreateStrObj(pfo, text, origin),
                                                            DeleteEngineStr);
            if (!str)
                return false;
            POINTL org = {0, 0};
            return EngineTextOut(Surface(), str.get(), pfo, Clip(), NULL, NULL, fore.get(),
                                 fore.get(), &org, kMixCopy) != FALSE;
        };
        // A device font the driver does not have (no widths, or the text call
        // refused before drawing) is replaced by the face, and so is one for
        // a string the system code page cannot hold: the device fonts a model
        // offers are those of that code page.
        if (m_pfo != m_pfoFace && InSystemCodePage(text) && draw(m_pfo))
            return true;
        // Also the ordinary path without a device font. The two pointers are then equal and the
        // attempt above is skipped, so a face that fails is not tried twice.
        return draw(m_pfoFace);
    }

    // An image command: the picture as a source bitmap with its colour table
    // as the translation; DrvBitBlt when it keeps its size, else DrvStretchBlt
    // into the rectangle.
    bool DrawImage(const DocCommand &c)
    {
        const DocImage &img = c.image;
        // All four corners are mapped, since under a rotation two opposite ones would not give the
        // extent.
        std::vector<FIX> corners = {c.num[0] * 16,
                                    c.num[1] * 16,
                                    (c.num[0] + c.num[2]) * 16,
                                    c.num[1] * 16,
                                    (c.num[0] + c.num[2]) * 16,
                                    (c.num[1] + c.num[3]) * 16,
                                    c.num[0] * 16,
                                    (c.num[1] + c.num[3]) * 16};
        std::vector<POINTFIX> d;
        if (!Map(corners, 0, d))
            return false;
        // Starts inside out, so that the first corner sets all four bounds.
        RECTL rd = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        // The result is the upright box around the mapped corners; the picture fills it without
        // being turned or mirrored itself. A 100 by 50 picture at the origin under a 90 degree
        // rotation gets the box from (-50, 0) to (0, 100).
        for (const POINTFIX &p : d) {
            LONG x = (p.x + 8) >> 4, y = (p.y + 8) >> 4;
            rd.left = std::min(rd.left, x), rd.top = std::min(rd.top, y);
            rd.right = std::max(rd.right, x), rd.bottom = std::max(rd.bottom, y);
        }
        // A picture that shrinks to no whole pixel draws nothing and still counts as played.
        if (rd.right <= rd.left || rd.bottom <= rd.top)
            return true;
        HSURF hsurf = EngCreateBitmap(SIZEL{img.cx, img.cy}, 0, img.iFormat, BMF_TOPDOWN, NULL);
        std::unique_ptr<void, void (*)(void *)> surf(hsurf, [](void *h) {
            if (h)
                EngDeleteSurface((HSURF)h);
        });
        SURFOBJ *psoSrc = hsurf ? EngLockSurface(hsurf) : nullptr;
        if (psoSrc == nullptr)
            return false;
        // Declared after surf, so it is destroyed first: the surface is unlocked before it is
        // deleted.
        std::unique_ptr<SURFOBJ, void (*)(SURFOBJ *)> lock(psoSrc, EngUnlockSurface);
        // The engine chose the bitmap's row length, which may differ from the image's. Copying the
        // shorter of the two stays inside both buffers, and abs covers a negative delta.
        size_t cbRow = (size_t)std::min<LONG>(img.lDelta, std::abs(psoSrc->lDelta));
        for (LONG y = 0; y < img.cy; y++)
            memcpy((BYTE *)psoSrc->pvScan0 + (ptrdiff_t)y * psoSrc->lDelta,
                   img.bits.data() + size_t(y) * img.lDelta, cbRow);
        XLATEOBJ *pxlo = nullptr;
        if (img.iFormat == BMF_24BPP) {
            // A 24 bpp picture has no colour table, so the translation goes from a BGR palette to
            // itself. The handle is released whether or not the translation was made; if either
            // creation fails, pxlo stays null and the command fails.
            HPALETTE hpal = EngCreatePalette(PAL_BGR, 0, NULL, 0, 0, 0);
            if (hpal) {
                pxlo = CreatePaletteXlateObj(hpal, hpal);
                EngDeletePalette(hpal);
            }
        } else {
            pxlo = CreateTableXlateObj(img.palette, 0, PAL_BGR);
        }
        if (pxlo == nullptr)
            return false;
        std::unique_ptr<XLATEOBJ, void (*)(XLATEOBJ *)> xlate(pxlo, DeleteEngineXlate);
        SURFOBJ *pso = Surface();
        // The sizes compared are those after the transform, so a picture scaled back to its own
        // pixel size also takes the plain copy.
        if (rd.right - rd.left == img.cx && rd.bottom - rd.top == img.cy) {
            POINTL src = {0, 0};
            return EngineBitBlt(pso, psoSrc, NULL, Clip(), pxlo, &rd, &src, NULL, NULL, NULL,
                                kRopSrcCopy) != FALSE;
        }
        RECTL rs = {0, 0, img.cx, img.cy};
        POINTL htOrg = {0, 0};
        // The driver is called only if the surface hooks the stretch and an entry exists. Its
        // answer is then final: a driver failure does not fall through to the engine's own
        // stretch.
        if (SurfaceHooks(pso) & HOOK_STRETCHBLT) {
            if (auto pfn = (PFN_DrvStretchBlt)eng::DriverEntryFor(pso, INDEX_DrvStretchBlt))
                return pfn(pso, psoSrc, NULL, Clip(), pxlo, NULL, &htOrg, &rd, &rs, NULL,
                           COLORONCOLOR) != FALSE;
        }
        return EngStretchBlt(pso, psoSrc, NULL, Clip(), pxlo, NULL, &htOrg, &rd, &rs, NULL,
                             COLORONCOLOR) != FALSE;
    }
    SURFOBJ *Surface() { return m_session.Surface(); }

    // The pen as line attributes; the style array lives in m_style.
    LINEATTRS *Attrs()
    {
        // Rebuilt for each stroke, which also sets the style state back to zero, so that a dash
        // pattern starts afresh with each path. The returned pointer refers to members and holds
        // only until the next call.
        m_la = LINEATTRS{};
        m_style.clear();
        m_la.fl = m_pen.fl;
        m_la.iJoin = m_pen.join;
        m_la.iEndCap = m_pen.cap;
        m_la.eMiterLimit = m_pen.miterLimit;
        // The width is a union: geometric lines read it as a float, cosmetic ones as an integer.
        // The style entries below follow the same split.
        if (m_pen.fl & LA_GEOMETRIC)
            m_la.elWidth.e = (FLOATL)m_pen.width;
        else
            m_la.elWidth.l = 1;
        for (LONG v : m_pen.style) {
            FLOAT_LONG fl;
            if (m_pen.fl & LA_GEOMETRIC)
                fl.e = (FLOATL)v;
            else
                fl.l = v;
            m_style.push_back(fl);
        }
        m_la.cstyle = (ULONG)m_style.size();
        // Taken only after the last push_back, since growing the vector can move its storage.
        m_la.pstyle = m_style.empty() ? nullptr : m_style.data();
        return &m_la;
    }
    // Tells which pens Line can hand to EngineLineTo, a call that takes no line attributes. Wide,
    // alternate and dashed pens must go through a path.
    bool CosmeticSolid() const
    {
        return !(m_pen.fl & (LA_GEOMETRIC | LA_ALTERNATE)) && m_pen.style.empty();
    }

    // Points (28.4 pairs) of the world through the transform in force onto
    // the device; false (last error 87) for a point the device cannot hold.
    bool Map(const std::vector<FIX> &fix, size_t first, std::vector<POINTFIX> &pts)
    {
        // Values are read in pairs and an odd one at the end is ignored. Points are appended to
        // pts, which is not cleared.
        for (size_t i = first; i + 1 < fix.size(); i += 2) {
            double x = fix[i] / 16.0, y = fix[i + 1] / 16.0;
            double dx = x * m_m.m11 + y * m_m.m21 + m_m.dx, dy = x * m_m.m12 + y * m_m.m22 + m_m.dy;
            // Written as a negated "within range", so that a NaN, for which each comparison is
            // false, is refused too.
            if (!(std::fabs(dx) <= kMaxCoord && std::fabs(dy) <= kMaxCoord)) {
                m_what += " (a point leaves the page's coordinates under the transform)";
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            // Rounds to the nearest sixteenth: 12.34 * 16 = 197.44 becomes 197, which is 12.3125.
            pts.push_back(POINTFIX{(FIX)std::lround(dx * 16), (FIX)std::lround(dy * 16)});
        }
        return true;
    }

    void SetTransform(const Matrix &m)
    {
        // The matrix serves Map and the XFORMOBJ serves the stroke calls, so both must change
        // together. Creation can fail and leave m_pxo null, which callers check.
        m_m = m;
        if (m_pxo)
            DeleteEngineXform(m_pxo);
        m_pxo = CreateXformObj(m.Float());
    }

    PATHOBJ *NewPath(const std::vector<FIX> &fix, bool bClose)
    {
        std::vector<POINTFIX> all;
        // Mapping comes before the path is created, so a point out of range leaves nothing to
        // free.
        if (!Map(fix, 0, all) || all.empty())
            return nullptr;
        PATHOBJ *ppo = EngCreatePath();
        if (ppo == nullptr)
            return nullptr;
        // The first point is the starting position and the rest become line segments. On success
        // the caller owns the path and must delete it.
        std::vector<POINTFIX> pts(all.begin() + 1, all.end());
        if (!PATHOBJ_bMoveTo(ppo, all[0]) ||
            !PATHOBJ_bPolyLineTo(ppo, pts.data(), (ULONG)pts.size()) ||
            (bClose && !PATHOBJ_bCloseFigure(ppo))) {
            EngDeletePath(ppo);
            return nullptr;
        }
        return ppo;
    }

    // Paints a path with the current pen and brush: both (stroke and fill),
    // either, or nothing.
    bool DrawPath(PATHOBJ *ppo, bool bStroke, bool bFill)
    {
        POINTL org = {0, 0};
        // A missing pen or brush drops its half of the work, so a polygon without a brush is only
        // outlined. With neither, the call succeeds without drawing. The path stays the caller's.
        bStroke = bStroke && m_pboPen;
        bFill = bFill && m_pboFill;
        if (bStroke && bFill)
            return EngineStrokeAndFillPath(Surface(), ppo, Clip(), m_pxo, m_pboPen, Attrs(),
                                           m_pboFill, &org, m_mix, m_flFillMode);
        if (bFill)
            return EngineFillPath(Surface(), ppo, Clip(), m_pboFill, &org, m_mix, m_flFillMode);
        if (bStroke)
            return EngineStrokePath(Surface(), ppo, Clip(), m_pxo, m_pboPen, &org, Attrs(), m_mix);
        return true;
    }

    // Lists the commands that an empty clip suppresses. State changes, path building and ClipPath
    // are not among them and still run.
    static bool Draws(DocOp op)
    {
        return op == DocOp::Line || op == DocOp::Rect || op == DocOp::Polyline ||
               op == DocOp::Polygon || op == DocOp::Stroke || op == DocOp::Fill ||
               op == DocOp::StrokeFill || op == DocOp::Text || op == DocOp::Image;
    }

    bool Run(const DocCommand &c)
    {
        SURFOBJ *pso = Surface();
        POINTL org = {0, 0};
        // Everything is clipped away: the drawing makes no call at all.
        if (m_bClipEmpty && Draws(c.op)) {
            // Painting uses up the open path, so it has to go here as well; clearing the pointer
            // keeps PathBegin or Reset from deleting it again.
            if (c.op == DocOp::Stroke || c.op == DocOp::Fill || c.op == DocOp::StrokeFill) {
                EngDeletePath(m_ppo);
                m_ppo = nullptr;
            }
            return true;
        }
        switch (c.op) {
        case DocOp::Document:
            m_what = "document";
            // Mix, ROP and transform start afresh with each document.
            m_mix = kMixCopy;
            m_rop4 = kRopPatCopy;
            SetTransform(Matrix{});
            // The document is started only once the transform exists. Pen, brush, fonts and fill
            // mode are not reset and carry over from an earlier document.
            return m_pxo && m_session.StartDoc(Utf8ToUtf16(c.text), m_dwJobId);
        case DocOp::EndDocument: m_what = "end-document"; return m_session.EndDoc();
        case DocOp::Page: {
            m_what = "page";
            RECTL page = eng::SurfaceRect(pso);
            if (c.num.size() == 2) {
                // The requested size can only shrink the page: 3000 on a surface 2480 wide stays
                // 2480.
                page.right = std::min(page.right, c.num[0]);
                page.bottom = std::min(page.bottom, c.num[1]);
            }
            // A clip set on the previous page does not carry over to this one.
            SetClip(nullptr);
            m_bClipEmpty = false;
            if (m_pcoPage)
                DeleteEngineClip(m_pcoPage);
            m_pcoPage = CreateTrivialClipObj(page);
            // Kept for the clip commands, which confine their areas to this rectangle.
            m_rclPage = page;
            // The transform object is missing if no document command came first; it is then made
            // from the current matrix.
            if (!m_pxo)
                SetTransform(m_m);
            return m_pcoPage && m_pxo && m_session.StartPage();
        }
        case DocOp::EndPage: m_what = "end-page"; return m_session.SendPage();
        case DocOp::Pen:
            m_what = "pen";
            m_pen = c.pen;
            SetPenBrush(CreateSolidBrushObj(c.pen.color, pso));
            return m_pboPen != nullptr;
        // Only the brush is dropped; a null m_pboPen is what marks "no pen" everywhere else.
        case DocOp::NoPen: SetPenBrush(nullptr); return true;
        case DocOp::SolidBrush:
            m_what = "brush";
            SetBrush(CreateSolidBrushObj(c.colors[0], pso));
            return m_pboFill != nullptr;
        case DocOp::HatchBrush:
            m_what = "brush";
            SetBrush(CreateHatchBrushObj((ULONG)c.num[0], c.colors[0], c.colors[1], pso));
            return m_pboFill != nullptr;
        case DocOp::PatternBrush:
            m_what = "brush";
            SetBrush(CreatePatternBrushObj(c.pattern, c.colors[0], c.colors[1], pso));
            return m_pboFill != nullptr;
        case DocOp::ImageBrush:
            m_what = "brush";
            SetBrush(
                CreateImageBrushObj(c.image.cx, c.image.cy, c.image.pixels, c.image.iFormat, pso));
            return m_pboFill != nullptr;
        case DocOp::NoBrush: SetBrush(nullptr); return true;
        // The foreground mix goes in the low byte and the background mix in the next: 13 and 13
        // give 0x0D0D.
        case DocOp::Mix: m_mix = (MIX)(c.num[0] | (c.num[1] << 8)); return true;
        // The same ROP3 serves foreground and background: 0xF0 becomes 0xF0F0.
        case DocOp::Rop: m_rop4 = (ROP4)(c.num[0] | (c.num[0] << 8)); return true;
        case DocOp::Transform: {
            m_what = "transform";
            Matrix step;
            switch (c.transform) {
            case DocTransform::None: SetTransform(Matrix{}); return m_pxo != nullptr;
            case DocTransform::Scale: step.m11 = c.real[0], step.m22 = c.real[1]; break;
            case DocTransform::Rotate: {
                // Degrees to radians. At 90 the point (1, 0) goes to (0, 1), a clockwise turn
                // where y grows downwards.
                double a = c.real[0] * kPi / 180;
                step.m11 = std::cos(a), step.m12 = std::sin(a);
                step.m21 = -std::sin(a), step.m22 = std::cos(a);
                break;
            }
            case DocTransform::Translate: step.dx = c.real[0], step.dy = c.real[1]; break;
            }
            // The new step acts on the coordinates before the earlier ones do. After a move of
            // 100, a scale by 2 takes x = 10 to 10 * 2 + 100 = 120.
            SetTransform(step.Then(m_m));
            return m_pxo != nullptr;
        }
        case DocOp::FillMode: m_flFillMode = (FLONG)c.num[0]; return true;
        case DocOp::Line: {
            m_what = "line";
            // Without a pen there is nothing to draw, which is not an error.
            if (!m_pboPen)
                return true;
            if (CosmeticSolid()) {
                std::vector<POINTFIX> ends;
                if (!Map({c.num[0] * 16, c.num[1] * 16, c.num[2] * 16, c.num[3] * 16}, 0, ends))
                    return false;
                LONG x1 = (ends[0].x + 8) >> 4, y1 = (ends[0].y + 8) >> 4;
                LONG x2 = (ends[1].x + 8) >> 4, y2 = (ends[1].y + 8) >> 4;
                // The bounds exclude their right and bottom edges, hence the extra pixel: a line
                // from (10, 5) to (20, 5) gets 10, 5, 21, 6 instead of an empty box. Only the
                // bounds are sorted; the line keeps its direction.
                RECTL bounds = eng::Normalized(RECTL{x1, y1, x2, y2});
                bounds.right++, bounds.bottom++;
                return EngineLineTo(pso, Clip(), m_pboPen, x1, y1, x2, y2, &bounds, m_mix);
            }
            std::unique_ptr<PATHOBJ, void (*)(PATHOBJ *)> ppo(
                NewPath({c.num[0] * 16, c.num[1] * 16, c.num[2] * 16, c.num[3] * 16}, false),
                EngDeletePath);
            return ppo && DrawPath(ppo.get(), true, false);
        }
        case DocOp::Rect: {
            m_what = "rect";
            RECTL r = eng::Normalized(RECTL{c.num[0], c.num[1], c.num[2], c.num[3]});
            std::vector<FIX> corners = {r.left * 16,  r.top * 16,    r.right * 16, r.top * 16,
                                        r.right * 16, r.bottom * 16, r.left * 16,  r.bottom * 16};
            // Turned or sheared, the rectangle is a polygon: filled and
            // outlined as one, under the mix.
            if (!m_m.AxisAligned()) {
                std::unique_ptr<PATHOBJ, void (*)(PATHOBJ *)> ppo(NewPath(corners, true),
                                                                  EngDeletePath);
                return ppo && DrawPath(ppo.get(), true, true);
            }
            std::vector<POINTFIX> d;
            // Two opposite corners are enough while the transform keeps the sides upright.
            if (!Map({r.left * 16, r.top * 16, r.right * 16, r.bottom * 16}, 0, d))
                return false;
            // Sorted again after mapping, because a negative scale swaps the edges: 10 to 20
            // scaled by -1 arrives as -10 to -20.
            RECTL rd = eng::Normalized(
                RECTL{(d[0].x + 8) >> 4, (d[0].y + 8) >> 4, (d[1].x + 8) >> 4, (d[1].y + 8) >> 4});
            // A ROP that does not read the brush paints without one.
            bool bPattern = eng::RopUsesPattern((BYTE)m_rop4);
            // With no brush and a ROP that needs one, the fill is skipped and the outline is still
            // drawn. The fill comes first so that the outline lies on top.
            if ((m_pboFill || !bPattern) &&
                !EngineBitBlt(pso, NULL, NULL, Clip(), NULL, &rd, NULL, NULL,
                              bPattern ? m_pboFill : NULL, &org, m_rop4))
                return false;
            if (!m_pboPen)
                return true;
            std::unique_ptr<PATHOBJ, void (*)(PATHOBJ *)> ppo(NewPath(corners, true),
                                                              EngDeletePath);
            return ppo && DrawPath(ppo.get(), true, false);
        }
        case DocOp::Polyline:
        case DocOp::Polygon: {
            m_what = c.op == DocOp::Polyline ? "polyline" : "polygon";
            // The points in c.fix are already 28.4, unlike the whole numbers in c.num that Line
            // and Rect multiply by 16.
            std::unique_ptr<PATHOBJ, void (*)(PATHOBJ *)> ppo(
                NewPath(c.fix, c.op == DocOp::Polygon), EngDeletePath);
            return ppo && DrawPath(ppo.get(), true, c.op == DocOp::Polygon);
        }
        case DocOp::PathBegin:
            m_what = "path";
            // A path that was begun but never used is discarded.
            if (m_ppo)
                EngDeletePath(m_ppo);
            m_ppo = EngCreatePath();
            return m_ppo != nullptr;
        case DocOp::MoveTo: {
            m_what = "moveto";
            std::vector<POINTFIX> pts;
            // Points are mapped as they are added, so a later transform does not move them. A
            // PathBegin has to come first: m_ppo is null before it, and again once the path has
            // been painted or made a clip.
            return Map(c.fix, 0, pts) && PATHOBJ_bMoveTo(m_ppo, pts[0]);
        }
        case DocOp::LineTo:
        case DocOp::BezierTo: {
            m_what = c.op == DocOp::LineTo ? "lineto" : "bezierto";
            std::vector<POINTFIX> pts;
            if (!Map(c.fix, 0, pts))
                return false;
            // Both continue from the path's current position; the Bezier call takes its points in
            // threes, two controls and an end point.
            return c.op == DocOp::LineTo
                       ? PATHOBJ_bPolyLineTo(m_ppo, pts.data(), (ULONG)pts.size())
                       : PATHOBJ_bPolyBezierTo(m_ppo, pts.data(), (ULONG)pts.size());
        }
        case DocOp::Close: m_what = "close"; return PATHOBJ_bCloseFigure(m_ppo);
        case DocOp::Stroke:
        case DocOp::Fill:
        case DocOp::StrokeFill:
        case DocOp::ClipPath: {
            m_what = c.op == DocOp::Stroke       ? "stroke"
                     : c.op == DocOp::Fill       ? "fill"
                     : c.op == DocOp::StrokeFill ? "strokefill"
                                                 : "clip";
            // Takes the path out of the member, so it is used up and deleted whether the command
            // succeeds or not.
            std::unique_ptr<PATHOBJ, void (*)(PATHOBJ *)> ppo(m_ppo, EngDeletePath);
            m_ppo = nullptr;
            if (c.op == DocOp::ClipPath) {
                // A path that covers no pixel clips everything away.
                SetClip(CreatePathClipObj(ppo.get(), m_flFillMode, m_rclPage));
                // The flag is needed because Clip falls back to the whole page when m_pcoUser is
                // null, the opposite of an empty clip.
                m_bClipEmpty = m_pcoUser == nullptr;
                return true;
            }
            return DrawPath(ppo.get(), c.op != DocOp::Fill, c.op != DocOp::Stroke);
        }
        case DocOp::ClipRect:
        case DocOp::ClipRects: {
            m_what = "clip";
            std::vector<RECTL> rects;
            // Four numbers make a rectangle, and an incomplete group at the end is ignored. They
            // are used as device pixels without going through Map, unlike the points of a path
            // clip.
            for (size_t i = 0; i + 3 < c.num.size(); i += 4) {
                RECTL r;
                if (eng::Intersect(
                        eng::Normalized(RECTL{c.num[i], c.num[i + 1], c.num[i + 2], c.num[i + 3]}),
                        m_rclPage, r))
                    rects.push_back(r);
            }
            // The new region replaces the earlier user clip; the two are not intersected.
            SetClip(rects.empty() ? nullptr : CreateRegionClipObj(rects));
            m_bClipEmpty = rects.empty();
            // Rectangles that all miss the page are a valid, empty clip. Failing to build a region
            // from real ones is an error.
            return !rects.empty() ? m_pcoUser != nullptr : true;
        }
        case DocOp::NoClip:
            SetClip(nullptr);
            m_bClipEmpty = false;
            return true;
        case DocOp::Font: m_what = "font"; return SetFont(c);
        case DocOp::Text: m_what = "text"; return DrawText(c);
        case DocOp::Image: m_what = "image"; return DrawImage(c);
        }
        return true;
    }

    DocTarget &m_session;
    DWORD m_dwJobId;
    std::string m_what = "command";
    DocPen m_pen;
    BRUSHOBJ *m_pboPen = nullptr;
    BRUSHOBJ *m_pboFill = nullptr;
    CLIPOBJ *m_pcoPage = nullptr;
    CLIPOBJ *m_pcoUser = nullptr;
    // Tells an empty clip from no clip, since m_pcoUser is null in both cases.
    bool m_bClipEmpty = false;
    RECTL m_rclPage = {};
    XFORMOBJ *m_pxo = nullptr;
    Matrix m_m;
    MIX m_mix = kMixCopy;
    ROP4 m_rop4 = kRopPatCopy;
    PATHOBJ *m_ppo = nullptr;
    FONTOBJ *m_pfo = nullptr;     // the font text is drawn in
    FONTOBJ *m_pfoFace = nullptr; // its TrueType face (m_pfo itself, or a device font's stand-in)
    FLONG m_flFillMode = FP_ALTERNATEMODE;
    // This and m_style are members so that the pointers handed out by Attrs stay valid during the
    // drawing call.
    LINEATTRS m_la = {};
    std::vector<FLOAT_LONG> m_style;
};

// The printer's side: the driver's surface and brackets.
class SessionTarget : public DocTarget
{
  public:
    explicit SessionTarget(EngineSession &session) : m_s(session) {}
    SURFOBJ *Surface() override { return m_s.Surface(); }
    bool StartDoc(const std::u16string &name, DWORD dwJobId) override
    {
        return m_s.StartDoc(name, dwJobId);
    }
    bool StartPage() override { return m_s.StartPage(); }
    bool SendPage() override { return m_s.SendPage(); }
    bool EndDoc() override { return m_s.EndDoc(); }
    // Falls back to 300 when the driver reports no vertical resolution.
    ULONG Dpi() override { return m_s.GdiInfo().ulLogPixelsY ? m_s.GdiInfo().ulLogPixelsY : 300; }

  private:
    EngineSession &m_s;
};

} // namespace

bool PlayDocument(EngineSession &session, const std::vector<DocCommand> &commands, DWORD dwJobId,
                  std::string *pError)
{
    SessionTarget target(session);
    return PlayDocumentTo(target, commands, dwJobId, pError);
}

bool PlayDocumentTo(DocTarget &target, const std::vector<DocCommand> &commands, DWORD dwJobId,
                    std::string *pError)
{
    try {
        // Lives inside the try block, so its engine objects are already deleted when the handler
        // runs.
        Player player(target, dwJobId);
        return player.Play(commands, pError);
    } catch (...) {
        // Any exception ends up here with this one message, and no line number is given.
        if (pError)
            *pError = "out of memory";
        return false;
    }
}

namespace {

// Plays the commands a parse hands on; a parse error ends the play with it.
bool PlayParsed(
    EngineSession &session, DWORD dwJobId, std::string *pError,
    const std::function<DocParseResult(const std::function<bool(DocCommand &&)> &)> &parse)
{
    try {
        SessionTarget target(session);
        Player player(target, dwJobId);
        bool bPlayed = true;
        // Each command is played as soon as it is parsed, so those before a later syntax error
        // have already been drawn. Returning false asks the parser to stop.
        DocParseResult parsed = parse([&](DocCommand &&c) {
            bPlayed = player.PlayOne(c, pError);
            return bPlayed;
        });
        // A failed command has already filled pError, and its message must not be replaced by the
        // parser's.
        if (!bPlayed)
            return false;
        // Errors that belong to no line, with a line number of 0, are passed on without the
        // prefix.
        if (!parsed.ok && pError)
            *pError = parsed.line > 0
                          ? "line " + std::to_string(parsed.line) + ": " + parsed.message
                          : parsed.message;
        return parsed.ok;
    } catch (...) {
        if (pError)
            *pError = "out of memory";
        return false;
    }
}

} // namespace

bool PlayDocumentText(EngineSession &session, const std::string &text,
                      const std::string &baseFolder, DWORD dwJobId, std::string *pError)
{
    return PlayParsed(session, dwJobId, pError,
                      [&](const auto &sink) { return ParseDocumentInto(text, baseFolder, sink); });
}

bool PlayDocumentFile(EngineSession &session, const std::string &path,
                      const std::string &baseFolder, DWORD dwJobId, std::string *pError)
{
    return PlayParsed(session, dwJobId, pError, [&](const auto &sink) {
        return ParseDocumentFileInto(path, baseFolder, sink);
    });
}

} // namespace zvplat
