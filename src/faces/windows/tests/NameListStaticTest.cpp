/*
 * Drives the name list with mouse messages and checks what reaches its owner, the catalogue and
 * the screen. A click on a name travels to the parent as WM_NAME_CLICKED, while a confirmed
 * deletion takes the person out of the catalogue and then tells the removal listener, which is the
 * same parent object. MakeList stores the persons before it creates the list, because the list
 * takes its names from the catalogue. The list has to go before its parent window, and both before
 * the catalogue.
 */
#include "NameListStatic.h"

#include "CacheEditor.h"
#include "CatalogWindows.h"
#include "FaceWindowsFixture.h"
#include "PictureCatalog.h"
#include "ProgramFolder.h"
#include "StringTable.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using mlt::test::CDialogDriver;
using mlt::test::ClickOf;
using mlt::test::Mouse;
using mlt::test::SendMouse;

constexpr int kListWidth = 200;
// The extra 20 pixels hold the margin of 10 above the first row and as much below the last.
constexpr int kListHeight = CNameListStatic::kVisibleRows * CNameListStatic::kRowHeight + 20;
constexpr int kMessageText = 1217;

// The face naming dialog's side: the names clicked, where, and what else hears of a person that goes.
class CNamingParent : public CWnd, public CNameListStatic::IRemovalListener {
public:
    std::vector<CString> clicked;
    std::vector<CPoint> clickedAt;
    std::vector<std::string> removals;

    void NotifyPersonRemoved(const PersonRecord& person) override
    {
        // Both listener calls write into one list with a word of their own in front, so the tests
        // can check their order as well as their content.
        removals.push_back("panel " + WideToUtf8(person.name) + " " + std::to_string(person.personId));
    }
    void ClearNameEdit(const CString& name) override { removals.push_back("edit " + WideToUtf8(name)); }

protected:
    LRESULT OnNameClicked(WPARAM wParam, LPARAM lParam)
    {
        // The message carries pointers to the sender's data, so the name and the point are copied
        // before returning.
        clicked.push_back(*reinterpret_cast<const CString*>(wParam));
        clickedAt.emplace_back(*reinterpret_cast<const POINT*>(lParam));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNamingParent, CWnd)
ON_MESSAGE(WM_NAME_CLICKED, &CNamingParent::OnNameClicked)
END_MESSAGE_MAP()

std::vector<CString> Numbered(int count)
{
    std::vector<CString> names;
    names.reserve(static_cast<std::size_t>(count));
    // Numbers below ten get a leading zero, so sorting by code unit gives the numeric order.
    // Without it p10 would come before p2.
    for (int i = 0; i < count; ++i)
        names.push_back(Utf8ToCString((i < 10 ? "p0" : "p") + std::to_string(i)));
    return names;
}

// The persons live in a catalogue of the test's own, so that deleting one reaches the catalogue.
class NameListStatic : public ::testing::Test {
protected:
    void SetUp() override
    {
        mlt::test::SetUpProgramLook();
        ::setenv("MIRELTO_DATA_DIR", WideToUtf8(m_folder.Path()).c_str(), 1);
        // The program folder follows the data directory variable, so it is recomputed after that
        // is set and before the catalogue is created there.
        RecomputeProgramFolder();
        EmptyCatalogCaches();
        CreateMainCatalog();
        ASSERT_EQ(1, g_mainCatalog->CreateSchemaAndOpenBlobs());
        ASSERT_TRUE(m_parent.CreateEx(
            0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, kListWidth, kListHeight), nullptr, 0));
    }
    void TearDown() override
    {
        // The list is a child of the parent window, so it is released while that window still
        // exists.
        m_list.reset();
        m_parent.DestroyWindow();
        DestroyMainCatalog();
        EmptyCatalogCaches();
        ::unsetenv("MIRELTO_DATA_DIR");
    }

