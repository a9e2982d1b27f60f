#include "GridCanvas.h"

#include "BenchWindowSystem.h"
#include "BenchmarkRun.h"
#include "ResourceModule.h"
#include "ThumbDecorations.h"
#include "ThumbnailPanel.h"
#include "UiFont.h"
#include "WindowSystem.h"
#include "xImage.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

// The window system of the process with what the benchmarks draw with. The program's font goes before the window
// system, as at the program's own exit: a font left to the font's global destructor would be freed after the
// toolkit's font engine closed.
class CBenchWindowSystem {
public:
    CBenchWindowSystem()
    {
        StartBenchWindowSystem("mirelto_bench");
        AfxSetResourceHandle(&ProgramResourceModule());
        CreateUiFont();
        LoadThumbDecorations();
    }
    CBenchWindowSystem(const CBenchWindowSystem&) = delete;
    CBenchWindowSystem& operator=(const CBenchWindowSystem&) = delete;
    ~CBenchWindowSystem() { g_uiFont.DeleteObject(); }
};

} // namespace

void OpenBenchWindowSystem()
{
    [[maybe_unused]] static const bool opened = (CBenchmarkRun::Keep(std::make_unique<CBenchWindowSystem>()), true);
}

bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        PumpWaitingMessages();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

CGridCanvas::CGridCanvas()
{
    dc.CreateCompatibleDC(nullptr);
    m_bitmap.CreateCompatibleBitmap(&dc, kWidth, kHeight);
    m_old = dc.SelectObject(&m_bitmap);
}

CGridCanvas::~CGridCanvas()
{
    dc.SelectObject(m_old);
}

int CGridCanvas::Paint(CThumbnailPanel& panel)
{
    RECT client{0, 0, kWidth, kHeight};
    dc.FillSolidRect(&client, RGB(249, 249, 249));
    return panel.DrawGrid(dc.GetSafeHdc(), &client);
}

void CGridCanvas::Save(const char* name)
{
    const char* folder = std::getenv("MLT_SCREENSHOT_DIR");
    if (!folder || !*folder)
        return;
    CxImage picture(kWidth, kHeight, 24, kImageTypeBmp);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            picture.SetPixelColor(x, kHeight - 1 - y, dc.GetPixel(x, y));
    }
    picture.Save((std::string(folder) + "/" + name + ".png").c_str(), kImageTypePng);
}
