// The device property record: stored values of the wrong size, and the
// repairs of options, slots, memory and tray rows.
#include <cstring>

#include "settings_fixture.h"

TEST_F(SettingsTest, StoredPropertyRecordOfAnotherSizeIsIgnored)
{
    ASSERT_TRUE(Setup(OFFICE));
    for (DWORD cb : {884u, 886u, 885u, 0u}) {
        SCOPED_TRACE(cb);
        std::vector<BYTE> stored(cb ? cb : 1, 0x42);
        PutPrinterData(ZV_DEVPROP_VALUE, stored.data(), cb);
        DEVICEPROPERTY dp;
        memset(&dp, 0x11, sizeof dp);
        LONG l = ZVGetPrinterData(m_hPrinter, ZV_DEVPROP_VALUE, &dp, sizeof dp);
        if (cb == ZV_DEVPROP_SIZE) {
            EXPECT_EQ(l, 0);
            EXPECT_EQ(((BYTE *)&dp)[884], 0x42);
        } else {
            EXPECT_EQ(l, -1);
            EXPECT_EQ(((BYTE *)&dp)[0], 0x11); // the caller's record is untouched
        }
    }
}

TEST_F(SettingsTest, PrinterDataCopiesAtMostTheCallersBuffer)
{
    ASSERT_TRUE(Setup(DESK));
    BYTE abValue[64];
    memset(abValue, 0x77, sizeof abValue);
    PutPrinterData("ZVNumberTTSTable", abValue, sizeof abValue);
    BYTE abBuf[8 + 4];
    memset(abBuf, 0, sizeof abBuf);
    EXPECT_NE(ZVGetPrinterData(m_hPrinter, "ZVNumberTTSTable", abBuf, 8), 0);
    EXPECT_EQ(abBuf[8], 0); // nothing past the buffer
    EXPECT_EQ(ZVGetPrinterData(m_hPrinter, "ZVNumberTTSTable", abBuf, 4), (LONG)ERROR_MORE_DATA);
    DWORD dwCount = 3;
    PutPrinterData("ZVNumberTTSTable", &dwCount, 4);
    DWORD dwRead = 0;
    EXPECT_EQ(ZVGetPrinterData(m_hPrinter, "ZVNumberTTSTable", &dwRead, 4), 0);
    EXPECT_EQ(dwRead, 3u);
    EXPECT_NE(ZVGetPrinterData(m_hPrinter, "Missing", &dwRead, 4), 0);
    // The property record needs a buffer of its size.
    EXPECT_EQ(ZVGetPrinterData(m_hPrinter, ZV_DEVPROP_VALUE, abBuf, sizeof abBuf), -1);
}

