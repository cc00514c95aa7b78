// The basic page's paper size rules: the check at page start and the paper
// size list's change handler, with their working copies committed or
// discarded, the user-defined size dialog and the fit-to-page dialog.
#include "rules_fixture.h"

namespace {

// What the test dialogs did and are to do.
struct DialogScript
{
    int cAutoFit = 0;
    // Starts TRUE so that the FALSE expected after the mandatory fit-to-page shows the call really
    // passed it.
    BOOL bMayCancel = TRUE;
    int iAutoFitResult = 1;
    int cUserSize = 0;
    INT_PTR iUserSizeResult = IDOK;
    SHORT sUnit = 0, sWidth = 0, sLength = 0;
};
DialogScript g_script;

// Records the call and returns the scripted result without touching the record, so settings
// checked afterwards are the rules' own work.
int TestAutoFitPage(HWND, PUIDATA, BOOL bMayCancel)
{
    g_script.cAutoFit++;
    g_script.bMayCancel = bMayCancel;
    return g_script.iAutoFitResult;
}

// Stands in for the user-defined size dialog: enters the scripted size into
// the record's device mode and ends at once.
INT_PTR TestFreeDlg(HWND hDlg, UINT uMsg, WPARAM, LPARAM lParam)
{
    if (uMsg != WM_INITDIALOG)
        return FALSE;
    g_script.cUserSize++;
    PUIDATA p = (PUIDATA)lParam;
    if (g_script.iUserSizeResult == IDOK) {
        // Writes through pDevmode, whichever block is current at that moment; a cancelled script
        // leaves the size fields as they were.
        p->pDevmode->ex.sUserUnit = g_script.sUnit;
        p->pDevmode->ex.wUserWidth = (WORD)g_script.sWidth;
        p->pDevmode->ex.wUserLength = (WORD)g_script.sLength;
    }
    EndDialog(hDlg, g_script.iUserSizeResult);
    return TRUE;
}

const PAPERDIALOGS kDialogs = {TestAutoFitPage, TestFreeDlg};

// Each test calls OpenOffice, adjusts the device mode, queues message box answers and then runs
// the rule, since an answer has to be waiting before its box appears.
class PaperSizeTest : public RulesTest
{
  protected:
    // Office 5500C with the output class given and a form base of papers 9
    // (duplex), 20 and the user-defined size.
    void OpenOffice(unsigned uClass = 0, bool bLong = false)
    {
        g_script = DialogScript();
        ASSERT_NE(Open(UI_OFFICE), nullptr);
        std::vector<BYTE> rec = ModelBytes();
        // Patch the bytes before UseModel, which takes its own copy; later changes to rec would
        // not reach the record.
        PutU16(&rec, MI_OUTPUT_CLASS, uClass);
        if (bLong)
            rec[MI_CAPS78] |= 0x10;
        UseModel(rec);
        UseForms({9, 20, 256});
        // Only paper 9 gets the duplex flag, so choosing paper 20 with duplex on raises the
        // question.
        m_pData->pFormBase->aEntry[0].wFlags |= FBF_DUPLEX;
        // Taken after UseForms, which replaces the form base pointer; ExpectOwnBlocks compares
        // against these two.
        m_pForms = m_pData->pFormBase;
        m_pDm = m_pData->pDevmode;
        ASSERT_NE(MakeDialog(), nullptr);
        HWND h = GetDlgItem(m_hDlg, IDC_BASE_FORMSIZE);
        const char16_t *apsz[] = {u"A4", u"Env 10", u"User size..."};
        const int aid[] = {9, 20, 256};
        for (int i = 0; i < 3; i++) {
            SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)apsz[i]);
            // The combo box is unsorted, so item i keeps its place and matches form base entry i:
            // item 1 is paper 20 in both.
            SendMessageW(h, CB_SETITEMDATA, i, aid[i]);
        }
        FillCombo(IDC_BASE_DESTTRAY, {300, 301, 302, 303, 304, 305, 306, 307}, 300);
        PDRIVERDEVMODE pdm = m_pData->pDevmode;
        // Layout and finishing start switched off, so a question about them comes only from what a
        // test turns on itself.
        pdm->ex.wLayout &= (WORD) ~(LAYOUT_FIT | LAYOUT_ZOOM | LAYOUT_DUPLEX | LAYOUT_MERGE);
        pdm->ex.wPaperFlags &= (WORD) ~(PAPERF_STAPLE | PAPERF_SHIFT);
        pdm->dm.dmPaperSize = 9;
        // Paper and output paper start equal; a test that needs a mismatch has to make one.
        pdm->ex.sOutputPaper = 9;
        pdm->ex.sOutputTray = TRAY_STANDARD;
        pdm->dm.dmDefaultSource = 257;
        pdm->ex.sStaplePos = 0;
    }
    WORD Choose(int iItem)
    {
        // CB_SETCURSEL sends no selection change notification, so the handler is called directly,
        // and just once.
        SendMessageW(GetDlgItem(m_hDlg, IDC_BASE_FORMSIZE), CB_SETCURSEL, iItem, 0);
        return OnFormSizeComboChange(m_hDlg, m_pData, &kDialogs);
    }
    // The backup ended: the record's own blocks are current again.
    void ExpectOwnBlocks()
    {
        // Compares addresses, not contents: even accepted changes must end up in the original
        // blocks, because a working copy left current would fail here.
        EXPECT_EQ(m_pData->pDevmode, m_pDm);
        EXPECT_EQ(m_pData->pFormBase, m_pForms);
        EXPECT_EQ(m_pData->pSavedDevmode, nullptr);
        EXPECT_EQ(m_pData->pSavedFormBase, nullptr);
    }
    // Reads the pointer afresh on each call, since a backup swaps pDevmode for a working copy
    // while it lasts.
    PDRIVERDEVMODE Dm() { return m_pData->pDevmode; }

    PDRIVERDEVMODE m_pDm = NULL;
    PFORMBASE m_pForms = NULL;
};

