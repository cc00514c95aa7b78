// A document played through the engine stand-in, zvgraph3 and zvrecord3: the
// journal stream that reaches the spool file is read back record by record.
#include <string>

#include "driver_printer.h"
#include "jnl_reader.h"
#include "platform_fixture.h"
#include "zvplat/docplayer.h"
#include "zvplat/engine_session.h"

namespace {

// Plays whole documents through an installed printer and an engine session, then checks the
// journal stream found in the spool file. PlayAndList installs the printer, parses the text, plays
// it and returns the record lines after the first, which lets a test compare the stream with one
// string. Tests that need a device mode, a reset or a failing setup drive the session themselves,
// in the order open, enable, start the document, end it, disable. The spool is read only after the
// device is disabled.
class JournalRoad : public ZvPlatformTest
{
  protected:
    // Plays the document and lists the records of the spool file after the StartDoc record.
    std::string PlayAndList(const std::string &document, const std::string &model = "ZV Desk 1200")
    {
        EXPECT_TRUE(InstallDriverPrinter("ZV Road", model));
        zvplat::DocParseResult parsed = zvplat::ParseDocument(document);
        EXPECT_TRUE(parsed.ok) << parsed.line << ": " << parsed.message;
        {
            // The inner block ends the session's life before the spool file is read.
            zvplat::EngineSession session;
            EXPECT_TRUE(session.Open("ZV Road"));
            EXPECT_TRUE(session.EnableDevice(nullptr));
            std::string error;
            EXPECT_TRUE(zvplat::PlayDocument(session, parsed.commands, 1, &error)) << error;
            session.DisableDevice();
        }
        std::string spool = ReadSpool("ZV Road");
        std::string listing;
        DWORD bad = 0;
        EXPECT_TRUE(
            ZVJnlListStream((const BYTE *)spool.data(), (DWORD)spool.size(), 0, &listing, &bad))
            << "bad record at " << bad;
        // Drop the offsets and the StartDoc line, which carries the folder names.
        std::string lines;
        // Starts behind the first newline and so skips the first record's line.
        size_t pos = listing.find('\n') + 1;
        while (pos < listing.size()) {
            size_t end = listing.find('\n', pos);
            // As in the record tests, the ten offset characters are cut and lines are expected to
            // end in a newline.
            lines += listing.substr(pos + 10, end - pos - 10) + "\n";
            pos = end + 1;
        }
        // The skipped line is still checked: the record name must stand right after the ten offset
        // characters, at the very start of the stream.
        EXPECT_EQ(listing.find("STARTDOC"), 10u);
        return lines;
    }
};

} // namespace

TEST_F(JournalRoad, LinesRectanglesAndPathsArriveInOrder)
{
    std::string lines = PlayAndList("document road\n"
                                    "page\n"
                                    "pen black 0\n"
                                    "line 10 10 200 10\n"
                                    "pen none\n"
                                    "brush solid #808080\n"
                                    "rect 20 30 120 80\n"
                                    "fillmode winding\n"
                                    "polygon 300 300 400 300 350 400\n"
                                    "end-page\n"
                                    "page\n"
                                    "end-page\n"
                                    "end-document\n");
    // With no pen the rectangle becomes a single pattern blit of the brush. The polygon reuses
    // that brush, so no second SETBRUSH comes before its path. Its bounds (300,300,400,400) are
    // the extremes of the three corners, and the closing flag and ENDPATH 0A match the filled
    // triangle of the record tests. The empty second page still gets both its brackets.
    EXPECT_EQ(lines, "STARTPAGE\n"
                     "SETPEN style=00 joincap=00 miter=0 width=1 color=000000\n"
                     "POINTS flags=04 kind=18 count=2 10,10 200,10\n"
                     "SETBRUSH solid color=808080\n"
                     "BITBLT rop=F0F0 dst=(20,30,120,80)\n"
                     "BEGINPATH flags=01 bounds=(300,300,400,400)\n"
                     "POINTS flags=13 kind=18 count=3 300,300 400,300 350,400\n"
                     "ENDPATH flags=0A\n"
                     "ENDPAGE text=0\n"
                     "STARTPAGE\n"
                     "ENDPAGE text=0\n");
}

