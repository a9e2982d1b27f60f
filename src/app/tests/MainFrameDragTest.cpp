// The selected cells dragged inside the grid with the mouse: a press that stays within the threshold is a click,
// a drop between cells puts the picture there in the folder's own order (grid and catalogue), a drop on a folder
// cell moves the file into that folder, and a release outside the grid changes nothing.

#include "CommandsFrameFixture.h"

#include "FileSystem.h"

#include <algorithm>
#include <string>

namespace {

using mlt::test::Mouse;

class MainFrameDrag : public CommandsFrameFixture {
protected:
    // The cells' names in grid order, folder cells included.
    std::vector<std::string> GridNames()
    {
        Repaint();
        std::vector<std::string> names;
        for (const TestControlItem& item : m_frame->GetTestControlItems(false))
            names.push_back(WideToUtf8(item.text));
        return names;
    }

    // The client rectangle of the cell of that name, as the grid shows it now.
    CRect CellRect(const std::string& name)
    {
        Repaint();
        for (const TestControlItem& item : m_frame->GetTestControlItems(false)) {
            if (WideToUtf8(item.text) == name)
                return item.rect;
        }
        ADD_FAILURE() << "no cell " << name;
        return {};
    }

    // The folder's pictures in the catalogue's own order of it.
    std::vector<std::string> CataloguedOrder(const CString& folder)
    {
        std::map<int, std::string> names;
        for (const auto& [pictureId, name] : CataloguedNames(folder))
            names[pictureId] = name;
        const int folderId = g_mainCatalog->GetFolderIdByPath(folder + u"/");
        CSQLite3Cursor list = g_mainCatalog->Query("select F_PICLIST from FOLDER_INFO where F_ID = ?", {folderId});
        std::vector<std::string> order;
        if (list.AtEnd())
            return order;
        for (const std::string& id : SplitIds(WideToUtf8(list.FieldString(0)))) {
            if (const auto name = names.find(std::stoi(id)); name != names.end())
                order.push_back(name->second);
        }
        return order;
    }

    void Repaint()
    {
        m_frame->Invalidate(FALSE);
        m_frame->UpdateWindow();
    }

private:
    static std::vector<std::string> SplitIds(const std::string& list)
    {
        std::vector<std::string> ids;
        size_t start = 0;
        for (size_t bar = list.find('|'); bar != std::string::npos; start = bar + 1, bar = list.find('|', start))
            ids.push_back(list.substr(start, bar - start));
        return ids;
    }
};

// Where a drag ends, relative to a cell.
enum class DropAt { PressPlusThreshold, LeftHalf, RightHalf, Centre, OutsideTheGrid };

TEST_F(MainFrameDrag, DropsReorderTheFolderOrMoveIntoAFolderCell)
{
    const CString folder = MakeFolder(u"trip", {u"a.jpg", u"b.jpg", u"c.jpg", u"d.jpg"});
    const CString sub = MakeFolder(u"trip/sub", {});
    CCommandsTestFrame& frame = Open();
    ASSERT_TRUE(ShowFolder(folder));
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return CataloguedOrder(folder).size() == 4; }, kPatience));
    ASSERT_EQ((std::vector<std::string>{"sub", "a.jpg", "b.jpg", "c.jpg", "d.jpg"}), GridNames());
    LogMessageBoxes();

    struct Step {
        const char* what;
        const char* pressed;
        const char* target;
        DropAt at;
        bool dragging; // before the release
        std::vector<std::string> order;
        std::vector<std::string> inSub;
    };
    const Step steps[] = {
        {"a press that wanders 16 px is a click", "c.jpg", "c.jpg", DropAt::PressPlusThreshold, false,
            {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, {}},
        {"before the first picture", "d.jpg", "a.jpg", DropAt::LeftHalf, true, {"d.jpg", "a.jpg", "b.jpg", "c.jpg"},
            {}},
        {"after another picture", "d.jpg", "b.jpg", DropAt::RightHalf, true, {"a.jpg", "b.jpg", "d.jpg", "c.jpg"}, {}},
        {"released outside the grid", "a.jpg", "c.jpg", DropAt::OutsideTheGrid, true,
            {"a.jpg", "b.jpg", "d.jpg", "c.jpg"}, {}},
        {"on a folder cell: moved into the folder", "b.jpg", "sub", DropAt::Centre, true, {"a.jpg", "d.jpg", "c.jpg"},
            {"b.jpg"}},
    };
    const HWND window = frame.GetSafeHwnd();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const CPoint press = CellRect(step.pressed).CenterPoint();
        const CRect target = CellRect(step.target);
        CRect grid;
        frame.GetThumbnailRect(&grid);
        CPoint release;
        switch (step.at) {
        case DropAt::PressPlusThreshold:
            release = press + CPoint(16, -16);
            break;
        case DropAt::LeftHalf:
            release = target.CenterPoint() - CPoint(target.Width() / 4, 0);
            break;
        case DropAt::RightHalf:
            release = target.CenterPoint() + CPoint(target.Width() / 4, 0);
            break;
        case DropAt::Centre:
            release = target.CenterPoint();
            break;
        case DropAt::OutsideTheGrid:
            release = CPoint(grid.left - 40, target.CenterPoint().y);
            break;
        }
        mlt::test::SendMouse(window, Mouse::LeftDown, press);
        mlt::test::SendMouse(window, Mouse::Move, CPoint((press.x + release.x) / 2, (press.y + release.y) / 2));
        mlt::test::SendMouse(window, Mouse::Move, release);
        EXPECT_EQ(step.dragging, g_thumbDragActive != 0);
        if (step.at == DropAt::RightHalf) {
            Repaint();
            mlt::test::SaveScreenshot(window, "main_window_drag_in_grid");
        }
        mlt::test::SendMouse(window, Mouse::LeftUp, release);
        EXPECT_EQ(0, g_thumbDragActive);
        EXPECT_EQ(nullptr, CWnd::GetCapture()) << "the release lets the mouse go";

        std::vector<std::string> shown = step.order;
        shown.insert(shown.begin(), "sub");
        EXPECT_EQ(shown, GridNames());
        EXPECT_EQ(step.order, CataloguedOrder(folder));
        EXPECT_TRUE(mlt::test::PumpUntil([&] { return CataloguedOrder(sub).size() == step.inSub.size(); }, kPatience));
        EXPECT_EQ(step.inSub, CataloguedOrder(sub));
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(ToFsPath(sub)))
            files.push_back(entry.path().filename().string());
        EXPECT_EQ(step.inSub, files);
    }
    EXPECT_TRUE(LoggedMessages().empty());

    // The order the drops left is the order the folder shows again.
    ASSERT_TRUE(ShowFolder(sub));
    ASSERT_TRUE(ShowFolder(folder));
    EXPECT_EQ((std::vector<std::string>{"sub", "a.jpg", "d.jpg", "c.jpg"}), GridNames());
}

