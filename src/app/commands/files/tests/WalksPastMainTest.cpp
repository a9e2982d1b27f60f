// A walk of a card or a drive that stops answering is never waited for: the program may leave main, and destroy its
// statics, while the walk is still held in a read of the card. Once that read returns, the walk goes on in a
// program whose statics are gone, and must find nothing of the program's destroyed under its feet.

#include "DeviceImport.h"
#include "DrivePictureSearch.h"
#include "PictureCollection.h"
#include "StatusSettings.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// The child's status when the walk did not tell the picture from the other file.
constexpr int kWrongPictures = 3;

// The walk of a card that stopped answering until the program had left main. It then goes on through the folder,
// as the real walk goes on with the entry that a read stuck on the card returns at last, and ends the child: 0
// when it told the one picture from the other file.
std::vector<CString> CardWalkHeldPastMain(const CString& folder)
{
    mlt::test::WaitUntilStaticsAreGone();
    const std::atomic<bool> goesOn{false};
    mlt::test::EndPastMain(PicturesBelow(folder, goesOn).size() == 1 ? 0 : kWrongPictures);
}

struct HeldWalkCase {
    const char* name;
    // Starts the worker's walk of the folder, for no window, and leaves it running.
    void (*start)(const CString& folder);
};

const HeldWalkCase kHeldWalkCases[] = {
    {"DeviceImportCollection",
        [](const CString& folder) {
            CPictureCollection collection;
            collection.SetPictureWalk([](const CString& source, const std::atomic<bool>&,
                                          const PicturesFoundSoFar&) { return CardWalkHeldPastMain(source); });
            collection.Start(folder, nullptr, {}, {});
        }},
    {"ArrivedDriveSearch",
        [](const CString& folder) {
            CDrivePictureSearch search;
            search.SetPictureWalk([](const CString& root, const std::atomic<bool>&) { return CardWalkHeldPastMain(root); });
            search.Start({folder}, nullptr, 0);
        }},
};

class WalkHeldPastMain : public ::testing::TestWithParam<HeldWalkCase> {};

TEST_P(WalkHeldPastMain, StillTellsPicturesByTheirExtensions)
{
    const mlt::test::CTempFolder card;
    mlt::test::WriteFileBytes(card.File(u"a.jpg"), "picture");
    mlt::test::WriteFileBytes(card.File(u"b.txt"), "text");
    const int status = mlt::test::RunPastTheEndOfMain([&card] {
        g_pictureExtensions = {u".jpg"};
        GetParam().start(card.Path());
    });
    EXPECT_EQ(0, status) << "the walk read what the program's exit had destroyed (-1: it crashed; 1: a sanitizer's "
                            "report, on the error output)";
}

INSTANTIATE_TEST_SUITE_P(Each, WalkHeldPastMain, ::testing::ValuesIn(kHeldWalkCases),
    [](const ::testing::TestParamInfo<HeldWalkCase>& info) { return std::string(info.param.name); });

} // namespace
