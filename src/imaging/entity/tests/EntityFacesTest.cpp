// Face boxes and name strips over the entity's picture, and the hit tests on them.

#include "AppState.h"
#include "CacheEditor.h"
#include "CatalogCaches.h"
#include "MltImageEntity.h"
#include "TestCanvas.h"
#include "UiFont.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr int kPictureId = 42;

class EntityFaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateUiFont();
        g_faceRecords
            = {FaceRecord{501, kPictureId, 7, 40, 30, 100, 90}, FaceRecord{502, kPictureId, 0, 80, 60, 140, 120}};
        for (auto face = g_faceRecords.begin(); face != g_faceRecords.end(); ++face)
            g_facesByPicture.emplace(kPictureId, face);
        g_personNameById[7] = u"Lina";
        CxImage picture(200, 150, 24, kImageTypeBmp);
        for (int y = 0; y < 150; ++y) {
            for (int x = 0; x < 200; ++x)
                picture.SetPixelColor(x, y, RGB(90 + x / 4, 120 + y / 4, 140));
        }
        entity.SetImage(&picture);
        entity.m_pictureId = kPictureId;
    }
    void TearDown() override
    {
        g_facesByPicture.clear();
        g_faceRecords.clear();
        g_personNameById.clear();
        g_zoomSliderPos = 10;
        g_showFaceBoxes = 1;
    }

    CMltImageEntity entity{TRUE};
};

TEST_F(EntityFaces, BoxesAreDrawnAtEveryZoomAndHitTestsFindTheFirstFace)
{
    const RECT area{0, 0, 168, 138}; // usable 160 × 130: the picture is larger
    const struct {
        int position;
        const char* name;
    } zooms[] = {{10, "entity_faces_fit"}, {20, "entity_faces_100"}, {24, "entity_faces_220"}};
    for (const auto& zoom : zooms) {
        g_zoomSliderPos = zoom.position;
        mlt::test::CTestCanvas canvas(168, 138);
        entity.DrawZoomed(canvas.dc, &area, TRUE, FALSE);
        canvas.Save(zoom.name);
    }
    // At 100 % with the centre in the middle: the picture starts 20 and 10 pixels scrolled.
    g_zoomSliderPos = 20;
    mlt::test::CTestCanvas canvas(168, 138);
    entity.DrawZoomed(canvas.dc, &area, TRUE, FALSE);
    // Face 501: (40, 30)-(100, 90) → window (24, 24)-(84, 84), strip to 100.
    EXPECT_EQ(canvas.At(60, 24), RGB(255, 0, 0));
    EXPECT_EQ(entity.FacePersonAt(60, 50), 501); // inside the box, not only the strip
    EXPECT_EQ(entity.FacePersonAt(80, 95), 501); // the overlap: the first face wins
    EXPECT_EQ(entity.FacePersonAt(120, 120), 502);
    EXPECT_EQ(entity.FacePersonAt(10, 10), 0);
    ASSERT_EQ(entity.HitTestFaceLabel(60, 95), 1);
    CString name;
    entity.GetFaceLabelName(&name);
    EXPECT_EQ(name, CString(u"Lina"));
    POINT at{};
    entity.GetFaceLabelPos(&at);
    EXPECT_EQ(at.x, 24);
    EXPECT_EQ(at.y, 84);
    EXPECT_EQ(entity.GetFaceLabelWidth(), 60);
    // The unnamed face keeps no name; a miss keeps the last position.
    ASSERT_EQ(entity.HitTestFaceLabel(120, 120), 1);
    entity.GetFaceLabelName(&name);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(entity.HitTestFaceLabel(5, 5), 0);
    entity.GetFaceLabelPos(&at);
    EXPECT_EQ(at.x, 64);

    // With the setting off nothing is drawn, but the hit tests still answer.
    g_showFaceBoxes = 0;
    mlt::test::CTestCanvas plain(168, 138);
    entity.DrawZoomed(plain.dc, &area, TRUE, FALSE);
    EXPECT_NE(plain.At(60, 24), RGB(255, 0, 0));
    EXPECT_EQ(entity.FacePersonAt(60, 50), 501);
}

// A worker names, adds and drops faces of the shown picture while the window draws and hit-tests it.
TEST_F(EntityFaces, TheWindowReadsTheFacesWhileWorkersChangeThem)
{
    std::atomic<bool> done{false};
    std::thread worker([&done] {
        for (int round = 0; !done; ++round) {
            CCacheEditor editor;
            if (round % 2 == 0)
                editor.AddFace(FaceRecord{600 + round % 50, kPictureId, 7, 10, 10, 30, 30});
            else
                editor.RemoveFace(600 + (round - 1) % 50, kPictureId);
            editor.RenamePerson(7, round % 3 == 0 ? u"Lina" : u"Lina Maria");
        }
    });
    const RECT area{0, 0, 168, 138};
    g_zoomSliderPos = 20;
    for (int i = 0; i < 300; ++i) {
        mlt::test::CTestCanvas canvas(168, 138);
        entity.DrawZoomed(canvas.dc, &area, TRUE, FALSE);
        EXPECT_EQ(entity.FacePersonAt(120, 120), 502);
        ASSERT_EQ(entity.HitTestFaceLabel(60, 95), 1);
        CString name;
        entity.GetFaceLabelName(&name);
        EXPECT_TRUE(name == u"Lina" || name == u"Lina Maria");
    }
    done = true;
    worker.join();
}

} // namespace