TEST_F(JournalRoad, ClipRectanglesAreWrittenOnChangeOnly)
{
    // Black is the brush a page starts with, so selecting it adds no SETBRUSH to the expected
    // list.
    std::string lines = PlayAndList("document clips\n"
                                    "page\n"
                                    "brush solid black\n"
                                    "clip rect 0 0 100 100\n"
                                    "rect 10 10 20 20\n"
                                    "rect 30 30 40 40\n"
                                    "clip none\n"
                                    "rect 50 50 60 60\n"
                                    "end-page\n"
                                    "end-document\n");
    // A clip command writes nothing by itself; the clip goes out with the next drawing that needs
    // it. The second rectangle repeats no SETCLIP, and removing the clip shows up as RESETCLIP
    // just before the third.
    EXPECT_EQ(lines, "STARTPAGE\n"
                     "SETCLIP rect=(0,0,100,100)\n"
                     "BITBLT rop=F0F0 dst=(10,10,20,20)\n"
                     "BITBLT rop=F0F0 dst=(30,30,40,40)\n"
                     "RESETCLIP\n"
                     "BITBLT rop=F0F0 dst=(50,50,60,60)\n"
                     "ENDPAGE text=0\n");
}

#include "jobsettings.h"

namespace {

// One row per model, holding what the first record of its stream must report.
struct ModelCase
{
    const char *model;
    WORD modelId;
    WORD color; // dmColor of the model's default
};

// Takes the playing helper from the fixture and adds the model as the test's parameter.
class EveryModel : public JournalRoad, public ::testing::WithParamInterface<ModelCase>
{};

} // namespace

TEST_P(EveryModel, EmptyPagesMakeStartDocAndPageBrackets)
{
    const ModelCase &c = GetParam();
    std::string lines =
        PlayAndList("document empty\npage\nend-page\npage\nend-page\nend-document\n", c.model);
    EXPECT_EQ(lines, "STARTPAGE\nENDPAGE text=0\nSTARTPAGE\nENDPAGE text=0\n");
    // Read again as raw bytes, because the helper leaves the first record out of its result.
    std::string spool = ReadSpool("ZV Road");
    // The fatal check keeps the cast below from reading past the end of a short spool file.
    ASSERT_GE(spool.size(), (size_t)STARTDOC_RECORD_SIZE);
    const STARTDOCRECORD *rec = (const STARTDOCRECORD *)spool.data();
    EXPECT_EQ(rec->head.bType, JNL_STARTDOC);
    // The identifier and colour differ by model, while the glyph cache and private size below are
    // the same for the three.
    EXPECT_EQ(rec->js.wModelId, c.modelId);
    EXPECT_EQ(rec->js.wColor, c.color);
    EXPECT_EQ(rec->js.dwGlyphCache, 2000u);
    // The names come from the installed printer and from the document line of the played text, not
    // from the model.
    EXPECT_STREQ(rec->js.szPrinter, "ZV Road");
    EXPECT_STREQ(rec->js.szDocument, "empty");
    EXPECT_EQ(rec->js.ex.wPrivSize, 672);
    EXPECT_GT(rec->js.dwSurfaceWidth, 0u);
}

INSTANTIATE_TEST_SUITE_P(Models, EveryModel,
                         ::testing::Values(ModelCase{"ZV Desk 1200", 1, 1},
                                           ModelCase{"ZV Office 5500C", 2, 2},
                                           ModelCase{"ZV Desk 1200J", 3, 1}),
                         [](const ::testing::TestParamInfo<ModelCase> &info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // identifier is used instead of the model name with its spaces. The
                             // identifiers must stay unique for the same reason.
                             return "model" + std::to_string(info.param.modelId);
                         });

