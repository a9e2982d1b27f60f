/*
 * Tests drop lists that carry file paths, the data object that supplies them in the CF_HDROP
 * format, and popup menus. Paths are read back with two DragQueryFileW calls, one for the size and
 * one for the text. Drop lists live in global memory blocks, which the tests free through
 * GlobalFree or ReleaseStgMedium.
 */
#include "DataObject.h"

#include "ComPtr.h"
#include "Menu.h"

#include <gtest/gtest.h>

namespace {

CString PathAt(HDROP drop, UINT index)
{
    // Without a buffer the call returns the length, terminator excluded. The second call therefore
    // needs length + 1 units, and the resize cuts the extra one off again.
    const UINT length = DragQueryFileW(drop, index, nullptr, 0);
    std::u16string path(length + 1, u'\0');
    EXPECT_EQ(DragQueryFileW(drop, index, path.data(), length + 1), length);
    path.resize(length);
    return CString(path);
}

TEST(DataObjectTest, TheDropListGivesBackEveryPath)
{
    const std::vector<CString> paths = {u"/pictures/a b.jpg", u"/pictures/明星.png"};
    HGLOBAL drop = CreateDropFiles(paths);
    ASSERT_NE(drop, nullptr);
    // Index 0xFFFFFFFF asks for the number of paths instead of a single path.
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    EXPECT_EQ(PathAt(drop, 0), paths[0]);
    EXPECT_EQ(PathAt(drop, 1), paths[1]);
    EXPECT_EQ(DragQueryFileW(drop, 2, nullptr, 0), 0u);

    char16_t shortBuffer[5];
    // Five units hold four characters and the terminator, so the path is cut to "/pic" and the
    // result counts only the characters copied.
    EXPECT_EQ(DragQueryFileW(drop, 0, shortBuffer, 5), 4u);
    EXPECT_EQ(CString(shortBuffer), u"/pic");
    EXPECT_EQ(GlobalFree(drop), nullptr);
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 0u);
}

TEST(DataObjectTest, AMalformedBlockYieldsNoPaths)
{
    HGLOBAL tooSmall = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_EQ(DragQueryFileW(tooSmall, 0xFFFFFFFF, nullptr, 0), 0u);
    GlobalFree(tooSmall);

    // A header whose list starts past the block's end.
    HGLOBAL drop = CreateDropFiles({u"/a.jpg"});
    // The header's first DWORD is the offset of the path list from the start of the block.
    auto* header = static_cast<DWORD*>(GlobalLock(drop));
    *header = 4096;
    GlobalUnlock(drop);
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 0u);
    GlobalFree(drop);
}

TEST(DataObjectTest, TheDataObjectHandsOutANewDropListEachTime)
{
    CComPtr<IDataObject> data;
    ASSERT_EQ(CreateDropFilesDataObject({u"/x.jpg"}, data.Receive()), S_OK);
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM first;
    STGMEDIUM second;
    ASSERT_EQ(data->GetData(&format, &first), S_OK);
    ASSERT_EQ(data->GetData(&format, &second), S_OK);
    // Each caller frees its own medium, so two calls must not share a block.
    EXPECT_NE(first.hGlobal, second.hGlobal);
    EXPECT_EQ(PathAt(first.hGlobal, 0), u"/x.jpg");
    // Kept aside because ReleaseStgMedium clears the handle in the medium.
    HGLOBAL released = first.hGlobal;
    ReleaseStgMedium(&first);
    EXPECT_EQ(first.hGlobal, nullptr);
    EXPECT_EQ(GlobalLock(released), nullptr);
    ReleaseStgMedium(&second);

    STGMEDIUM medium;
    // The two refusals differ: first an unknown clipboard format, then the right format with a
    // storage type that is not offered.
    format.cfFormat = 1;
    EXPECT_EQ(data->GetData(&format, &medium), DV_E_FORMATETC);
    format.cfFormat = CF_HDROP;
    format.tymed = 4;
    EXPECT_EQ(data->GetData(&format, &medium), DV_E_TYMED);
}

TEST(MenuTest, ItemsGoWhereTheyAreInserted)
{
    HMENU menu = CreatePopupMenu();
    // The order of IDs grows as 10, then 11 10, then 11 10 12 because position -1 appends, then 11
    // 10 13 12 because 13 goes in front of the item whose ID is 12.
    EXPECT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, 10, u"first"));
    EXPECT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION, 11, u"before first"));
    EXPECT_TRUE(InsertMenuW(menu, static_cast<UINT>(-1), MF_BYPOSITION, 12, u"last"));
    EXPECT_TRUE(InsertMenuW(menu, 12, MF_BYCOMMAND, 13, u"before last"));
    EXPECT_FALSE(InsertMenuW(menu, 99, MF_BYCOMMAND, 14, u"no such item"));
    ASSERT_EQ(GetMenuItemCount(menu), 4);
    const UINT expectedIds[] = {11, 10, 13, 12};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(GetMenuItemID(menu, i), expectedIds[i]);
    EXPECT_EQ(GetMenuItemID(menu, 4), static_cast<UINT>(-1));

    char16_t text[6];
    // Without a buffer the full length comes back, 11 for "before last"; six units then take five
    // characters and the terminator.
    EXPECT_EQ(GetMenuStringW(menu, 13, nullptr, 0, MF_BYCOMMAND), 11);
    EXPECT_EQ(GetMenuStringW(menu, 2, text, 6, MF_BYPOSITION), 5);
    EXPECT_EQ(CString(text), u"befor");

    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_EQ(GetMenuItemCount(menu), -1);
    EXPECT_FALSE(InsertMenuW(menu, 0, MF_BYPOSITION, 1, u"gone"));
}

} // namespace
