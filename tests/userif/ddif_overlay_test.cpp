// The data interface's overlay forms (ids 130 and 260) through the form
// module stand-in: what the job's device mode keeps, what the module is
// asked, and the answers when the module refuses or is missing.
#include <fstream>
#include <sstream>
#include <string>

#include "ddif_fixture.h"
#include "formovl.h"
#include "modulekey.h"
#include "zvplat/machine.h"

namespace {

class DDOverlayTest : public DDTest
{
  protected:
    static std::string FormLog()
    {
        std::ifstream in(zvplat::RootFolder() + "/form3.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void Control(const char *pszText)
    {
        std::ofstream(zvplat::RootFolder() + "/form3.ctl") << pszText << "\n";
    }
    static DDFORM Form(WORD wMode, SHORT sNumber, const char *pszName, WORD wPage = 0)
    {
        DDFORM f;
        memset(&f, 0, sizeof f);
        f.wMode = wMode;
        f.sNumber = sNumber;
        strcpy(f.szName, pszName);
        f.wPage = wPage;
        return f;
    }
    DDFORM GetForm(LONG lId, LONG *plResult)
    {
        DDFORM f;
        memset(&f, 0xEE, sizeof f);
        *plResult = Get(lId, &f);
        return f;
    }
};

} // namespace

TEST_F(DDOverlayTest, FormChosenByNameRoundTrips)
{
    ASSERT_TRUE(Install());
    LONG l;
    // No form: the mode alone answers 0.
    EXPECT_EQ(GetForm(DDID_OVERLAY, &l).wMode, 0);
    EXPECT_EQ(l, DD_OK);

    DDFORM f = Form(1, 0, "Letterhead");
    ASSERT_EQ(Set(DDID_OVERLAY, &f), DD_OK);
    DRIVERDEVMODE dm = Devmode();
    EXPECT_EQ(dm.ex.sOverlayMode, 1);
    EXPECT_LT(dm.ex.lOverlayNumber, 0); // the module numbers forms chosen by name below 0

    DDFORM g = GetForm(DDID_OVERLAY, &l);
    ASSERT_EQ(l, DD_OK);
    EXPECT_EQ(g.wMode, 1);
    EXPECT_EQ(g.sNumber, -1);
    EXPECT_STREQ(g.szName, "Letterhead");

    // The module got the job's paper and layout: portrait A4 at the
    // device mode's resolution on the colour model.
    std::string log = FormLog();
    EXPECT_NE(log.find("register mode=1 kind=1 name=Letterhead number=-1 page=1"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("orient=1 paper=9 2100x2970"), std::string::npos) << log;
    EXPECT_NE(log.find("two=2 color=1"), std::string::npos) << log;

    // Mode 0 switches the form off again.
    f = Form(0, 0, "");
    ASSERT_EQ(Set(DDID_OVERLAY, &f), DD_OK);
    dm = Devmode();
    EXPECT_EQ(dm.ex.sOverlayMode, 0);
    EXPECT_EQ(dm.ex.lOverlayNumber, 0);
    EXPECT_EQ(GetForm(DDID_OVERLAY, &l).wMode, 0);
}

TEST_F(DDOverlayTest, BadFormSettingsAreRefused)
{
    ASSERT_TRUE(Install());
    struct Case
    {
        LONG lId;
        DDFORM f;
        LONG lResult;
    } cases[] = {
        {DDID_OVERLAY, Form(1, 0, ""), DD_INVALID},  // by name without a name
        {DDID_OVERLAY, Form(4, 0, ""), DD_INVALID},  // the same
        {DDID_OVERLAY, Form(2, 5, "x"), DD_INVALID}, // by number: this model has one form kind
        {DDID_OVERLAY, Form(3, 0, "x"), DD_INVALID}, // no such mode
        {DDID_OVERLAY_EX, Form(68, 0, "", 1), DD_INVALID},  // by name without a name
        {DDID_OVERLAY_EX, Form(68, 0, "x", 3), DD_INVALID}, // page choice 1 or 2
        {DDID_OVERLAY_EX, Form(72, 0, "x", 1), DD_INVALID}, // kind 72 is never set
        {DDID_OVERLAY_EX, Form(65, 0, "x", 1), DD_INVALID},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.f.wMode);
        ExpectRefused(c.lId, &c.f, c.lResult);
    }
    // A name that fills its field without a terminator.
    DDFORM f = Form(1, 0, "");
    memset(f.szName, 'n', sizeof f.szName);
    ExpectRefused(DDID_OVERLAY, &f, DD_INVALID);
    // The module refuses: -7 and nothing changed.
    Control("register=0");
    f = Form(1, 0, "Letterhead");
    ExpectRefused(DDID_OVERLAY, &f, DD_FAILURE);
    f = Form(96, 0, "Letterhead", 2);
    ExpectRefused(DDID_OVERLAY_EX, &f, DD_FAILURE);
}

TEST_F(DDOverlayTest, ExtendedFormKinds)
{
    ASSERT_TRUE(Install());
    WORD w = 0;
    EXPECT_EQ(Range(DDID_OVERLAY_EX, &w), DD_OK);
    EXPECT_EQ(w, 64); // the module serves no extended forms
    Control("extended=1");
    EXPECT_EQ(Range(DDID_OVERLAY_EX, &w), DD_OK);
    EXPECT_EQ(w, 116);

    LONG l;
    EXPECT_EQ(GetForm(DDID_OVERLAY_EX, &l).wMode, 64);
    struct Case
    {
        WORD wKind;
        WORD wPage;
        SHORT sSub;
    } cases[] = {{68, 1, 0}, {80, 2, 1}, {96, 2, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wKind);
        DDFORM f = Form(c.wKind, 0, "Invoice", c.wPage);
        ASSERT_EQ(Set(DDID_OVERLAY_EX, &f), DD_OK);
        DRIVERDEVMODE dm = Devmode();
        EXPECT_EQ(dm.ex.sOverlayMode, 2);
        EXPECT_EQ(dm.ex.sOverlaySub, c.sSub);
        DDFORM g = GetForm(DDID_OVERLAY_EX, &l);
        ASSERT_EQ(l, DD_OK);
        // The module numbers the form chosen by name below 0, so kind 96
        // reads back as 68.
        EXPECT_EQ(g.wMode, c.wKind == 96 ? 68 : c.wKind);
        EXPECT_STREQ(g.szName, "Invoice");
        EXPECT_EQ(g.wPage, c.wPage);
    }
    DDFORM f = Form(64, 0, "");
    ASSERT_EQ(Set(DDID_OVERLAY_EX, &f), DD_OK);
    EXPECT_EQ(GetForm(DDID_OVERLAY_EX, &l).wMode, 64);
    EXPECT_EQ(Devmode().ex.sOverlayMode, 0);
}

// A form number the module does not know, and a printer without the form
// module: -7 for every form call that needs it.
TEST_F(DDOverlayTest, UnknownFormAndMissingModuleAnswerFailure)
{
    ASSERT_TRUE(Install());
    DRIVERDEVMODE dm = Devmode();
    dm.ex.sOverlayMode = 1;
    dm.ex.lOverlayNumber = -40;
    PutDevmode(dm);
    LONG l;
    GetForm(DDID_OVERLAY, &l);
    EXPECT_EQ(l, DD_FAILURE);
    dm.ex.sOverlayMode = 2;
    PutDevmode(dm);
    GetForm(DDID_OVERLAY_EX, &l);
    EXPECT_EQ(l, DD_FAILURE);

    // Without the module's file.
    CHAR szPath[MAX_PATH];
    ASSERT_NE(ZVGetModuleName(m_hPrinter, MK_FORM3, szPath), 0);
    ASSERT_EQ(std::remove(zvplat::HostPath(szPath).c_str()), 0);
    DDFORM f = Form(1, 0, "Letterhead");
    ExpectRefused(DDID_OVERLAY, &f, DD_FAILURE);
}
