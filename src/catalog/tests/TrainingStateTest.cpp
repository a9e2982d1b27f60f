// The training state of a face: every transition, from its state before to its state after, and the events
// that must leave a face alone because it is not in the state they apply to.

#include "CatalogFixture.h"
#include "FaceTestData.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Filled in step by step: the test loop sets the picture and folder, SetState sets the face and
// person. For a creation, the face id is still 0 while the event runs.
struct Face {
    int pictureId = 0;
    int folderId = 0;
    int faceId = 0;
    int personId = 0;
};

struct Transition {
    const char* event;
    // "V_ID V_FUP V_ACT V_STATUS PER_ID": PER_ID "0" unnamed, "A" the person Ann, "B" the person Bob, "-" no
    // PIC_PER_RELATION row; "gone" when neither row is left. A creation has no state before.
    const char* from;
    std::function<void(CPictureCatalog&, Face&)> apply;
    // Compared with the result of State as plain text, so every column has to match, including
    // those the event should not touch.
    const char* to;
};

// Takes the newest row as the face, which is right because the loop leaves just one. It always
// offers "v1", so a face that keeps "v0" shows that an existing vector id is not replaced.
void SetVector(CPictureCatalog& catalog, Face&)
{
    catalog.SetFaceVectorId({{catalog.TableInt(u"select max(ID) from TRAIN_INFO"), u"v1"}});
}

void MarkAction(int action, CPictureCatalog& catalog, Face& face)
{
    EXPECT_EQ(0, catalog.SetFacesAction({{face.faceId, action}}));
}

// The value must equal the action that is waiting. Accepting 1 turns "v1 1 1 0 A" into "v1 1 0 1
// A": the action goes back to 0 and the value becomes the status. If the action is 2 by then, the
// row stays as it is.
void Accept(int status, CPictureCatalog& catalog, Face&)
{
    EXPECT_EQ(0, catalog.ClearVectorAction({{u"v1", status}}));
}

// The test adds only Ann, so the person Bob has to be created by the recognition itself.
void Recognise(CPictureCatalog& catalog, Face&)
{
    EXPECT_EQ(0, catalog.ApplyRecognitionResult({{u"v1", 77, u"Bob"}}));
}

