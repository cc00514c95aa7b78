// A document played through the built driver folder (zvgraph3 and the test
// page module): the calls that reach the page module, in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "driver_printer.h"
#include "platform_fixture.h"
#include "zvplat/docplayer.h"
#include "zvplat/engine_session.h"
#include "zvplat/machine.h"

namespace {

class DocPlay : public ZvPlatformTest
{
  protected:
    void SetUp() override
    {
        ZvPlatformTest::SetUp();
        ASSERT_TRUE(InstallDriverPrinter("ZV Play"));
        // The test page module in the journal module's place. The installed
        // data file may be a link to the build's, so it is replaced.
        std::string dataFile = InstalledDriverFile("zvdrv.ini");
        std::filesystem::remove(dataFile);
        std::ofstream(dataFile)
            << "[Kernel Mode Printer Driver Information]\r\nResourceModule=zvres.rsc\r\n"
               "CompressModule=zvpack3.so\r\nJournalModule=zvtestpage.so\r\n"
               "OutputModule=zvkmout.so\r\n";
        ASSERT_TRUE(m_session.Open("ZV Play"));
        ASSERT_TRUE(m_session.EnableDevice(nullptr)) << GetLastError();
    }

    std::string Play(const std::string &text)
    {
        zvplat::DocParseResult r = zvplat::ParseDocument(text);
        EXPECT_TRUE(r.ok) << r.line << ": " << r.message;
        std::string error;
        EXPECT_TRUE(zvplat::PlayDocument(m_session, r.commands, 3, &error)) << error;
        m_session.DisableDevice();
        std::string log = ReadTestPageLog();
        return log;
    }

    zvplat::EngineSession m_session;
};

} // namespace

TEST_F(DocPlay, TheSurfaceIsARealDeviceSurface)
{
    SURFOBJ *pso = m_session.Surface();
    EXPECT_EQ(pso->iType, STYPE_DEVICE);
    EXPECT_EQ(pso->dhpdev, m_session.PDev());
    EXPECT_EQ(m_session.Hooks(), (FLONG)0x5EB);
}

TEST_F(DocPlay, EachCommandReachesItsEntry)
{
    std::string log = Play("document d\n"
                           "page\n"
                           "pen black 0\n"
                           "line 10 10 100 10\n" // cosmetic: LineTo
                           "pen black 3 style=dash\n"
                           "line 10 20 100 20\n" // geometric: StrokePath
                           "pen none\n"
                           "brush hatch 2 red\n"
                           "rect 10 30 50 60\n" // BitBlt
                           "pen blue 2\n"
                           "polygon 0 0 10 0 10 10\n" // StrokeAndFillPath
                           "brush none\n"
                           "polyline 0 0 10 10 20 0\n" // StrokePath
                           "brush solid green\n"
                           "pen none\n"
                           "path\nmoveto 0 0\nbezierto 5 0 10 5 10 10\nclose\nfill\n" // FillPath
                           "end-page\n"
                           "page\nend-page\n"
                           "end-document\n");
    EXPECT_EQ(
        log,
        "ZvEnable\nEnablePDEV\nEnableSurface\nStartDoc 3\nStartPage\n"
        "LineTo\nStrokePath\nBitBlt F0F0 10,30,50,60\nStrokeAndFillPath\nStrokePath\nFillPath\n"
        "SendPage\nStartPage\nSendPage\nEndDoc\nDisableSurface\nDisablePDEV\n");
}

TEST_F(DocPlay, AnEmptyClipMakesNoCalls)
{
    std::string log = Play("document d\npage\nbrush solid red\n"
                           "clip rects 100000 100000 100001 100001\n"
                           "rect 0 0 10 10\n"
                           "clip none\nrect 0 0 10 10\n"
                           "end-page\nend-document\n");
    EXPECT_EQ(log, "ZvEnable\nEnablePDEV\nEnableSurface\nStartDoc 3\nStartPage\n"
                   "BitBlt F0F0 0,0,10,10\nSendPage\nEndDoc\nDisableSurface\nDisablePDEV\n");
}

// The ROP reaches the rectangle's DrvBitBlt, also without a brush when it
// does not read one; the transform moves and scales the rectangle, and a
// turning transform makes it a filled polygon.
TEST_F(DocPlay, RopAndTransformReachTheDriver)
{
    std::string log = Play("document d\npage\nbrush solid red\n"
                           "rop 5A\nrect 0 0 10 10\n"
                           "brush none\nrop 55\nrect 0 0 10 10\n"
                           "rop F0\nrect 0 0 10 10\n" // reads the brush: no brush, no call
                           "brush solid red\n"
                           "transform translate 100 50\ntransform scale 2 3\nrect 0 0 10 10\n"
                           "transform rotate 45\nrect 0 0 10 10\n"
                           "transform none\nrect 0 0 10 10\n"
                           "end-page\nend-document\n");
    EXPECT_EQ(log, "ZvEnable\nEnablePDEV\nEnableSurface\nStartDoc 3\nStartPage\n"
                   "BitBlt 5A5A 0,0,10,10\nBitBlt 5555 0,0,10,10\n"
                   "BitBlt F0F0 100,50,120,80\nFillPath\nBitBlt F0F0 0,0,10,10\n"
                   "SendPage\nEndDoc\nDisableSurface\nDisablePDEV\n");
}

TEST_F(DocPlay, TextPlayedAsItIsParsedMakesTheSameCallsAndStopsAtItsFirstError)
{
    const std::string text = "document d\n"
                             "page\n"
                             "pen black 0\n"
                             "line 10 10 100 10\n"
                             "path\nmoveto 0 0\nlineto 40 0 20 30\nclose\nclip\n"
                             "brush solid red\n"
                             "rect 0 0 50 50\n"
                             "end-page\n"
                             "page\nclip rect 5 5 20 20\nrect 0 0 30 30\nend-page\n"
                             "end-document\n";
    std::string error;
    ASSERT_TRUE(zvplat::PlayDocumentText(m_session, text, "", 3, &error)) << error;
    m_session.DisableDevice();
    std::string streamed = ReadTestPageLog();
    std::filesystem::remove(zvplat::RootFolder() + "/testpage.log");
    ASSERT_TRUE(m_session.EnableDevice(nullptr));
    EXPECT_EQ(Play(text), streamed);
    EXPECT_NE(streamed.find("BitBlt"), std::string::npos) << streamed;

    // A text that was not checked: the pages before the bad line are played,
    // then the play stops with the parser's line and message.
    std::filesystem::remove(zvplat::RootFolder() + "/testpage.log");
    ASSERT_TRUE(m_session.EnableDevice(nullptr));
    EXPECT_FALSE(zvplat::PlayDocumentText(
        m_session,
        "document d\nbrush solid red\npage\nrect 0 0 9 9\nend-page\npage\nrect 1 2\nend-page\n", "",
        3, &error));
    EXPECT_EQ(error.rfind("line 7: missing arguments", 0), 0u) << error;
    m_session.DisableDevice();
    EXPECT_NE(ReadTestPageLog().find("BitBlt"), std::string::npos);
}