// Builds the expected texts in the order shown; an empty list means no box appeared. Messages()
// clears the log, so each comparison covers only the boxes since the previous one.
std::vector<std::u16string> Msgs(std::initializer_list<int> ids)
{
    std::vector<std::u16string> v;
    for (int i : ids)
        v.push_back(MsgText(i));
    return v;
}

} // namespace

TEST_F(PaperSizeTest, StartCheckOpensTheMandatoryFitToPage)
{
    OpenOffice();
    Dm()->ex.sOutputPaper = 20;
    EXPECT_EQ(CheckFormSize(m_hDlg, m_pData, &kDialogs) & REBUILD_FORMSIZE, REBUILD_FORMSIZE);
    EXPECT_EQ(Dm()->ex.sOutputPaper, 9);
    EXPECT_EQ(g_script.cAutoFit, 0);
    ExpectOwnBlocks();
    // A paper the printer cannot print itself.
    m_pData->pFormBase->aEntry[0].wFlags |= 0x0001;
    // The first check put the output paper back to 9, so the mismatch has to be made again.
    Dm()->ex.sOutputPaper = 20;
    CheckFormSize(m_hDlg, m_pData, &kDialogs);
    EXPECT_EQ(g_script.cAutoFit, 1);
    EXPECT_FALSE(g_script.bMayCancel);
    EXPECT_EQ(Dm()->ex.sOutputPaper, 20);
    ExpectOwnBlocks();
    // With fit to page on nothing is checked.
    Dm()->ex.wLayout |= LAYOUT_FIT;
    CheckFormSize(m_hDlg, m_pData, &kDialogs);
    EXPECT_EQ(g_script.cAutoFit, 1);
}

TEST_F(PaperSizeTest, OrdinaryPaperSetsSizesAndOutputPaper)
{
    OpenOffice();
    // Set beforehand so that their clearing by an ordinary paper can be seen.
    Dm()->dm.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    Choose(1);
    EXPECT_EQ(Dm()->dm.dmPaperSize, 20);
    EXPECT_EQ(std::u16string(Dm()->dm.dmFormName), u"Env 10");
    // UseForms gives every entry 2100 x 2970, so paper 20 has these sizes too, whatever its list
    // text says.
    EXPECT_EQ(Dm()->dm.dmPaperWidth, 2100);
    EXPECT_EQ(Dm()->dm.dmPaperLength, 2970);
    EXPECT_EQ(Dm()->dm.dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH), 0u);
    EXPECT_EQ(Dm()->ex.sOutputPaper, 20);
    EXPECT_EQ(m_pData->wRefreshBits & UIREFRESH_LAYOUT, UIREFRESH_LAYOUT);
    EXPECT_EQ(Messages(), Msgs({}));
    ExpectOwnBlocks();
}

