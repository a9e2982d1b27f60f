#include "GridCanvas.h"

#include "ResourceModule.h"
#include "ThumbDecorations.h"
#include "ThumbnailPanel.h"
#include "UiFont.h"
#include "WindowSystem.h"
#include "xImage.h"

#include <cstdlib>
#include <memory>
#include <string>

void OpenBenchWindowSystem()
{
    static const std::unique_ptr<CWindowSystem> system = [] {
        static int argc = 1;
        static char name[] = "mirelto_bench";
        static char* argv[] = {name, nullptr};
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        auto opened = std::make_unique<CWindowSystem>(argc, argv);
        AfxSetResourceHandle(&ProgramResourceModule());
        CreateUiFont();
        LoadThumbDecorations();
        return opened;
    }();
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
