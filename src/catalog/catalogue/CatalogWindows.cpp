/*
 * Connects the catalogue with the windows through atomic pointers, which one thread may install
 * while workers read them. Calls to the main window made here go through GetCatalogMainWindow,
 * which also demands a living window. The other getters return the bare pointer, null when nothing
 * is installed.
 */
#include "CatalogWindows.h"

#include "StringTable.h"
#include "WindowMessages.h"

#include <atomic>

namespace {

std::atomic<ICatalogMainWindow*> s_mainWindow{nullptr};
std::atomic<ICatalogThumbnailPanel*> s_thumbnailPanel{nullptr};
std::atomic<ICatalogProgressPopup*> s_progressPopup{nullptr};
std::atomic<ICatalogFaceSearchProgress*> s_faceSearchProgress{nullptr};

} // namespace

void SetCatalogMainWindow(ICatalogMainWindow* mainWindow)
{
    s_mainWindow = mainWindow;
}

void SetCatalogThumbnailPanel(ICatalogThumbnailPanel* panel)
{
    s_thumbnailPanel = panel;
}

void SetCatalogProgressPopup(ICatalogProgressPopup* popup)
{
    s_progressPopup = popup;
}

ICatalogMainWindow* GetCatalogMainWindow()
{
    // The local copy keeps the null test, the handle check and the returned pointer on one and the
    // same object.
    ICatalogMainWindow* mainWindow = s_mainWindow;
    if (!mainWindow || !IsWindow(mainWindow->GetSafeHwnd()))
        return nullptr;
    return mainWindow;
}

ICatalogThumbnailPanel* GetCatalogThumbnailPanel()
{
    return s_thumbnailPanel;
}

ICatalogProgressPopup* GetCatalogProgressPopup()
{
    return s_progressPopup;
}

void PostToCatalogMainWindow(UINT message, WPARAM wParam)
{
    // Without a main window the message is dropped, not kept for later.
    if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow())
        PostMessage(mainWindow->GetSafeHwnd(), message, wParam, 0);
}

namespace {

constexpr UINT kCatalogueNotWritableText = 30140;

} // namespace

std::atomic<bool> g_catalogueNotWritableTold{false};

void TellCatalogueNotWritable()
{
    // exchange sets the flag and returns its old value in one step, so of several threads failing
    // at once a single one gets false and goes on.
    if (g_catalogueNotWritableTold.exchange(true))
        return;
    if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow())
        mainWindow->ShowMessageBox(LoadStringResource(kCatalogueNotWritableText));
}

void SetCatalogFaceSearchProgress(ICatalogFaceSearchProgress* progress)
{
    s_faceSearchProgress = progress;
}

ICatalogFaceSearchProgress* GetCatalogFaceSearchProgress()
{
    return s_faceSearchProgress;
}
