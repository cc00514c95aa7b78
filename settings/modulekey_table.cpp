// The four module-key tables: index to key name, per build. Key names are
// matched exactly, with their capitals (OutPutResouceNum included).
#include "modulekey.h"

namespace {

// Turns a module-key index and a build into the key name that the data-file lookups search for.
// Each row holds one index and a name per build, and ZVModuleKeyName scans the rows, then picks
// the build's column. The kernel lookup asks for the K8 column, and the user-mode lookups ask for
// ZV_USER_KEYTABLE or S76. A NULL name makes those lookups fail before they search the data file's
// text or section.
struct KEYROW
{
    // The index is stored because the numbers have gaps, such as 9, 15, 18, 64 and 90, so a row's
    // position can't stand in for it.
    int iIndex;
    // The build value is used directly as the subscript, so the names must stay in the order of
    // the ZVKEYBUILD values. A name left off the end of a row becomes NULL, which reads as not in
    // that build.
    LPCSTR apszKey[ZVKB_MAX]; // U28, U34, S76, K8; NULL = not in that build
};

// One index can mean different keys in different builds: 22 gives UIResourceModule for U34,
// DrvMonoModule for S76 and NULL for K8. The kernel lookup compares names byte by byte, so a
// changed capital in the K8 column would stop the key from being found.
const KEYROW s_aKeyRows[] = {
    {1, {"ResourceModule", "ResourceModule", "SplResourceModule", "ResourceModule"}},
    {2, {"UserIFModule", "UserIFModule", "UserIFModule", NULL}},
    {3, {NULL, "ImagePageModule", NULL, "ImagePageModule"}},
    {4, {NULL, NULL, NULL, "PrinterPageModule"}},
    {5, {NULL, "JournalModule", NULL, "JournalModule"}},
    {6, {NULL, "CompressModule", "CompressModule", "CompressModule"}},
    {7, {"OutputModule", "OutputModule", "OutputModule", "OutputModule"}},
    {8, {NULL, NULL, NULL, "ColorManageModule"}},
    {10, {NULL, NULL, "OutputModule95", NULL}},
    {11, {NULL, NULL, "ZjlGenModule", NULL}},
    {12, {NULL, NULL, "PtnGenModule", NULL}},
    {13, {NULL, NULL, "NameDBModuleP", NULL}},
    {14, {NULL, NULL, "NameDBModuleI", NULL}},
    {16, {NULL, NULL, "DrvPageModule", NULL}},
    {17, {NULL, NULL, "PrnPageModule", NULL}},
    {19, {NULL, NULL, "CMTableData", NULL}},
    {20, {NULL, NULL, "ColorTransModule", NULL}},
    {21, {NULL, NULL, "PrnMonoModule", NULL}},
    {22, {"UIResourceModule", "UIResourceModule", "DrvMonoModule", NULL}},
    {23, {"TagFileModule", "TagFileModule", NULL, NULL}},
    {24, {"Form3Module", "Form3Module", "Form3Module", NULL}},
    {25, {"HelpFile", "HelpFile", "HelpFile", NULL}},
    {26, {"HelpFileS", "HelpFileS", "HelpFileS", NULL}},
    {27, {NULL, NULL, "IMMDModule", NULL}},
    {28, {NULL, NULL, "JobConModule", NULL}},
    {29, {NULL, NULL, "CfgFileI", NULL}},
    {30, {NULL, NULL, "DatFileI", NULL}},
    {31, {NULL, NULL, "UcfFileI", NULL}},
    {32, {NULL, "WatFileI", "WatFileI", "WatFileI"}},
    {33, {NULL, NULL, "ReplayModuleI", NULL}},
    {34, {NULL, NULL, "OutputModuleI", NULL}},
    {35, {NULL, NULL, "UIModuleI", NULL}},
    {36, {NULL, NULL, "UIRESModuleI", NULL}},
    {37, {NULL, NULL, "UIRES2ModuleI", NULL}},
    {38, {NULL, NULL, "UtilModuleI", NULL}},
    {39, {"DispMsgModule", "DispMsgModule", "DispMsgModule", NULL}},
    {40, {NULL, NULL, "PrnInfoModuleI", NULL}},
    {41, {NULL, NULL, "PrnInfo2ModuleI", NULL}},
    {42, {NULL, NULL, "PrnModelIDI", NULL}},
    {43, {"UMDModule", "UMDModule", "UMDModule", NULL}},
    {44, {NULL, NULL, "LangIDI", NULL}},
    {45, {NULL, NULL, "STMModuleI", NULL}},
    {46, {NULL, NULL, "STM2ModuleI", NULL}},
    {47, {NULL, NULL, "ModelNameI", NULL}},
    {48, {NULL, NULL, "ICMCheckSumI", NULL}},
    {49, {NULL, NULL, "ProgressMeterI", NULL}},
    {50, {NULL, NULL, "ExeNameI", NULL}},
    {51, {"ManualSetData", "ManualSetData", "ManualSetData", NULL}},
    {52, {"StampMarkData", "StampMarkData", "StampMarkData", NULL}},
    {53, {"MNLFile", "MNLFile", "MNLFile", NULL}},
    {54, {"STMFile", "STMFile", "STMFile", NULL}},
    {55, {"TagData", "TagData", "TagData", NULL}},
    {56, {NULL, NULL, "RAWHandlerModule", NULL}},
    {57, {NULL, NULL, "PrePrnI", NULL}},
    {58, {NULL, NULL, "PreviewUII", NULL}},
    {59, {NULL, NULL, "PrePrnJobConI", NULL}},
    {60, {NULL, NULL, "PrePrnUMRI", NULL}},
    {61, {NULL, NULL, "PrePrnIMMDI", NULL}},
    {62, {NULL, NULL, "PrePrnOutputI", NULL}},
    {63, {"StatusPrintModule", "StatusPrintModule", NULL, NULL}},
    {65, {NULL, NULL, "MWModule", NULL}},
    {66, {NULL, NULL, "HalftoneEngineModule", NULL}},
    {67, {NULL, NULL, "OutPutResource", NULL}},
    {68, {NULL, NULL, "WaterMarkDialog", NULL}},
    {69, {NULL, NULL, "InkDispControl", NULL}},
    {70, {NULL, NULL, "OutPutResouceNum", NULL}},
    {71, {NULL, NULL, "PreviewUI2I", NULL}},
    {72, {NULL, NULL, "InfFileNameI", NULL}},
    {73, {NULL, NULL, "STM3ModuleI", NULL}},
    {74, {"ZVWSRUN", "ZVWSRUN", "ZVWSRUN", NULL}},
    {75, {"ZVWSENV", "ZVWSENV", "ZVWSENV", NULL}},
    {76, {"ZVWSTMS", "ZVWSTMS", "ZVWSTMS", NULL}},
    {77, {"ZVWSRCV", "ZVWSRCV", "ZVWSRCV", NULL}},
    {78, {NULL, "KMOutputModule", NULL, NULL}},
    {79, {NULL, NULL, "UMDModule95", NULL}},
    {80, {"FreePaperData", "FreePaperData", "FreePaperData", NULL}},
    {81, {"FRPFile", "FRPFile", "FRPFile", NULL}},
    {82, {"UserIFModuleHighEnd", "UserIFModuleHighEnd", "UserIFModuleHighEnd", NULL}},
    {83, {NULL, "UMDModuleNT4", NULL, NULL}},
    {84, {"UIResourceModuleHighend", "UIResourceModuleHighend", NULL, NULL}},
    {85, {"StampResourceModule", "StampResourceModule", "StampResourceModule", NULL}},
    {86, {"StampMarkDll", "StampMarkDll", "StampMarkDll", NULL}},
    {87, {NULL, NULL, "IMMDMonoModule", NULL}},
    {88, {NULL, NULL, "NameDBModuleMonoP", NULL}},
    {89, {NULL, NULL, "OutputModuleI_TOLK3", NULL}},
    {91, {"HelpFileHighEnd", "HelpFileHighEnd", NULL, NULL}},
    {92, {"HelpFileHighEndS", "HelpFileHighEndS", NULL, NULL}},
};

} // namespace

// NULL covers a build out of range, an index with no row and a key the build lacks, and callers
// can't tell these apart. Index 3, for example, gives ImagePageModule for U34 but NULL for S76.
// The names are string literals, so callers must not free them.
LPCSTR ZVModuleKeyName(ZVKEYBUILD build, int iIndex)
{
    // This keeps the subscript below inside apszKey, which has ZVKB_MAX places.
    if (build < 0 || build >= ZVKB_MAX)
        return NULL;
    // The first row with the index decides, even when its name is NULL, so a second row for the
    // same index would never be reached.
    for (const KEYROW &row : s_aKeyRows)
        if (row.iIndex == iIndex)
            return row.apszKey[build];
    return NULL;
}
