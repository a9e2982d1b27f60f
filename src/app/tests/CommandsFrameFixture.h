#pragma once
// The main window over a fresh catalogue and a folder of small JPEGs in a temporary folder, for the tests of its
// commands, its in-place rename and its closing.

#include "MainFrame.h"

#include "AppState.h"
#include "BrowseState.h"
#include "CatalogCaches.h"
#include "CatalogStopFlags.h"
#include "FlatStyleComboBox.h"
#include "GuiTestSupport.h"
#include "MainFrameSetup.h"
#include "MessageBoxLog.h"
#include "PictureCatalog.h"
#include "SettingsFixture.h"
#include "StatusSettings.h"
#include "TestSupport.h"
#include "TreeCtrl.h"
#include "UiFont.h"
#include "Unicode.h"
#include "WorkQueues.h"
#include "xImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The frame with the state its commands keep open to the tests, and the commands it carried out recorded.
class CCommandsTestFrame : public CMainFrame {
public:
    using CMainFrame::m_albumPane;
    using CMainFrame::m_bottomBar;
    using CMainFrame::m_clipboardCommands;
    using CMainFrame::m_driveArrivals;
    using CMainFrame::m_editorCommands;
    using CMainFrame::m_editToolPanel;
    using CMainFrame::m_faceNameBox;
    using CMainFrame::m_folderCommands;
    using CMainFrame::m_folderPane;
    using CMainFrame::m_infoBar;
    using CMainFrame::m_leftPage;
    using CMainFrame::m_leftPanel;
    using CMainFrame::m_leftSplitter;
    using CMainFrame::m_leftTab;
    using CMainFrame::m_personPane;
    using CMainFrame::m_pictureEntity;
    using CMainFrame::m_popupMnemonics;
    using CMainFrame::m_rightSplitter;
    using CMainFrame::m_searchPane;
    using CMainFrame::m_thumbScrollBar;
    using CMainFrame::m_viewKey;
    using CMainFrame::m_viewMode;
    using CMainFrame::m_viewReloadThread;
    using CMainFrame::m_webCommands;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra = nullptr, AFX_CMDHANDLERINFO* pHandlerInfo = nullptr) override
    {
        if (nCode == CN_COMMAND && !pHandlerInfo)
            commands.push_back(nID);
        return CMainFrame::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

    std::vector<UINT> commands;
    CPictureEditor& m_editor = m_editorCommands.Editor();
    // The in-place rename's edit and whether it is in charge of the name.
    CFlatStyleEdit& m_renameEdit = m_renameCommands.Edit();
    BOOL IsRenameEdit(CWnd* wnd) const { return m_renameCommands.IsRenameEdit(wnd); }
};

class CommandsFrameFixture : public SettingsFixture {
public:
    static constexpr int kPatience = mlt::test::kPumpPatience;

    void SetUp() override
    {
        SettingsFixture::SetUp();
        CreateUiFont();
        RegisterBarDialogClass();
        LoadTabBitmaps();
        g_sortDirection = 1;
        g_viewLoaded = 1;
        g_lastFolder.Empty();
        g_showMode = 0;
        m_savedExtensions = std::exchange(g_pictureExtensions, {u".jpg"});
        CreateMainCatalog();
        ASSERT_EQ(1, g_mainCatalog->CreateSchemaAndOpenBlobs());
    }
    void TearDown() override
    {
        CloseFrame();
        ::unsetenv("MLT_MESSAGE_BOX_LOG");
        g_pictureExtensions = std::move(m_savedExtensions);
        g_thumbnailPanel.Reset(FALSE);
        DestroyMainCatalog();
        EmptyCatalogCaches();
        g_scannedPictureQueue.RemoveAll();
        g_thumbnailJobQueue.RemoveAll();
        g_pendingViewPictureIds.RemoveAll();
        g_selectedItems.clear();
        g_zoomSliderPos = 10;
        SettingsFixture::TearDown();
    }

    CCommandsTestFrame& Open()
    {
        m_frame = new CCommandsTestFrame; // the frame deletes itself with its window
        EXPECT_TRUE(m_frame->LoadFrame(125));
        m_frame->SetWindowPos(nullptr, 0, 0, 1000, 700, SWP_NOZORDER);
        m_frame->ShowWindow(SW_SHOW);
        g_mainWindow = m_frame->GetSafeHwnd();
        mlt::test::PumpFor(50);
        return *m_frame;
    }
    void CloseFrame()
    {
        if (m_frame && ::IsWindow(m_frame->GetSafeHwnd()))
            m_frame->DestroyWindow();
        m_frame = nullptr;
        g_mainWindow = nullptr;
    }

