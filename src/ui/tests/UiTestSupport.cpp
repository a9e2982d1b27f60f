#include "UiTestSupport.h"

#include "AppState.h"
#include "DC.h"
#include "StringTable.h"
#include "UiFont.h"

#include <chrono>

namespace mlt::test {

void SetUpProgramLook()
{
    CreateUiFont();
    g_appTitle = LoadStringResource(57344);
}

CDialogAnswer::CDialogAnswer(UINT message, WPARAM wParam, LPARAM lParam, int delayMilliseconds)
{
    m_thread = std::thread([this, message, wParam, lParam, delayMilliseconds] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const HWND dialog = FindWindow(u"#32770", nullptr);
            if (dialog && IsWindowVisible(dialog)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMilliseconds));
                ::PostMessage(dialog, message, wParam, lParam);
                m_dialog = dialog;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

CDialogAnswer::~CDialogAnswer()
{
    m_thread.join();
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

} // namespace mlt::test