    // The persons made in the catalogue where they are not yet, then the list over them.
    CNameListStatic& MakeList(const std::vector<CString>& names)
    {
        for (const CString& name : names) {
            // A test may call this several times. Persons still in the catalogue are left alone,
            // and one deleted in the meantime is added again.
            if (PersonIdOf(name))
                continue;
            PersonRecord person;
            person.name = name;
            EXPECT_EQ(CPictureCatalog::kNodeAdded, g_mainCatalog->AddPerson(person));
        }
        m_list = std::make_unique<CNameListStatic>();
        EXPECT_TRUE(m_list->Create(
            u"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(0, 0, kListWidth, kListHeight), &m_parent, 1599));
        m_list->SetRemovalListener(&m_parent);
        return *m_list;
    }

    // 0 when the catalogue has no such person.
    static int PersonIdOf(const CString& name)
    {
        // The name map is shared with the catalogue's other users, so it is read under the cache
        // lock, which is held until the id has been copied out.
        const CCacheReadLock lock;
        const auto found = g_personIdByName.find(name);
        return found == g_personIdByName.end() ? 0 : found->second;
    }

    CNamingParent m_parent;
    std::unique_ptr<CNameListStatic> m_list;

private:
    mlt::test::CTempFolder m_folder;
};

TEST_F(NameListStatic, SortsTheNamesByCodeUnit)
{
    const CNameListStatic& list = MakeList({u"李雷", u"bob", u"Zoe", u"Anna"});
    // Capitals come before small letters by code unit, so Zoe stands before bob, and the Chinese
    // name comes last.
    EXPECT_EQ((std::vector<CString>{u"Anna", u"Zoe", u"bob", u"李雷"}), list.GetNames());
}

TEST_F(NameListStatic, FindsTheNameUnderAPointOfTheOwner)
{
    CNameListStatic& list = MakeList(Numbered(20));
    // GetNameAt takes points in the owner's coordinates, so each case adds the list's top within
    // the owner.
    const int top = CNameListStatic::kOwnerTop;
    struct Case {
        const char* how;
        int scrolledDown;
        CPoint owner;
        CString name;
    };
    // Rows are 25 high below a margin of 10: 34 is still in the first row and 35 begins the
    // second. Scrolled down by 3, the seventeenth visible row shows name 16 + 3, which is p19, and
    // the row after it has no name.
    const Case cases[] = {
        {"the first row", 0, {20, top + 11}, u"p00"},
        {"the margin above the rows", 0, {20, top + 10}, u""},
        {"left of the rows", 0, {9, top + 20}, u""},
        {"the delete column's right end", 0, {185, top + 20}, u"p00"},
        {"right of the delete column", 0, {186, top + 20}, u""},
        {"the last pixel of the first row", 0, {20, top + 34}, u"p00"},
        {"the first pixel of the second row", 0, {20, top + 35}, u"p01"},
        {"scrolled, the first row", 3, {20, top + 11}, u"p03"},
        {"scrolled, the last name", 3, {20, top + 10 + 16 * 25 + 1}, u"p19"},
        {"scrolled, below the last name", 3, {20, top + 10 + 17 * 25 + 1}, u""},
    };
    for (const Case& c : cases) {
        // The cases share one list, so each starts by scrolling back to the top.
        while (list.GetFirstVisibleRow() > 0)
            list.ScrollUp();
        for (int i = 0; i < c.scrolledDown; ++i)
            list.ScrollDown();
        EXPECT_EQ(c.name, list.GetNameAt(c.owner.x, c.owner.y)) << c.how;
    }
}

TEST_F(NameListStatic, ReportsItsNamesWhereAPointHandsThemOver)
{
    CNameListStatic& list = MakeList(Numbered(20));
    for (int i = 0; i < 3; ++i)
        list.ScrollDown();
    const std::vector<TestControlItem> items = list.GetTestControlItems(false);
    ASSERT_EQ(20u, items.size());
    for (const TestControlItem& item : items) {
        SCOPED_TRACE(WideToUtf8(item.text));
        // After three steps down the first three names are above the view. They are still
        // reported, but with an empty rectangle.
        const bool scrolledOut = item.text == u"p00" || item.text == u"p01" || item.text == u"p02";
        EXPECT_EQ(scrolledOut, item.rect.IsRectEmpty());
        if (scrolledOut)
            continue;
        // A rectangle's right and bottom edges lie just outside it, so the last pixel inside is
        // one less on both. The rectangles are in the list's own coordinates, hence the owner's
        // top added to y.
        for (const CPoint corner : {item.rect.TopLeft(), CPoint(item.rect.right - 1, item.rect.bottom - 1)})
            EXPECT_EQ(item.text, list.GetNameAt(corner.x, corner.y + CNameListStatic::kOwnerTop));
    }
}

TEST_F(NameListStatic, ScrollsByWholeRowsWithinTheNames)
{
    CNameListStatic& list = MakeList(Numbered(20));
    // Five steps are more than the list can take: 20 names in 17 visible rows leave 3 to scroll.
    // The steps beyond either end change nothing.
    for (int i = 0; i < 5; ++i)
        list.ScrollDown();
    EXPECT_EQ(3, list.GetFirstVisibleRow()) << "the last name shows in the last row";
    for (int i = 0; i < 5; ++i)
        list.ScrollUp();
    EXPECT_EQ(0, list.GetFirstVisibleRow());
}

TEST_F(NameListStatic, AClickHandsTheNameToTheOwnerAndTheDeleteColumnAsksFirst)
{
    const std::vector<CString> names{u"Anna", u"Zoe", u"bob", u"李雷"};
    const std::vector<CString> withoutZoe{u"Anna", u"bob", u"李雷"};
    struct Case {
        const char* how;
        CPoint point;
        // 0: no box; else the button that answers it.
        int answer;
        std::vector<CString> clicked;
        std::vector<CString> namesAfter;
    };
    // The four rows cover y 10 to 109, with Anna first and Zoe from 35 to 59, so y 40 means Zoe.
    // At 114 the delete column still asks, but there is no name at that height, so OK removes
    // nothing.
    const Case cases[] = {
        {"a name", {20, 40}, 0, {u"Zoe"}, names},
        {"the name area's right end", {160, 15}, 0, {u"Anna"}, names},
        {"left of the names", {5, 15}, 0, {}, names},
        {"below the last name", {20, 200}, 0, {}, names},
        {"below the delete column", {170, 120}, 0, {}, names},
        {"the delete column, Cancel", {170, 40}, IDCANCEL, {}, names},
        {"the delete column's foot, OK", {170, 114}, IDOK, {}, names},
        {"the delete column, OK", {170, 40}, IDOK, {}, withoutZoe},
    };
    for (const Case& c : cases) {
        m_parent.clicked.clear();
        m_parent.clickedAt.clear();
        m_parent.removals.clear();
        // Each case gets a new list, which brings back every name that an earlier case deleted.
        CNameListStatic& list = MakeList(names);
        // The id is needed for the expected removal text and can no longer be looked up once the
        // person is deleted.
        const int zoeId = PersonIdOf(u"Zoe");
        CString asked;
        {
            // The driver exists only where a box is expected and goes at the end of this block,
            // before the checks.
            std::unique_ptr<CDialogDriver> box;
            // The box is modal, so the mouse message that opens it returns only after the driver
            // has read its text and pressed the button.
            if (c.answer)
                box = std::make_unique<CDialogDriver>(std::vector{ClickOf(c.answer)},
                    [&](CWnd& dialog) { dialog.GetDlgItem(kMessageText)->GetWindowText(asked); });
            SendMouse(list, Mouse::LeftDown, c.point);
            SendMouse(list, Mouse::LeftUp, c.point);
        }
        EXPECT_EQ(c.answer ? LoadStringResource(41305) : CString(), asked) << c.how;
        EXPECT_EQ(c.clicked, m_parent.clicked) << c.how;
        // front() must not be called on an empty vector, so the point is compared only where a
        // click is expected.
        if (!c.clicked.empty()) {
            EXPECT_EQ(c.point, m_parent.clickedAt.front()) << c.how;
        }
        EXPECT_EQ(c.namesAfter, list.GetNames()) << c.how;
        const bool deleted = c.namesAfter != names;
        EXPECT_EQ(!deleted, PersonIdOf(u"Zoe") != 0) << c.how;
        // The order counts: the panel hears of the person first, with the id, and the name entry
        // is cleared after that.
        const std::vector<std::string> removals = deleted
            ? std::vector<std::string>{"panel Zoe " + std::to_string(zoeId), "edit Zoe"}
            : std::vector<std::string>{};
        EXPECT_EQ(removals, m_parent.removals) << c.how;
    }
}

// A full disk refuses the deletion: the person stays, and so does its name in the list.
TEST_F(NameListStatic, ANameWhosePersonTheCatalogueKeepsStaysInTheList)
{
    CCatalogueOnSmallDisk disk;
    // The small disk becomes the main catalogue here, so this comes before any person is made.
    // Where mounting is refused the test is skipped and does not fail.
    if (!disk.Open())
        GTEST_SKIP() << "mounting is not allowed here";
    const std::vector<CString> names{u"Anna", u"Zoe"};
    CNameListStatic& list = MakeList(names);
    // The disk is filled only after the persons are stored, since storing them needs room too.
    disk.Fill();
    // With the notice marked as already given, the question about deleting is the only box, and
    // the driver's single OK is enough. The mark is global and is cleared again below.
    g_catalogueNotWritableTold = true;
    {
        const CDialogDriver box(std::vector{ClickOf(IDOK)});
        SendMouse(list, Mouse::LeftDown, CPoint(170, 40));
        SendMouse(list, Mouse::LeftUp, CPoint(170, 40));
    }
    g_catalogueNotWritableTold = false;
    disk.Free();
    EXPECT_EQ(names, list.GetNames());
    EXPECT_NE(0, PersonIdOf(u"Zoe"));
    EXPECT_TRUE(m_parent.removals.empty());
}

TEST_F(NameListStatic, TheRowUnderTheMouseShowsItsBandOnceWithTheDeleteButton)
{
    CNameListStatic& list = MakeList({u"Anna", u"Zoe", u"李雷"});
    const CWindowImage strip = mlt::test::BitmapPixels(837);
    const CWindowImage person = mlt::test::BitmapPixels(762);
    // The strip holds three button pictures side by side, so a frame's left edge is its number
    // times this width.
    const int third = strip.Width() / 3;
    // The button begins at x 164, so the mouse at 170 is on it and at 40 is over the name.
    const int buttonLeft = kListWidth - 36;
    // The band of the second row begins at 25 + 12 = 37, so both mouse points, at y 40, fall
    // within it.
    const int bandTop = 1 * CNameListStatic::kRowHeight + 12;
    struct Case {
        const char* how;
        CPoint mouse;
        // The strip's third shown as the button: 0 under the mouse, 1 otherwise.
        int buttonFrame;
    };
    const Case cases[] = {
        {"over the name", {40, 40}, 1},
        {"over the delete button", {170, 40}, 0},
    };
    for (const Case& c : cases) {
        SendMouse(list, Mouse::Move, c.mouse);
        const CWindowImage image = CaptureWindow(list);
        if (c.buttonFrame == 0)
            mlt::test::SaveScreenshot(m_parent, "name_list");
        // Compared 3 pixels below the top both in the strip and in the band, at an x between the
        // name and the button.
        EXPECT_EQ(strip.GetPixel(14, 3), image.GetPixel(120, bandTop + 3)) << c.how << ": the band";
        EXPECT_TRUE(mlt::test::ShowsBitmapPart(
            image, buttonLeft, bandTop, strip, c.buttonFrame * third, 0, third, strip.Height()))
            << c.how;
        // y 27 lies in the first row, which has to keep its plain ground while the second shows
        // the band.
        EXPECT_EQ(RGB(247, 247, 247), image.GetPixel(120, bandTop - 10)) << c.how << ": the row above";
    }
    EXPECT_EQ(person.GetPixel(8, 8), CaptureWindow(list).GetPixel(7 + 8, 14 + 8)) << "the person picture";

    // The mouse does not move in between, and UpdateWindow paints at once, so this shows that the
    // band lasts only until the next full paint.
    list.Invalidate();
    list.UpdateWindow();
    EXPECT_EQ(RGB(247, 247, 247), CaptureWindow(list).GetPixel(120, bandTop + 3)) << "a repaint drops the band";
}

} // namespace
