// The basic page's own rules on a record of the test's own: the page is made
// from its real template, the model record carries the tables a rule needs,
// message texts are "msg N" and the user's answers are scripted.
#include <cstring>
#include <string>

#include "frame.h"
#include "page_basic.h"
#include "rules_fixture.h"
#include "userif.h"
#include "win/comctl.h"
#include "win/prsht.h"

namespace ui = zvplat::ui;

namespace {

// A row of the model's kind table. The code is what the page's list carries as item data, the
// value is what the job's sPaperKind is set to, and the type decides under which conditions the
// row is offered.
struct KindRow
{
    char code;
    int value, type;
};

// Kind rows: plain, coated (type 7), and the types 8 and 9.
const KindRow kKinds[] = {{'P', 1, 0}, {'C', 7, 7}, {'E', 8, 8}, {'F', 9, 9}};

// The answer ConfirmForm gives and the number of times it was called. They are globals because the
// page gets a plain function pointer, so a test sets both before it counts on them.
LONG g_lConfirm = 0;
int g_cConfirmCalls = 0;
LONG ConfirmForm(HANDLE, PVOID, LPCSTR, LPCSTR, LONG, LONG)
{
    g_cConfirmCalls++;
    return g_lConfirm;
}

class BasicPageTest : public RulesTest
{
  protected:
    // The message module is freed only after the page that takes its texts from it is gone. The
    // handle is then unset because tests also call TearDown and SetUp between their cases, and a
    // stale handle would be freed a second time.
    void TearDown() override
    {
        RulesTest::TearDown(); // destroys the page and frees the record
        if (m_hMessages)
            FreeLibrary(m_hMessages);
        m_hMessages = NULL;
    }

