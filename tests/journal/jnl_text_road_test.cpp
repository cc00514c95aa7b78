// Text through the engine stand-in, zvgraph3 and zvrecord3: glyphs repeated
// on two pages of a job in page order and in reverse order.
// Every page the despooler may print out of order must carry the glyphs it
// uses, so a reordering job downloads them again on each page.
#include <cstring>
#include <string>
#include <vector>

#include "devmode.h"
#include "driver_printer.h"
#include "jnl_reader.h"
#include "text_job.h"
#include "journal.h"
#include "pdev.h"
#include "platform_fixture.h"
#include "zvplat/engine_objects.h"
#include "zvplat/engine_session.h"
#include "zvplat/engine_text.h"

namespace {

class TextRoad : public ZvPlatformTest
{
  protected:
    // Per page, the follow value of each glyph record.
    std::vector<std::vector<LONG>> PlayTwoPages(void (*edit)(DRIVERDEVMODE &))
    {
        const std::string printer = "ZV Text Road " + std::to_string(++m_cPrinters);
        EXPECT_TRUE(InstallDriverPrinter(printer));
        DRIVERDEVMODE ddm;
        {
            zvplat::EngineSession probe; // the printer's own device mode, then edited
            EXPECT_TRUE(probe.Open(printer));
            EXPECT_TRUE(probe.EnableDevice(nullptr));
            ddm = ((const PDEV *)probe.PDev())->dm;
            probe.DisableDevice();
        }
        edit(ddm);
        {
            zvplat::EngineSession session;
            EXPECT_TRUE(session.Open(printer));
            EXPECT_TRUE(session.EnableDevice(&ddm.dm));
            const PDEV *pPDev = (const PDEV *)session.PDev();
            m_bPerPage = (pPDev->dwDriverMode & DRVMODE_PERPAGEGLYPHS) != 0;
            m_bCache = (pPDev->dwFlags & PDEVF_GLYPHCACHE) != 0;
            zvplat::FontRealization r;
            r.lEmPixels = 50;
            FONTOBJ *pfo = zvplat::CreateTrueTypeFontObj("DejaVu Sans", "Book", r);
            EXPECT_NE(pfo, nullptr);
            TextJob job(session, pfo, 2000, u"text");
            EXPECT_NE(job.pfnText, nullptr);
            for (int page = 0; page < 2; page++) {
                EXPECT_TRUE(session.StartPage());
                STROBJ *pstro = zvplat::CreateStrObj(pfo, u"noon", POINTL{200, 300});
                EXPECT_TRUE(job.Text(pstro));
                zvplat::DeleteEngineStr(pstro);
                EXPECT_TRUE(session.SendPage());
            }
            job.End();
        }
        std::string spool = ReadSpool(printer);
        std::vector<std::vector<LONG>> pages;
        const BYTE *pb = (const BYTE *)spool.data();
        for (size_t pos = 0; pos < spool.size();) {
            DWORD cb = ZVJnlRecordSize(pb + pos, (DWORD)(spool.size() - pos));
            EXPECT_NE(cb, 0u) << "bad record at " << pos;
            if (cb == 0)
                break;
            if (pb[pos] == JNL_STARTPAGE)
                pages.emplace_back();
            m_listing += ZVJnlDescribeRecord(pb + pos, cb) + "\n";
            if (pb[pos] == JNL_GLYPHBMP && !pages.empty()) {
                SHORT s;
                memcpy(&s, pb + pos + 2, 2);
                pages.back().push_back(s);
            }
            pos += cb;
        }
        return pages;
    }
    int m_cPrinters = 0; // one printer, and so one spool, per job
    std::string m_listing;
    bool m_bPerPage = false;
    bool m_bCache = false;
};

void InOrder(DRIVERDEVMODE &) {}
void Reversed(DRIVERDEVMODE &d)
{
    d.ex.wLayout |= LAYOUT_REVERSE;
}
} // namespace

TEST_F(TextRoad, ReorderedJobsCarryTheirGlyphsOnEveryPage)
{
    struct Case
    {
        const char *name;
        void (*edit)(DRIVERDEVMODE &);
        bool bPerPage;
    };
    const Case cases[] = {{"page order", InOrder, false}, {"reverse order", Reversed, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_listing.clear();
        std::vector<std::vector<LONG>> pages = PlayTwoPages(c.edit);
        ASSERT_TRUE(m_bCache) << "the printer's default has the glyph cache on";
        EXPECT_EQ(m_bPerPage, c.bPerPage);
        ASSERT_EQ(pages.size(), 2u) << m_listing;
        // "noon": n and o sent, then referenced.
        ASSERT_EQ(pages[0].size(), 4u) << m_listing;
        EXPECT_GT(pages[0][0], 0);
        EXPECT_GT(pages[0][1], 0);
        EXPECT_EQ(pages[0][2], -2);
        EXPECT_EQ(pages[0][3], -1);
        ASSERT_EQ(pages[1].size(), 4u);
        if (c.bPerPage) {
            EXPECT_GT(pages[1][0], 0);
            EXPECT_GT(pages[1][1], 0);
        } else {
            EXPECT_EQ(pages[1][0], -1);
            EXPECT_EQ(pages[1][1], -2);
        }
        EXPECT_EQ(pages[1][2], -2);
        EXPECT_EQ(pages[1][3], -1);
    }
}
