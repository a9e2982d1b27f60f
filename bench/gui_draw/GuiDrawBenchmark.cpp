// A 1920 × 1080 page of 200 thumbnail cells, as the thumbnail browser draws it: each a 24-bit picture stretched
// into its box, a frame, a caption that ends in "..." when it is too long, and an alpha-blended highlight on
// the selected cells. Drawn through the window layer's DC (ours), and with plain QPainter calls (qpainter).

#include "BenchWindowSystem.h"
#include "DC.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPageWidth = 1920;
constexpr int kPageHeight = 1080;
constexpr int kColumns = 20;
// 1920 / 20 = 96 pixels. With 200 / 20 = 10 rows of 108 pixels the cells cover the page exactly,
// so these numbers have to change together.
constexpr int kCellWidth = kPageWidth / kColumns;
constexpr int kCellHeight = 108;
constexpr int kCells = 200;
// Twice the box in both directions, so each draw has to scale the picture down.
constexpr int kPictureWidth = 160;
constexpr int kPictureHeight = 120;
constexpr int kPictures = 8;
constexpr int kBoxLeft = 8;
constexpr int kBoxTop = 8;
constexpr int kBoxWidth = 80;
constexpr int kBoxHeight = 60;
constexpr int kCaptionTop = 74;
constexpr int kCaptionHeight = 20;
constexpr BYTE kHighlightAlpha = 96;
constexpr COLORREF kPage = RGB(249, 249, 249);
constexpr COLORREF kFrameLight = RGB(198, 198, 198);
constexpr COLORREF kFrameDark = RGB(120, 120, 120);
constexpr COLORREF kCaption = RGB(51, 51, 51);
constexpr COLORREF kHighlight = RGB(49, 106, 197);