// Rows with equal states before and after are events that must not apply. All rows run in order on
// one catalogue. The face tables are emptied in between but the persons are not, so Bob remains
// once a row has created him.
const Transition kTransitions[] = {
    {"found by the face search", nullptr,
        [](CPictureCatalog& catalog, Face& face) { catalog.StoreFaces(face.pictureId, ToStore({MakeTestFace(1)})); },
        "NULL 0 0 0 0"},
    {"drawn by the user", nullptr,
        [](CPictureCatalog& catalog, Face& face) { catalog.AddFace(face.pictureId, MakeTestFace(1).ToStore()); },
        "NULL 0 0 0 0"},
    {"vector uploaded", "NULL 0 1 0 0", SetVector, "v1 0 1 0 0"},
    {"vector uploaded for a face that has one", "v0 0 0 0 0", SetVector, "v0 0 0 0 0"},
    {"vector uploaded for a face deleted meanwhile", "NULL 0 4 0 -", SetVector, "v1 0 4 0 -"},
    {"face image uploaded", "v1 0 0 0 0", [](auto& c, auto& f) { c.MarkFaceImageUploaded({f.faceId}); }, "v1 1 0 0 0"},
    {"face image uploaded without vector", "NULL 0 0 0 0",
        [](auto& c, auto& f) { c.MarkFaceImageUploaded({f.faceId}); }, "NULL 0 0 0 0"},
    {"face image uploaded for a deleted face", "v1 0 4 0 -",
        [](auto& c, auto& f) { c.MarkFaceImageUploaded({f.faceId}); }, "v1 0 4 0 -"},
    {"user marks for training", "v1 1 0 3 A", [](auto& c, auto& f) { MarkAction(1, c, f); }, "v1 1 1 3 A"},
    {"user rejects", "v1 1 0 5 A", [](auto& c, auto& f) { MarkAction(2, c, f); }, "v1 1 2 5 A"},
    {"user confirms while naming", "v1 1 0 5 A", [](auto& c, auto& f) { MarkAction(3, c, f); }, "v1 1 3 5 A"},
    {"user marks deleted", "NULL 0 0 0 0", [](auto& c, auto& f) { MarkAction(4, c, f); }, "NULL 0 4 0 0"},
    {"user confirms a recognition", "v1 1 0 5 A", [](auto& c, auto& f) { c.MarkFacesTrained({f.faceId}); },
        "v1 1 3 3 A"},
    {"user confirms a face not recognised", "v1 1 0 1 A", [](auto& c, auto& f) { c.MarkFacesTrained({f.faceId}); },
        "v1 1 0 1 A"},
    {"training accepted", "v1 1 1 0 A", [](auto& c, auto& f) { Accept(1, c, f); }, "v1 1 0 1 A"},
    {"rejection accepted", "v1 1 2 5 A", [](auto& c, auto& f) { Accept(2, c, f); }, "v1 1 0 2 A"},
    {"confirmation accepted", "v1 1 3 5 A", [](auto& c, auto& f) { Accept(3, c, f); }, "v1 1 0 3 A"},
    {"training accepted after the user chose otherwise", "v1 1 2 0 A", [](auto& c, auto& f) { Accept(1, c, f); },
        "v1 1 2 0 A"},
    {"recognised", "v1 1 0 0 0", Recognise, "v1 1 0 5 B"},
    {"recognised when named", "v1 1 0 0 A", Recognise, "v1 1 0 0 A"},
    {"recognised when deleted", "v1 1 4 0 -", Recognise, "v1 1 4 0 -"},
    {"deleted before its vector was sent", "NULL 0 1 0 A",
        [](auto& c, auto& f) {
            // This face has no vector id, so both of its rows can go at once.
            c.DeleteFaces({{f.faceId, f.pictureId, f.personId}});
        },
        "gone"},
    {"deleted after its vector was sent", "v1 1 0 3 A",
        [](auto& c, auto& f) {
            // With a vector id, the person link goes but the training row stays with action 4 and
            // its old status, until DeleteVector is called with that id.
            c.DeleteFaces({{f.faceId, f.pictureId, f.personId}});
        },
        "v1 1 4 3 -"},
    {"its picture removed", "NULL 0 0 0 0",
        [](auto& c, auto& f) {
            // Unlike DeleteFaces, removing the picture keeps the training row with action 4 even
            // when the face has no vector id.
            c.RemovePictures({{f.pictureId, f.folderId}});
        },
        "NULL 0 4 0 -"},
    {"deletion accepted", "v1 1 4 3 -", [](auto& c, auto&) { c.DeleteVector({u"v1"}); }, "gone"},
    {"deletion accepted for a face not deleted", "v1 1 0 3 A", [](auto& c, auto&) { c.DeleteVector({u"v1"}); },
        "v1 1 0 3 A"},
};

class TrainingStateTest : public CatalogFixture {
protected:
    int PersonId(const char16_t* name)
    {
        return Catalog().TableInt(u"select F_ID from FOLDER_INFO where F_KIND = 3 and F_NAME = ?", {name});
    }

    std::string PersonToken(int personId)
    {
        // Zero is settled before any name is looked up, so an unnamed face cannot be taken for a
        // person who does not exist yet.
        if (personId == 0)
            return "0";
        if (personId == PersonId(u"Ann"))
            return "A";
        if (personId == PersonId(u"Bob"))
            return "B";
        // An unexpected person appears as a number, which matches no state in the table and shows
        // up in the failure message.
        return std::to_string(personId);
    }

    // A face has the same id in PIC_PER_RELATION and TRAIN_INFO, so one id is enough to read both
    // halves of its state.
    std::string State(int faceId)
    {
        CSQLite3Cursor relation = Catalog().Query("select PER_ID from PIC_PER_RELATION where ID = ?", {faceId});
        const std::string person = relation.AtEnd() ? "-" : PersonToken(relation.FieldInt(0));
        relation.Finalize();
        CSQLite3Cursor training
            = Catalog().Query("select V_ID, V_FUP, V_ACT, V_STATUS from TRAIN_INFO where ID = ?", {faceId});
        // "no training row" stands for a link left behind without its other half. No expected
        // state has that text, so such a leftover fails the test.
        if (training.AtEnd())
            return person == "-" ? "gone" : "no training row";
        std::ostringstream state;
        state << training.FieldText(0) << ' ' << training.FieldInt(1) << ' ' << training.FieldInt(2) << ' '
              << training.FieldInt(3) << ' ' << person;
        return state.str();
    }

