#include "UiTestSupport.h"

#include "AppState.h"
#include "DC.h"
#include "MessageDlg.h"
#include "StringTable.h"
#include "Sync.h"
#include "UiFont.h"
#include "WindowSystem.h"

#include <chrono>

namespace mlt::test {

void SetUpProgramLook()
{
    CreateUiFont();
    g_appTitle = LoadStringResource(57344);
}

BEGIN_MESSAGE_MAP(CStandInMainWindow, CWnd)
ON_MESSAGE(WM_SHOW_MESSAGE_BOX, &CStandInMainWindow::OnShowMessageBox)
END_MESSAGE_MAP()

BOOL CStandInMainWindow::Create()
{
    return CreateEx(0, nullptr, u"main", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0);
}

LRESULT CStandInMainWindow::OnShowMessageBox(WPARAM wParam, LPARAM lParam)
{
    handlerThread = GetCurrentThreadId();
    // wParam carries the address of a CString, which must stay valid until this copy is made.
    const CString text = *reinterpret_cast<const CString*>(wParam);
    return RunMessageDlg(text, static_cast<UINT>(lParam));
}

CWindowImage BitmapPixels(UINT bitmapId)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId))
        return {};
    const CSize size = bitmap.GetBitmapDimension();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
    for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x) {
            const COLORREF c = dc.GetPixel(x, y);
            // COLORREF keeps red in its low byte, so the channels are reordered: 0x000000FF, pure
            // red, becomes 0xFFFF0000.
            pixels.push_back(0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
        }
    }
    dc.SelectObject(old);
    return CWindowImage(size.cx, size.cy, std::move(pixels));
}

bool ShowsBitmapPart(
    const CWindowImage& image, int left, int top, const CWindowImage& bitmap, int x, int y, int width, int height)
{
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            if (image.GetPixel(left + column, top + row) != bitmap.GetPixel(x + column, y + row))
                return false;
        }
    }
    return true;
}

CString ControlText(CWnd& window, int controlId)
{
    CString text;
    window.GetDlgItem(controlId)->GetWindowText(text);
    return text;
}

CDialogDriver::CDialogDriver(std::vector<PostedMessage> messages, std::function<void(CWnd&)> inspect,
    const char16_t* windowClass, std::function<void(HWND dialog)> furtherSteps)
    : m_thread([messages = std::move(messages), inspect = std::move(inspect), windowClass,
                   furtherSteps = std::move(furtherSteps)] {
          // A user acts on the dialog once the window system has activated it: the window is visible before
          // that, but the focus its initialisation chose reaches the control only with the activation.
          HWND dialog = nullptr;
          // There is no time limit: the test must open such a dialog, or the join in the
          // destructor does not return.
          while (
              !(dialog = FindWindow(windowClass, nullptr)) || !IsWindowVisible(dialog) || ::GetActiveWindow() != dialog)
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
          if (inspect)
              mlt::gui::CallOnUiThread([&] { inspect(*CWnd::FromHandle(dialog)); });
          // Posting does not wait for the handler. An id without a matching control falls back to
          // the dialog.
          for (const PostedMessage& posted : messages) {
              CWnd* control = posted.controlId ? CWnd::FromHandle(dialog)->GetDlgItem(posted.controlId) : nullptr;
              ::PostMessage(control ? control->GetSafeHwnd() : dialog, posted.message, posted.wParam, 0);
          }
          if (furtherSteps)
              furtherSteps(dialog);
      })
{}

CDialogDriver::~CDialogDriver()
{
    m_thread.join();
}

} // namespace mlt::test