QColor Colour(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// A 24-bit picture as the thumbnails keep theirs: a bottom-up device-independent bitmap.
struct Picture {
    BITMAPINFO info{};
    std::vector<BYTE> bits;
    QImage image; // the same pixels for the plain painter
};

// Writes one colour gradient into both the bitmap and the QImage, so that both ways of drawing get
// the same pixels. The seed shifts the channels, which makes the pictures differ.
Picture MakePicture(int seed)
{
    Picture picture;
    picture.info.bmiHeader
        = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kPictureWidth, kPictureHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // Rows of a device-independent bitmap are padded to a multiple of 4 bytes: 160 * 3 = 480 stays
    // 480, while a width of 161 would go from 483 to 484.
    const int stride = (kPictureWidth * 3 + 3) / 4 * 4;
    picture.bits.resize(static_cast<size_t>(stride) * kPictureHeight);
    picture.image = QImage(kPictureWidth, kPictureHeight, QImage::Format_RGB888);
    for (int y = 0; y < kPictureHeight; ++y) {
        // The bitmap is bottom-up, so picture row 0 goes to the last row in memory, 119 strides
        // in.
        BYTE* row = picture.bits.data() + static_cast<size_t>(stride) * (kPictureHeight - 1 - y);
        uchar* line = picture.image.scanLine(y);
        for (int x = 0; x < kPictureWidth; ++x) {
            // The mask wraps the shifted value: at x = 159 with seed 7, 253 + 217 = 470 becomes
            // 214.
            const auto red = static_cast<BYTE>((x * 255 / kPictureWidth + seed * 31) & 0xFF);
            const auto green = static_cast<BYTE>((y * 255 / kPictureHeight + seed * 17) & 0xFF);
            const auto blue = static_cast<BYTE>(((x + y) * 2 + seed * 53) & 0xFF);
            // The bitmap stores blue first, Format_RGB888 red first.
            row[x * 3] = blue;
            row[x * 3 + 1] = green;
            row[x * 3 + 2] = red;
            line[x * 3] = red;
            line[x * 3 + 1] = green;
            line[x * 3 + 2] = blue;
        }
    }
    return picture;
}

struct Cell {
    CString caption;
    int picture;
    bool selected;
};

struct Page {
    std::vector<Picture> pictures;
    std::vector<Cell> cells;

    Page()
    {
        for (int i = 0; i < kPictures; ++i)
            pictures.push_back(MakePicture(i));
        // The eleven Chinese characters of the third name take about 132 pixels at 12 pixels each,
        // against a caption width of 88, so those cells need the ellipsis.
        const char16_t* names[] = {u"IMG_%04d.jpg", u"海边日落_%d.jpg", u"一个很长很长的文件名字_%d.jpg", u"DSC%d.png"};
        for (int i = 0; i < kCells; ++i) {
            CString caption;
            caption.Format(names[i % 4], i);
            cells.push_back({caption, i % kPictures, i % 5 == 0});
        }
    }
};

const Page& ThePage()
{
    // Built at the first call and shared from then on. The benchmarks fetch it before their timed
    // loops, so building it is not measured.
    static const Page page;
    return page;
}

CRect CellRect(int index)
{
    // Cells run row by row: index 45 is column 5 of row 2, so its corner is at (480, 216).
    const int x = (index % kColumns) * kCellWidth;
    const int y = (index / kColumns) * kCellHeight;
    return CRect(x, y, x + kCellWidth, y + kCellHeight);
}

// The captions end in the frame's mark when one is given: text the layer has not shown before.
void DrawPageThroughTheLayer(CDC& dc, CDC& highlight, CBrush& selection, const Page& page, const CString& mark = {})
{
    dc.FillSolidRect(0, 0, kPageWidth, kPageHeight, kPage);
    dc.SetBkMode(TRANSPARENT);
    // COLORONCOLOR drops the surplus rows and columns instead of averaging them, which is close to
    // what QPainter does without its smooth transform hint.
    dc.SetStretchBltMode(COLORONCOLOR);
    for (int index = 0; index < kCells; ++index) {
        const Cell& cell = page.cells[static_cast<size_t>(index)];
        const Picture& picture = page.pictures[static_cast<size_t>(cell.picture)];
        const CRect box = CellRect(index);
        const int left = box.left + kBoxLeft;
        const int top = box.top + kBoxTop;
        StretchDIBits(dc, left, top, kBoxWidth, kBoxHeight, 0, 0, kPictureWidth, kPictureHeight, picture.bits.data(),
            &picture.info, DIB_RGB_COLORS, SRCCOPY);
        dc.Draw3dRect(left - 1, top - 1, kBoxWidth + 2, kBoxHeight + 2, kFrameLight, kFrameDark);
        dc.SetTextColor(kCaption);
        CRect caption(box.left + 4, box.top + kCaptionTop, box.right - 4, box.top + kCaptionTop + kCaptionHeight);
        dc.DrawText(mark.IsEmpty() ? cell.caption : cell.caption + mark, &caption,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (cell.selected) {
            // The one-pixel source is stretched over 92 × 104 pixels. The alpha format is 0, so
            // the constant alpha of 96 alone sets the mix, about 38% highlight.
            dc.AlphaBlend(box.left + 2, box.top + 2, box.Width() - 4, box.Height() - 4, &highlight, 0, 0, 1, 1,
                BLENDFUNCTION{AC_SRC_OVER, 0, kHighlightAlpha, 0});
            // Drawn after the blend, so the outline keeps the full highlight colour.
            CRect frame(box.left + 2, box.top + 2, box.right - 2, box.bottom - 2);
            dc.FrameRect(&frame, &selection);
        }
    }
}

void DrawPageWithQPainter(QPainter& painter, const QFont& font, const Page& page)
{
    painter.fillRect(QRect(0, 0, kPageWidth, kPageHeight), Colour(kPage));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    for (int index = 0; index < kCells; ++index) {
        const Cell& cell = page.cells[static_cast<size_t>(index)];
        const CRect box = CellRect(index);
        const QRect picture(box.left + kBoxLeft, box.top + kBoxTop, kBoxWidth, kBoxHeight);
        painter.drawImage(picture, page.pictures[static_cast<size_t>(cell.picture)].image);
        const QRect frame = picture.adjusted(-1, -1, 1, 1);
        // Four one-pixel strips stand in for Draw3dRect: the light top and left ones stop a pixel
        // short, which leaves the top right and bottom left corners to the dark ones.
        painter.fillRect(QRect(frame.left(), frame.top(), frame.width() - 1, 1), Colour(kFrameLight));
        painter.fillRect(QRect(frame.left(), frame.top(), 1, frame.height() - 1), Colour(kFrameLight));
        painter.fillRect(QRect(frame.right(), frame.top(), 1, frame.height()), Colour(kFrameDark));
        painter.fillRect(QRect(frame.left(), frame.bottom(), frame.width(), 1), Colour(kFrameDark));
        const QRect caption(box.left + 4, box.top + kCaptionTop, box.Width() - 8, kCaptionHeight);
        const QString text = QString::fromUtf16(cell.caption.GetString(), cell.caption.GetLength());
        painter.setPen(Colour(kCaption));
        // drawText does not shorten text by itself, so the caption is cut to the 88 pixels
        // beforehand.
        painter.drawText(caption, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, caption.width()));
        if (cell.selected) {
            const QRect area(box.left + 2, box.top + 2, box.Width() - 4, box.Height() - 4);
            // The same mix as the layer's constant alpha, 96 / 255. It has to go back to 1.0
            // before the outline, or that and the following cells would be drawn translucent.
            painter.setOpacity(kHighlightAlpha / 255.0);
            painter.fillRect(area, Colour(kHighlight));
            painter.setOpacity(1.0);
            painter.setPen(Colour(kHighlight));
            // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's
            // size, so it is shrunk by one to stay inside the area.
            painter.drawRect(area.adjusted(0, 0, -1, -1));
        }
    }
}

// The page drawn through the layer, each frame as a new page of captions (first sight) or as the page again.
void DrawThroughTheLayer(benchmark::State& state, bool firstSight)
{
    StartBenchWindowSystem("bench_gui_draw");
    const Page& page = ThePage();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap surface;
    surface.CreateCompatibleBitmap(&dc, kPageWidth, kPageHeight);
    CBitmap* oldSurface = dc.SelectObject(&surface);
    CFont font;
    // A negative height asks for the character height rather than the line height: 12 pixels, like
    // setPixelSize(12) in the QPainter version.
    font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体");
    CFont* oldFont = dc.SelectObject(&font);
    // The highlight: one pixel of its colour, stretched and blended over the cell.
    CDC highlight;
    highlight.CreateCompatibleDC(&dc);
    CBitmap pixel;
    pixel.CreateCompatibleBitmap(&dc, 1, 1);
    CBitmap* oldPixel = highlight.SelectObject(&pixel);
    highlight.FillSolidRect(0, 0, 1, 1, kHighlight);
    CBrush selection(kHighlight);
    // Static, because the library may call this function several times with different iteration
    // counts; starting again at 1 would bring back captions that the layer has already shown.
    static int frames = 0;
    for (auto _ : state) {
        CString mark;
        if (firstSight)
            mark.Format(u" %d", ++frames);
        DrawPageThroughTheLayer(dc, highlight, selection, page, mark);
        benchmark::DoNotOptimize(dc.GetPixel(kPageWidth / 2, kPageHeight / 2));
    }
    // The old objects go back in before the function returns: the bitmaps and the font are
    // destroyed ahead of their DCs, and must not be selected at that moment.
    highlight.SelectObject(oldPixel);
    dc.SelectObject(oldFont);
    dc.SelectObject(oldSurface);
}

void BM_ThumbnailPageOurs(benchmark::State& state)
{
    DrawThroughTheLayer(state, false);
}

void BM_ThumbnailPageOursFirstSight(benchmark::State& state)
{
    DrawThroughTheLayer(state, true);
}

void BM_ThumbnailPageQPainter(benchmark::State& state)
{
    StartBenchWindowSystem("bench_gui_draw");
    const Page& page = ThePage();
    QImage surface(kPageWidth, kPageHeight, QImage::Format_RGB32);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(12);
    for (auto _ : state) {
        // A new painter for each frame, so its setup counts in the time. It is ended before the
        // pixel is read, when the drawing is complete.
        QPainter painter(&surface);
        DrawPageWithQPainter(painter, font, page);
        painter.end();
        benchmark::DoNotOptimize(surface.pixel(kPageWidth / 2, kPageHeight / 2));
    }
}

} // namespace

// The three names share the prefix BM_ThumbnailPage, so one filter runs them side by side.
BENCHMARK(BM_ThumbnailPageOurs)->Name("BM_ThumbnailPage/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailPageOursFirstSight)->Name("BM_ThumbnailPage/ours_first_sight")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailPageQPainter)->Name("BM_ThumbnailPage/qpainter")->Unit(benchmark::kMillisecond);