    // Office 5500C with the test's kinds, standard trays 300 and 301, option
    // trays 302 to 305 of unit 371 and the model bits given.
    void OpenOffice(BYTE b79 = 0, BYTE b80 = 0, BYTE b84 = MI84_PAGEKINDS, BYTE b85 = 0)
    {
        ASSERT_NE(Open(UI_OFFICE), nullptr);
        // Works on a copy of the model's bytes: each new table is appended at the end and the
        // count and offset fields are pointed at it, so nothing already in the record moves.
        std::vector<BYTE> rec = ModelBytes();
        size_t off = rec.size();
        for (const KindRow &k : kKinds) {
            // Each row is four words, 8 bytes, so the four kinds take 32 bytes from off on. The
            // end is read again for each row because the writes make the record grow.
            size_t at = rec.size();
            PutU16(&rec, at, 0);
            PutU16(&rec, at + 2, (unsigned char)k.code);
            PutU16(&rec, at + 4, (unsigned)k.value);
            PutU16(&rec, at + 6, (unsigned)k.type);
        }
        PutU16(&rec, MI_KINDTBL_COUNT, std::size(kKinds));
        PutU16(&rec, MI_KINDTBL_OFF, (unsigned)off);
        AddTrayGroup(&rec, MI_DEST1_COUNT, MI_DEST1_OFF, 0, {300, 301});
        AddTrayGroup(&rec, MI_DEST2_COUNT, MI_DEST2_OFF, 371, {302, 303, 304, 305});
        rec[MI_CAPS79] = b79;
        rec[MI_CAPS80] = b80;
        rec[MI_CAPS84] = b84;
        rec[MI_CAPS85] = b85;
        // A test that changes m_rec after this calls UseModel again before it opens the page.
        m_rec = rec;
        UseModel(m_rec);
        UseMessages();
        PDRIVERDEVMODE pdm = m_pData->pDevmode;
        // Gives every test the same plain starting job. A test therefore sets its own layout, tray
        // and paper fields after OpenOffice, or they would be overwritten here.
        pdm->ex.wLayout &= (WORD) ~(LAYOUT_FIT | LAYOUT_DUPLEX | LAYOUT_MERGE);
        pdm->ex.wPaperFlags = 0;
        pdm->ex.sOutputTray = TRAY_STANDARD;
        pdm->ex.sOverlayMode = 0;
        pdm->dm.dmPaperSize = 9;
        pdm->dm.dmDefaultSource = 257;
    }
    // Appends one group: an 8-byte head with the unit at 0, the tray count at 4 and the offset of
    // the rows at 6, then the tray numbers as words, then one 16-byte row per tray. For trays 300
    // and 301 appended at offset A, the numbers lie at A+8 and A+10 and the rows at A+12 and A+28.
    void AddTrayGroup(std::vector<BYTE> *p, size_t offCount, size_t offTable, unsigned uUnit,
                      const std::vector<unsigned> &trays)
    {
        size_t at = p->size(), rows = at + 8 + 2 * trays.size();
        PutU16(p, at, uUnit);
        PutU16(p, at + 4, (unsigned)trays.size());
        PutU16(p, at + 6, (unsigned)rows);
        for (size_t i = 0; i < trays.size(); i++) {
            PutU16(p, at + 8 + 2 * i, trays[i]);
            PutU16(p, rows + 16 * i, trays[i]);
            PutU16(p, rows + 16 * i + 2, 0); // no name: the tests read the list's data
            // Writing the last word of the row makes the record cover all 16 bytes, so whatever is
            // appended next starts behind it.
            PutU16(p, rows + 16 * i + 14, 0);
        }
        PutU16(p, offCount, 1);
        PutU16(p, offTable, (unsigned)at);
    }
    // The installed option units and trays, the memory and the hard disk.
    void Install(std::vector<WORD> units, std::vector<WORD> trays, LONG lMemory = 0,
                 bool bDisk = false)
    {
        // The fields are written with memcpy because those of a packed record may lie at any
        // address. Each list is a count followed by that many words; entries beyond the count are
        // left as they were.
        PDEVICEPROPERTY pdp = m_pData->pDevProp;
        WORD c = (WORD)units.size();
        memcpy(&pdp->wUnitCount, &c, 2);
        if (!units.empty())
            memcpy(pdp->awUnits, units.data(), 2 * units.size());
        c = (WORD)trays.size();
        memcpy(&pdp->wTrayCount, &c, 2);
        if (!trays.empty())
            memcpy(pdp->awTrays, trays.data(), 2 * trays.size());
        memcpy(&pdp->lMemory, &lMemory, sizeof lMemory);
        // The whole flags word is replaced, so any other unit flag is cleared too.
        DWORD dw = bDisk ? DPU_HARDDISK : 0;
        memcpy(&pdp->dwUnitFlags, &dw, sizeof dw);
    }
    // Message texts "msg N" for every message of the page and its rules.
    void UseMessages()
    {
        // Each text is stored under its number and again under that number plus 10000: 9041 and
        // 19041 both read "msg 9041". A test can thus compare texts whichever of the two numbers
        // is loaded.
        zvres::ContainerWriter w;
        for (int iId : {258,  9000, 9500, 9023, 9024, 9027, 9029, 9033, 9035, 9036,
                        9041, 9042, 9049, 9058, 9059, 9060, 9061, 9062, 9503, 9510}) {
            std::string s = "msg " + std::to_string(iId);
            w.AddString((uint16_t)iId, s);
            w.AddString((uint16_t)(iId + 10000), s);
        }
        m_hMessages = LoadDataModule("C:\\ui\\basic.dat", w.Build());
        ASSERT_NE(m_hMessages, (HMODULE)NULL);
        m_pData->hUIResource = m_hMessages;
    }
    // The basic page from its template, as a window of its own, started.
    HWND OpenPage() { return RulesTest::OpenPage(1000, fnBasePage); }
    HWND Item(int id) { return GetDlgItem(m_hDlg, id); }
    // Sends the notification as a property sheet would. A dialog procedure leaves its answer to
    // WM_NOTIFY in DWLP_MSGRESULT, so the result is read from there and not from SendMessageW.
    LONG_PTR Notify(UINT uCode)
    {
        NMHDR hdr = {m_hDlg, 0, uCode};
        SendMessageW(m_hDlg, WM_NOTIFY, 0, (LPARAM)&hdr);
        return GetWindowLongPtrW(m_hDlg, DWLP_MSGRESULT);
    }
    // The item data in list order. A control that the page has removed gives an empty vector, just
    // like a list without entries.
    std::vector<LONG_PTR> ListData(int id)
    {
        std::vector<LONG_PTR> v;
        HWND h = Item(id);
        int n = h ? (int)SendMessageW(h, CB_GETCOUNT, 0, 0) : 0;
        for (int i = 0; i < n; i++)
            v.push_back((LONG_PTR)SendMessageW(h, CB_GETITEMDATA, (WPARAM)i, 0));
        return v;
    }
    std::u16string ItemText(int id, int i)
    {
        // CB_GETLBTEXT is not told the size of the buffer, so an entry must be shorter than 128
        // characters. The zeroed buffer gives an empty text if nothing is copied.
        WCHAR sz[128] = {};
        SendMessageW(Item(id), CB_GETLBTEXT, (WPARAM)i, (LPARAM)sz);
        return sz;
    }
    PDRIVERDEVMODE Dm() { return m_pData->pDevmode; }
    // Sets all six resolution fields alike, so that a difference seen later comes from the page.
    void SetRes(int iRes)
    {
        Dm()->ex.sResCopyX = Dm()->ex.sResCopyY = Dm()->ex.sResX = Dm()->ex.sResY = (SHORT)iRes;
        Dm()->dm.dmPrintQuality = Dm()->dm.dmYResolution = (SHORT)iRes;
    }