TEST_F(SettingsTest, OptionRepairsFollowTheModel)
{
    ASSERT_TRUE(Setup(OFFICE));
    struct Case
    {
        const char *what;
        void (*change)(DEVICEPROPERTY *);
        void (*check)(const DEVICEPROPERTY *);
    } cases[] = {
        {"memory not offered becomes the first value",
         [](DEVICEPROPERTY *p) { p->lMemory = 12345; },
         [](const DEVICEPROPERTY *p) { EXPECT_EQ(+p->lMemory, 32768); }},
        {"two font cards and a second-group entry on two slots are all cleared",
         [](DEVICEPROPERTY *p) {
             p->wFontCount = 2;
             p->awFontIds[0] = 2101;
             p->awFontIds[1] = 2102;
             p->wSlot2Count = 1;
             p->awSlot2Ids[0] = 2201;
         },
         [](const DEVICEPROPERTY *p) {
             EXPECT_EQ(+p->wFontCount, 0);
             EXPECT_EQ(+p->wSlot2Count, 0);
             EXPECT_EQ(+p->awFontIds[0], 0);
             EXPECT_EQ(+p->awSlot2Ids[0], 0);
         }},
        {"a font card the model does not know is cleared",
         [](DEVICEPROPERTY *p) {
             p->wFontCount = 2;
             p->awFontIds[0] = 2101;
             p->awFontIds[1] = 999;
         },
         [](const DEVICEPROPERTY *p) {
             EXPECT_EQ(+p->wFontCount, 1);
             EXPECT_EQ(+p->awFontIds[0], 2101);
             EXPECT_EQ(+p->awFontIds[1], 0);
         }},
        {"installed options bring their sources",
         [](DEVICEPROPERTY *p) {
             p->wOptCount = 2;
             p->awOptIds[0] = 999;
             p->awOptIds[1] = 517;
         },
         [](const DEVICEPROPERTY *p) {
             EXPECT_EQ(+p->wOptCount, 1);
             EXPECT_EQ(+p->awOptIds[0], 517);
             EXPECT_EQ(+p->wOptSrcCount, 2);
             EXPECT_EQ(+p->awOptSrc[0], 260);
             EXPECT_EQ(+p->awOptSrc[1], 262);
         }},
        {"more options than the model has clears them",
         [](DEVICEPROPERTY *p) {
             p->wOptCount = 4;
             p->awOptIds[0] = 516;
         },
         [](const DEVICEPROPERTY *p) {
             EXPECT_EQ(+p->wOptCount, 0);
             EXPECT_EQ(+p->awOptIds[0], 0);
             EXPECT_EQ(+p->wOptSrcCount, 0);
         }},
        {"tray rows: 263 dropped, an unknown form loses its paper",
         [](DEVICEPROPERTY *p) {
             TRAYFORM t{};
             t.wSource = 263;
             memcpy(&p->aTray[0], &t, sizeof t);
             t.wSource = 258;
             t.wPaper = 66; // A2: outside the model's sizes
             memcpy(t.szForm, u"A2", 6);
             memcpy(&p->aTray[1], &t, sizeof t);
         },
         [](const DEVICEPROPERTY *p) {
             EXPECT_EQ(+p->wTrayRows, 8);
             EXPECT_EQ(+p->wValidRows, 3); // 258, 261 and the option tray's 259
             TRAYFORM t;
             memcpy(&t, &p->aTray[0], sizeof t);
             EXPECT_EQ(t.wSource, 258);
             EXPECT_EQ(t.wPaper, 0);
             EXPECT_EQ(std::u16string(t.szForm), u"No Paper");
             memcpy(&t, &p->aTray[1], sizeof t);
             EXPECT_EQ(t.wSource, 261);
             memcpy(&t, &p->aTray[2], sizeof t);
             EXPECT_EQ(t.wSource, 259);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DEVICEPROPERTY dp = m_prop;
        c.change(&dp);
        ZVValidateProperty(m_hRes, m_pmi, &dp, m_hPrinter, m_pfb);
        c.check(&dp);
    }
}

// Counts that run past their arrays are read no further than the arrays:
// words stored behind them are neither taken as ids nor cleared.
TEST_F(SettingsTest, CountsPastTheirArraysReadOnlyTheArrays)
{
    ASSERT_TRUE(Setup(OFFICE));
    // Slots enough for any count, so that the font ids are checked one by one.
    m_pmi[MI_OPTSLOTS] = 255;
    DEVICEPROPERTY dp = m_prop;
    dp.wFontCount = 200;
    memset(dp.awFontIds, 0, sizeof dp.awFontIds);
    dp.awFontIds[0] = 2101; // a card of the model's slot table
    dp.wSlot2Count = 0;
    dp.wUnitCount = 1;
    dp.awUnits[0] = 371; // behind the id arrays; no slot id
    ZVValidateProperty(m_hRes, m_pmi, &dp, m_hPrinter, m_pfb);
    EXPECT_EQ(+dp.wFontCount, 1);
    EXPECT_EQ(+dp.awFontIds[0], 2101);
    EXPECT_EQ(+dp.awUnits[0], 371);

    // Units: the word behind the ten unit ids holds a mailbox unit, which is
    // not one of the installed units.
    dp = m_prop;
    dp.wUnitCount = 0xFFFF;
    memset(dp.awUnits, 0, sizeof dp.awUnits);
    dp.wTrayRows = 372;
    EXPECT_EQ(ZVGetMailboxRange(m_pmi, &dp, TRUE), 99);
    EXPECT_EQ(ZVGetMailboxRange(m_pmi, &dp, FALSE), 1);
}

TEST_F(SettingsTest, EmptyTrayNameFollowsTheBuildsRule)
{
    // Japanese model, English user, code page 1252: the base ids in the user
    // builds (foreign model) and in the kernel build (code page 1252 differs
    // from the printer's 932).
    ASSERT_TRUE(Setup(DESKJ));
    DEVICEPROPERTY dp = m_prop;
    TRAYFORM t{};
    t.wSource = 257;
    t.wPaper = 9;
    memcpy(t.szForm, u"Nonexistent", 24);
    memcpy(&dp.aTray[0], &t, sizeof t);
    ZVValidateProperty(m_hRes, m_pmi, &dp, m_hPrinter, m_pfb);
    memcpy(&t, &dp.aTray[0], sizeof t);
    EXPECT_EQ(t.wPaper, 0);
    EXPECT_EQ(std::u16string(t.szForm), u"None");
}
