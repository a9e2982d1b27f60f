// A face the user draws by hand around a face of the shown photograph, with the face boxes on: the catalogue
// stores it for the picture, with its crop and feature record; a press and release at one point stores nothing.

#include "PortraitFolderFixture.h"

#include "BrowseContextMenus.h"

namespace {

// The astronaut's face in the test photograph, in its pixels.
constexpr RECT kAstronautFace{54, 44, 154, 144};

class MainFrameFaceMark : public PortraitFolderFixture {
public:
    void SetUp() override
    {
        PortraitFolderFixture::SetUp();
        g_showFaceBoxes = 1;
        g_thumbnailPanel.SelectIndex(0);
        Command(command_ids::kShowSinglePictureCommand);
        ASSERT_TRUE(mlt::test::PumpUntil(
            [&] { return m_frame->m_pictureEntity.IsValid() && m_frame->m_pictureEntity.m_pictureId == m_pictureId; },
            kPatience));
        m_frame->Invalidate(FALSE);
        m_frame->UpdateWindow();
    }

    // The point of the frame's client area that shows the photograph's pixel.
    CPoint OnScreen(LONG x, LONG y) const
    {
        CRect view;
        m_frame->GetViewRect(&view);
        const CRect drawn(m_frame->m_pictureEntity.m_drawRect);
        const CxImage* photograph = m_frame->m_pictureEntity.GetImage();
        const auto width = static_cast<LONG>(photograph->GetWidth());
        const auto height = static_cast<LONG>(photograph->GetHeight());
        return {view.left + drawn.left + x * drawn.Width() / width, view.top + drawn.top + y * drawn.Height() / height};
    }

    void Drag(CPoint from, CPoint to)
    {
        const HWND window = m_frame->GetSafeHwnd();
        mlt::test::SendMouse(window, mlt::test::Mouse::LeftDown, from);
        mlt::test::SendMouse(window, mlt::test::Mouse::Move, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        mlt::test::SendMouse(window, mlt::test::Mouse::Move, to);
        mlt::test::SendMouse(window, mlt::test::Mouse::LeftUp, to);
    }

    // The places of the picture's stored faces, in its pixels.
    std::vector<CRect> StoredFacePlaces() const
    {
        std::vector<CRect> places;
        for (CSQLite3Cursor rows = g_mainCatalog->Query("select PIC_PER_POSX1, PIC_PER_POSY1, PIC_PER_POSX2, "
                                                        "PIC_PER_POSY2 from PIC_PER_RELATION where PIC_ID = ?",
                 {m_pictureId});
             !rows.AtEnd(); rows.Step())
            places.emplace_back(rows.FieldInt(0), rows.FieldInt(1), rows.FieldInt(2), rows.FieldInt(3));
        return places;
    }

    int StoredFaces() const
    {
        CSQLite3Cursor rows = g_mainCatalog->Query(
            "select count(*) from PIC_PER_RELATION where PIC_ID = ? and PIC_FACE_LENGTH > 0 and PIC_CHARA_LENGTH > 0",
            {m_pictureId});
        return rows.AtEnd() ? -1 : rows.FieldInt(0);
    }
};

TEST_F(MainFrameFaceMark, AFaceDrawnAroundTheFaceIsStoredForThePicture)
{
    ASSERT_EQ(kSinglePictureView, m_frame->m_viewMode);
    ASSERT_EQ(0, StoredFaces());

    // A press and release at one point marks nothing.
    const CPoint middle = OnScreen(104, 94);
    Drag(middle, middle);
    EXPECT_EQ(0, StoredFaces());

    Drag(OnScreen(kAstronautFace.left, kAstronautFace.top), OnScreen(kAstronautFace.right, kAstronautFace.bottom));
    ASSERT_EQ(1, StoredFaces()) << "with its crop and its feature record";
    const CRect place = StoredFacePlaces().front();
    // The mark went from the window to the picture's pixels, where a pixel of the window may round either way.
    const CRect wanted(kAstronautFace);
    EXPECT_NEAR(wanted.left, place.left, 2);
    EXPECT_NEAR(wanted.top, place.top, 2);
    EXPECT_NEAR(wanted.right, place.right, 2);
    EXPECT_NEAR(wanted.bottom, place.bottom, 2);
    EXPECT_EQ(nullptr, CWnd::GetCapture()) << "the release lets the mouse go";
    EXPECT_TRUE(LoggedMessages().empty());

    PictureFaces stored;
    ASSERT_EQ(1, g_mainCatalog->LoadFacesOfPicture(m_pictureId));
    g_mainCatalog->CopyFacesToBuffer(1, stored);
    ASSERT_GT(stored.faces.front().crop.size(), 2u);
    EXPECT_EQ(0xFF, stored.faces.front().crop[0]) << "the crop, a JPEG";
    EXPECT_EQ(0xD8, stored.faces.front().crop[1]);

    // The picture shows the face at once, with its name strip under it.
    CRect view;
    m_frame->GetViewRect(&view);
    const CPoint label
        = OnScreen((kAstronautFace.left + kAstronautFace.right) / 2, kAstronautFace.bottom) - view.TopLeft();
    EXPECT_TRUE(m_frame->m_pictureEntity.HitTestFaceLabel(label.x, label.y + 8));
    m_frame->Invalidate(FALSE);
    m_frame->UpdateWindow();
    mlt::test::SaveScreenshot(m_frame->GetSafeHwnd(), "main_window_hand_drawn_face");
}

TEST_F(MainFrameFaceMark, TheTestsFindTheShownPictureWhereItIsDrawn)
{
    const std::vector<TestControlItem> items = m_frame->GetTestControlItems(false);
    ASSERT_EQ(1u, items.size());
    const CxImage* photograph = m_frame->m_pictureEntity.GetImage();
    const CPoint nearCorner = OnScreen(0, 0);
    const CPoint farCorner
        = OnScreen(static_cast<LONG>(photograph->GetWidth()), static_cast<LONG>(photograph->GetHeight()));
    EXPECT_EQ(CRect(nearCorner.x, nearCorner.y, farCorner.x, farCorner.y), items.front().rect);

    Command(command_ids::kShowThumbnailsCommand);
    CRect grid;
    m_frame->GetThumbnailRect(&grid);
    const CRect cell = m_frame->GetTestControlItems(false).front().rect;
    EXPECT_FALSE(cell.IsRectEmpty());
    EXPECT_TRUE(grid.PtInRect(cell.TopLeft())) << "back in the grid, the cell has its place there";
}

TEST_F(MainFrameFaceMark, MarksThatCannotHoldTheFaceStoreNothingAndSayNothing)
{
    CRect view;
    m_frame->GetViewRect(&view);
    const CRect drawn(m_frame->m_pictureEntity.m_drawRect);
    ASSERT_GT(drawn.left, 4) << "room beside the picture";
    const struct {
        const char* what;
        CPoint from;
        CPoint to;
    } cases[] = {
        {"too small for a face", OnScreen(94, 84), OnScreen(114, 104)},
        {"pressed beside the picture", CPoint(view.left + drawn.left - 4, OnScreen(0, kAstronautFace.top).y),
            OnScreen(kAstronautFace.right, kAstronautFace.bottom)},
        {"the sky, not a face", OnScreen(0, 0), OnScreen(40, 40)},
    };
    for (const auto& c : cases) {
        Drag(c.from, c.to);
        EXPECT_EQ(0, StoredFaces()) << c.what;
        EXPECT_EQ(nullptr, CWnd::GetCapture()) << c.what;
    }
    EXPECT_TRUE(LoggedMessages().empty());
}

} // namespace