    void SetState(Face& face, const std::string& text)
    {
        std::istringstream in(text);
        std::string vectorId, person;
        int uploaded = 0, action = 0, status = 0;
        in >> vectorId >> uploaded >> action >> status >> person;
        // The face is created by the normal route, so both rows exist under one id; the statements
        // below then force the wanted values into them.
        ASSERT_EQ(1, Catalog().StoreFaces(face.pictureId, ToStore({MakeTestFace(1)})));
        face.faceId = Catalog().TableInt(u"select max(ID) from TRAIN_INFO");
        // The vector id is bound as a string, so the token NULL is stored as that word, which is
        // also what State reads for a new face.
        Catalog().Execute(u"update TRAIN_INFO set V_ID = ?, V_FUP = ?, V_ACT = ?, V_STATUS = ? where ID = ?",
            {vectorId, uploaded, action, status, face.faceId});
        // Only Ann can be set up as the person beforehand; "0" and "-" both leave the id at 0.
        face.personId = person == "A" ? PersonId(u"Ann") : 0;
        if (person == "-")
            Catalog().Execute(u"delete from PIC_PER_RELATION where ID = ?", {face.faceId});
        else
            Catalog().Execute(u"update PIC_PER_RELATION set PER_ID = ? where ID = ?", {face.personId, face.faceId});
        // Reads the state back, so that a start state this helper cannot produce is reported here
        // and not blamed on the event.
        ASSERT_EQ(text, State(face.faceId));
    }
};

TEST_F(TrainingStateTest, EveryTransitionAndNoOther)
{
    PersonRecord ann{0, u"Ann", {}, 0};
    ASSERT_EQ(1, Catalog().AddPerson(ann));
    int number = 0;
    for (const Transition& transition : kTransitions) {
        SCOPED_TRACE(transition.event);
        // Each face on a picture of its own, and no vector id but the face's own in the catalogue.
        Catalog().Execute(u"delete from TRAIN_INFO");
        Catalog().Execute(u"delete from PIC_PER_RELATION");
        CString path;
        // A new number for every row gives each one a new path and so a new picture.
        path.Format(u"/faces/%d.jpg", ++number);
        Face face;
        face.pictureId = Catalog().ImportPictureFiles(ScannedPicture(path), FALSE, FALSE);
        face.folderId = Catalog().GetFolderIdByPath(u"/faces/");
        if (transition.from)
            SetState(face, transition.from);
        transition.apply(Catalog(), face);
        // A created face exists only after its event has run, so its id is looked up here. In the
        // other rows SetState has already set it.
        if (!transition.from)
            face.faceId = Catalog().TableInt(u"select max(ID) from TRAIN_INFO");
        EXPECT_EQ(transition.to, State(face.faceId));
    }
}

TEST_F(TrainingStateTest, OnlyTheFourActionsAreSetAndTheLargerWins)
{
    const int picture = Catalog().ImportPictureFiles(ScannedPicture(u"/p/a.jpg"), FALSE, FALSE);
    Catalog().StoreFaces(picture, ToStore({MakeTestFace(1), MakeTestFace(2), MakeTestFace(3), MakeTestFace(4)}));
    // The four faces are expected to have consecutive ids, so first + 1 to first + 3 are the
    // others.
    const int first = Catalog().TableInt(u"select min(ID) from TRAIN_INFO");
    // The value 5 is no action: it is skipped, and the call still returns 0. The last face gets 3
    // and then 2 and keeps 3, so a later, smaller action does not replace a larger one.
    EXPECT_EQ(
        0, Catalog().SetFacesAction({{first, 1}, {first + 1, 4}, {first + 2, 5}, {first + 3, 3}, {first + 3, 2}}));
    EXPECT_EQ((std::vector<int>{1, 4, 0, 3}),
        (std::vector<int>{Catalog().GetFaceAction(first), Catalog().GetFaceAction(first + 1),
            Catalog().GetFaceAction(first + 2), Catalog().GetFaceAction(first + 3)}));
    // The same value as for a face with no action waiting, so 0 does not prove that the face
    // exists.
    EXPECT_EQ(0, Catalog().GetFaceAction(first + 100)) << "a face without row";
}

} // namespace
