// The settings summary: which images the picture shows for a device mode,
// the state list's lines, the image lists and bitmaps from the UI resource
// module, and the supported-paper combo box.
#include <cstring>
#include <string>
#include <vector>

#include "summary.h"
#include "userif.h"
#include "userif_fixture.h"
#include "win/gdi.h"

namespace {

// One picture entry cut down to what the cases compare: which of the two image lists it comes from
// and its index there. The equality operator lets whole vectors be compared, so order counts as
// well as content.
struct Img
{
    bool small;
    int image;
    bool operator==(const Img &o) const { return small == o.small && image == o.image; }
};

// Turns the filled part of the array into a vector. A negative count skips the loop and yields the
// single entry {false, -1}, so a refused device mode can be told from an empty picture.
std::vector<Img> Images(const DRIVERDEVMODE &dm)
{
    SUMMARYIMAGE a[SUMMARY_MAX_IMAGES];
    int n = ZVSummaryImages(&dm, a);
    std::vector<Img> out;
    for (int i = 0; i < n; i++)
        out.push_back({a[i].bSmall != FALSE, a[i].iImage});
    if (n < 0)
        out.push_back({false, -1});
    return out;
}

TEST(Summary, PictureImagesFollowTheSettings)
{
    // The rows are positional, so a new field has to be placed in the same position in every row.
    // Fields are the inputs up to jobFlags, then the images expected in the order they are
    // returned.
    struct Case
    {
        const char *what;
        SHORT orientation;
        WORD layout;
        SHORT kind, arrange, copies, edge, tray, staplePos;
        WORD paperFlags;
        DWORD jobFlags;
        // Examples: arrangement 4 of a portrait two-up gives image 12 and arrangement 5 gives 14.
        // Two copies put one more large image behind the first, while duplex and a staple in tray
        // 306 append theirs after the small one.
        std::vector<Img> want;
    } cases[] = {
        {"plain portrait", 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, {{false, 2}, {true, 0}}},
        {"landscape fit", 2, LAYOUT_FIT, 0, 0, 1, 0, 0, 0, 0, 0, {{false, 42}, {true, 0}}},
        {"upside down, collated, reversed",
         1,
         LAYOUT_UPSIDEDOWN | LAYOUT_REVERSE,
         0,
         0,
         1,
         0,
         0,
         0,
         0,
         JOB_COLLATE,
         {{false, 3}, {true, 3}}},
        {"copies portrait", 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, {{false, 2}, {false, 0}, {true, 0}}},
        {"copies two-up",
         1,
         LAYOUT_MERGE,
         1,
         4,
         2,
         0,
         0,
         0,
         0,
         0,
         {{false, 12}, {false, 1}, {true, 0}}},
        {"four-up arrangement 2", 1, LAYOUT_MERGE, 3, 2, 1, 0, 0, 0, 0, 0, {{false, 8}, {true, 0}}},
        {"duplex portrait",
         1,
         LAYOUT_DUPLEX,
         0,
         0,
         1,
         1,
         0,
         0,
         0,
         0,
         {{false, 2}, {true, 0}, {false, 55}}},
        {"duplex two-up portrait",
         1,
         LAYOUT_DUPLEX | LAYOUT_MERGE,
         1,
         5,
         1,
         1,
         0,
         0,
         0,
         0,
         {{false, 14}, {true, 0}, {false, 58}}},
        {"booklet portrait",
         1,
         LAYOUT_DUPLEX | LAYOUT_MERGE,
         2,
         4,
         1,
         1,
         0,
         0,
         0,
         0,
         {{false, 12}, {true, 0}, {false, 71}}},
        {"booklet landscape",
         2,
         LAYOUT_DUPLEX | LAYOUT_MERGE,
         2,
         4,
         1,
         1,
         0,
         0,
         0,
         0,
         {{false, 40}, {true, 0}, {false, 70}}},
        {"staple in tray 306",
         1,
         0,
         0,
         0,
         1,
         0,
         306,
         2,
         PAPERF_STAPLE,
         0,
         {{false, 2}, {true, 0}, {false, 62}}},
        {"staple elsewhere", 1, 0, 0, 0, 1, 0, 305, 2, PAPERF_STAPLE, 0, {{false, 2}, {true, 0}}},
        {"staple landscape two-up",
         2,
         LAYOUT_MERGE,
         1,
         0,
         1,
         0,
         306,
         1,
         PAPERF_STAPLE,
         0,
         {{false, 30}, {true, 0}, {false, 61}}},
        {"odd orientation two-up", 3, LAYOUT_MERGE, 1, 4, 1, 0, 0, 0, 0, 0, {{false, -1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Zeroed for each row, so settings the table does not name stay 0 and nothing carries over
        // from the row before.
        DRIVERDEVMODE dm{};
        dm.dm.dmOrientation = c.orientation;
        dm.dm.dmCopies = c.copies;
        dm.ex.wLayout = c.layout;
        dm.ex.sMergeKind = c.kind;
        dm.ex.wMergeArrange = (WORD)c.arrange;
        dm.ex.sBindEdge = c.edge;
        dm.ex.sOutputTray = c.tray;
        dm.ex.sStaplePos = c.staplePos;
        dm.ex.wPaperFlags = c.paperFlags;
        dm.ex.dwJobFlags = c.jobFlags;
        EXPECT_EQ(Images(dm), c.want);
    }
}

// Runs the summary on an opened document record instead of a bare device mode, because the state
// lines and image lists also need the model record and the UI resource module.
class SummaryRecordTest : public UiDlgTest
{
  protected:
    void SetUp() override
    {
        UiDlgTest::SetUp();
        // The device mode of a document record, with the UI resource module of a sheet.
        ASSERT_TRUE(OpenRecord(UI_DESK, UIMODE_DEVMODE));
        // The module is looked up from the record's model information, so the record has to be
        // open first.
        m_p->hUIResource = GetUIResource(m_hPrinter, m_p->pModelInfo);
        ASSERT_NE(m_p->hUIResource, nullptr);
    }
    // Reads the lines afresh on each call, so a test can change the record and compare again. A
    // count of zero or less gives an empty vector.
    std::vector<std::u16string> Lines()
    {
        WCHAR a[SUMMARY_MAX_LINES][80];
        int n = ZVStateListLines(m_p, a);
        std::vector<std::u16string> out;
        for (int i = 0; i < n; i++)
            out.push_back(a[i]);
        return out;
    }
};

TEST_F(SummaryRecordTest, StateListLines)
{
    PMODELINFO pmi = m_p->pModelInfo;
    DRIVEREXTRA &ex = m_p->pDevmode->ex;
    // Starts with these capability bits off, which leaves just the two lines expected below. The
    // cast is needed because ~ works on int: ~0x06 becomes 0xF9 as a byte.
    pmi[MI_CAPS80] &= (BYTE)~0x06;
    pmi[MI_CAPS81] &= (BYTE)~MI81_HEADER;
    ex.wGraphicsFlags = 0;
    std::vector<std::u16string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(lines[0].empty()) << "the resolution";
    EXPECT_EQ(lines[1], u"Halftone: Standard");
    // The job's flags and the model's capability bits are both set before the lines are read
    // again. The list then grows from two lines to four, with the new ones after the halftone
    // line.
    ex.wGraphicsFlags = 0x20 | 0x40 | 0x10;
    pmi[MI_CAPS80] |= 0x04;
    pmi[MI_CAPS81] |= MI81_HEADER;
    ex.dwHeaderFlags = 0x0002;
    lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], u"Halftone: Photo, fine");
    EXPECT_EQ(lines[2], u"Toner save: On");
    EXPECT_EQ(lines[3], u"Header: On");
    // An overlay form the form module does not list is neither named nor
    // replaced: drawing never changes the job's settings.
    ex.sOverlayMode = 1;
    ex.lOverlayNumber = 4711;
    EXPECT_EQ(Lines().size(), 4u);
    EXPECT_EQ(ex.lOverlayNumber, 4711);
}

TEST_F(SummaryRecordTest, ImageListsBitmapsAndThePaperCombo)
{
    ASSERT_TRUE(MakeComImageList(m_p));
    // Indexes run from 0 to 71 and, for the small list, from 0 to 3. The picture cases above use
    // both upper ends (71 for the portrait booklet, small 3 for collated), so a shorter list would
    // leave them without an image.
    EXPECT_EQ(ImageList_GetImageCount((HIMAGELIST)m_p->hLargeImages), 72);
    EXPECT_EQ(ImageList_GetImageCount((HIMAGELIST)m_p->hSmallImages), 4);
    HANDLE hLarge = m_p->hLargeImages;
    ASSERT_TRUE(MakeComImageList(m_p));
    EXPECT_EQ(m_p->hLargeImages, hLarge) << "made once per record";

    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC: a new memory DC holds a 1x1 monochrome bitmap, and one compatible
    // with it would be monochrome too.
    HBITMAP bm = CreateCompatibleBitmap(screen, 200, 200);
    HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_TRUE(ZVDrawBitMapButton(dc, m_p->hUIResource, 30005));
    // An id that fails to load must be reported as FALSE.
    EXPECT_FALSE(ZVDrawBitMapButton(dc, m_p->hUIResource, 31999));
    EXPECT_TRUE(DrawCommonLstImage(dc, m_p, 0, 0, 200, 200));
    EXPECT_TRUE(ShowComStateList(NULL, dc, m_p, 0, 0, 200, 200));
    // The old bitmap goes back first, since a bitmap still selected into a DC must not be deleted.
    // The screen DC came from GetDC and is released, not deleted.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    ReleaseDC(NULL, screen);

    HWND dlg = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 300, 200, NULL, NULL, NULL, NULL);
    // For a child window the menu argument carries the control id, by which the combo box is found
    // from its parent.
    HWND combo = CreateWindowExW(0, u"COMBOBOX", u"", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 80,
                                 dlg, (HMENU)10203, NULL, NULL);
    HWND label =
        CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 0, 0, 100, 10, dlg, (HMENU)10202, NULL, NULL);
    // Expected item count: the form entries not flagged FBF_OUTSIDE.
    int cShown = 0;
    for (WORD i = 0; i < m_p->pFormBase->cEntries; i++)
        cShown += !(m_p->pFormBase->aEntry[i].wFlags & FBF_OUTSIDE);
    DRIVEREXTRA &ex = m_p->pDevmode->ex;
    // Without LAYOUT_FIT the combo box is still filled and selected, but it and its label are
    // disabled.
    ex.wLayout &= (WORD)~LAYOUT_FIT;
    ex.sOutputPaper = -1; // no such form: the first entry is taken
    ASSERT_TRUE(MakeSupportPaperCombo(dlg, m_p, 10203));
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), cShown);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    // The item data holds the form's number, and the fallback choice is written back to the device
    // mode.
    EXPECT_EQ(ex.sOutputPaper, (SHORT)SendMessageW(combo, CB_GETITEMDATA, 0, 0));
    EXPECT_FALSE(IsWindowEnabled(combo));
    EXPECT_FALSE(IsWindowEnabled(label));
    ex.wLayout |= LAYOUT_FIT;
    // Takes the number from the second item, so this pass needs at least two listed forms.
    // Refilling must then find that number again and select index 1.
    ex.sOutputPaper = (SHORT)SendMessageW(combo, CB_GETITEMDATA, 1, 0);
    ASSERT_TRUE(MakeSupportPaperCombo(dlg, m_p, 10203));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(IsWindowEnabled(combo));
    // Destroying the parent also destroys the combo box and the label.
    DestroyWindow(dlg);
}

} // namespace