// Declining a question discards every change of the paper size change.
TEST_F(PaperSizeTest, DeclinedTrayQuestionDiscardsTheChange)
{
    OpenOffice(1);
    Dm()->ex.sOutputTray = 303;
    // Copied after the tray is set, so the comparison of the whole block catches any field the
    // declined change left behind.
    DRIVERDEVMODE before = *Dm();
    Answer(IDNO);
    EXPECT_EQ(Choose(1) & REBUILD_FORMSIZE, REBUILD_FORMSIZE);
    EXPECT_EQ(Messages(), Msgs({9032}));
    EXPECT_EQ(std::memcmp(Dm(), &before, sizeof before), 0);
    ExpectOwnBlocks();
    // Yes moves the job to the standard tray.
    Answer(IDYES);
    Choose(1);
    EXPECT_EQ(Dm()->dm.dmPaperSize, 20);
    EXPECT_EQ(Dm()->ex.sOutputTray, TRAY_STANDARD);
}

TEST_F(PaperSizeTest, CancelledUserSizeKeepsPaperAndAcceptedTray)
{
    OpenOffice(1);
    Dm()->ex.sOutputTray = 302;
    Answer(IDYES);
    // Cancelling the dialog drops the new paper but, unlike a declined tray question, keeps the
    // tray move already accepted.
    g_script.iUserSizeResult = IDCANCEL;
    Choose(2);
    EXPECT_EQ(Messages(), Msgs({9031}));
    EXPECT_EQ(g_script.cUserSize, 1);
    EXPECT_EQ(Dm()->dm.dmPaperSize, 9);
    EXPECT_EQ(Dm()->ex.sOutputTray, TRAY_STANDARD);
    ExpectOwnBlocks();
}

TEST_F(PaperSizeTest, DeclinedStapleQuestionKeepsAcceptedChanges)
{
    OpenOffice(4);
    Dm()->ex.wPaperFlags |= PAPERF_STAPLE | PAPERF_SHIFT;
    Dm()->ex.sOutputTray = 302;
    Answer(IDYES); // 9031: to the standard tray
    Answer(IDNO);  // 9048: keep stapling
    Choose(2);
    EXPECT_EQ(Messages(), Msgs({9031, 9040, 9048}));
    // The staple question comes before the size dialog, so declining it means the dialog never
    // opens.
    EXPECT_EQ(g_script.cUserSize, 0);
    EXPECT_EQ(Dm()->dm.dmPaperSize, 9);
    EXPECT_EQ(Dm()->ex.sOutputTray, TRAY_STANDARD);
    EXPECT_EQ(Dm()->ex.wPaperFlags & (PAPERF_STAPLE | PAPERF_SHIFT), PAPERF_STAPLE);
    ExpectOwnBlocks();
}

TEST_F(PaperSizeTest, AcceptedUserSizeFillsTheFormBaseEntry)
{
    OpenOffice();
    g_script.sUnit = 0; // 0.01 inch: 8.50 x 14.00 inch
    g_script.sWidth = 850;
    g_script.sLength = 1400;
    Choose(2);
    EXPECT_EQ(g_script.cUserSize, 1);
    EXPECT_EQ(Dm()->dm.dmPaperSize, ZV_PAPER_USER);
    EXPECT_EQ(std::u16string(Dm()->dm.dmFormName), u"User size");
    // Fetched after the change, when the form base is the record's own again. Sizes are in 0.1 mm:
    // 850 x 0.254 = 215.9 mm gives 2159, and 1400 gives 3556; the bottom edge is 3556 - 50 = 3506.
    const FORMBASEENTRY &e = m_pData->pFormBase->aEntry[2];
    EXPECT_EQ(e.lWidth, 2159);
    EXPECT_EQ(e.lLength, 3556);
    EXPECT_EQ(e.lLeft, 50);
    EXPECT_EQ(e.lBottom, 3506);
    EXPECT_EQ(e.wFlags & (FBF_USER_MM | FBF_USER_INCH), FBF_USER_INCH);
    EXPECT_EQ(Dm()->dm.dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH),
              (DWORD)(DM_PAPERLENGTH | DM_PAPERWIDTH));
    EXPECT_EQ(Dm()->ex.sOutputPaper, ZV_PAPER_USER);
    EXPECT_EQ(Dm()->ex.sUserUnit2, 0);
    EXPECT_EQ(Dm()->ex.wUserWidth2, 850);
    EXPECT_EQ(Dm()->ex.wUserLength2, 1400);
    ExpectOwnBlocks();
}