// A drop on a folder cell whose folder will not take the picture: nothing moves, and the user is told which file
// stayed, where it was to go and why, in the program's words.
TEST_F(MainFrameDrag, AMoveIntoAFolderCellThatFailsIsToldAndChangesNothing)
{
    const CString folder = MakeFolder(u"trip", {u"a.jpg", u"b.jpg"});
    const CString sub = MakeFolder(u"trip/sub", {u"b.jpg"});
    CCommandsTestFrame& frame = Open();
    ASSERT_TRUE(ShowFolder(folder));
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return CataloguedOrder(folder).size() == 2; }, kPatience));
    const std::vector<std::string> grid = GridNames();
    const auto catalogued = CataloguedNames(folder);
    const std::string subBytes = mlt::test::ReadFileBytes(PathJoin(sub, u"b.jpg"));
    LogMessageBoxes();

    struct Case {
        const char* what;
        const char* pressed;
        const char* cause;
        bool readOnly;
    };
    // The read-only disk last: where mounting is refused, the test ends there.
    const Case cases[] = {
        {"a name the folder holds already", "b.jpg", "已经有同名的文件或文件夹", false},
        {"a folder on a read-only disk", "a.jpg", "磁盘是只读的", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetMessages();
        mlt::test::CTestMount mount(sub);
        if (c.readOnly && !mount.ReadOnly())
            GTEST_SKIP() << "no right to mount the folder read-only";
        const CPoint press = CellRect(c.pressed).CenterPoint();
        const CPoint release = CellRect("sub").CenterPoint();
        g_thumbnailPanel.ClearSelection();
        mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::LeftDown, press);
        mlt::test::SendMouse(
            frame.GetSafeHwnd(), Mouse::Move, CPoint((press.x + release.x) / 2, (press.y + release.y) / 2));
        mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::Move, release);
        ASSERT_NE(0, g_thumbDragActive);
        mlt::test::SendMouse(frame.GetSafeHwnd(), Mouse::LeftUp, release);

        EXPECT_EQ(grid, GridNames());
        EXPECT_EQ(catalogued, CataloguedNames(folder));
        EXPECT_TRUE(PathExists(PathJoin(folder, Utf8ToCString(c.pressed))));
        EXPECT_EQ(subBytes, mlt::test::ReadFileBytes(PathJoin(sub, u"b.jpg")));
        EXPECT_FALSE(PathExists(PathJoin(sub, u"a.jpg")));
        const std::vector<std::string> told = LoggedMessages();
        ASSERT_EQ(1u, told.size());
        EXPECT_NE(std::string::npos, told.front().find(WideToUtf8(PathJoin(folder, Utf8ToCString(c.pressed)))))
            << told.front();
        EXPECT_NE(std::string::npos, told.front().find(WideToUtf8(sub))) << told.front();
        EXPECT_NE(std::string::npos, told.front().find(c.cause)) << told.front();
    }
}

} // namespace