    std::vector<BYTE> m_rec; // the model record in use, for a test to change
    HMODULE m_hMessages = NULL;
};

// Goes through unsigned char, as OpenOffice does when it stores the code, so that a code above 127
// would not turn negative and miss its item data.
LONG_PTR Code(char c)
{
    return (unsigned char)c;
}

// Three conditions are crossed: type 7 in the model's paper type list, JOB_COATED in the job, and
// bit 0x40 of MI_CAPS85. Row E needs just the bit, row C needs both coated conditions, and row F
// needs all three, which is why the first two cases list E without F.
TEST_F(BasicPageTest, KindListOffersCoatedAndSpecialTypesOnlyWhenAllowed)
{
    struct Case
    {
        const char *what;
        bool coatedInModel, coatedInJob, types89;
        std::vector<LONG_PTR> listed;
    };
    const Case cases[] = {
        {"plain only", false, true, true, {Code('P'), Code('E')}},
        {"coated not allowed for the job", true, false, true, {Code('P'), Code('E')}},
        {"coated", true, true, false, {Code('P'), Code('C')}},
        {"everything", true, true, true, {Code('P'), Code('C'), Code('E'), Code('F')}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OpenOffice(0, 0, MI84_PAGEKINDS, c.types89 ? 0x40 : 0);
        // The paper type list, with 7 at the end when the model has coated paper.
        size_t at = m_rec.size();
        // Four entries of two words each, the type and a zero. Type 3 takes the place of 7 in the
        // case without coated paper, so the count stays 4.
        for (int t : {0, 1, 2, c.coatedInModel ? 7 : 3}) {
            PutU16(&m_rec, m_rec.size(), (unsigned)t);
            PutU16(&m_rec, m_rec.size(), 0);
        }
        PutU16(&m_rec, MI_PTYPE_COUNT, 4);
        PutU16(&m_rec, MI_PTYPE_OFF, (unsigned)at);
        UseModel(m_rec);
        EXPECT_EQ(ZVCheck_CoatPapertype(m_pData->pModelInfo), c.coatedInModel);
        Dm()->ex.dwJobFlags = c.coatedInJob ? JOB_COATED : 0;
        Dm()->ex.sPaperKind = 7; // the coated row when listed, else the first is selected
        Dm()->ex.sPaperType = 7;
        ASSERT_NE(OpenPage(), (HWND)NULL);
        EXPECT_EQ(ListData(IDC_BASE_KIND), c.listed);
        LRESULT iSel = SendMessageW(Item(IDC_BASE_KIND), CB_GETCURSEL, 0, 0);
        EXPECT_EQ(ListData(IDC_BASE_KIND)[(size_t)iSel],
                  c.coatedInJob && c.coatedInModel ? Code('C') : Code('P'));
        // Ends the case and starts a fresh machine for the next one. After the last case this
        // leaves a set-up fixture for the check below and for the framework's own TearDown.
        TearDown();
        SetUp();
    }
    // Without the model bit the kind controls are gone.
    OpenOffice(0, 0, 0);
    ASSERT_NE(OpenPage(), (HWND)NULL);
    EXPECT_EQ(Item(IDC_BASE_KIND), (HWND)NULL);
    EXPECT_EQ(Item(IDC_BASE_KINDLABEL), (HWND)NULL);
}

// Trays 300 and 301 are listed without being installed. Of the option trays only those both
// installed and in the model appear: 305 is not installed and 399 has no row. Tray 304 also needs
// 65536 of memory or a hard disk.
TEST_F(BasicPageTest, OutputTrayListFollowsTheInstalledTrays)
{
    struct Case
    {
        const char *what;
        LONG lMemory;
        bool bDisk;
        DWORD dwMailboxes;
        std::vector<LONG_PTR> listed;
        std::u16string mailboxSuffix;
    };
    // Collation memory of the Office 5500C: 65536.
    const Case cases[] = {
        {"little memory: no tray 304", 1024, false, 0x04, {300, 301, 302, 303}, u" 3"},
        {"enough memory", 65536, false, 0x00, {300, 301, 302, 303, 304}, u" 6"},
        {"hard disk", 0, true, 0x10, {300, 301, 302, 303, 304}, u" 5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OpenOffice();
        Install({373}, {302, 303, 304, 399}, c.lMemory, c.bDisk); // 399: no row of the model
        m_pData->dwMailboxFlags = c.dwMailboxes;
        ASSERT_NE(OpenPage(), (HWND)NULL);
        EXPECT_EQ(ListData(IDC_BASE_DESTTRAY), c.listed);
        // Index 2 is tray 302 in each case. Its text ends in a number taken from the mailbox
        // flags: 0x04, bit 2, gives 3 and 0x10, bit 4, gives 5, while no bit at all gives 6 with
        // unit 373.
        std::u16string text = ItemText(IDC_BASE_DESTTRAY, 2);
        EXPECT_EQ(text.substr(text.size() - c.mailboxSuffix.size()), c.mailboxSuffix);
        TearDown();
        SetUp();
    }
    // With a multibin unit installed, tray 300 takes the UI module's name.
    OpenOffice(0x10);
    Install({372}, {});
    ASSERT_NE(OpenPage(), (HWND)NULL);
    EXPECT_EQ(ItemText(IDC_BASE_DESTTRAY, 0), u"msg 258");
    TearDown();
    SetUp();
    // A model with a single tray shows neither the list nor the shift box.
    OpenOffice(0x40);
    // The tables stay in the record, but with both group counts at zero no tray is left. Bit 0x40
    // was set above so that the missing shift box is due to the trays and not to the model bit.
    PutU16(&m_rec, MI_DEST1_COUNT, 0);
    PutU16(&m_rec, MI_DEST2_COUNT, 0);
    UseModel(m_rec);
    ASSERT_NE(OpenPage(), (HWND)NULL);
    for (int id : {IDC_BASE_TRAYLABEL, IDC_BASE_DESTTRAY, IDC_BASE_SHIFT})
        EXPECT_EQ(Item(id), (HWND)NULL) << id;
}

// Asking for more copies than the unit has boxes either moves the job to the standard tray or puts
// the old count back. With 5 boxes and 6 copies, Yes keeps 6 and changes the tray, while No
// restores 2 and keeps the mailbox tray.
TEST_F(BasicPageTest, CopiesToTheMailboxTrayAskOrRevert)
{
    struct Case
    {
        const char *what;
        WORD wUnit;
        int answer;
        std::vector<std::u16string> messages;
        SHORT sCopies, sTray;
        std::u16string edit;
    };
    const Case cases[] = {
        {"5 mailboxes, yes", 373, IDYES, {u"msg 9041"}, 6, TRAY_STANDARD, u"6"},
        {"5 mailboxes, no", 373, IDNO, {u"msg 9041"}, 2, OUTTRAY_MAILBOX, u"2"},
        {"10 mailboxes, yes", 372, IDYES, {u"msg 9023"}, 12, TRAY_STANDARD, u"12"},
        {"another unit: no question", 375, 0, {}, 2, OUTTRAY_MAILBOX, u"2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OpenOffice();
        // A third mailbox unit of 8 boxes after the model's two.
        size_t at = m_rec.size();
        PCMODELINFO pRows = MITable(m_rec.data(), MI_MAILBOX_OFF);
        // The two existing rows, four words each, are copied out before anything is appended:
        // pRows points into m_rec, and growing the vector may move its bytes.
        std::vector<WORD> words;
        for (int i = 0; i < 8; i++)
            words.push_back(MIWord(pRows, 2 * (size_t)i));
        for (WORD w : words)
            PutU16(&m_rec, m_rec.size(), w);
        // The third row has the same four words: unit 375 with 8 boxes.
        for (unsigned v : {375u, 1u, 8u, 0u})
            PutU16(&m_rec, m_rec.size(), v);
        PutU16(&m_rec, MI_MAILBOX_COUNT, 3);
        PutU16(&m_rec, MI_MAILBOX_OFF, (unsigned)at);
        UseModel(m_rec);
        Install({c.wUnit}, {302, 303});
        Dm()->ex.sOutputTray = OUTTRAY_MAILBOX;
        Dm()->dm.dmCopies = 2;
        ASSERT_NE(OpenPage(), (HWND)NULL);
        // Reading the messages here drops those logged while the page opened, so the comparison
        // below sees only what the typing caused.
        Messages();
        if (c.answer)
            Answer(c.answer);
        // A case that ends on 2 expects a refusal, so it types 9, which is more than the 5 or 8
        // boxes of its unit. The other cases type the count they expect to keep.
        ui::Type(Item(IDC_BASE_COPIES), c.edit == u"2" ? u"9" : c.edit);
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(Dm()->dm.dmCopies, c.sCopies);
        EXPECT_EQ(Dm()->ex.sOutputTray, c.sTray);
        WCHAR sz[8] = {};
        GetWindowTextW(Item(IDC_BASE_COPIES), sz, 8);
        EXPECT_EQ(std::u16string(sz), c.edit);
        TearDown();
        SetUp();
    }
    // Leaving the edit with a count that is no count makes it 1.
    OpenOffice();
    ASSERT_NE(OpenPage(), (HWND)NULL);
    ui::Type(Item(IDC_BASE_COPIES), u"0");
    // The page corrects the count when the edit loses the focus, so that notification is sent by
    // hand.
    SendMessageW(m_hDlg, WM_COMMAND, MAKEWPARAM(IDC_BASE_COPIES, EN_KILLFOCUS),
                 (LPARAM)Item(IDC_BASE_COPIES));
    EXPECT_EQ(Dm()->dm.dmCopies, 1);
}

// Collation in the printer, LAYOUT_PRNCOLLATE, needs 65536 of memory or a hard disk. Header items
// 0x050 together with header flag 0x02 rule it out even with a disk, but the same items with the
// flag off do not.
TEST_F(BasicPageTest, CollationInThePrinterNeedsRoomAndNoCopyHeader)
{
    struct Case
    {
        const char *what;
        LONG lMemory;
        bool bDisk;
        DWORD dwHeaderItems, dwHeaderFlags;
        bool bPrinter;
    };
    const Case cases[] = {
        {"no room", 0, false, 0, 0, false},
        {"memory", 65536, false, 0, 0, true},
        {"hard disk", 0, true, 0, 0, true},
        {"header counts copies", 0, true, 0x050, 0x02, false},
        {"header off", 0, true, 0x050, 0x00, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OpenOffice(0, 0, MI84_PAGEKINDS, 0x10);
        Install({}, {}, c.lMemory, c.bDisk);
        // Starts from collation off, so the first click turns it on and the second turns it off
        // again.
        Dm()->ex.dwJobFlags &= ~(DWORD)JOB_COLLATE;
        Dm()->ex.dwHeaderItems = c.dwHeaderItems;
        Dm()->ex.dwHeaderFlags = c.dwHeaderFlags;
        ASSERT_NE(OpenPage(), (HWND)NULL);
        ui::Click(Item(IDC_BASE_COLLATE));
        EXPECT_TRUE(Dm()->ex.dwJobFlags & JOB_COLLATE);
        EXPECT_EQ(Dm()->dm.dmCollate, 1);
        EXPECT_EQ((Dm()->ex.wLayout & LAYOUT_PRNCOLLATE) != 0, c.bPrinter);
        ui::Click(Item(IDC_BASE_COLLATE));
        EXPECT_FALSE(Dm()->ex.dwJobFlags & JOB_COLLATE);
        EXPECT_FALSE(Dm()->ex.wLayout & LAYOUT_PRNCOLLATE);
        EXPECT_EQ(Dm()->dm.dmCollate, 0);
        // Off: a header item that counts copies is cleared, the others stay.
        EXPECT_EQ(Dm()->ex.dwHeaderItems, c.dwHeaderFlags ? 0u : c.dwHeaderItems);
        TearDown();
        SetUp();
    }
    // Collate off during a booklet asks first; Cancel keeps both.
    OpenOffice();
    Dm()->ex.dwJobFlags |= JOB_COLLATE;
    Dm()->ex.wLayout |= LAYOUT_MERGE | LAYOUT_DUPLEX;
    Dm()->ex.sMergeKind = 2;
    ASSERT_NE(OpenPage(), (HWND)NULL);
    Messages();
    // The answer is queued before the click because the message box opens, and takes it, while the
    // click is still being handled.
    Answer(IDCANCEL);
    ui::Click(Item(IDC_BASE_COLLATE));
    EXPECT_EQ(Messages(), std::vector<std::u16string>{u"msg 9058"});
    EXPECT_TRUE(Dm()->ex.dwJobFlags & JOB_COLLATE);
    EXPECT_EQ(IsDlgButtonChecked(m_hDlg, IDC_BASE_COLLATE), (UINT)BST_CHECKED);
    // Accepting gives up the booklet along with the collation: the merge flag goes and the merge
    // kind falls from 2 to 1.
    Answer(IDOK);
    ui::Click(Item(IDC_BASE_COLLATE));
    EXPECT_FALSE(Dm()->ex.dwJobFlags & JOB_COLLATE);
    EXPECT_FALSE(Dm()->ex.wLayout & LAYOUT_MERGE);
    EXPECT_EQ(Dm()->ex.sMergeKind, 1);
}

// The trackbar runs against the order of the model's resolutions: position 1 is the first entry,
// 600 dpi, and position 0 is 300 dpi. A move must reach the copy fields, the sRes fields and
// dmPrintQuality alike.
TEST_F(BasicPageTest, ResolutionTrackbarAndTheLongPaper)
{
    OpenOffice();
    m_rec[MI_CAPS78] |= 0x10; // long paper allowed
    UseModel(m_rec);
    SetRes(600);
    ASSERT_NE(OpenPage(), (HWND)NULL);
    HWND track = Item(IDC_BASE_RESTRACK);
    ASSERT_NE(track, (HWND)NULL);
    EXPECT_EQ(Item(IDC_BASE_RESCOMBO), (HWND)NULL);
    // 600 dpi is the model's first resolution: the right end.
    EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 1);
    ui::Slide(track, 0);
    EXPECT_EQ(Dm()->ex.sResCopyX, 300);
    EXPECT_EQ(Dm()->ex.sResY, 300);
    EXPECT_EQ(Dm()->dm.dmPrintQuality, 300);
    ui::Slide(track, 1);
    EXPECT_EQ(Dm()->ex.sResCopyX, 600);
    // A long paper away from the multi-purpose source goes back to 300 dpi.
    Dm()->dm.dmPaperSize = ZV_PAPER_USER;
    // These fields are written straight into the job, so the page meets the paper of length 9000
    // only at the next move of the trackbar.
    Dm()->ex.sUserUnit = 1;
    Dm()->ex.wUserWidth = 2100;
    Dm()->ex.wUserLength = 9000;
    Dm()->dm.dmDefaultSource = SOURCE_MULTIPURPOSE;
    Messages();
    // The thumb still stands at 1, so it goes to 0 first to make the step to 600 dpi a real
    // change. Only one of the two moves brings message 9503.
    ui::Slide(track, 0);
    ui::Slide(track, 1);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{u"msg 9503"});
    for (SHORT s : {Dm()->ex.sResCopyX, Dm()->ex.sResCopyY, Dm()->ex.sResX, Dm()->ex.sResY,
                    Dm()->dm.dmPrintQuality})
        EXPECT_EQ(s, 300);
    // The thumb has to go back as well, or it would show 600 dpi for a job that is at 300.
    EXPECT_EQ(SendMessageW(Item(IDC_BASE_RESTRACK), TBM_GETPOS, 0, 0), 0);
}

// Bit 0x80 of MI_CAPS84 replaces the trackbar with a list. Its item data is the index of the
// resolution, with 0x10000 added for the variant, so 0x10000, 0 and 1 stand for 600 dpi Veq, 600
// dpi and 300 dpi.
TEST_F(BasicPageTest, ResolutionListWithTheVeqVariant)
{
    OpenOffice(0, 0, MI84_PAGEKINDS | 0x80);
    // Resolution flags: the 600 dpi entry offers the Veq variant.
    size_t at = m_rec.size();
    // One flag word per resolution: 1 for the 600 dpi entry and 0 for the 300 dpi entry. The word
    // at offset 196 of the record points to them.
    PutU16(&m_rec, at, 1);
    PutU16(&m_rec, at + 2, 0);
    PutU16(&m_rec, 196, (unsigned)at);
    UseModel(m_rec);
    SetRes(300);
    ASSERT_NE(OpenPage(), (HWND)NULL);
    EXPECT_EQ(Item(IDC_BASE_RESTRACK), (HWND)NULL);
    EXPECT_EQ(ListData(IDC_BASE_RESCOMBO), (std::vector<LONG_PTR>{0x10000, 0, 1}));
    ASSERT_TRUE(ui::Choose(Item(IDC_BASE_RESCOMBO), 0));
    EXPECT_EQ(Dm()->ex.sResCopyX, 600);
    EXPECT_EQ(Dm()->ex.sResX, 600);
    // The mask checks that 0x08 is set and that 0x20 and 0x40 are clear.
    EXPECT_EQ(Dm()->ex.wGraphicsFlags & 0x68, 0x08);
    ASSERT_TRUE(ui::Choose(Item(IDC_BASE_RESCOMBO), 2));
    EXPECT_EQ(Dm()->ex.sResCopyY, 300);
    // Here 0x20 must be set and 0x40 clear; bit 0x08 is not looked at.
    EXPECT_EQ(Dm()->ex.wGraphicsFlags & 0x60, 0x20);
}

TEST_F(BasicPageTest, OrientationWithDuplexBookletAndARefusedStaple)
{
    OpenOffice();
    PDRIVERDEVMODE pdm = Dm();
    pdm->dm.dmOrientation = DMORIENT_PORTRAIT;
    pdm->ex.wLayout |= LAYOUT_DUPLEX | LAYOUT_MERGE;
    pdm->ex.sMergeKind = 2;
    pdm->ex.wMergeOrder = 0;
    pdm->ex.wMergeArrange = 5;
    ASSERT_NE(OpenPage(), (HWND)NULL);
    ui::Click(Item(IDC_BASE_LANDSCAPE));
    EXPECT_EQ(pdm->dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(pdm->ex.wMergeArrange, 6);
    EXPECT_EQ(pdm->ex.wMergeOrder, 3);
    EXPECT_EQ(pdm->ex.sBindEdge, 1); // the top
    EXPECT_EQ(pdm->dm.dmDuplex, 2);
    EXPECT_TRUE(m_pData->wRefreshBits & UIREFRESH_LAYOUT);
    // Turning back is not an undo. The sequence began at arrangement 5 and order 0, landscape made
    // it 6 and 3, and portrait now gives 4 and 1.
    ui::Click(Item(IDC_BASE_PORTRAIT));
    EXPECT_EQ(pdm->ex.wMergeArrange, 4);
    EXPECT_EQ(pdm->ex.wMergeOrder, 1);
    EXPECT_EQ(pdm->ex.sBindEdge, 0);
    EXPECT_EQ(pdm->dm.dmDuplex, 2);

    // Stapling at a position that landscape does not allow: No keeps all.
    pdm->ex.wLayout &= (WORD) ~(LAYOUT_DUPLEX | LAYOUT_MERGE);
    pdm->ex.wPaperFlags |= PAPERF_STAPLE;
    pdm->ex.sOutputTray = TRAY_STAPLE;
    int iPos = 0;
    // Looks for a position that the staple rule refuses in landscape, so the test does not depend
    // on a fixed one. The loop stops at the first hit and leaves that position in sStaplePos for
    // the steps below.
    for (int i = 1; i <= 4 && iPos == 0; i++) {
        pdm->ex.sStaplePos = (SHORT)i;
        pdm->dm.dmOrientation = DMORIENT_LANDSCAPE;
        if (ZVStapleWarningCheck(m_hDlg, m_pData, pdm))
            iPos = i;
    }
    ASSERT_NE(iPos, 0) << "no staple position is refused in landscape";
    // The same position must be allowed in portrait, so that the question below comes from the
    // change of orientation alone.
    pdm->dm.dmOrientation = DMORIENT_PORTRAIT;
    ASSERT_EQ(ZVStapleWarningCheck(m_hDlg, m_pData, pdm), 0);
    // The orientation was written straight into the job, so the buttons are set to agree with it
    // before the click.
    CheckDlgButton(m_hDlg, IDC_BASE_PORTRAIT, BST_CHECKED);
    CheckDlgButton(m_hDlg, IDC_BASE_LANDSCAPE, BST_UNCHECKED);
    Messages();
    Answer(IDNO);
    ui::Click(Item(IDC_BASE_LANDSCAPE));
    EXPECT_EQ(Messages(), std::vector<std::u16string>{u"msg 9049"});
    EXPECT_EQ(pdm->dm.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(pdm->ex.wMergeArrange, 4); // the sequence the click changed is back too
    EXPECT_EQ(pdm->ex.sStaplePos, iPos);
    EXPECT_EQ(IsDlgButtonChecked(m_hDlg, IDC_BASE_PORTRAIT), (UINT)BST_CHECKED);
    // Yes lets landscape through and gives up the position instead, which becomes 0.
    Answer(IDYES);
    ui::Click(Item(IDC_BASE_LANDSCAPE));
    EXPECT_EQ(pdm->dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(pdm->ex.sStaplePos, 0);
}

// The two model bits together bring the manual, continuous and shift boxes. Continuous can be
// chosen only while manual is on, and 0x3000 covers the flags of both, so turning manual off must
// clear the two together.
TEST_F(BasicPageTest, FeedsAndShiftPrinting)
{
    OpenOffice(0x01 | 0x40);
    Install({}, {});
    ASSERT_NE(OpenPage(), (HWND)NULL);
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_BASE_CONTINUOUS)));
    ui::Click(Item(IDC_BASE_MANUAL));
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_BASE_CONTINUOUS)));
    ui::Click(Item(IDC_BASE_CONTINUOUS));
    EXPECT_EQ(Dm()->ex.wPaperFlags & 0x3000, 0x3000);
    ui::Click(Item(IDC_BASE_MANUAL)); // manual off takes continuous with it
    EXPECT_EQ(Dm()->ex.wPaperFlags & 0x3000, 0);
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_BASE_CONTINUOUS)));

    // Shift is offered on the standard tray only (the model has no tray 307).
    EXPECT_TRUE(IsWindowVisible(Item(IDC_BASE_SHIFT)));
    ui::Click(Item(IDC_BASE_SHIFT));
    EXPECT_TRUE(Dm()->ex.wPaperFlags & PAPERF_SHIFT);
    Dm()->ex.sOutputTray = 301;
    // The tray was changed in the job and not through the list, so the shift rule is run by hand.
    // It must clear the flag as well as hide the box, or a hidden setting would stay in the job.
    InitShiftPrintCheck(m_hDlg, m_pData);
    EXPECT_FALSE(IsWindowVisible(Item(IDC_BASE_SHIFT)));
    EXPECT_FALSE(Dm()->ex.wPaperFlags & PAPERF_SHIFT);
    TearDown();
    SetUp();
    // Without the model bits the boxes are gone.
    OpenOffice(0);
    ASSERT_NE(OpenPage(), (HWND)NULL);
    for (int id : {IDC_BASE_MANUAL, IDC_BASE_CONTINUOUS, IDC_BASE_SHIFT})
        EXPECT_EQ(Item(id), (HWND)NULL) << id;
}

