/*
 * Holds the installed main window and thumbnail panel in atomic pointers, so they can be set and
 * read on different threads. Main window lookups also need a live window handle; the panel getter
 * returns what is installed, null included.
 */
#include "CatalogWindows.h"

#include "WindowMessages.h"

#include <atomic>

namespace {

std::atomic<ICatalogMainWindow*> s_mainWindow{nullptr};
std::atomic<ICatalogThumbnailPanel*> s_thumbnailPanel{nullptr};

} // namespace

void SetCatalogMainWindow(ICatalogMainWindow* mainWindow)
{
    s_mainWindow = mainWindow;
}

void SetCatalogThumbnailPanel(ICatalogThumbnailPanel* panel)
{
    s_thumbnailPanel = panel;
}

ICatalogMainWindow* GetCatalogMainWindow()
{
    // Loaded once, so the handle tested belongs to the pointer returned.
    ICatalogMainWindow* mainWindow = s_mainWindow;
    if (!mainWindow || !IsWindow(mainWindow->GetSafeHwnd()))
        return nullptr;
    return mainWindow;
}

ICatalogThumbnailPanel* GetCatalogThumbnailPanel()
{
    return s_thumbnailPanel;
}

void PostToCatalogMainWindow(UINT message)
{
    if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow())
        PostMessage(mainWindow->GetSafeHwnd(), message, 0, 0);
}