TEST_F(JournalRoad, AForeignDeviceModeLendsOnlyItsPublicPart)
{
    ASSERT_TRUE(InstallDriverPrinter("ZV Road"));
    // Another driver's record with a private part of the driver's own size,
    // its carried bytes marked: none of them may reach the job.
    DRIVERDEVMODE foreign;
    // Zeroing first means that the marked areas are the only private bytes, besides the size, that
    // could show up in the job.
    memset(&foreign, 0, sizeof(foreign));
    DEVMODEW &dm = foreign.dm;
    dm.dmSpecVersion = 0x0401;
    dm.dmDriverVersion = 0x0500; // another driver's record: older versions contribute nothing
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmDriverExtra = sizeof(DRIVEREXTRA);
    // Only fields named here count as set in a device mode, so the orientation is the one public
    // value offered.
    dm.dmFields = DM_ORIENTATION;
    dm.dmOrientation = 2;
    foreign.ex.wPrivSize = sizeof(DRIVEREXTRA);
    memset(foreign.ex.abCarried712, 0x5A, sizeof(foreign.ex.abCarried712));
    // The last byte stays zero, which keeps the text terminated.
    memset(foreign.ex.szReserveUser, 'X', sizeof(foreign.ex.szReserveUser) - 1);
    zvplat::EngineSession session;
    ASSERT_TRUE(session.Open("ZV Road"));
    ASSERT_TRUE(session.EnableDevice(&dm));
    ASSERT_TRUE(session.StartDoc(u"landscape", 1));
    // No page is sent: the record under test is written for the document itself.
    ASSERT_TRUE(session.EndDoc());
    session.DisableDevice();
    std::string spool = ReadSpool("ZV Road");
    ASSERT_GE(spool.size(), (size_t)STARTDOC_RECORD_SIZE);
    const STARTDOCRECORD *rec = (const STARTDOCRECORD *)spool.data();
    // The value 2 is landscape, so the public part was taken over.
    EXPECT_EQ(rec->js.wOrientation, 2);
    EXPECT_EQ(rec->js.ex.wPrivSize, 672); // the private part is the model's own
    // The model's own private part has zeros here; 5A or X would mean that foreign bytes came
    // through.
    EXPECT_EQ(rec->js.ex.abCarried712[0], 0);
    EXPECT_EQ(rec->js.ex.szReserveUser[0], 0);
    // The surface must really be turned, not just labelled: landscape makes it wider than long.
    EXPECT_GT(rec->js.dwSurfaceWidth, rec->js.dwSurfaceLength);
}

TEST_F(JournalRoad, AResetBetweenDocumentsContinuesWithRecord18)
{
    ASSERT_TRUE(InstallDriverPrinter("ZV Road"));
    zvplat::EngineSession session;
    ASSERT_TRUE(session.Open("ZV Road"));
    ASSERT_TRUE(session.EnableDevice(nullptr));
    ASSERT_TRUE(session.StartDoc(u"first", 1));
    ASSERT_TRUE(session.StartPage());
    ASSERT_TRUE(session.SendPage());
    // The first document has not been ended at this point, which is what makes the next start a
    // continuation in the same spool file.
    ASSERT_TRUE(session.ResetDevice(nullptr));
    // The name given here must not appear: the continued record is expected with an empty document
    // name.
    ASSERT_TRUE(session.StartDoc(u"ignored", 1));
    ASSERT_TRUE(session.StartPage());
    ASSERT_TRUE(session.SendPage());
    ASSERT_TRUE(session.EndDoc());
    // Zeroed and ten bytes long, which leaves room for the six letters and the terminator.
    char tech[10] = {};
    EXPECT_EQ(session.Escape(20, 0, nullptr, sizeof(tech), tech), 1u);
    EXPECT_STREQ(tech, "VOLTRA");
    session.DisableDevice();

    std::string spool = ReadSpool("ZV Road");
    std::string listing;
    DWORD bad = 0;
    ASSERT_TRUE(ZVJnlListStream((const BYTE *)spool.data(), (DWORD)spool.size(), 0, &listing, &bad))
        << bad;
    EXPECT_NE(listing.find("STARTDOC"), std::string::npos);
    size_t restart = listing.find("RESTARTDOC");
    ASSERT_NE(restart, std::string::npos) << listing;
    // Searching from the restart position keeps the first document's line out of the match.
    EXPECT_NE(listing.find("doc=\"\"", restart),
              std::string::npos); // no name in a continued document
}

TEST_F(JournalRoad, APrinterOfNoKnownModelFailsDeviceSetup)
{
    // Installing and opening succeed with an unknown model; it is the device setup that looks for
    // the model and refuses.
    ASSERT_TRUE(InstallDriverPrinter("ZV Road", "ZV Nonexistent 9"));
    zvplat::EngineSession session;
    ASSERT_TRUE(session.Open("ZV Road"));
    EXPECT_FALSE(session.EnableDevice(nullptr));
    // After the failure the session must hold no device pointer that a later call could use.
    EXPECT_EQ(session.PDev(), nullptr);
}