    void Command(UINT id) { m_frame->SendMessage(WM_COMMAND, id, 0); }

    // Closes the window as its close button does; true once the window is gone, false while it stays.
    bool Close()
    {
        const HWND window = m_frame->GetSafeHwnd();
        m_frame->SendMessage(WM_CLOSE);
        if (::IsWindow(window))
            return false;
        m_frame = nullptr;
        g_mainWindow = nullptr;
        return true;
    }

    // The left page chosen as its tab's click chooses it.
    void ShowPage(LeftPage page)
    {
        m_frame->m_leftTab.SelectPage(page);
        NMHDR change{m_frame->m_leftTab.GetSafeHwnd(), static_cast<UINT_PTR>(m_frame->m_leftTab.GetDlgCtrlID()),
            static_cast<UINT>(TCN_SELCHANGE)};
        m_frame->SendMessage(WM_NOTIFY, change.idFrom, reinterpret_cast<LPARAM>(&change));
        mlt::test::PumpFor(50);
    }

    // A folder of the picture folder with small JPEGs of those names.
    CString MakeFolder(const char16_t* folder, const std::vector<const char16_t*>& names)
    {
        const CString path = m_pictures.Path() + u"/" + folder;
        std::filesystem::create_directories(ToFsPath(path));
        CxImage picture(16, 12, 24, kImageTypeBmp);
        for (const char16_t* name : names)
            EXPECT_TRUE(picture.Save(WideToUtf8(path + u"/" + name).c_str(), kImageTypeJpg));
        return path;
    }

    // Shows the folder as the path box does, and waits until its list is loaded.
    bool ShowFolder(const CString& path)
    {
        CWnd* box = m_frame->GetDlgItem(729);
        if (!box)
            return false;
        box->SetWindowText(path);
        m_frame->SendMessage(WM_COMBO_ENTER, 0, 0);
        const CString shown = path + u"/";
        return mlt::test::PumpUntil([&] { return m_frame->m_viewKey == shown; }, kPatience) && ReloadEnds();
    }
    bool ReloadEnds()
    {
        return mlt::test::PumpUntil(
            [&] {
                const auto reload = m_frame->m_viewReloadThread;
                return g_viewLoaded == 1 && (!reload || !reload->IsRunning());
            },
            kPatience);
    }

    // The file names the catalogue holds for the folder's pictures, by picture id.
    std::vector<std::pair<int, std::string>> CataloguedNames(const CString& folder)
    {
        std::vector<std::pair<int, std::string>> names;
        const int folderId = g_mainCatalog->GetFolderIdByPath(folder + u"/");
        for (CSQLite3Cursor rows = g_mainCatalog->Query(
                 "select PIC_ID, PIC_FILENAME from PICTURE_INFO where PIC_DIR_ID = ? order by PIC_ID", {folderId});
             !rows.AtEnd(); rows.Step())
            names.emplace_back(rows.FieldInt(0), WideToUtf8(rows.FieldString(1)));
        return names;
    }

    // The screen point at the centre of the tree item's label, the item first scrolled into view as a user brings
    // it before aiming at it.
    static CPoint TreeItemScreenCentre(CTreeCtrl& tree, HTREEITEM item)
    {
        EXPECT_TRUE(tree.EnsureVisible(item));
        CRect label;
        EXPECT_TRUE(tree.GetItemRect(item, &label, TRUE));
        CPoint centre = label.CenterPoint();
        CRect client;
        tree.GetClientRect(&client);
        EXPECT_TRUE(client.PtInRect(centre)) << "the tree shows the item where the test aims";
        tree.ClientToScreen(&centre);
        return centre;
    }

    // Message boxes are written to a file rather than shown, and answer as closed without a choice.
    void LogMessageBoxes() { ::setenv("MLT_MESSAGE_BOX_LOG", WideToUtf8(m_messageLog).c_str(), 1); }
    std::vector<std::string> LoggedMessages() const { return mlt::gui::ReadMessageBoxLog(WideToUtf8(m_messageLog)); }
    void ForgetMessages() { std::filesystem::remove(ToFsPath(m_messageLog)); }

    CCommandsTestFrame* m_frame = nullptr;
    mlt::test::CTempFolder m_pictures;

private:
    std::vector<CString> m_savedExtensions;
    CString m_messageLog = m_pictures.File(u"messages.log");
};
