// The models of the resource module: each is found by its driver
// name, and its defaults pass its own validation unchanged.
#include <cstring>

#include "settings_fixture.h"

// Passes copies of a model's default settings through both validation calls and compares them byte
// by byte with the fixture's originals, then checks the settings that set three models apart.
// Setup fills the fixture members that serve as the reference, so both tests assert its success
// before reading them.
class ModelDefaults : public SettingsTest, public ::testing::WithParamInterface<const char *>
{};

TEST_P(ModelDefaults, DefaultsPassTheModelsOwnValidationUnchanged)
{
    ASSERT_TRUE(Setup(GetParam()));
    EXPECT_TRUE(IsMyDevmode(&m_def.dm));

    DEVICEPROPERTY prop = m_prop;
    ZVValidateProperty(m_hRes, m_pmi, &prop, m_hPrinter, m_pfb);
    EXPECT_EQ(memcmp(&prop, &m_prop, sizeof prop), 0) << "property record changed";

    // The second call starts from fresh copies, so it is judged on the defaults and not on what
    // the first call left behind.
    DRIVERDEVMODE dm = m_def;
    prop = m_prop;
    EXPECT_TRUE(ZVValidateDevMode(m_hRes, m_pmi, &dm, &prop, m_hPrinter, m_pfb, m_pTable));
    const BYTE *a = (const BYTE *)&dm, *b = (const BYTE *)&m_def;
    for (size_t i = 0; i < sizeof dm; i++)
        EXPECT_EQ(a[i], b[i]) << "device mode byte " << i;
    EXPECT_EQ(memcmp(&prop, &m_prop, sizeof prop), 0);
}

INSTANTIATE_TEST_SUITE_P(Models, ModelDefaults,
                         ::testing::Values(DESK, OFFICE, DESKJ, "ZV Office 6600C"));

TEST_F(SettingsTest, ModelsDifferWhereTheSettingsBranch)
{
    struct Case
    {
        const char *model;
        int id;
        WORD language;
        bool colour, duplexUnit, mailboxes;
    } cases[] = {
        {DESK, 1, 1033, false, false, false},
        {OFFICE, 2, 1033, true, true, true},
        {DESKJ, 3, 1041, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        // gtest has already run SetUp, so each row tears down first; gtest's own TearDown then
        // pairs with the last SetUp.
        TearDown();
        SetUp();
        ASSERT_TRUE(Setup(c.model));
        EXPECT_EQ(m_iModel, c.id);
        EXPECT_EQ(MIWord(m_pmi, MI_LANGUAGE), c.language);
        EXPECT_EQ((MIByte(m_pmi, MI_CAPS81) & MI81_COLOR) != 0, c.colour);
        EXPECT_EQ((m_prop.dwUnitFlags & DPU_DUPLEX) != 0, c.duplexUnit);
        EXPECT_EQ(ZVGetMailboxRange(m_pmi, &m_prop, TRUE) != 0, c.mailboxes);
    }
}
