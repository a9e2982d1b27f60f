/*
 * Runs short sequences of naming, marking and unmarking calls on a fresh action list and compares
 * the two lists it ends with: the pairs still pending and the actions saved under a deletion mark.
 * The table supplies the steps and both results, and one parameterised test body runs them, so a
 * new rule needs only a new row. Rows share no state.
 */
#include "FaceActionList.h"

#include "CatalogFaceRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Pairs = std::vector<CFaceActionList::Pair>;
constexpr int kFace = 7;
constexpr int kOther = 8;

struct ActionCase {
    const char* what;
    std::function<void(CFaceActionList&)> steps;
    Pairs pending;
    Pairs saved;
};

class FaceActionListTest : public ::testing::TestWithParam<ActionCase> {};

// Both lists are compared whole and in order, so a stray or duplicate pair fails a row as surely
// as a missing one.
TEST_P(FaceActionListTest, RecordsWhatTheServiceMustHear)
{
    CFaceActionList actions;
    GetParam().steps(actions);
    EXPECT_EQ(GetParam().pending, actions.Pending());
    EXPECT_EQ(GetParam().saved, actions.Saved());
}

const ActionCase kActionCases[] = {
    {"naming appends a train pair", [](CFaceActionList& a) { a.RecordNaming(kFace, false, true); },
        {{kFace, kFaceActionTrain}}, {}},
    {"unnaming a face never named here adds nothing",
        [](CFaceActionList& a) {
            // Neither call may leave a pair, whichever value the last argument has.
            a.RecordNaming(kFace, true, false);
            a.RecordNaming(kOther, true, true);
        },
        {}, {}},
    {"unnaming a face named here rejects it",
        [](CFaceActionList& a) {
            // The second call turns the pair into a reject in place: one pair remains, not two.
            a.RecordNaming(kFace, false, true);
            a.RecordNaming(kFace, true, false);
        },
        {{kFace, kFaceActionReject}}, {}},
    {"unnaming a face that had no name before keeps its pair",
        [](CFaceActionList& a) {
            a.RecordNaming(kFace, false, true);
            a.RecordNaming(kFace, true, true);
        },
        {{kFace, kFaceActionTrain}}, {}},
    {"unnaming a face marked deleted keeps the mark",
        [](CFaceActionList& a) {
            a.MarkDeleted(kFace);
            a.RecordNaming(kFace, true, false);
        },
        {{kFace, kFaceActionDeleted}}, {}},
    {"a mark saves the action it covers",
        [](CFaceActionList& a) {
            // The covered train action moves to the saved list, from which unmarking can fetch it.
            a.RecordNaming(kFace, false, true);
            a.MarkDeleted(kFace);
        },
        {{kFace, kFaceActionDeleted}}, {{kFace, kFaceActionTrain}}},
    {"taking the mark back restores the saved action",
        [](CFaceActionList& a) {
            // The saved train action wins over the confirm passed as fallback, and the saved list
            // is emptied.
            a.RecordNaming(kFace, false, true);
            a.MarkDeleted(kFace);
            a.UnmarkDeleted(kFace, kFaceActionConfirm);
        },
        {{kFace, kFaceActionTrain}}, {}},
    {"without a saved action the catalogue's comes back",
        [](CFaceActionList& a) {
            a.MarkDeleted(kFace);
            a.UnmarkDeleted(kFace, kFaceActionConfirm);
        },
        {{kFace, kFaceActionConfirm}}, {}},
    {"pairs keep the order faces were first touched",
        [](CFaceActionList& a) {
            // Recording kOther again after kFace neither moves its pair to the end nor adds
            // another.
            a.RecordNaming(kOther, false, true);
            a.MarkDeleted(kFace);
            a.RecordNaming(kOther, false, false);
        },
        {{kOther, kFaceActionTrain}, {kFace, kFaceActionDeleted}}, {}},
};

INSTANTIATE_TEST_SUITE_P(
    Cases, FaceActionListTest, ::testing::ValuesIn(kActionCases), [](const ::testing::TestParamInfo<ActionCase>& info) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so spaces and apostrophes
        // become underscores.
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

} // namespace