// Follows three applies in a row: a refused one that must leave nothing marked as applied, an
// accepted one that carries the page's values into the job, and one that must not ask again.
TEST_F(BasicPageTest, ApplyConfirmsTheOverlayFormOnce)
{
    OpenOffice();
    m_pData->pfnSetFormConfirm = ConfirmForm;
    Dm()->ex.sOverlayMode = 1;
    Dm()->ex.lOverlayNumber = 4;
    m_pData->dwMailboxFlags = 0x04;
    ASSERT_NE(OpenPage(), (HWND)NULL);
    g_cConfirmCalls = 0;
    g_lConfirm = 0;
    // The answer 0 from the callback refuses the form, and 2 is PSNRET_INVALID_NOCHANGEPAGE.
    EXPECT_EQ(Notify(PSN_APPLY), 2); // refused: the sheet stays
    EXPECT_EQ(g_cConfirmCalls, 1);
    EXPECT_EQ(m_pData->dwFormConfirmed, 0u);
    EXPECT_FALSE(m_pData->dwDocApplyBits & DOCAPPLY_BASIC);
    g_lConfirm = 1;
    // Only the copy resolutions are changed here; the apply has to carry 300 on to dmPrintQuality
    // and sResY.
    Dm()->ex.sResCopyX = Dm()->ex.sResCopyY = 300;
    EXPECT_EQ(Notify(PSN_APPLY), 0);
    EXPECT_EQ(m_pData->dwFormConfirmed, 1u);
    EXPECT_TRUE(m_pData->dwDocApplyBits & DOCAPPLY_BASIC);
    EXPECT_EQ(Dm()->dm.dmPrintQuality, 300);
    EXPECT_EQ(Dm()->ex.sResY, 300);
    // The mailbox flags set before the page opened go into the job and are also stored for the
    // printer.
    EXPECT_EQ(Dm()->ex.dwMailbox, 0x04u);
    EXPECT_EQ(ZVRegGetMailBoxNumFlag(m_hPrinter), 0x04);
    // Confirmed once: the next apply does not ask again.
    EXPECT_EQ(Notify(PSN_APPLY), 0);
    // The two calls are the refused apply and the accepted one; dwFormConfirmed is 1 by now, so
    // the third makes none.
    EXPECT_EQ(g_cConfirmCalls, 2);
    EXPECT_EQ(Notify(PSN_KILLACTIVE), 0);
}

} // namespace
