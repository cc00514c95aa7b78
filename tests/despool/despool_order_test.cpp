// The order in which pages reach the job-control module: sheets of N pages
// completed with blanks, reverse order, collated copies, booklets (with
// padding and sections), and runs of different settings in one job.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "despool_support.h"

namespace {

typedef std::function<void(JOBSETTINGS &)> Edit;

// Page i carries 100 + i bytes, so the log names it by its size.
std::vector<BYTE> OrderPage(int i)
{
    return PageData(i, 100 + (size_t)i);
}

// The pages as the job-control module received them: the page number, or 0
// for a blank page.
std::vector<int> PlayedOrder(const std::vector<std::string> &log)
{
    std::vector<int> order;
    for (auto &l : LinesStarting(log, "page ")) {
        if (l.find(" file=NULL ") != std::string::npos) {
            order.push_back(0);
            continue;
        }
        size_t at = l.find(" data=");
        order.push_back(at == std::string::npos ? -1 : std::stoi(l.substr(at + 6)) - 100);
    }
    return order;
}

Edit Merge(SHORT kind, WORD order = 0)
{
    return [=](JOBSETTINGS &js) {
        js.ex.wLayout |= LAYOUT_MERGE;
        js.ex.sMergeKind = kind;
        js.ex.wMergeOrder = order;
    };
}

Edit Sections(SHORT sheets)
{
    return [=](JOBSETTINGS &js) {
        Merge(2)(js);
        js.ex.dwHeaderFlags |= 0x01;
        js.ex.sBookletSheets = sheets;
    };
}

Edit Layout(WORD bits)
{
    return [=](JOBSETTINGS &js) { js.ex.wLayout |= bits; };
}

Edit Copies(SHORT copies)
{
    return [=](JOBSETTINGS &js) {
        js.sCopies = copies;
        js.wCollate = 1;
    };
}

Edit All(std::vector<Edit> edits)
{
    return [=](JOBSETTINGS &js) {
        for (auto &e : edits)
            e(js);
    };
}

void Rotate(JOBSETTINGS &js)
{
    js.wOrientation = 2;
    std::swap(js.dwSurfaceWidth, js.dwSurfaceLength);
    std::swap(js.dwPrintableWidth, js.dwPrintableLength);
}

// One job of runs: each run is a settings record (the first a StartDoc,
// the others continued records) and its pages, numbered on through the job.
struct Run
{
    Edit edit;
    int pages;
};

struct OrderCase
{
    const char *name;
    std::vector<Run> runs;
    std::vector<int> expected;
};

class PageOrder : public DespoolTest, public ::testing::WithParamInterface<OrderCase>
{};

// Every page exactly once (blanks where a sheet or a booklet needs them),
// in the order the settings ask for; no message, no file left.
TEST_P(PageOrder, ReplayedOrder)
{
    const OrderCase &c = GetParam();
    JobStream job;
    int page = 0;
    for (size_t r = 0; r < c.runs.size(); r++) {
        Edit edit = c.runs[r].edit;
        job.Settings(r == 0 ? JNL_STARTDOC : JNL_RESTARTDOC, [&](JOBSETTINGS &js) {
            if (edit)
                edit(js);
        });
        for (int i = 0; i < c.runs[r].pages; i++)
            job.Page(OrderPage(++page));
    }
    auto result = Play(job);
    ASSERT_FALSE(result.failed) << "step " << result.failedStep;
    EXPECT_EQ(PlayedOrder(Log("jobcon.log")), c.expected);
    EXPECT_TRUE(Messages(0).empty());
    EXPECT_TRUE(JobFilesLeft().empty());
}

const Edit kNone = {};
const Edit kReverse = Layout(LAYOUT_REVERSE);
const Edit kDuplex = Layout(LAYOUT_DUPLEX);
const Edit kPaper11 = [](JOBSETTINGS &js) { js.wPaper = 11; };

INSTANTIATE_TEST_SUITE_P(
    Sheets, PageOrder,
    ::testing::Values(
        OrderCase{"OnePerSheet", {{kNone, 3}}, {1, 2, 3}},
        OrderCase{"TwoUpCompleted", {{Merge(1), 3}}, {1, 2, 3, 0}},
        OrderCase{"FourUpCompleted", {{Merge(3), 5}}, {1, 2, 3, 4, 5, 0, 0, 0}},
        OrderCase{
            "TwoUpDuplexIsFourPages", {{All({Merge(1), kDuplex}), 5}}, {1, 2, 3, 4, 5, 0, 0, 0}},
        OrderCase{"TwoUpFull", {{Merge(1), 4}}, {1, 2, 3, 4}},
        OrderCase{"Reverse", {{kReverse, 3}}, {3, 2, 1}},
        OrderCase{"ReverseKeepsPagesOfASheet", {{All({kReverse, Merge(1)}), 3}}, {3, 0, 1, 2}},
        OrderCase{"ReverseDuplex", {{All({kReverse, kDuplex}), 3}}, {3, 0, 1, 2}},
        OrderCase{"CollatedThree", {{Copies(3), 2}}, {1, 2, 1, 2, 1, 2}},
        OrderCase{"CollatedReverse", {{All({Copies(2), kReverse}), 2}}, {2, 1, 2, 1}},
        OrderCase{"CollatedTwoUp", {{All({Copies(2), Merge(1)}), 3}}, {1, 2, 3, 0, 1, 2, 3, 0}},
        OrderCase{"PrinterCopiesPlayOnce", {{[](JOBSETTINGS &js) { js.sCopies = 3; }, 2}}, {1, 2}}),
    [](const ::testing::TestParamInfo<OrderCase> &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Booklets, PageOrder,
    ::testing::Values(
        OrderCase{"EightPages", {{Merge(2), 8}}, {5, 4, 3, 6, 7, 2, 1, 8}},
        OrderCase{"FivePagesPadded", {{Merge(2), 5}}, {5, 4, 3, 0, 0, 2, 1, 0}},
        OrderCase{"OnePage", {{Merge(2), 1}}, {0, 0, 1, 0}},
        OrderCase{"OtherOrder", {{Merge(2, 1), 8}}, {4, 5, 6, 3, 2, 7, 8, 1}},
        OrderCase{"Reverse", {{All({Merge(2), kReverse}), 8}}, {7, 2, 1, 8, 5, 4, 3, 6}},
        OrderCase{"Duplex", {{All({Merge(2), kDuplex}), 8}}, {5, 4, 3, 6, 7, 2, 1, 8}},
        OrderCase{"TwelvePages", {{Merge(2), 12}}, {7, 6, 5, 8, 9, 4, 3, 10, 11, 2, 1, 12}},
        OrderCase{"CollatedBooklet", {{All({Merge(2), Copies(2)}), 4}}, {3, 2, 1, 4, 3, 2, 1, 4}},
        // Sections of 4N pages, sorted as each fills.
        OrderCase{"SectionsOfOneSheet", {{Sections(1), 8}}, {3, 2, 1, 4, 7, 6, 5, 8}},
        OrderCase{
            "SectionsOfTwoSheets", {{Sections(2), 12}}, {5, 4, 3, 6, 7, 2, 1, 8, 11, 10, 9, 12}},
        // The padding fills the last section exactly: it is still printed.
        OrderCase{"LastSectionFullAfterPadding", {{Sections(1), 6}}, {3, 2, 1, 4, 0, 6, 5, 0}},
        OrderCase{"LastSectionPartial", {{Sections(2), 10}}, {5, 4, 3, 6, 7, 2, 1, 8, 0, 10, 9, 0}},
        // In reverse order every section goes out, the last first.
        OrderCase{"SectionsReverse", {{All({Sections(1), kReverse}), 8}}, {7, 6, 5, 8, 3, 2, 1, 4}},
        OrderCase{"SectionsReversePartial",
                  {{All({Sections(2), kReverse}), 12}},
                  {11, 10, 9, 12, 7, 2, 1, 8, 5, 4, 3, 6}},
        // A section size of 0 is a section of one sheet.
        OrderCase{"SectionSizeZero", {{Sections(0), 8}}, {3, 2, 1, 4, 7, 6, 5, 8}}),
    [](const ::testing::TestParamInfo<OrderCase> &info) { return std::string(info.param.name); });

// Settings changes between runs: each run ends its sheet (or its booklet)
// before the next begins; in reverse order the held runs go out last first.
INSTANTIATE_TEST_SUITE_P(
    Runs, PageOrder,
    ::testing::Values(
        OrderCase{"TwoUpRuns", {{Merge(1), 3}, {All({Merge(1), kPaper11}), 1}}, {1, 2, 3, 0, 4, 0}},
        OrderCase{"ReverseTwoUpRuns",
                  {{All({kReverse, Merge(1)}), 3}, {All({Merge(1), kPaper11}), 1}},
                  {4, 0, 3, 0, 1, 2}},
        // A full section is sorted at its last page; the change does not sort it again.
        OrderCase{"ChangeAfterFullSection",
                  {{Sections(1), 4}, {All({Sections(1), kPaper11}), 3}},
                  {3, 2, 1, 4, 7, 6, 5, 0}},
        OrderCase{"BookletThenNormal", {{Merge(2), 4}, {kPaper11, 2}}, {3, 2, 1, 4, 5, 6}},
        OrderCase{
            "NormalThenBooklet", {{kNone, 2}, {All({Merge(2), kPaper11}), 4}}, {1, 2, 5, 4, 3, 6}},
        // Reverse order turns the job's whole sequence of sheets round,
        // booklet sheets among them: the forward job here prints
        // [3 2 1 4] [5] [6].
        OrderCase{"ReverseBookletThenNormal",
                  {{All({kReverse, Merge(2)}), 4}, {kPaper11, 2}},
                  {6, 5, 3, 2, 1, 4}},
        OrderCase{"ReverseTwoBooklets",
                  {{All({kReverse, Merge(2)}), 4}, {All({Merge(2), kPaper11}), 4}},
                  {7, 6, 5, 8, 3, 2, 1, 4}},
        // Forwards: [5 4 3 6] [7 2 1 8] [9 0], then [10 11] [12 0].
        OrderCase{"ReverseBookletBetweenTwoUpRuns",
                  {{All({kReverse, Merge(2)}), 8}, {All({Merge(1), kPaper11}), 1}, {Merge(1), 3}},
                  {12, 0, 10, 11, 9, 0, 7, 2, 1, 8, 5, 4, 3, 6}},
        OrderCase{"ReverseSectionsThenNormal",
                  {{All({kReverse, Sections(1)}), 6}, {kPaper11, 1}},
                  {7, 0, 6, 5, 0, 3, 2, 1, 4}},
        OrderCase{"ReverseNormalThenBooklet",
                  {{kReverse, 2}, {All({Merge(2), kPaper11}), 4}},
                  {5, 4, 3, 6, 2, 1}},
        // Reverse order, duplex, the orientation turned inside the first
        // sheet: each page still finds its settings.
        OrderCase{"ReverseOrientationInsideSheet",
                  {{All({kReverse, kDuplex}), 1}, {All({kReverse, kDuplex, Rotate}), 2}},
                  {3, 0, 1, 2}}),
    [](const ::testing::TestParamInfo<OrderCase> &info) { return std::string(info.param.name); });

} // namespace