TEST_F(PaperSizeTest, LongPaperQuestionForcesSourceResolutionAndKind)
{
    OpenOffice(0, true);
    g_script.sUnit = 1;
    g_script.sWidth = 2100;
    g_script.sLength = 6000;
    // Starts at 600 so that the forced 300 shows as a change.
    Dm()->ex.sResCopyX = Dm()->ex.sResCopyY = 600;
    Answer(IDNO);
    Choose(2);
    EXPECT_EQ(Messages(), Msgs({9502}));
    EXPECT_EQ(Dm()->dm.dmPaperSize, 9);
    Answer(IDYES);
    // The refusal restored paper 9, so the same choice runs the whole path again, with the script
    // entering the same size.
    WORD wRebuild = Choose(2);
    EXPECT_EQ(Messages(), Msgs({9502}));
    EXPECT_EQ(Dm()->dm.dmPaperSize, ZV_PAPER_USER);
    EXPECT_EQ(Dm()->dm.dmDefaultSource, SOURCE_MULTIPURPOSE);
    EXPECT_EQ(Dm()->ex.sResCopyX, 300);
    EXPECT_EQ(Dm()->ex.sResY, 300);
    EXPECT_EQ(Dm()->dm.dmPrintQuality, 300);
    EXPECT_EQ(wRebuild & REBUILD_RES, REBUILD_RES);
    ExpectOwnBlocks();
}

TEST_F(PaperSizeTest, DuplexQuestionForAPaperWithoutDuplex)
{
    OpenOffice();
    Dm()->ex.wLayout |= LAYOUT_DUPLEX;
    Dm()->dm.dmDuplex = 2;
    Answer(IDNO);
    Choose(1);
    EXPECT_EQ(Messages(), Msgs({9504}));
    EXPECT_EQ(Dm()->dm.dmPaperSize, 9);
    EXPECT_TRUE(Dm()->ex.wLayout & LAYOUT_DUPLEX);
    Answer(IDYES);
    Choose(1);
    EXPECT_EQ(Dm()->dm.dmPaperSize, 20);
    EXPECT_FALSE(Dm()->ex.wLayout & LAYOUT_DUPLEX);
    EXPECT_EQ(Dm()->dm.dmDuplex, DMDUP_SIMPLEX);
    // Back to the duplex paper: no question.
    Dm()->ex.wLayout |= LAYOUT_DUPLEX;
    Choose(0);
    // Covers both choices since the last comparison: the single 9504 belongs to the accepted
    // change to paper 20, so the return to paper 9 asked nothing.
    EXPECT_EQ(Messages(), Msgs({9504}));
    EXPECT_TRUE(Dm()->ex.wLayout & LAYOUT_DUPLEX);
}

TEST_F(PaperSizeTest, StaplePositionQuestion)
{
    OpenOffice();
    Dm()->ex.wPaperFlags |= PAPERF_STAPLE;
    Dm()->ex.sOutputTray = TRAY_STAPLE;
    Dm()->dm.dmOrientation = DMORIENT_PORTRAIT;
    Dm()->ex.sStaplePos = 1; // refused on an upright sheet of paper 20
    Answer(IDNO);
    Choose(1);
    EXPECT_EQ(Messages(), Msgs({9049}));
    EXPECT_EQ(Dm()->dm.dmPaperSize, 9);
    Answer(IDYES);
    Choose(1);
    EXPECT_EQ(Dm()->dm.dmPaperSize, 20);
    // Accepting keeps the new paper and gives up the refused position, which falls back to 0.
    EXPECT_EQ(Dm()->ex.sStaplePos, 0);
}
