#include "Clipboard.h"

#include "WindowSystem.h"
#include "impl/QtConvert.h"

#include <QClipboard>
#include <QGuiApplication>
#include <mutex>

namespace {

std::mutex g_clipboardLock;
bool g_clipboardOpen = false;

bool IsOpen()
{
    std::lock_guard lock(g_clipboardLock);
    return g_clipboardOpen;
}

} // namespace

BOOL OpenClipboard(HWND /*owner*/)
{
    std::lock_guard lock(g_clipboardLock);
    if (g_clipboardOpen)
        return FALSE;
    g_clipboardOpen = true;
    return TRUE;
}

BOOL CloseClipboard()
{
    std::lock_guard lock(g_clipboardLock);
    const bool wasOpen = g_clipboardOpen;
    g_clipboardOpen = false;
    return wasOpen ? TRUE : FALSE;
}

BOOL EmptyClipboard()
{
    if (!IsOpen())
        return FALSE;
    return mlt::gui::RunOnUiThread([] { QGuiApplication::clipboard()->clear(); }) ? TRUE : FALSE;
}

BOOL SetClipboardText(const CString& text)
{
    if (!IsOpen())
        return FALSE;
    return mlt::gui::RunOnUiThread([&] { QGuiApplication::clipboard()->setText(mlt::gui::impl::ToQString(text)); })
        ? TRUE
        : FALSE;
}

CString GetClipboardText()
{
    return mlt::gui::CallOnUiThread([] { return mlt::gui::impl::FromQString(QGuiApplication::clipboard()->text()); });
}
