// mlt_skin_gen <output folder>: draws the program's skin (caption strip, buttons, message pictures, the
// progress bar's segments, the busy animation, the start-up picture, the hand cursor and the download
// watermark, the thumbnail decorations, the main window's bars) and writes it as PNG, GIF and icon files for the
// resource compiler, with the transfer window's completion chime as a WAVE file. Everything is drawn from code, so
// the same build draws the same files. Bitmaps that the program copies opaquely are drawn over the background
// they will sit on; magenta RGB(255,0,255) marks the pixels of the caption caps that the program draws
// transparently.
// mlt_skin_gen --shipped <program folder>: draws the art frames and backgrounds that ship beside the program into
// its folders "PhotoFrame" and "Backgrounds", as JPEG files.

#include "ChimeWave.h"
#include "GifWriter.h"
#include "ShippedArt.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The skin's colours.
const QColor kDialogBack(249, 249, 249);
const QColor kMagenta(255, 0, 255);
const QColor kCaptionTop(0x4B, 0x52, 0x5C);
const QColor kCaptionBottom(0x2E, 0x33, 0x3A);
const QColor kCaptionHighlight(0x63, 0x6A, 0x75);
const QColor kAccent(0x2F, 0x6F, 0xC6);
const QColor kAccentLight(0x4A, 0x8B, 0xDF);
const QColor kAccentDark(0x25, 0x59, 0xA3);
const QColor kText(0x33, 0x3A, 0x42);
const QColor kWarm(0xE0, 0x9A, 0x2B);
const QColor kEditorPanelBack(245, 246, 250);
constexpr int kCaptionHeight = 28;
constexpr int kCapWidth = 12;
constexpr int kOkCancelWidth = 60;

QString g_outputFolder;
bool g_failed = false;

QFont SkinFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void Save(const QImage& image, const char* name)
{
    const QString path = g_outputFolder + '/' + QString::fromLatin1(name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "mlt_skin_gen: cannot write %s\n", qPrintable(path));
        g_failed = true;
    }
}

void SaveJpeg(const QImage& image, const char* name, int quality = 92)
{
    const QString path = g_outputFolder + '/' + QString::fromLatin1(name);
    if (!image.save(path, "JPG", quality)) {
        std::fprintf(stderr, "mlt_skin_gen: cannot write %s\n", qPrintable(path));
        g_failed = true;
    }
}

void SaveBytes(const std::string& bytes, const char* name)
{
    QFile file(g_outputFolder + '/' + QString::fromLatin1(name));
    if (!file.open(QIODevice::WriteOnly)
        || file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        std::fprintf(stderr, "mlt_skin_gen: cannot write %s\n", name);
        g_failed = true;
    }
}

QImage NewImage(int width, int height, const QColor& fill, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(fill);
    return image;
}

// A strip of equal frames, each drawn by draw(painter, frame rectangle, frame index).
QImage Strip(int frameWidth, int height, int frames, const QColor& back,
    const std::function<void(QPainter&, const QRectF&, int)>& draw)
{
    QImage image = NewImage(frameWidth * frames, height, back);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < frames; ++i)
        draw(painter, QRectF(i * frameWidth, 0, frameWidth, height), i);
    return image;
}

QLinearGradient CaptionGradient()
{
    QLinearGradient gradient(0, 0, 0, kCaptionHeight);
    gradient.setColorAt(0, kCaptionTop);
    gradient.setColorAt(1, kCaptionBottom);
    return gradient;
}

// The caption's body: gradient with a highlight line on top.
void PaintCaption(QPainter& painter, const QRectF& area)
{
    painter.fillRect(area, CaptionGradient());
    painter.fillRect(QRectF(area.left(), 1, area.width(), 1), kCaptionHighlight);
}

// A cap of the caption strip: the strip with its outer top corner rounded; magenta outside the corner.
QImage CaptionCap(bool left)
{
    QImage image = NewImage(kCapWidth, kCaptionHeight, kMagenta);
    QPainter painter(&image);
    const qreal r = 6;
    QPainterPath shape;
    if (left) {
        shape.moveTo(0, kCaptionHeight);
        shape.lineTo(0, r);
        shape.arcTo(0, 0, 2 * r, 2 * r, 180, -90);
        shape.lineTo(kCapWidth, 0);
        shape.lineTo(kCapWidth, kCaptionHeight);
    } else {
        shape.moveTo(0, kCaptionHeight);
        shape.lineTo(0, 0);
        shape.lineTo(kCapWidth - r, 0);
        shape.arcTo(kCapWidth - 2 * r, 0, 2 * r, 2 * r, 90, -90);
        shape.lineTo(kCapWidth, kCaptionHeight);
    }
    shape.closeSubpath();
    // Hard edges: anti-aliasing against magenta would leave pink fringes once the magenta is dropped.
    painter.setClipPath(shape);
    PaintCaption(painter, QRectF(0, 0, kCapWidth, kCaptionHeight));
    painter.setClipping(false);
    // The outermost column continues the dialog's dark outer border line below the caption.
    const int edge = left ? 0 : kCapWidth - 1;
    for (int y = static_cast<int>(r); y < kCaptionHeight; ++y)
        image.setPixelColor(edge, y, QColor(0x2A, 0x2E, 0x34));
    return image;
}

void DrawCross(QPainter& painter, const QPointF& centre, qreal half, const QColor& colour)
{
    painter.setPen(QPen(colour, 1.7, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
}

// The caption's close button, three frames 22 × 18, drawn over the caption rows it covers (6 to 23).
QImage CloseStrip()
{
    constexpr int width = 22, height = 18, top = 6;
    return Strip(width, height, 3, Qt::black, [&](QPainter& painter, const QRectF& frame, int state) {
        painter.save();
        painter.translate(0, -top);
        PaintCaption(painter, QRectF(frame.left(), top, width, height));
        painter.restore();
        const QRectF button = frame.adjusted(1.5, 0.5, -1.5, -0.5);
        if (state > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(state == 1 ? QColor(0xD0, 0x52, 0x4E) : QColor(0xA9, 0x3B, 0x37));
            painter.drawRoundedRect(button, 3, 3);
        }
        const QPointF centre = button.center() + QPointF(0, state == 2 ? 1 : 0);
        DrawCross(painter, centre, 3.6, state == 0 ? QColor(0xD5, 0xD9, 0xDE) : Qt::white);
    });
}

struct ButtonColours {
    QColor fill;
    QColor border;
    QColor text;
};

// A button's rounded body with its label in the middle, which sinks a pixel while pressed (state 2).
void PaintButtonBody(
    QPainter& painter, const QRectF& body, int state, const ButtonColours& colours, bool bold, const QString& label)
{
    painter.setPen(QPen(colours.border, 1));
    painter.setBrush(colours.fill);
    painter.drawRoundedRect(body, 3.5, 3.5);
    painter.setFont(SkinFont(12, bold));
    painter.setPen(colours.text);
    painter.drawText(body.translated(0, state == 2 ? 1 : 0), Qt::AlignCenter, label);
}

// A dialog button strip of three frames (normal, hover, pressed) with its label drawn in, over the background
// of the dialog it sits on.
// Frames: normal, hover, pressed, and with `frames` 4 a greyed disabled one.
QImage ButtonStrip(const QString& label, bool primary, int width = 68, int height = 24,
    const QColor& back = kDialogBack, int frames = 3)
{
    return Strip(width, height, frames, back, [&](QPainter& painter, const QRectF& frame, int state) {
        const QRectF body = frame.adjusted(1.5, 1.5, -1.5, -1.5);
        QColor fill, border, text;
        if (state == 3) {
            fill = QColor(0xF0, 0xF0, 0xF0);
            border = QColor(0xD0, 0xD0, 0xD0);
            text = QColor(0xA0, 0xA0, 0xA0);
        } else if (primary) {
            fill = state == 0 ? kAccent : state == 1 ? kAccentLight : kAccentDark;
            border = kAccentDark;
            text = Qt::white;
        } else {
            fill = state == 0 ? Qt::white : state == 1 ? QColor(0xEE, 0xF4, 0xFC) : QColor(0xDB, 0xE6, 0xF4);
            border = state == 0 ? QColor(0xC3, 0xC9, 0xD1) : QColor(0x8D, 0xAF, 0xDD);
            text = kText;
        }
        // A soft shadow under the resting button.
        if (state != 2) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 22));
            painter.drawRoundedRect(body.translated(0, 1), 3.5, 3.5);
        }
        PaintButtonBody(painter, body, state, {fill, border, text}, primary, label);
    });
}

// A 32 × 32 message picture: a disc with a sign, over the dialog's background.
QImage MessagePicture(const QColor& disc, const std::function<void(QPainter&)>& sign)
{
    QImage image = NewImage(32, 32, kDialogBack);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 25));
    painter.drawEllipse(QRectF(2, 3, 28, 28));
    QLinearGradient shade(0, 2, 0, 30);
    shade.setColorAt(0, disc.lighter(118));
    shade.setColorAt(1, disc);
    painter.setBrush(shade);
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    sign(painter);
    return image;
}

QImage InformationPicture()
{
    return MessagePicture(kAccent, [](QPainter& painter) {
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(14, 7.5, 4, 4));
        painter.drawRoundedRect(QRectF(14, 13, 4, 12), 1.5, 1.5);
    });
}

QImage QuestionPicture()
{
    return MessagePicture(kWarm, [](QPainter& painter) {
        painter.setPen(Qt::white);
        painter.setFont(SkinFont(22, true));
        painter.drawText(QRectF(2, 1, 28, 28), Qt::AlignCenter, QStringLiteral("?"));
    });
}

// The progress bar's nine segments of 10 × 16: left cap, track before the bar, bar start, middle mark, bar
// body, bar end, track after the bar, empty track, right cap.
QImage SegmentStrip()
{
    constexpr int a = 10, h = 16;
    QImage image = NewImage(9 * a, h, kDialogBack);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF groove(0, 3.5, a, 9);
    const auto track = [&](int segment, bool roundLeft, bool roundRight) {
        const qreal x = segment * a;
        QPainterPath path;
        const QRectF r = groove.translated(x, 0).adjusted(roundLeft ? 1 : 0, 0, roundRight ? -1 : 0, 0);
        path.addRoundedRect(r.adjusted(roundLeft ? 0 : -8, 0, roundRight ? 0 : 8, 0), 4.5, 4.5);
        painter.save();
        painter.setClipRect(QRectF(x, 0, a, h));
        painter.setPen(QPen(QColor(0xCF, 0xD4, 0xDA), 1));
        painter.setBrush(QColor(0xE7, 0xEA, 0xEE));
        painter.drawPath(path);
        painter.restore();
    };
    const auto bar = [&](int segment, bool roundLeft, bool roundRight) {
        const qreal x = segment * a;
        QLinearGradient fill(0, 2, 0, 14);
        fill.setColorAt(0, kAccentLight);
        fill.setColorAt(1, kAccentDark);
        QPainterPath path;
        const QRectF r(x + (roundLeft ? 1 : -8), 2.5, a + (roundLeft ? -1 : 8) + (roundRight ? -1 : 8), 11);
        path.addRoundedRect(r, 5.5, 5.5);
        painter.save();
        painter.setClipRect(QRectF(x, 0, a, h));
        painter.setPen(QPen(kAccentDark, 1));
        painter.setBrush(fill);
        painter.drawPath(path);
        painter.setPen(QPen(QColor(255, 255, 255, 70), 1));
        painter.drawLine(QPointF(x + (roundLeft ? 5 : 0), 4), QPointF(x + a - (roundRight ? 5 : 0), 4));
        painter.restore();
    };
    track(0, true, false);
    track(1, false, false);
    track(2, true, false);
    bar(2, true, false);
    bar(3, false, false);
    painter.setPen(QPen(QColor(255, 255, 255, 150), 1));
    painter.drawLine(QPointF(3 * a + 3.5, 6), QPointF(3 * a + 3.5, 11));
    painter.drawLine(QPointF(3 * a + 6.5, 6), QPointF(3 * a + 6.5, 11));
    bar(4, false, false);
    track(5, false, true);
    bar(5, false, true);
    track(6, false, false);
    track(7, false, false);
    track(8, false, true);
    return image;
}

// A looping animation in one colour over a background: draw(painter, frame) paints each frame's coverage in grey
// (white full colour) on black, and the grey maps to a 64-step palette from the background to the colour.
std::string CoverageAnimation(int size, int frames, int delayCentiseconds, const QColor& back, const QColor& ink,
    const std::function<void(QPainter&, int frame)>& draw)
{
    constexpr int levels = 64;
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < levels; ++i) {
        const double t = i / double(levels - 1);
        const auto mix
            = [t](int from, int to) { return static_cast<std::uint32_t>(std::lround(from + (to - from) * t)); };
        palette.push_back(
            (mix(back.red(), ink.red()) << 16) | (mix(back.green(), ink.green()) << 8) | mix(back.blue(), ink.blue()));
    }
    std::vector<mlt::skin::GifFrame> gif;
    for (int f = 0; f < frames; ++f) {
        QImage mask(size, size, QImage::Format_Grayscale8);
        mask.fill(0);
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, f);
        painter.end();
        mlt::skin::GifFrame frame;
        frame.delayCentiseconds = delayCentiseconds;
        for (int y = 0; y < size; ++y) {
            const uchar* row = mask.constScanLine(y);
            for (int x = 0; x < size; ++x)
                frame.indices.push_back(static_cast<std::uint8_t>(row[x] * (levels - 1) / 255));
        }
        gif.push_back(std::move(frame));
    }
    return mlt::skin::WriteGif(size, size, palette, gif);
}

// Frame `f` of twelve of dots turning on a circle of the orbit's radius around the middle, as coverage: the
// dot of the frame full, the ones before it fading.
void DrawTurningDots(QPainter& painter, int f, double middleX, double middleY, double orbit, double dotRadius)
{
    painter.setPen(Qt::NoPen);
    for (int dot = 0; dot < 12; ++dot) {
        const int age = (f - dot + 12) % 12;
        const double angle = dot * M_PI / 6 - M_PI / 2;
        const int strength = std::max(40, 255 - age * 22);
        painter.setBrush(QColor(strength, strength, strength));
        painter.drawEllipse(
            QPointF(middleX + orbit * std::cos(angle), middleY + orbit * std::sin(angle)), dotRadius, dotRadius);
    }
}

// Twelve dots turning on white in twelve frames, on a circle of the orbit's radius around the middle.
std::string TurningDots(int size, double orbit, double dotRadius)
{
    return CoverageAnimation(size, 12, 8, Qt::white, kAccent,
        [=](QPainter& painter, int f) { DrawTurningDots(painter, f, size / 2.0, size / 2.0, orbit, dotRadius); });
}

// The busy popup's animation, 40 × 40.
std::string BusyAnimation()
{
    return TurningDots(40, 14, 3.2);
}

// The login panel's banner over the sign-in form, 200 × 60: the service's name on a blue band.
QImage LoginBanner()
{
    constexpr int width = 200, height = 60;
    QImage image = NewImage(width, height, kDialogBack);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient band(0, 0, 0, height);
    band.setColorAt(0, QColor(0x3B, 0x82, 0xD6));
    band.setColorAt(1, QColor(0x1D, 0x55, 0xA3));
    painter.fillRect(QRectF(0, 0, width, height - 4), band);
    painter.setPen(Qt::white);
    painter.setFont(SkinFont(18, true));
    painter.drawText(QRectF(12, 6, width - 24, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Mirelto"));
    painter.setFont(SkinFont(12, false));
    painter.drawText(QRectF(12, 30, width - 24, 20), Qt::AlignLeft | Qt::AlignVCenter,
        QString::fromUtf8("\u7F51\u7EDC\u76F8\u518C")); // 网络相册
    return image;
}

// The left panel's bottom band, 200 × 67: its first column is stretched over the rest of the band, so only the
// vertical shading runs through it; a picture frame and the program's name sit right of it.
QImage PanelBottomBand()
{
    constexpr int width = 200, height = 67;
    QImage image = NewImage(width, height, kDialogBack);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient band(0, 0, 0, height);
    band.setColorAt(0, QColor(0xEA, 0xED, 0xF4));
    band.setColorAt(1, QColor(0xC9, 0xD5, 0xE8));
    painter.fillRect(QRectF(0, 0, width, height), band);
    painter.setPen(QColor(0xA9, 0xB8, 0xD0));
    painter.drawLine(QPointF(0, 0.5), QPointF(width, 0.5));
    // A small photograph.
    const QRectF photo(14, 20, 30, 24);
    painter.setPen(QPen(QColor(0x5A, 0x78, 0xA8), 1.5));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(photo, 2, 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3B, 0x82, 0xD6));
    painter.drawPolygon(
        QPolygonF({QPointF(17, 41), QPointF(27, 30), QPointF(34, 37), QPointF(37, 34), QPointF(41, 41)}));
    painter.setBrush(QColor(0xF2, 0xB8, 0x3A));
    painter.drawEllipse(QPointF(36, 27), 2.5, 2.5);
    painter.setPen(QColor(0x1D, 0x55, 0xA3));
    painter.setFont(SkinFont(14, true));
    painter.drawText(QRectF(52, 16, width - 60, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Mirelto"));
    painter.setPen(QColor(0x5A, 0x6B, 0x85));
    painter.setFont(SkinFont(12, false));
    painter.drawText(QRectF(52, 36, width - 60, 16), Qt::AlignLeft | Qt::AlignVCenter,
        QString::fromUtf8("\u56FE\u7247\u7BA1\u7406\u4E13\u5BB6")); // 图片管理专家
    return image;
}

// A landscape in a picture: a sun `sunInset` in from the picture's top right, and green hills over its bottom
// whose three turning points are given in from its bottom left.
void DrawSunAndHills(QPainter& painter, const QRectF& picture, QPointF sunInset, qreal sunRadius,
    const std::array<QPointF, 3>& hillsInset)
{
    painter.setBrush(QColor(0xF6, 0xC3, 0x4A));
    painter.drawEllipse(QPointF(picture.right() - sunInset.x(), picture.top() + sunInset.y()), sunRadius, sunRadius);
    QPainterPath hills;
    hills.moveTo(picture.bottomLeft());
    for (const QPointF& turn : hillsInset)
        hills.lineTo(picture.left() + turn.x(), picture.bottom() - turn.y());
    hills.lineTo(picture.right(), picture.bottom());
    hills.closeSubpath();
    painter.setBrush(QColor(0x3E, 0x8E, 0x63));
    painter.drawPath(hills);
}

// The start-up picture, filling the notice window.
QImage NoticePicture(int width, int height)
{
    QImage image = NewImage(width, height, Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient back(0, 0, width, height);
    back.setColorAt(0, QColor(0xF4, 0xF7, 0xFB));
    back.setColorAt(1, QColor(0xDD, 0xE7, 0xF4));
    painter.fillRect(image.rect(), back);
    // Three photographs fanned out.
    const QPointF pile(width * 0.24, height * 0.5);
    for (int i = 0; i < 3; ++i) {
        painter.save();
        painter.translate(pile);
        painter.rotate(-14 + i * 12);
        const QRectF photo(-42, -32, 84, 64);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 30));
        painter.drawRoundedRect(photo.translated(2, 3), 3, 3);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(photo, 3, 3);
        QLinearGradient sky(0, -26, 0, 20);
        sky.setColorAt(0, i == 2 ? kAccentLight : QColor(0x9F, 0xC0, 0xE8));
        sky.setColorAt(1, i == 2 ? QColor(0xBF, 0xDA, 0xF7) : QColor(0xD6, 0xE3, 0xF3));
        const QRectF picture = photo.adjusted(5, 5, -5, -12);
        painter.fillRect(picture, sky);
        if (i == 2) {
            DrawSunAndHills(painter, picture, {14, 12}, 6, {{{22, 20}, {40, 8}, {54, 24}}});
        }
        painter.restore();
    }
    painter.setPen(QColor(0x22, 0x2B, 0x36));
    painter.setFont(SkinFont(40, true));
    const qreal textLeft = width * 0.46;
    painter.drawText(QRectF(textLeft, height * 0.22, width - textLeft, 52), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Mirelto"));
    painter.setPen(kAccent);
    painter.setFont(SkinFont(17, false));
    painter.drawText(QRectF(textLeft + 2, height * 0.22 + 54, width - textLeft, 26), Qt::AlignLeft | Qt::AlignVCenter,
        QString::fromUtf8("\u56FE\u7247\u7BA1\u7406\u4E13\u5BB6")); // 图片管理专家
    painter.setPen(QColor(0x6B, 0x76, 0x82));
    painter.setFont(SkinFont(12, false));
    painter.drawText(QRectF(textLeft + 2, height - 40, width - textLeft - 12, 20), Qt::AlignLeft | Qt::AlignVCenter,
        QString::fromUtf8("\u6B63\u5728\u542F\u52A8\u2026")); // 正在启动…
    painter.fillRect(QRectF(textLeft + 2, height * 0.22 + 84, 46, 3), kAccent);
    return image;
}

// The mark stamped onto downloaded pictures: the program's name beside a small photograph, white with a dark
// outline so that it reads on light and dark pictures, on a transparent ground.
QImage DownloadWatermark()
{
    QImage image(112, 28, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen outline(QColor(0, 0, 0, 160), 2);
    painter.setPen(outline);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(3, 5, 24, 18), 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    QPainterPath hills;
    hills.moveTo(6, 20);
    hills.lineTo(12, 13);
    hills.lineTo(17, 18);
    hills.lineTo(20, 15);
    hills.lineTo(24, 20);
    hills.closeSubpath();
    painter.drawPath(hills);
    painter.setBrush(kWarm);
    painter.drawEllipse(QPointF(20, 10), 2.2, 2.2);
    QPainterPath name;
    name.addText(QPointF(33, 21), SkinFont(16, true), QStringLiteral("Mirelto"));
    painter.strokePath(name, outline);
    painter.fillPath(name, Qt::white);
    return image;
}

// A 32 × 32 cursor with alpha: the hand's outline in black, filled white; the creases drawn over it.
QImage HandShapeCursor(QPainterPath hand, const std::vector<QLineF>& creases = {})
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    hand.setFillRule(Qt::WindingFill);
    painter.setPen(QPen(Qt::black, 1.2));
    painter.setBrush(Qt::white);
    painter.drawPath(hand.simplified());
    painter.setPen(QPen(Qt::black, 0.9));
    for (const QLineF& crease : creases)
        painter.drawLine(crease);
    return image;
}

// The hand cursor; its hot spot is the finger tip at (9, 1).
QImage HandCursor()
{
    QPainterPath hand;
    hand.addRoundedRect(QRectF(7, 1, 5, 15), 2.5, 2.5); // finger
    hand.addRoundedRect(QRectF(12, 8, 4.5, 9), 2.2, 2.2); // knuckles
    hand.addRoundedRect(QRectF(16.5, 9, 4.5, 8.5), 2.2, 2.2);
    hand.addRoundedRect(QRectF(21, 10, 4, 8), 2, 2);
    hand.addRoundedRect(QRectF(7, 12, 18, 12), 4, 4); // palm
    hand.addRoundedRect(QRectF(2.5, 11, 5.5, 8), 2.5, 2.5); // thumb
    return HandShapeCursor(hand);
}

// The grabbing hand of a dragged picture: a fist seen from above, its hot spot in the palm at (15, 15).
QImage GrabCursor()
{
    QPainterPath fist;
    std::vector<QLineF> creases;
    for (int finger = 0; finger < 4; ++finger) {
        fist.addRoundedRect(QRectF(8.5 + 4.2 * finger, 7, 4.4, 7), 2.2, 2.2); // bent fingers
        if (finger > 0)
            creases.emplace_back(8.5 + 4.2 * finger, 8.5, 8.5 + 4.2 * finger, 12.5);
    }
    fist.addRoundedRect(QRectF(7.5, 10, 18, 13), 4.5, 4.5); // palm
    fist.addRoundedRect(QRectF(4, 13, 6, 6), 3, 3); // thumb folded in
    return HandShapeCursor(fist, creases);
}

// Tree skin. Row bands are 22 pixels high; their first and last five columns are the rounded caps of the date
// tree's band, column 5 the stretched middle. Buttons and check boxes are drawn with SRCAND, so white is clear.
constexpr int kTreeRowHeight = 22;

// The plate behind a web thumbnail's 90-pixel square, on the web views' background: the square sits 6 pixels
// in from the left and 5 from the top.
QImage WebThumbnailMark(const QColor& fill, const QColor& edge)
{
    QImage image = NewImage(102, 101, QColor(234, 237, 244));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, 101);
    gradient.setColorAt(0, fill.lighter(104));
    gradient.setColorAt(1, fill);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 101, 100), 5, 5);
    return image;
}

// The picture a web thumbnail shows until its download arrives: a pale 90-pixel square with a landscape glyph
// and a downward arrow.
QImage WebDownloadPlaceholder()
{
    QImage image = NewImage(90, 90, QColor(238, 241, 247));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(150, 162, 184);
    painter.setPen(QPen(ink, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(17, 14, 56, 42), 4, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(31, 26), 5, 5);
    QPolygonF hills;
    hills << QPointF(20, 53) << QPointF(38, 34) << QPointF(50, 45) << QPointF(58, 38) << QPointF(70, 53);
    painter.drawPolygon(hills);
    QPolygonF arrow;
    arrow << QPointF(40, 60) << QPointF(50, 60) << QPointF(50, 68) << QPointF(57, 68) << QPointF(45, 80)
          << QPointF(33, 68) << QPointF(40, 68);
    painter.setBrush(QColor(0x2F, 0x7D, 0xD1));
    painter.drawPolygon(arrow);
    return image;
}

QImage RowBand(const QColor& fill, const QColor& edge)
{
    QImage image = NewImage(16, kTreeRowHeight, Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, kTreeRowHeight);
    gradient.setColorAt(0, fill.lighter(106));
    gradient.setColorAt(1, fill);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, kTreeRowHeight - 1), 4, 4);
    return image;
}

QImage ExpandButton(bool expanded)
{
    QImage image = NewImage(11, kTreeRowHeight, Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    if (expanded) {
        arrow.moveTo(1.5, 8.5);
        arrow.lineTo(9.5, 8.5);
        arrow.lineTo(5.5, 13.5);
    } else {
        arrow.moveTo(3.5, 6.5);
        arrow.lineTo(8.5, 11);
        arrow.lineTo(3.5, 15.5);
    }
    arrow.closeSubpath();
    painter.fillPath(arrow, expanded ? kText : QColor(0x8A, 0x93, 0x9E));
    return image;
}

QImage CheckBox(bool checked)
{
    QImage image = NewImage(13, kTreeRowHeight, Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, 4.5, 12, 12);
    painter.setPen(QPen(checked ? kAccentDark : QColor(0x8A, 0x93, 0x9E), 1));
    painter.setBrush(checked ? kAccent : QColor(Qt::white));
    painter.drawRoundedRect(box, 2, 2);
    if (checked) {
        painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(3.5, 10.5), QPointF(5.8, 13), QPointF(9.8, 7.5)}));
    }
    return image;
}

// Sixteen-pixel pictures of a folder tree on white: folder, open folder, unreadable folder, disk, home, removable
// medium, the computer.
QImage FolderPictures()
{
    const QColor folder(0xF2, 0xC1, 0x4E);
    const QColor folderDark(0xC8, 0x93, 0x1E);
    return Strip(16, 16, 7, Qt::white, [&](QPainter& painter, const QRectF& frame, int index) {
        painter.save();
        painter.translate(frame.topLeft());
        painter.setPen(QPen(folderDark, 1));
        const auto drawFolder = [&](const QColor& body) {
            painter.setBrush(body.darker(108));
            painter.drawRoundedRect(QRectF(1.5, 2.5, 6, 3), 1, 1);
            painter.setBrush(body);
            painter.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1, 1);
        };
        switch (index) {
        case 0:
            drawFolder(folder);
            break;
        case 1:
            drawFolder(folder.darker(110));
            painter.setBrush(folder.lighter(112));
            painter.drawPolygon(
                QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
            break;
        case 2:
            drawFolder(QColor(0xC9, 0xCD, 0xD2));
            painter.setPen(QPen(QColor(0xC0, 0x39, 0x2B), 1.6));
            painter.drawLine(QPointF(5.5, 6.5), QPointF(11.5, 12.5));
            painter.drawLine(QPointF(11.5, 6.5), QPointF(5.5, 12.5));
            break;
        case 3:
        case 5:
            painter.setPen(QPen(QColor(0x5A, 0x63, 0x6E), 1));
            painter.setBrush(index == 3 ? QColor(0xB8, 0xC0, 0xCA) : QColor(0xE0, 0xA8, 0x3A));
            painter.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.5, 1.5);
            painter.setBrush(QColor(0x3C, 0xC0, 0x5A));
            painter.drawEllipse(QRectF(11, 7.5, 2, 2));
            break;
        case 4:
            painter.setPen(QPen(kAccentDark, 1));
            painter.setBrush(kAccentLight);
            painter.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(14.5, 7.5), QPointF(12.5, 7.5), QPointF(12.5, 14.5),
                QPointF(3.5, 14.5), QPointF(3.5, 7.5), QPointF(1.5, 7.5)}));
            painter.setBrush(Qt::white);
            painter.drawRect(QRectF(6.5, 9.5, 3, 5));
            break;
        default:
            painter.setPen(QPen(QColor(0x3B, 0x42, 0x4A), 1));
            painter.setBrush(QColor(0x6C, 0xA6, 0xE8));
            painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 9), 1, 1);
            painter.setBrush(QColor(0x3B, 0x42, 0x4A));
            painter.drawRect(QRectF(5.5, 12.5, 5, 2));
            break;
        }
        painter.restore();
    });
}

// State pictures of a check-box tree, index 0 unused: unchecked, checked, partly checked.
QImage CheckStates()
{
    return Strip(16, 16, 4, Qt::white, [](QPainter& painter, const QRectF& frame, int index) {
        if (index == 0)
            return;
        const QRectF box = QRectF(frame.left() + 2.5, frame.top() + 2.5, 11, 11);
        painter.setPen(QPen(index == 1 ? QColor(0x8A, 0x93, 0x9E) : kAccentDark, 1));
        painter.setBrush(index == 2 ? kAccent : QColor(Qt::white));
        painter.drawRoundedRect(box, 2, 2);
        if (index == 2) {
            painter.setPen(QPen(Qt::white, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(QPolygonF({box.topLeft() + QPointF(2.5, 5.5), box.topLeft() + QPointF(4.7, 8),
                box.topLeft() + QPointF(8.7, 2.8)}));
        } else if (index == 3) {
            painter.fillRect(box.adjusted(3, 3, -3, -3), kAccent);
        }
    });
}

// The search box's frame: a white field with a rounded border and a magnifier at its right end.
QImage SearchBoxFrame()
{
    QImage image = NewImage(200, 24, kDialogBack);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x9C, 0xB4, 0xD8), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 199, 23), 3, 3);
    painter.setPen(QPen(kText, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(181, 6, 8, 8));
    painter.drawLine(QPointF(188, 13), QPointF(192, 17));
    return image;
}

// A slider's channel: a sunken rounded track across the middle at the height of the thumb's centre.
QImage SliderChannel(int width, int height, int centreY, const QColor& back = kDialogBack)
{
    QImage image = NewImage(width, height, back);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(4, centreY - 2, width - 8, 4);
    painter.setPen(QPen(QColor(0xA9, 0xB3, 0xC0), 1));
    painter.setBrush(QColor(0xDD, 0xE2, 0xE8));
    painter.drawRoundedRect(track, 2, 2);
    return image;
}

// The slider's thumb, 12 × 12 on magenta: a blue disc with a light rim.
QImage SliderThumb()
{
    QImage image = NewImage(12, 12, kMagenta);
    QPainter painter(&image);
    painter.setPen(QPen(kAccentDark, 1));
    painter.setBrush(kAccentLight);
    painter.drawEllipse(QRectF(0.5, 0.5, 10.5, 10.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(4, 4, 4, 4));
    return image;
}

// The name list's hot row: three frames of 36 × 24 (delete button under the mouse, delete button, plain band);
// column 14 of each is the band alone.
QImage NameRowStrip()
{
    return Strip(36, 24, 3, QColor(0xDC, 0xE9, 0xF8), [](QPainter& painter, const QRectF& frame, int state) {
        painter.fillRect(QRectF(frame.left(), 0, frame.width(), 1), QColor(0xB8, 0xD0, 0xEE));
        painter.fillRect(QRectF(frame.left(), 23, frame.width(), 1), QColor(0xB8, 0xD0, 0xEE));
        if (state == 2)
            return;
        const QRectF button(frame.left() + 18, 5, 14, 14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(state == 0 ? QColor(0xD9, 0x4B, 0x3C) : QColor(0xA6, 0xB2, 0xC2));
        painter.drawEllipse(button);
        DrawCross(painter, button.center(), 3, Qt::white);
    });
}

// A 16 × 16 person on magenta: head and shoulders.
QImage PersonIcon()
{
    QImage image = NewImage(16, 16, kMagenta);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    painter.drawEllipse(QRectF(5, 1, 6, 6));
    painter.drawRoundedRect(QRectF(2, 8, 12, 8), 4, 4);
    return image;
}

// The thumbnail cells' web marks, 10 × 11 on white (drawn with white transparent, so no smoothing): an arrow
// up into a cloud for a picture uploaded to a web album, an arrow down out of it for one imported from there.
void PaintWebMark(QPainter& painter, int left, bool upload)
{
    const QColor colour = upload ? kAccent : QColor(0x2E, 0x8B, 0x3E);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRect(left + 1, 0, 8, 2);
    const int shaftTop = upload ? 6 : 3;
    painter.drawRect(left + 4, shaftTop, 2, 5);
    const int tip = upload ? 2 : 10;
    painter.drawPolygon(QPolygon({QPoint(left + 5, tip), QPoint(left + 1, 6), QPoint(left + 9, 6)}));
}

QImage WebMark(bool upload)
{
    QImage image = NewImage(10, 11, Qt::white);
    QPainter painter(&image);
    PaintWebMark(painter, 0, upload);
    return image;
}

QImage WebMarkBoth()
{
    QImage image = NewImage(20, 11, Qt::white);
    QPainter painter(&image);
    PaintWebMark(painter, 0, true);
    PaintWebMark(painter, 10, false);
    return image;
}

// The first-run prompt's picture, 32 × 32: a face in a focus frame.
QImage FaceRecognitionPicture()
{
    QImage image = NewImage(32, 32, kDialogBack);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF3, 0xC9, 0x9B));
    painter.drawEllipse(QRectF(8, 6, 16, 20));
    painter.setBrush(kText);
    painter.drawEllipse(QRectF(12, 13, 2.5, 2.5));
    painter.drawEllipse(QRectF(17.5, 13, 2.5, 2.5));
    painter.setPen(QPen(kText, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(12.5, 15, 7, 6), 200 * 16, 140 * 16);
    painter.setPen(QPen(kAccent, 2));
    for (const QPointF& corner : {QPointF(2, 2), QPointF(30, 2), QPointF(2, 30), QPointF(30, 30)}) {
        const qreal dx = corner.x() < 16 ? 6 : -6;
        const qreal dy = corner.y() < 16 ? 6 : -6;
        painter.drawLine(corner, corner + QPointF(dx, 0));
        painter.drawLine(corner, corner + QPointF(0, dy));
    }
    return image;
}

// The arrow before a link, 16 × 16.
QImage LinkArrow()
{
    QImage image = NewImage(16, 16, kDialogBack);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(22, 86, 176));
    painter.drawEllipse(QRectF(1, 1, 14, 14));
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygonF({QPointF(6, 4.5), QPointF(11, 8), QPointF(6, 11.5)}));
    return image;
}

// The main window's bars: the collapsible bar at the bottom, the horizontal splitter with a pane caption and
// the side splitters.
constexpr int kBottomBarHeight = 21;
constexpr int kPaneCaptionHeight = 24;
const QColor kSideSplitterFill(205, 205, 205);
const QColor kBarMark(0x5E, 0x66, 0x71);

// A light band shaded from top to bottom with a dark line along one edge (top or bottom) and a light line inside.
QImage ShadedBand(int width, int height, const QColor& top, const QColor& bottom, bool edgeAtTop)
{
    QImage image = NewImage(width, height, top);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(QRect(0, 0, width, height), gradient);
    const int edge = edgeAtTop ? 0 : height - 1;
    const int inner = edgeAtTop ? 1 : 0;
    painter.fillRect(QRect(0, edge, width, 1), QColor(0xB4, 0xBA, 0xC2));
    painter.fillRect(QRect(0, inner, width, 1), QColor(0xFF, 0xFF, 0xFF, 0xB0));
    return image;
}

QImage BottomBarBand(int width)
{
    return ShadedBand(width, kBottomBarHeight, QColor(0xF5, 0xF6, 0xF8), QColor(0xDE, 0xE1, 0xE5), true);
}

// The collapsible bar's arrow, 23 pixels wide on the bar's band: down while the panel below is open (a click
// folds it), up while it is folded.
QImage BottomBarArrow(bool pointsDown)
{
    QImage image = BottomBarBand(23);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kBarMark, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal middle = kBottomBarHeight / 2.0 + 0.5;
    const qreal reach = pointsDown ? 2.5 : -2.5;
    for (const qreal offset : {-2.5, 1.5}) {
        const qreal y = middle + (pointsDown ? offset : -offset) - reach / 2;
        painter.drawPolyline(QPolygonF({QPointF(7, y), QPointF(11.5, y + reach), QPointF(16, y)}));
    }
    return image;
}

QImage PaneCaptionBand(int width)
{
    return ShadedBand(width, kPaneCaptionHeight, QColor(0xEE, 0xF0, 0xF3), QColor(0xD3, 0xD8, 0xDE), false);
}

// The horizontal splitter's grip, 18 pixels wide: the caption band with a block of raised dots.
QImage PaneCaptionGrip()
{
    QImage image = PaneCaptionBand(18);
    QPainter painter(&image);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const int x = 5 + column * 3;
            const int y = kPaneCaptionHeight / 2 - 4 + row * 3;
            painter.fillRect(QRect(x + 1, y + 1, 1, 1), Qt::white);
            painter.fillRect(QRect(x, y, 1, 1), kBarMark);
        }
    }
    return image;
}

// A side splitter's grip, 7 × 120 on the bar's grey: a raised tab with an arrow towards the edge a click moves
// the bar to, between two rows of dots.
QImage SideSplitterGrip(bool pointsRight)
{
    QImage image = NewImage(7, 120, kSideSplitterFill);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 7, 0);
    gradient.setColorAt(0, QColor(0xC2, 0xC7, 0xCE));
    gradient.setColorAt(1, QColor(0xA6, 0xAD, 0xB6));
    painter.setPen(QPen(QColor(0x8C, 0x94, 0x9F), 1));
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 6, 119), 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const qreal tip = pointsRight ? 5.2 : 1.8;
    const qreal back = pointsRight ? 1.8 : 5.2;
    painter.drawPolygon(QPolygonF({QPointF(back, 55), QPointF(tip, 60), QPointF(back, 65)}));
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const int y : {36, 40, 44, 76, 80, 84}) {
        painter.fillRect(QRect(3, y, 1, 1), QColor(0xF4, 0xF5, 0xF7));
        painter.fillRect(QRect(3, y + 1, 1, 1), QColor(0x7A, 0x82, 0x8D));
    }
    return image;
}

// The main window's painted frame: a 26-pixel caption over a dark border of RGB(20, 24, 36). Its caption
// buttons (13 × 12, normal and active frames side by side) are drawn over the caption rows they cover (7 to 18),
// so that they sit on the strip without a seam.
constexpr int kFrameCaptionHeight = 26;
constexpr int kFrameButtonTop = 7;
const QColor kFrameBorder(20, 24, 36);

void PaintFrameCaption(QPainter& painter, const QRectF& area)
{
    QLinearGradient gradient(0, 0, 0, kFrameCaptionHeight);
    gradient.setColorAt(0, QColor(0x44, 0x52, 0x6C));
    gradient.setColorAt(0.5, QColor(0x2C, 0x36, 0x4C));
    gradient.setColorAt(1, QColor(0x1A, 0x20, 0x30));
    painter.fillRect(area, gradient);
    painter.fillRect(QRectF(area.left(), 1, area.width(), 1), QColor(0x5C, 0x6B, 0x88));
    painter.fillRect(QRectF(area.left(), kFrameCaptionHeight - 1, area.width(), 1), kFrameBorder);
}

QImage FrameCaptionPart(int width)
{
    QImage image = NewImage(width, kFrameCaptionHeight, kFrameBorder);
    QPainter painter(&image);
    PaintFrameCaption(painter, QRectF(0, 0, width, kFrameCaptionHeight));
    return image;
}

// The left end carries the program's mark and name: the frame draws no caption text.
QImage FrameCaptionLeft()
{
    QImage image = FrameCaptionPart(172);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF photo(9.5, 6.5, 17, 13);
    painter.setPen(QPen(QColor(0xE8, 0xEC, 0xF2), 1));
    painter.setBrush(QColor(0x9F, 0xC0, 0xE8));
    painter.drawRoundedRect(photo, 2, 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3E, 0x8E, 0x63));
    painter.drawPolygon(
        QPolygonF({QPointF(10.5, 19), QPointF(15, 13), QPointF(18.5, 17), QPointF(21, 14.5), QPointF(26, 19)}));
    painter.setBrush(QColor(0xF6, 0xC3, 0x4A));
    painter.drawEllipse(QPointF(22, 10.5), 1.8, 1.8);
    painter.setFont(SkinFont(14, true));
    painter.setPen(QColor(0, 0, 0, 120));
    painter.drawText(
        QRectF(35, 1, 130, kFrameCaptionHeight), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Mirelto"));
    painter.setPen(QColor(0xF2, 0xF4, 0xF8));
    painter.drawText(
        QRectF(34, 0, 130, kFrameCaptionHeight), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Mirelto"));
    return image;
}

enum class FrameButton { Close, Minimise, Maximise, Restore };

QImage FrameButtonStrip(FrameButton kind)
{
    constexpr int width = 13, height = 12;
    return Strip(width, height, 2, kFrameBorder, [&](QPainter& painter, const QRectF& frame, int active) {
        painter.save();
        painter.translate(0, -kFrameButtonTop);
        PaintFrameCaption(painter, QRectF(frame.left(), kFrameButtonTop, width, height));
        painter.restore();
        if (active) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kind == FrameButton::Close ? QColor(0xD0, 0x52, 0x4E) : kAccentLight);
            painter.drawRoundedRect(frame.adjusted(0, 0, 0, 0), 2.5, 2.5);
        }
        const QColor glyph = active ? QColor(Qt::white) : QColor(0xC9, 0xD0, 0xDB);
        const QPointF o = frame.topLeft();
        painter.setRenderHint(QPainter::Antialiasing, kind == FrameButton::Close);
        switch (kind) {
        case FrameButton::Close:
            DrawCross(painter, o + QPointF(6.5, 6), 2.8, glyph);
            break;
        case FrameButton::Minimise:
            painter.fillRect(QRectF(o.x() + 3, o.y() + 7, 7, 2), glyph);
            break;
        case FrameButton::Maximise:
            painter.setPen(QPen(glyph, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(o.x() + 3.5, o.y() + 3.5, 6, 5));
            painter.fillRect(QRectF(o.x() + 3, o.y() + 3, 7, 2), glyph);
            break;
        case FrameButton::Restore:
            painter.setPen(QPen(glyph, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(QPolygonF({QPointF(5.5, 4.5) + o, QPointF(5.5, 2.5) + o, QPointF(10.5, 2.5) + o,
                QPointF(10.5, 6.5) + o, QPointF(8.5, 6.5) + o}));
            painter.drawRect(QRectF(o.x() + 2.5, o.y() + 5.5, 6, 4));
            painter.fillRect(QRectF(o.x() + 2, o.y() + 5, 7, 1), glyph);
            break;
        }
    });
}

// The size grip at the bottom-right corner, 20 × 21, on the border's colour: six raised dots in a triangle.
QImage FrameSizeGrip()
{
    QImage image = NewImage(20, 21, kFrameBorder);
    QPainter painter(&image);
    for (int row = 0; row < 3; ++row) {
        for (int column = 2 - row; column < 3; ++column) {
            const int x = 5 + 4 * column;
            const int y = 6 + 4 * row;
            painter.fillRect(x + 1, y + 1, 2, 2, QColor(0x08, 0x0A, 0x10));
            painter.fillRect(x, y, 2, 2, QColor(0x7A, 0x86, 0x9C));
        }
    }
    return image;
}

// An icon file holding the pictures as PNG entries, in the given order (a side of 256 is written as 0).
std::string IconFile(const std::vector<QImage>& pictures)
{
    std::vector<QByteArray> payloads;
    for (const QImage& picture : pictures) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        payloads.push_back(png);
    }
    std::string file;
    const auto put16 = [&](unsigned value) {
        file.push_back(static_cast<char>(value & 0xFF));
        file.push_back(static_cast<char>(value >> 8));
    };
    const auto put32 = [&](unsigned value) {
        put16(value & 0xFFFF);
        put16(value >> 16);
    };
    put16(0);
    put16(1);
    put16(static_cast<unsigned>(pictures.size()));
    unsigned offset = 6 + 16 * static_cast<unsigned>(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        file.push_back(static_cast<char>(pictures[i].width() & 0xFF));
        file.push_back(static_cast<char>(pictures[i].height() & 0xFF));
        put16(0);
        put16(1);
        put16(32);
        put32(static_cast<unsigned>(payloads[i].size()));
        put32(offset);
        offset += static_cast<unsigned>(payloads[i].size());
    }
    for (const QByteArray& payload : payloads)
        file.append(payload.constData(), static_cast<size_t>(payload.size()));
    return file;
}

// The thumbnail view's decorations, each drawn at the large, medium and small side on a transparent ground and
// stretched over a whole cell by the program: a disk drive (the computer's drives), a folder, and the placeholder
// of a picture that has no thumbnail yet.
enum class Decoration { Drive, Folder, Placeholder };

QImage DecorationPicture(Decoration kind, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 100.0, side / 100.0);
    switch (kind) {
    case Decoration::Drive: {
        QLinearGradient body(0, 34, 0, 70);
        body.setColorAt(0, QColor(0xD5, 0xDB, 0xE2));
        body.setColorAt(1, QColor(0x9A, 0xA4, 0xB0));
        painter.setPen(QPen(QColor(0x5A, 0x63, 0x6E), 1.6));
        painter.setBrush(body);
        painter.drawRoundedRect(QRectF(12, 34, 76, 34), 6, 6);
        painter.setPen(QPen(QColor(0x5A, 0x63, 0x6E), 1.2));
        painter.drawLine(QPointF(16, 56), QPointF(84, 56));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x3C, 0xC0, 0x5A));
        painter.drawEllipse(QPointF(76, 62), 2.6, 2.6);
        painter.setBrush(QColor(0x6E, 0x78, 0x84));
        for (int i = 0; i < 5; ++i)
            painter.drawRect(QRectF(20 + 5 * i, 60, 2.4, 5));
        break;
    }
    case Decoration::Folder: {
        const QColor folder(0xF2, 0xC1, 0x4E);
        const QColor folderDark(0xC8, 0x93, 0x1E);
        painter.setPen(QPen(folderDark, 1.6));
        painter.setBrush(folder.darker(110));
        QPainterPath back;
        back.moveTo(12, 26);
        back.lineTo(38, 26);
        back.lineTo(44, 32);
        back.lineTo(88, 32);
        back.lineTo(88, 78);
        back.lineTo(12, 78);
        back.closeSubpath();
        painter.drawPath(back);
        painter.setBrush(Qt::white);
        painter.setPen(QPen(QColor(0xB8, 0xC0, 0xCA), 1));
        painter.drawRect(QRectF(20, 36, 58, 30));
        QLinearGradient front(0, 42, 0, 80);
        front.setColorAt(0, folder.lighter(112));
        front.setColorAt(1, folder);
        painter.setPen(QPen(folderDark, 1.6));
        painter.setBrush(front);
        painter.drawPolygon(QPolygonF({QPointF(8, 44), QPointF(92, 44), QPointF(88, 78), QPointF(12, 78)}));
        break;
    }
    case Decoration::Placeholder: {
        painter.setPen(QPen(QColor(0xB8, 0xC0, 0xCA), 1.6, Qt::DashLine));
        painter.setBrush(QColor(0xF4, 0xF6, 0xF8));
        painter.drawRoundedRect(QRectF(16, 22, 68, 56), 5, 5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xC6, 0xCD, 0xD6));
        QPainterPath hills;
        hills.moveTo(24, 70);
        hills.lineTo(42, 46);
        hills.lineTo(54, 60);
        hills.lineTo(62, 52);
        hills.lineTo(76, 70);
        hills.closeSubpath();
        painter.drawPath(hills);
        painter.setBrush(QColor(0xDD, 0xE2, 0xE8));
        painter.drawEllipse(QPointF(66, 36), 5.5, 5.5);
        break;
    }
    }
    return image;
}

std::string DecorationIcon(Decoration kind)
{
    return IconFile({DecorationPicture(kind, 256), DecorationPicture(kind, 160), DecorationPicture(kind, 96)});
}

// --- The main window's browse area: its buttons, tab and tree pictures, the loading animation.

const QColor kViewButtonFace(0xF1, 0xF3, 0xF6);
const QColor kViewButtonBorder(0xC3, 0xC9, 0xD1);
const QColor kGlyph(0x4A, 0x52, 0x5C);

// A glyph drawn in a frame by the caller, in the given colour.
using GlyphPainter = std::function<void(QPainter&, const QRectF&, const QColor&)>;

// A tick.
void CheckGlyph(QPainter& painter, const QRectF& box, const QColor& ink)
{
    painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({box.topLeft() + QPointF(2, box.height() * 0.55),
        box.topLeft() + QPointF(box.width() * 0.42, box.height() - 3), box.topRight() + QPointF(-2, 3)}));
}

// The face name box's drop button, three frames 16 × 16 (normal, hover, pressed): a cross on a small plate
// that sits at the right end of the box's edit.
QImage NameBoxDropStrip()
{
    constexpr int side = 16;
    return Strip(side, side, 3, Qt::white, [&](QPainter& painter, const QRectF& frame, int state) {
        const QRectF plate = frame.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(state == 0 ? QColor(0xC3, 0xC9, 0xD1) : QColor(0xA9, 0x3B, 0x37), 1));
        painter.setBrush(state == 0 ? QColor(0xF2, 0xF3, 0xF5)
                : state == 1        ? QColor(0xD0, 0x52, 0x4E)
                                    : QColor(0xA9, 0x3B, 0x37));
        painter.drawRect(plate);
        DrawCross(painter, plate.center() + QPointF(0, state == 2 ? 1 : 0), 3.2,
            state == 0 ? QColor(0x6B, 0x73, 0x7E) : Qt::white);
    });
}

// A flat button strip of the browse area over the light background: normal, hover, pressed and (with four
// frames) disabled; a glyph at the left (or centred without a label) and the label beside it.
QImage FlatButtonStrip(int width, int height, int frames, const QString& label, const GlyphPainter& glyph)
{
    return Strip(width, height, frames, kDialogBack, [&](QPainter& painter, const QRectF& frame, int state) {
        const QRectF body = frame.adjusted(1.5, 2.5, -1.5, -2.5);
        if (state == 1 || state == 2) {
            painter.setPen(QPen(state == 1 ? QColor(0x8D, 0xAF, 0xDD) : kAccent, 1));
            painter.setBrush(state == 1 ? QColor(0xE6, 0xEF, 0xFB) : QColor(0xD2, 0xE2, 0xF7));
            painter.drawRoundedRect(body, 3, 3);
        }
        const QColor ink = state == 3 ? QColor(0xB4, 0xBA, 0xC2) : kGlyph;
        const QPointF shift(0, state == 2 ? 1 : 0);
        const qreal side = std::min<qreal>(16, body.height() - 4);
        if (label.isEmpty()) {
            glyph(painter, QRectF(body.center() - QPointF(side / 2, side / 2) + shift, QSizeF(side, side)), ink);
            return;
        }
        QFont font = SkinFont(12, false);
        painter.setFont(font);
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(label);
        const qreal left = body.center().x() - (side + 5 + textWidth) / 2;
        glyph(painter, QRectF(QPointF(left, body.center().y() - side / 2) + shift, QSizeF(side, side)), ink);
        painter.setPen(ink);
        painter.drawText(QRectF(left + side + 5, body.top(), textWidth + 2, body.height()).translated(shift),
            Qt::AlignLeft | Qt::AlignVCenter, label);
    });
}

// The glyph (side × side) and the label beside it, centred together in the body; a pressed button's content
// sits a pixel lower.
void PaintGlyphAndLabel(QPainter& painter, const QRectF& body, qreal side, bool pressed, const QString& label,
    const GlyphPainter& glyph, const QColor& ink)
{
    const QPointF shift(0, pressed ? 1 : 0);
    QFont font = SkinFont(12, false);
    const qreal textWidth = label.isEmpty() ? 0 : QFontMetricsF(font).horizontalAdvance(label) + 5;
    const qreal left = body.center().x() - (side + textWidth) / 2;
    glyph(painter, QRectF(QPointF(left, body.center().y() - side / 2) + shift, QSizeF(side, side)), ink);
    if (!label.isEmpty()) {
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRectF(left + side + 5, body.top(), textWidth, body.height()).translated(shift),
            Qt::AlignLeft | Qt::AlignVCenter, label);
    }
}

// The full-width button of a left pane: glyph and label at its left, the hover and pressed looks filling the
// frame edge to edge, so that the pane may stretch or cut the frame to its width.
QImage PaneButtonStrip(const QString& label, const GlyphPainter& glyph, int height = 22)
{
    return Strip(400, height, 3, kDialogBack, [&](QPainter& painter, const QRectF& frame, int state) {
        if (state != 0)
            painter.fillRect(frame, state == 1 ? QColor(0xE6, 0xEF, 0xFB) : QColor(0xD2, 0xE2, 0xF7));
        painter.setPen(QPen(QColor(0xC9, 0xD3, 0xE0), 1));
        painter.drawLine(QPointF(frame.left(), frame.bottom() - 0.5), QPointF(frame.right(), frame.bottom() - 0.5));
        const QPointF shift(0, state == 2 ? 1 : 0);
        glyph(painter, QRectF(frame.topLeft() + QPointF(8, (height - 16) / 2) + shift, QSizeF(16, 16)), kGlyph);
        QFont font = SkinFont(12, false);
        painter.setFont(font);
        painter.setPen(kGlyph);
        painter.drawText(QRectF(frame.left() + 30, frame.top(), 200, frame.height()).translated(shift),
            Qt::AlignLeft | Qt::AlignVCenter, label);
    });
}

// The same over the dark band of the picture strip.
QImage DarkButtonStrip(int width, int height, int frames, const QString& label, const GlyphPainter& glyph)
{
    const QColor band(20, 24, 36);
    return Strip(width, height, frames, band, [&](QPainter& painter, const QRectF& frame, int state) {
        const QRectF body = frame.adjusted(3.5, 6.5, -3.5, -6.5);
        if (state == 1 || state == 2) {
            painter.setPen(QPen(QColor(0x5A, 0x66, 0x7A), 1));
            painter.setBrush(state == 1 ? QColor(0x33, 0x3B, 0x4D) : QColor(0x26, 0x2D, 0x3C));
            painter.drawRoundedRect(body, 4, 4);
        }
        const QColor ink = state == 3 ? QColor(0x5C, 0x63, 0x70) : QColor(0xE4, 0xE8, 0xEE);
        PaintGlyphAndLabel(painter, body, 18, state == 2, label, glyph, ink);
    });
}

// An arrow pointing along the direction (dx, dy), one of the four axes.
GlyphPainter ArrowGlyph(int dx, int dy)
{
    return [dx, dy](QPainter& painter, const QRectF& box, const QColor& ink) {
        painter.save();
        painter.translate(box.center());
        painter.rotate(dx > 0 ? 0 : dx < 0 ? 180 : dy > 0 ? 90 : -90);
        const qreal r = box.width() / 2 - 1;
        painter.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(QPointF(-r, 0), QPointF(r, 0));
        painter.drawPolyline(QPolygonF({QPointF(r * 0.2, -r * 0.7), QPointF(r, 0), QPointF(r * 0.2, r * 0.7)}));
        painter.restore();
    };
}

void GridGlyph(QPainter& painter, const QRectF& box, const QColor& ink)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    const qreal cell = (box.width() - 2) / 3;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            painter.drawRect(
                QRectF(box.left() + column * (cell + 1), box.top() + row * (cell + 1), cell - 1, cell - 1));
}

void PictureGlyph(QPainter& painter, const QRectF& box, const QColor& ink)
{
    painter.setPen(QPen(ink, 1.3));
    painter.setBrush(Qt::NoBrush);
    const QRectF frame = box.adjusted(0.5, 2.5, -0.5, -2.5);
    painter.drawRoundedRect(frame, 1.5, 1.5);
    painter.setBrush(ink);
    painter.drawPolygon(QPolygonF({QPointF(frame.left() + 2, frame.bottom() - 2),
        QPointF(frame.left() + frame.width() * 0.4, frame.top() + frame.height() * 0.45),
        QPointF(frame.left() + frame.width() * 0.65, frame.bottom() - 4),
        QPointF(frame.right() - 2, frame.bottom() - 2)}));
    painter.drawEllipse(QPointF(frame.right() - 4, frame.top() + 3.5), 1.5, 1.5);
}

void PencilGlyph(QPainter& painter, const QRectF& box, const QColor& ink)
{
    painter.save();
    painter.translate(box.center());
    painter.rotate(-45);
    const qreal r = box.width() / 2;
    painter.setPen(QPen(ink, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(-r + 4, -2.5, 2 * r - 7, 5));
    painter.setBrush(ink);
    painter.drawPolygon(QPolygonF({QPointF(-r + 4, -2.5), QPointF(-r, 0), QPointF(-r + 4, 2.5)}));
    painter.restore();
}

void FolderGlyph(QPainter& painter, const QRectF& box, const QColor& ink)
{
    painter.setPen(QPen(ink, 1.3));
    painter.setBrush(Qt::NoBrush);
    const QRectF body = box.adjusted(0.5, 4.5, -0.5, -1.5);
    painter.drawRoundedRect(QRectF(body.left(), body.top() - 2.5, body.width() * 0.4, 3), 1, 1);
    painter.drawRoundedRect(body, 1.5, 1.5);
}

void OneToOneGlyph(QPainter& painter, const QRectF& box, const QColor& ink)
{
    painter.setPen(ink);
    QFont font = SkinFont(13, true);
    painter.setFont(font);
    painter.drawText(box.adjusted(-6, 0, 6, 0), Qt::AlignCenter, QStringLiteral("1:1"));
}

void FitGlyph(QPainter& painter, const QRectF& box, const QColor& ink)
{
    painter.setPen(QPen(ink, 1.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    const QRectF inner = box.adjusted(4.5, 4.5, -4.5, -4.5);
    for (const QPointF& corner : {inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()}) {
        const QPointF outer(corner.x() < box.center().x() ? box.left() + 2 : box.right() - 2,
            corner.y() < box.center().y() ? box.top() + 2 : box.bottom() - 2);
        painter.drawLine(corner, outer);
    }
}

// A magnifier with a plus or a minus.
GlyphPainter MagnifierGlyph(bool plus)
{
    return [plus](QPainter& painter, const QRectF& box, const QColor& ink) {
        const qreal r = box.width() * 0.32;
        const QPointF centre = box.topLeft() + QPointF(r + 1, r + 1);
        painter.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, r, r);
        painter.drawLine(centre + QPointF(r * 0.75, r * 0.75), box.bottomRight() - QPointF(1, 1));
        painter.drawLine(centre - QPointF(r * 0.5, 0), centre + QPointF(r * 0.5, 0));
        if (plus)
            painter.drawLine(centre - QPointF(0, r * 0.5), centre + QPointF(0, r * 0.5));
    };
}

void SortGlyph(QPainter& painter, const QRectF& box, const QColor& ink)
{
    painter.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
    for (int line = 0; line < 3; ++line) {
        const qreal y = box.top() + 3.5 + line * 4.5;
        painter.drawLine(QPointF(box.left() + 1, y), QPointF(box.left() + 1 + (box.width() - 2) * (1 - line * 0.3), y));
    }
}

// The five pictures of the left tab, 16 × 16 on magenta: disk, album, person, calendar, tag.
QImage TabPicture(int page)
{
    QImage image = NewImage(16, 16, kMagenta);
    QPainter painter(&image);
    const QColor ink = kAccentDark;
    painter.setPen(QPen(ink, 1));
    switch (page) {
    case 0:
        painter.setBrush(QColor(0xB8, 0xC0, 0xCA));
        painter.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.5, 1.5);
        painter.setBrush(QColor(0x3C, 0xC0, 0x5A));
        painter.drawEllipse(QRectF(11, 7.5, 2, 2));
        break;
    case 1:
        painter.setBrush(kAccentLight);
        painter.drawRect(QRectF(2.5, 1.5, 11, 13));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(4.5, 3.5, 7, 6));
        break;
    case 2:
        painter.setBrush(QColor(0xF2, 0xC1, 0x4E));
        painter.drawEllipse(QRectF(5, 1.5, 6, 6));
        painter.setBrush(kAccentLight);
        painter.drawRoundedRect(QRectF(2.5, 8.5, 11, 6), 2.5, 2.5);
        break;
    case 3:
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(1.5, 2.5, 13, 12));
        painter.fillRect(QRectF(2, 3, 12, 3), QColor(0xD0, 0x52, 0x4E));
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                painter.drawRect(QRectF(3 + column * 4, 7.5 + row * 3.5, 2, 2));
        break;
    default:
        painter.setBrush(QColor(0xE0, 0xA8, 0x3A));
        painter.drawPolygon(QPolygonF(
            {QPointF(1.5, 3.5), QPointF(8.5, 3.5), QPointF(14.5, 9.5), QPointF(9.5, 14.5), QPointF(1.5, 8.5)}));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(3.5, 5.5, 2.5, 2.5));
        break;
    }
    return image;
}

// The fourteen pictures of the pane trees, 16 × 16 each on magenta: the tab pictures first, then folders,
// pictures, a star, search results, a group of tags, a year, a month and a day.
QImage PaneTreePictures()
{
    QImage strip = NewImage(16 * 14, 16, kMagenta);
    QPainter painter(&strip);
    for (int page = 0; page < 5; ++page)
        painter.drawImage(page * 16, 0, TabPicture(page));
    const std::vector<GlyphPainter> glyphs{FolderGlyph, FolderGlyph, PictureGlyph,
        [](QPainter& p, const QRectF& box, const QColor& ink) {
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                const double angle = -M_PI / 2 + i * M_PI / 5;
                const double r = i % 2 ? box.width() * 0.22 : box.width() / 2;
                star << box.center() + QPointF(r * std::cos(angle), r * std::sin(angle));
            }
            p.setPen(QPen(ink, 1));
            p.setBrush(kWarm);
            p.drawPolygon(star);
        },
        MagnifierGlyph(false), SortGlyph, GridGlyph, GridGlyph, GridGlyph};
    const std::vector<QColor> inks{QColor(0xC8, 0x93, 0x1E), kAccent, kAccentDark, QColor(0xC8, 0x93, 0x1E), kGlyph,
        QColor(0xE0, 0xA8, 0x3A), kAccentDark, kAccent, kAccentLight};
    painter.setRenderHint(QPainter::Antialiasing);
    for (size_t i = 0; i < glyphs.size(); ++i)
        glyphs[i](painter, QRectF((5 + static_cast<int>(i)) * 16 + 1, 1, 14, 14), inks[i]);
    return strip;
}

// The loading animation over the thumbnail area: twelve dots turning beside the waiting text, 219 × 65.
std::string LoadingAnimation()
{
    constexpr int width = 219, height = 65, frames = 12, levels = 64;
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < levels; ++i) {
        const double t = i / double(levels - 1);
        const auto mix
            = [t](int ink, int back) { return static_cast<std::uint32_t>(std::lround(back + (ink - back) * t)); };
        palette.push_back(
            (mix(kAccent.red(), 249) << 16) | (mix(kAccent.green(), 249) << 8) | mix(kAccent.blue(), 249));
    }
    std::vector<mlt::skin::GifFrame> gif;
    for (int f = 0; f < frames; ++f) {
        QImage mask(width, height, QImage::Format_Grayscale8);
        mask.fill(0);
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        DrawTurningDots(painter, f, 40, height / 2.0, 16, 3.4);
        painter.setPen(QColor(200, 200, 200));
        painter.setFont(SkinFont(13, false));
        painter.drawText(QRectF(70, 0, width - 74, height), Qt::AlignLeft | Qt::AlignVCenter,
            QString::fromUtf8("\u6B63\u5728\u52A0\u8F7D\u56FE\u7247...")); // 正在加载图片...
        painter.end();
        mlt::skin::GifFrame frame;
        frame.delayCentiseconds = 8;
        for (int y = 0; y < height; ++y) {
            const uchar* row = mask.constScanLine(y);
            for (int x = 0; x < width; ++x)
                frame.indices.push_back(static_cast<std::uint8_t>(row[x] * (levels - 1) / 255));
        }
        gif.push_back(std::move(frame));
    }
    return mlt::skin::WriteGif(width, height, palette, gif);
}

// The navigator's close corner: a light cross on a dark square, 16 × 16.
QImage NavigatorClose()
{
    QImage image = NewImage(16, 16, QColor(0x3B, 0x42, 0x4A));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawCross(painter, QPointF(8, 8), 3.5, Qt::white);
    return image;
}

// The toolbar form at the top of the main window: 126 × 42 button frames (normal, hover, pressed, and a greyed
// disabled frame where a button can be disabled) with a picture over a label, on the form's light background.
constexpr int kToolbarButtonWidth = 126;
constexpr int kToolbarButtonHeight = 42;
// The search box's height with its 17-pixel font.
constexpr int kToolbarSearchHeight = 33;
const QColor kToolbarIcon(0x3A, 0x5F, 0x94);
const QColor kToolbarSkin(0xF3, 0xC9, 0x9B);

// The hover and pressed looks of every toolbar button: a rounded light-blue plate, deeper when pressed.
void PaintToolbarPlate(QPainter& painter, const QRectF& frame, int state)
{
    if (state != 1 && state != 2)
        return;
    const QRectF plate = frame.adjusted(1.5, 1.5, -1.5, -1.5);
    QLinearGradient fill(0, plate.top(), 0, plate.bottom());
    fill.setColorAt(0, state == 1 ? QColor(0xF1, 0xF7, 0xFE) : QColor(0xCF, 0xE0, 0xF6));
    fill.setColorAt(1, state == 1 ? QColor(0xDC, 0xEA, 0xFB) : QColor(0xE2, 0xEC, 0xFA));
    painter.setPen(QPen(state == 1 ? QColor(0xA9, 0xC6, 0xEC) : QColor(0x86, 0xA9, 0xDA), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(plate, 4, 4);
}

// A toolbar button strip: the icon is drawn in a 24 × 24 box whose top left is given; the label to its right.
QImage ToolbarButtonStrip(const QString& label, int frames, const std::function<void(QPainter&, QPointF)>& icon)
{
    return Strip(kToolbarButtonWidth, kToolbarButtonHeight, frames, kDialogBack,
        [&](QPainter& painter, const QRectF& frame, int state) {
            PaintToolbarPlate(painter, frame, state);
            const QPointF shift(state == 2 ? 1 : 0, state == 2 ? 1 : 0);
            painter.save();
            if (state == 3)
                painter.setOpacity(0.35);
            icon(painter, frame.topLeft() + QPointF(14, 9) + shift);
            painter.setFont(SkinFont(13, false));
            painter.setPen(kText);
            painter.drawText(QRectF(frame.left() + 46, 0, frame.width() - 50, frame.height()).translated(shift),
                Qt::AlignVCenter | Qt::AlignLeft, label);
            painter.restore();
        });
}

void PaintFaceIcon(QPainter& painter, QPointF at)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kToolbarSkin);
    painter.drawEllipse(QRectF(at + QPointF(6, 4), QSizeF(12, 15)));
    painter.setBrush(kText);
    painter.drawEllipse(QRectF(at + QPointF(9, 9.5), QSizeF(2, 2)));
    painter.drawEllipse(QRectF(at + QPointF(13, 9.5), QSizeF(2, 2)));
    painter.setPen(QPen(kAccent, 2, Qt::SolidLine, Qt::SquareCap));
    for (const QPointF& corner : {QPointF(1, 1), QPointF(23, 1), QPointF(1, 23), QPointF(23, 23)}) {
        const qreal dx = corner.x() < 12 ? 5 : -5;
        const qreal dy = corner.y() < 12 ? 5 : -5;
        painter.drawLine(at + corner, at + corner + QPointF(dx, 0));
        painter.drawLine(at + corner, at + corner + QPointF(0, dy));
    }
}

void PaintFullScreenIcon(QPainter& painter, QPointF at)
{
    painter.setPen(QPen(kToolbarIcon, 1.5));
    painter.setBrush(QColor(0xDD, 0xE9, 0xF8));
    painter.drawRoundedRect(QRectF(at + QPointF(3.5, 5.5), QSizeF(17, 13)), 1.5, 1.5);
    painter.setPen(QPen(kAccent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF centre = at + QPointF(12, 12);
    for (const QPointF& direction : {QPointF(-1, -1), QPointF(1, -1), QPointF(-1, 1), QPointF(1, 1)}) {
        const QPointF tip = centre + QPointF(direction.x() * 11, direction.y() * 10);
        painter.drawLine(tip, tip - QPointF(direction.x() * 4, 0));
        painter.drawLine(tip, tip - QPointF(0, direction.y() * 4));
    }
}

void PaintPerson(QPainter& painter, QPointF at, qreal scale, const QColor& colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(at + QPointF(3 * scale, 0), QSizeF(6 * scale, 6 * scale)));
    painter.drawRoundedRect(
        QRectF(at + QPointF(0, 7 * scale), QSizeF(12 * scale, 7 * scale)), 3.5 * scale, 3.5 * scale);
}

void PaintPersonsIcon(QPainter& painter, QPointF at)
{
    PaintPerson(painter, at + QPointF(10, 3), 1.05, kAccentLight);
    PaintPerson(painter, at + QPointF(2, 6), 1.25, kToolbarIcon);
}

void PaintEditIcon(QPainter& painter, QPointF at)
{
    painter.setPen(QPen(kToolbarIcon, 1.5));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(at + QPointF(1.5, 4.5), QSizeF(17, 14)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x5B, 0xA5, 0x5B));
    painter.drawPolygon(QPolygonF(
        {at + QPointF(3, 17), at + QPointF(8, 10), at + QPointF(11, 14), at + QPointF(13, 12), at + QPointF(17, 17)}));
    painter.setBrush(kWarm);
    painter.drawEllipse(QRectF(at + QPointF(12, 6.5), QSizeF(3.5, 3.5)));
    // The pencil across the picture's corner.
    painter.save();
    painter.translate(at + QPointF(17, 12));
    painter.rotate(45);
    painter.setBrush(kAccent);
    painter.drawRect(QRectF(-2, -8, 4, 10));
    painter.setBrush(kToolbarSkin);
    painter.drawPolygon(QPolygonF({QPointF(-2, 2), QPointF(2, 2), QPointF(0, 6)}));
    painter.restore();
}

// An outlined white card with light-blue panes in it (a photo strip, a window with its panes).
void PaintCardWithPanes(QPainter& painter, const QRectF& card, std::initializer_list<QRectF> panes)
{
    painter.setPen(QPen(kToolbarIcon, 1.4));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, 1.5, 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xDD, 0xE9, 0xF8));
    for (const QRectF& pane : panes)
        painter.drawRect(pane);
}

void PaintStickerIcon(QPainter& painter, QPointF at)
{
    // A strip of two snapshots, the upper one a face.
    PaintCardWithPanes(painter, QRectF(at + QPointF(5.5, 0.5), QSizeF(13, 23)),
        {QRectF(at + QPointF(7.5, 2.5), QSizeF(9, 9)), QRectF(at + QPointF(7.5, 13), QSizeF(9, 8.5))});
    painter.setBrush(kToolbarSkin);
    painter.drawEllipse(QRectF(at + QPointF(9, 3.5), QSizeF(6, 7)));
    painter.setBrush(QColor(0xE0, 0x4F, 0x6B));
    QPainterPath heart;
    const QPointF h = at + QPointF(12, 19.5);
    heart.moveTo(h);
    heart.cubicTo(h + QPointF(-5, -3), h + QPointF(-2, -7.5), h + QPointF(0, -4.5));
    heart.cubicTo(h + QPointF(2, -7.5), h + QPointF(5, -3), h);
    painter.drawPath(heart);
}

void PaintStarIcon(QPainter& painter, QPointF at)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 ? 4.2 : 10;
        star << at + QPointF(11 + radius * std::cos(angle), 11 + radius * std::sin(angle));
    }
    painter.setPen(QPen(QColor(0xC9, 0x80, 0x16), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(0xF5, 0xB9, 0x2E));
    painter.drawPolygon(star);
    painter.setPen(QPen(kToolbarIcon, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(QColor(255, 255, 255, 160));
    painter.drawEllipse(QRectF(at + QPointF(12.5, 12.5), QSizeF(7, 7)));
    painter.drawLine(at + QPointF(19, 19), at + QPointF(23, 23));
}

// The collapse button, 64 × 40 without a label: a window whose side and bottom panes fold towards its edges.
QImage ToolbarCollapseStrip()
{
    return Strip(64, 40, 3, kDialogBack, [](QPainter& painter, const QRectF& frame, int state) {
        PaintToolbarPlate(painter, frame, state);
        const QPointF at = frame.topLeft() + QPointF(state == 2 ? 21 : 20, state == 2 ? 10 : 9);
        PaintCardWithPanes(painter, QRectF(at + QPointF(0.5, 0.5), QSizeF(23, 21)),
            {QRectF(at + QPointF(1.5, 1.5), QSizeF(6, 19)), QRectF(at + QPointF(7.5, 15), QSizeF(15, 5.5))});
        painter.setPen(QPen(kAccent, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF({at + QPointF(6, 8), at + QPointF(3.5, 11), at + QPointF(6, 14)}));
        painter.drawPolyline(QPolygonF({at + QPointF(12, 16.5), at + QPointF(15, 19), at + QPointF(18, 16.5)}));
    });
}

// The search button, 61 × 33 (as high as the search box beside it): a blue button with its caption.
QImage ToolbarSearchStrip()
{
    return Strip(61, kToolbarSearchHeight, 3, kDialogBack, [](QPainter& painter, const QRectF& frame, int state) {
        const QRectF body = frame.adjusted(1.5, 0.5, -1.5, -1.5);
        painter.setPen(QPen(kAccentDark, 1));
        painter.setBrush(state == 0 ? kAccent : state == 1 ? kAccentLight : kAccentDark);
        painter.drawRoundedRect(body, 3, 3);
        painter.setFont(SkinFont(14, true));
        painter.setPen(Qt::white);
        painter.drawText(body.translated(0, state == 2 ? 1 : 0), Qt::AlignCenter, QString::fromUtf8("\u641C\u7D22"));
    });
}

// The separator between toolbar buttons, 2 × 42: an etched line fading out at both ends.
QImage ToolbarSeparator()
{
    QImage image = NewImage(2, kToolbarButtonHeight, kDialogBack);
    QPainter painter(&image);
    for (int x = 0; x < 2; ++x) {
        QLinearGradient line(0, 0, 0, kToolbarButtonHeight);
        const QColor colour = x == 0 ? QColor(0xC8, 0xCE, 0xD6) : Qt::white;
        line.setColorAt(0, kDialogBack);
        line.setColorAt(0.5, colour);
        line.setColorAt(1, kDialogBack);
        painter.fillRect(QRectF(x, 0, 1, kToolbarButtonHeight), line);
    }
    return image;
}

// The left end of the search field, 9 pixels wide and as high as the box: its frame colour rounded off.
QImage ToolbarSearchLeft()
{
    QImage image = NewImage(9, kToolbarSearchHeight, kDialogBack);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(177, 201, 232), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 16, kToolbarSearchHeight - 1), 4, 4);
    return image;
}

// The about box's banner, 302 × 75, on which the water ripples: a lake-blue ground with the program's name
// and a photograph.
QImage AboutBanner()
{
    constexpr int width = 302, height = 75;
    QImage image = NewImage(width, height, Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient water(0, 0, 0, height);
    water.setColorAt(0, QColor(0x2A, 0x6C, 0xC0));
    water.setColorAt(1, QColor(0x13, 0x3F, 0x7A));
    painter.fillRect(image.rect(), water);
    // Light streaks that the ripple bends.
    painter.setPen(QPen(QColor(255, 255, 255, 38), 1.5));
    for (int y = 8; y < height; y += 9)
        painter.drawLine(QPointF(0, y), QPointF(width, y + 6));
    // A photograph at the left.
    painter.save();
    painter.translate(42, 38);
    painter.rotate(-8);
    const QRectF photo(-26, -22, 52, 42);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawRoundedRect(photo.translated(2, 2), 2, 2);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(photo, 2, 2);
    const QRectF picture = photo.adjusted(4, 4, -4, -9);
    QLinearGradient sky(0, picture.top(), 0, picture.bottom());
    sky.setColorAt(0, QColor(0x8F, 0xC4, 0xF2));
    sky.setColorAt(1, QColor(0xD9, 0xEC, 0xFB));
    painter.fillRect(picture, sky);
    DrawSunAndHills(painter, picture, {9, 8}, 4, {{{14, 12}, {24, 5}, {33, 15}}});
    painter.restore();
    painter.setPen(Qt::white);
    painter.setFont(SkinFont(30, true));
    painter.drawText(QRectF(88, 6, width - 92, 38), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Mirelto"));
    painter.setPen(QColor(0xD6, 0xE6, 0xFA));
    painter.setFont(SkinFont(14, false));
    painter.drawText(QRectF(90, 44, width - 94, 22), Qt::AlignLeft | Qt::AlignVCenter,
        QString::fromUtf8("\u56FE\u7247\u7BA1\u7406\u4E13\u5BB6  2.08")); // 图片管理专家
    return image;
}

// The tip dialog: its face, the painted caption (body, right end, the bulb before the title), the caption's
// close button and the pictures before its two links.
const QColor kTipsBack(235, 237, 244);
constexpr int kTipsCaptionHeight = 29;

QLinearGradient TipsCaptionGradient()
{
    QLinearGradient gradient(0, 0, 0, kTipsCaptionHeight);
    gradient.setColorAt(0, QColor(0x4C, 0x86, 0xD0));
    gradient.setColorAt(0.5, QColor(0x2B, 0x67, 0xB8));
    gradient.setColorAt(1, QColor(17, 69, 142));
    return gradient;
}

QImage TipsCaptionPart(int width, bool rightEnd)
{
    QImage image = NewImage(width, kTipsCaptionHeight, Qt::black);
    QPainter painter(&image);
    painter.fillRect(image.rect(), TipsCaptionGradient());
    painter.fillRect(QRectF(0, 0, width, 1), QColor(0x7C, 0xA8, 0xE2));
    if (rightEnd)
        painter.fillRect(QRectF(width - 2, 0, 2, kTipsCaptionHeight), QColor(17, 69, 142));
    return image;
}

QImage TipsCaptionBulb()
{
    QImage image = TipsCaptionPart(16, false);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xD8, 0x4D));
    painter.drawEllipse(QRectF(3, 7, 10, 10));
    painter.drawRect(QRectF(6, 15, 4, 3));
    painter.setBrush(QColor(0xE6, 0xEA, 0xF0));
    painter.drawRect(QRectF(5.5, 18, 5, 2.5));
    painter.drawRect(QRectF(6.5, 21, 3, 1.5));
    return image;
}

QImage TipsCloseStrip()
{
    constexpr int side = 19, top = 6;
    return Strip(side, side, 3, Qt::black, [&](QPainter& painter, const QRectF& frame, int state) {
        painter.save();
        painter.translate(0, -top);
        painter.fillRect(QRectF(frame.left(), top, side, side), TipsCaptionGradient());
        painter.restore();
        const QRectF button = frame.adjusted(1.5, 1.5, -1.5, -1.5);
        if (state > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(state == 1 ? QColor(0xD0, 0x52, 0x4E) : QColor(0xA9, 0x3B, 0x37));
            painter.drawRoundedRect(button, 3, 3);
        }
        DrawCross(painter, button.center() + QPointF(0, state == 2 ? 1 : 0), 3.6, Qt::white);
    });
}

QImage TipsLinkPicture(bool help)
{
    QImage image = NewImage(16, 16, kTipsBack);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(help ? kWarm : QColor(22, 86, 176));
    painter.drawEllipse(QRectF(1, 1, 14, 14));
    painter.setPen(QPen(Qt::white, 1.2));
    painter.setBrush(Qt::NoBrush);
    if (help) {
        painter.setFont(SkinFont(11, true));
        painter.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
    } else {
        // A globe: its outline's meridian and equator.
        painter.drawEllipse(QRectF(5, 2.5, 6, 11));
        painter.drawLine(QPointF(2, 8), QPointF(14, 8));
    }
    return image;
}

// The picture editor's tool panel: its tool column (a glyph and the tool's name), its action buttons, the turn
// buttons and the rows' minus and plus buttons, over the panel's own background. Four frames unless said: normal,
// hover, pressed, disabled.
const QColor kEditorInk(0x3A, 0x4A, 0x5E);
const QColor kEditorDisabledInk(0xB4, 0xBA, 0xC2);

// The plate under a button that the pointer rests on or presses.
void PaintEditorPlate(QPainter& painter, const QRectF& body, int state)
{
    if (state != 1 && state != 2)
        return;
    painter.setPen(QPen(state == 1 ? QColor(0x8D, 0xAF, 0xDD) : kAccent, 1));
    painter.setBrush(state == 1 ? QColor(0xE6, 0xEF, 0xFB) : QColor(0xD2, 0xE2, 0xF7));
    painter.drawRoundedRect(body, 3, 3);
}

// A tool of the column: a coloured badge with the tool's mark and its name beside it.
QImage EditorToolStrip(const QString& name, const QString& mark, const QColor& badge)
{
    return Strip(200, 26, 4, kEditorPanelBack, [&](QPainter& painter, const QRectF& frame, int state) {
        const QRectF body = frame.adjusted(4.5, 1.5, -4.5, -1.5);
        PaintEditorPlate(painter, body, state);
        const QPointF shift(0, state == 2 ? 1 : 0);
        const QRectF badgeRect(QPointF(body.left() + 8, body.center().y() - 9) + shift, QSizeF(18, 18));
        painter.setPen(Qt::NoPen);
        painter.setBrush(state == 3 ? kEditorDisabledInk : badge);
        painter.drawRoundedRect(badgeRect, 4, 4);
        painter.setPen(Qt::white);
        painter.setFont(SkinFont(11, true));
        painter.drawText(badgeRect, Qt::AlignCenter, mark);
        painter.setPen(state == 3 ? kEditorDisabledInk : kEditorInk);
        painter.setFont(SkinFont(12, false));
        painter.drawText(QRectF(badgeRect.right() + 10, body.top(), body.width() - 40, body.height()).translated(shift),
            Qt::AlignLeft | Qt::AlignVCenter, name);
    });
}

// Undo, Redo, Apply, Cancel, Save and Save As; the background tool's choice of a file, wider and without a
// disabled frame.
QImage EditorActionStrip(const QString& label, bool primary, int width = 76, int frames = 4)
{
    return Strip(width, 24, frames, kEditorPanelBack, [&](QPainter& painter, const QRectF& frame, int state) {
        const QRectF body = frame.adjusted(1.5, 1.5, -1.5, -1.5);
        QColor fill = primary ? (state == 1 ? kAccentLight
                              : state == 2  ? kAccentDark
                                            : kAccent)
                              : (state == 1        ? QColor(0xEE, 0xF4, 0xFC)
                                      : state == 2 ? QColor(0xDB, 0xE6, 0xF4)
                                                   : Qt::white);
        QColor border = primary ? kAccentDark : QColor(0xC3, 0xC9, 0xD1);
        QColor text = primary ? QColor(Qt::white) : kText;
        if (state == 3) {
            fill = QColor(0xEC, 0xEE, 0xF1);
            border = QColor(0xD3, 0xD7, 0xDD);
            text = kEditorDisabledInk;
        }
        PaintButtonBody(painter, body, state, {fill, border, text}, primary, label);
    });
}

// A turn button: a square picture turned or mirrored as the button does, with the arrow of the turn; drawn for
// 36 pixels and scaled to the side asked.
QImage EditorTurnStrip(int kind, int side = 36, const QColor& back = kEditorPanelBack)
{
    return Strip(side, side, 4, back, [&](QPainter& painter, const QRectF& frame, int state) {
        const QRectF body = frame.adjusted(1.5, 1.5, -1.5, -1.5);
        PaintEditorPlate(painter, body, state);
        const QColor ink = state == 3 ? kEditorDisabledInk : kEditorInk;
        painter.save();
        painter.translate(body.center() + QPointF(0, state == 2 ? 1 : 0));
        painter.scale(side / 36.0, side / 36.0);
        painter.setPen(QPen(ink, 1.4));
        painter.setBrush(QColor(0xD6, 0xE6, 0xFA));
        painter.drawRect(QRectF(-7, -7, 14, 14));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kAccent, 1.8, Qt::SolidLine, Qt::RoundCap));
        if (kind < 2) {
            // A quarter arc with its arrow head, anticlockwise for the left turn.
            const int sign = kind == 0 ? -1 : 1;
            painter.drawArc(QRectF(-11, -11, 22, 22), 90 * 16, -sign * 90 * 16);
            const QPointF tip(sign * 11, 0);
            painter.drawLine(tip, tip + QPointF(-sign * 3, -3));
            painter.drawLine(tip, tip + QPointF(sign * 3, -3));
        } else {
            // The mirror line, across for the top to bottom flip, upright for the mirror.
            if (kind == 2)
                painter.drawLine(QPointF(-12, 0), QPointF(12, 0));
            else
                painter.drawLine(QPointF(0, -12), QPointF(0, 12));
        }
        painter.restore();
    });
}

// The rows' minus and plus buttons: normal, hover, pressed.
QImage EditorStepStrip(bool plus)
{
    return Strip(16, 16, 3, kEditorPanelBack, [&](QPainter& painter, const QRectF& frame, int state) {
        const QRectF body = frame.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(state == 0 ? QColor(0xC3, 0xC9, 0xD1) : kAccent, 1));
        painter.setBrush(state == 2 ? QColor(0xD2, 0xE2, 0xF7) : state == 1 ? QColor(0xE6, 0xEF, 0xFB) : Qt::white);
        painter.drawRoundedRect(body, 3, 3);
        painter.setPen(QPen(kEditorInk, 1.6));
        const QPointF centre = body.center();
        painter.drawLine(centre - QPointF(4, 0), centre + QPointF(4, 0));
        if (plus)
            painter.drawLine(centre - QPointF(0, 4), centre + QPointF(0, 4));
    });
}

// A tip of the editor's tips view: a small photograph (sky, hill, sun, a face) with what the tool draws over it,
// and the help text below.
QImage EditorTipPicture(const QString& help, const std::function<void(QPainter&, const QRectF&)>& overlay)
{
    QImage image = NewImage(180, 176, kEditorPanelBack);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF photo(10, 8, 160, 110);
    QLinearGradient sky(photo.topLeft(), photo.bottomLeft());
    sky.setColorAt(0, QColor(0x8C, 0xC4, 0xEE));
    sky.setColorAt(1, QColor(0xD8, 0xEC, 0xFA));
    painter.fillRect(photo, sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF6, 0xC4, 0x3C));
    painter.drawEllipse(QPointF(photo.right() - 28, photo.top() + 24), 11, 11);
    QPainterPath hill;
    hill.moveTo(photo.left(), photo.bottom());
    hill.cubicTo(
        photo.left() + 40, photo.top() + 55, photo.left() + 100, photo.top() + 70, photo.right(), photo.top() + 60);
    hill.lineTo(photo.bottomRight());
    hill.closeSubpath();
    painter.setBrush(QColor(0x5E, 0x9E, 0x4A));
    painter.drawPath(hill);
    // A face, whose eyes the red-eye tip marks.
    painter.setBrush(QColor(0xF2, 0xCF, 0xB0));
    painter.drawEllipse(QPointF(photo.left() + 52, photo.top() + 58), 20, 24);
    painter.setBrush(QColor(0xC8, 0x28, 0x28));
    painter.drawEllipse(QPointF(photo.left() + 44, photo.top() + 52), 3, 3);
    painter.drawEllipse(QPointF(photo.left() + 60, photo.top() + 52), 3, 3);
    painter.setPen(QPen(QColor(0x9A, 0xA4, 0xB0), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(photo.adjusted(-0.5, -0.5, 0.5, 0.5));
    overlay(painter, photo);
    painter.setPen(kText);
    painter.setFont(SkinFont(12, false));
    painter.drawText(QRectF(8, 124, 164, 50), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, help);
    return image;
}

// The tips of the crop, red-eye and background tools.
void SaveEditorTips()
{
    const auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };
    const QPen dotted(QColor(0xFF, 0xFF, 0xFF), 1.5, Qt::DashLine);
    Save(EditorTipPicture(
             text("\u62D6\u52A8\u865A\u7EBF\u6846\u548C\u5B83\u7684\u8FB9\u89D2,\n\u6846\u4F4F\u8981"
                  "\u4FDD\u7559\u7684\u90E8\u5206,\n\u7136\u540E\u70B9\u51FB\u201C\u5E94\u7528\u201D\u3002"),
             [&](QPainter& painter, const QRectF& photo) {
                 const QRectF kept(photo.left() + 24, photo.top() + 22, 90, 70);
                 QPainterPath outside;
                 outside.addRect(photo);
                 outside.addRect(kept);
                 painter.fillPath(outside, QColor(0, 0, 0, 90));
                 painter.setPen(dotted);
                 painter.drawRect(kept);
             }),
        "editor_tip_crop.png"); // 拖动虚线框和它的边角,框住要保留的部分,然后点击“应用”。
    Save(EditorTipPicture(text("\u5728\u7EA2\u773C\u4E0A\u62D6\u51FA\u4E00\u4E2A\u65B9\u6846,\n\u7136\u540E"
                               "\u70B9\u51FB\u201C\u5E94\u7528\u201D\u3002"),
             [&](QPainter& painter, const QRectF& photo) {
                 painter.setPen(dotted);
                 painter.setBrush(Qt::NoBrush);
                 painter.drawRect(QRectF(photo.left() + 36, photo.top() + 45, 32, 14));
             }),
        "editor_tip_red_eye.png"); // 在红眼上拖出一个方框,然后点击“应用”。
    Save(EditorTipPicture(
             text("\u6846\u4F4F\u8981\u4FDD\u7559\u7684\u4EBA\u6216\u7269,\n\u62A0\u51FA\u540E"
                  "\u9009\u62E9\u65B0\u7684\u80CC\u666F,\n\u7136\u540E\u70B9\u51FB\u201C\u5E94\u7528\u201D\u3002"),
             [&](QPainter& painter, const QRectF& photo) {
                 painter.setPen(dotted);
                 painter.setBrush(Qt::NoBrush);
                 painter.drawRect(QRectF(photo.left() + 26, photo.top() + 28, 52, 62));
             }),
        "editor_tip_background.png"); // 框住要保留的人或物,抠出后选择新的背景,然后点击“应用”。
}

void SaveEditorSkin()
{
    const auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };
    struct Tool {
        const char* name;
        const char* mark;
        QColor badge;
        const char* file;
    };
    const Tool tools[] = {
        {"\u8FD4\u56DE\u6D4F\u89C8\u754C\u9762", "\u2190", QColor(0x6B, 0x76, 0x84), "editor_back.png"}, // 返回浏览界面
        {"\u4EAE\u5EA6\u548C\u5BF9\u6BD4\u5EA6", "\u2600", QColor(0xE0, 0x9A, 0x2B),
            "editor_brightness.png"}, // 亮度和对比度
        {"\u8272\u5F69\u5E73\u8861", "\u25D0", QColor(0xC0, 0x4B, 0x8E), "editor_colour.png"}, // 色彩平衡
        {"\u526A\u88C1", "\u2702", QColor(0x3E, 0x8E, 0x63), "editor_crop.png"}, // 剪裁
        {"\u56FE\u50CF\u7F29\u653E", "\u2922", QColor(0x2F, 0x6F, 0xC6), "editor_resize.png"}, // 图像缩放
        {"\u8C03\u6574\u89D2\u5EA6", "\u21BB", QColor(0x5A, 0x63, 0xB8), "editor_angle.png"}, // 调整角度
        {"\u6D88\u9664\u7EA2\u773C", "\u25C9", QColor(0xC8, 0x3A, 0x3A), "editor_red_eye.png"}, // 消除红眼
        {"\u827A\u672F\u8FB9\u6846", "\u25A3", QColor(0x8A, 0x5A, 0x2E), "editor_frame.png"}, // 艺术边框
        {"\u80CC\u666F", "\u25A8", QColor(0x2E, 0x8C, 0x9A), "editor_background.png"}, // 背景
        {"\u56FE\u50CF\u5408\u6210", "\u271A", QColor(0x7A, 0x4F, 0xB0), "editor_compose.png"}, // 图像合成
        {"\u6DFB\u52A0\u6587\u5B57", "A", QColor(0x45, 0x55, 0x6B), "editor_text.png"}, // 添加文字
        {"\u6DFB\u52A0\u6C34\u5370", "W", QColor(0x33, 0x7F, 0xB5), "editor_watermark.png"}, // 添加水印
    };
    for (const Tool& tool : tools)
        Save(EditorToolStrip(text(tool.name), text(tool.mark), tool.badge), tool.file);
    Save(EditorActionStrip(text("\u64A4\u9500"), false), "editor_undo.png"); // 撤销
    Save(EditorActionStrip(text("\u91CD\u505A"), false), "editor_redo.png"); // 重做
    Save(EditorActionStrip(text("\u5E94\u7528"), true), "editor_apply.png"); // 应用
    Save(EditorActionStrip(text("\u53D6\u6D88"), false), "editor_cancel.png"); // 取消
    Save(EditorActionStrip(text("\u4FDD\u5B58"), true), "editor_save.png"); // 保存
    Save(EditorActionStrip(text("\u53E6\u5B58\u4E3A"), false), "editor_save_as.png"); // 另存为
    Save(EditorActionStrip(text("\u9009\u62E9\u80CC\u666F..."), false, 84, 3),
        "editor_choose_background.png"); // 选择背景...
    Save(EditorTurnStrip(0), "editor_turn_left.png");
    Save(EditorTurnStrip(1), "editor_turn_right.png");
    Save(EditorTurnStrip(2), "editor_flip.png");
    Save(EditorTurnStrip(3), "editor_mirror.png");
    Save(EditorStepStrip(true), "editor_plus.png");
    Save(EditorStepStrip(false), "editor_minus.png");
    Save(EditorActionStrip(text("\u586B\u5145\u989C\u8272"), false), "editor_fill_colour.png"); // 填充颜色
    SaveEditorTips();
    Save(EditorActionStrip(text("\u66F4\u591A\u76F8\u6846..."), false), "editor_more_frames.png"); // 更多相框...
    Save(EditorActionStrip(text("\u5BFC\u5165\u56FE\u7247"), false, 76, 3), "editor_import_picture.png"); // 导入图片
    Save(EditorActionStrip(text("\u5BFC\u5165\u4EBA\u8138"), false, 76, 3), "editor_import_face.png"); // 导入人脸
    Save(EditorActionStrip(text("\u62CD\u7167"), false, 76, 3), "editor_take_photo.png"); // 拍照
    // The frame download dialog's buttons.
    Save(ButtonStrip(text(">"), false, 38, 22), "frames_add_selected.png");
    Save(ButtonStrip(text(">>"), false, 38, 22), "frames_add_all.png");
    Save(ButtonStrip(text("<"), false, 38, 22), "frames_remove.png");
    Save(ButtonStrip(text("<<"), false, 38, 22), "frames_clear.png");
    Save(ButtonStrip(text("\u4E0B\u8F7D"), true, 38, 22), "frames_download.png"); // 下载
}

// The information bar under the thumbnails: its seven small buttons (the turns as the editor draws them, keep a
// pin, clear a cross, add a plus) and the three pieces of the frame around the selection mosaic.
void SaveInfoBarSkin()
{
    const QColor barBack(249, 249, 249);
    constexpr int kSide = 24;
    Save(EditorTurnStrip(0, kSide, barBack), "infobar_turn_left.png");
    Save(EditorTurnStrip(1, kSide, barBack), "infobar_turn_right.png");
    Save(EditorTurnStrip(2, kSide, barBack), "infobar_flip.png");
    Save(EditorTurnStrip(3, kSide, barBack), "infobar_mirror.png");
    const auto glyphStrip = [&](const std::function<void(QPainter&)>& glyph) {
        return Strip(kSide, kSide, 4, barBack, [&](QPainter& painter, const QRectF& frame, int state) {
            const QRectF body = frame.adjusted(1.5, 1.5, -1.5, -1.5);
            PaintEditorPlate(painter, body, state);
            painter.save();
            painter.translate(body.center() + QPointF(0, state == 2 ? 1 : 0));
            painter.setPen(QPen(state == 3 ? kEditorDisabledInk : kAccent, 2, Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(Qt::NoBrush);
            glyph(painter);
            painter.restore();
        });
    };
    Save(glyphStrip([](QPainter& painter) {
        painter.drawEllipse(QPointF(0, -3), 3.5, 3.5);
        painter.drawLine(QPointF(0, 0.5), QPointF(0, 7));
    }),
        "infobar_keep.png");
    Save(glyphStrip([](QPainter& painter) {
        painter.drawLine(QPointF(-5, -5), QPointF(5, 5));
        painter.drawLine(QPointF(-5, 5), QPointF(5, -5));
    }),
        "infobar_clear.png");
    Save(glyphStrip([](QPainter& painter) {
        painter.drawLine(QPointF(-6, 0), QPointF(6, 0));
        painter.drawLine(QPointF(0, -6), QPointF(0, 6));
    }),
        "infobar_add.png");

    // The mosaic's frame: rounded ends five pixels wide and a middle that stretches, 70 pixels high.
    constexpr int kEndWidth = 5;
    constexpr int kFrameHeight = 70;
    const QColor border(0xC3, 0xC9, 0xD1);
    const QColor inside(0xFF, 0xFF, 0xFF);
    const auto end = [&](bool left) {
        QImage image = NewImage(kEndWidth, kFrameHeight, barBack);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(border, 1));
        painter.setBrush(inside);
        const qreal x = left ? 0.5 : -kEndWidth - 0.5;
        painter.drawRoundedRect(QRectF(x, 0.5, 2 * kEndWidth, kFrameHeight - 1), 4, 4);
        painter.end();
        return image;
    };
    Save(end(true), "infobar_frame_left.png");
    Save(end(false), "infobar_frame_right.png");
    QImage middle = NewImage(1, kFrameHeight, inside);
    middle.setPixelColor(0, 0, border);
    middle.setPixelColor(0, kFrameHeight - 1, border);
    Save(middle, "infobar_frame_middle.png");
}

// The face naming dialog's pictures: a green disc with a tick beside the confirmation help, and the 32 x 32
// deletion mark drawn over a face with white transparent (so drawn without smoothing at its edge).
QImage ConfirmationPicture()
{
    return MessagePicture(QColor(0x2E, 0x8B, 0x3E), [](QPainter& painter) {
        painter.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF({QPointF(9.5, 16.5), QPointF(14, 21), QPointF(22.5, 11)}));
    });
}

// The face search window's face area before a face is found: a pale head and shoulders on the area's slate.
QImage FaceAreaPlaceholder()
{
    QImage image = NewImage(56, 56, QColor(82, 86, 98));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x9A, 0xA0, 0xAE));
    painter.drawEllipse(QRectF(18, 9, 20, 23));
    painter.drawRoundedRect(QRectF(8, 36, 40, 30), 14, 14);
    return image;
}

QImage DeletionMark()
{
    QImage image = NewImage(32, 32, Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xD6, 0x3B, 0x2F));
    painter.drawEllipse(QRect(3, 3, 26, 26));
    painter.setPen(QPen(QColor(0xFE, 0xFE, 0xFE), 4, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(10, 10, 22, 22);
    painter.drawLine(22, 10, 10, 22);
    return image;
}

// The cursor of a face or name being dragged: an arrow carrying a small card; outside the dialog the card is
// crossed out.
QImage DragCursor(bool refused)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygonF({QPointF(1, 1), QPointF(1, 17), QPointF(5, 13), QPointF(8, 20), QPointF(10.5, 19),
        QPointF(7.5, 12), QPointF(13, 12)}));
    painter.setBrush(refused ? QColor(0xF2, 0xF2, 0xF2) : kAccentLight);
    painter.drawRoundedRect(QRectF(12.5, 16.5, 16, 12), 2, 2);
    if (refused) {
        painter.setPen(QPen(QColor(0xD6, 0x3B, 0x2F), 2));
        painter.drawLine(QPointF(15, 18), QPointF(26, 27));
    }
    return image;
}

} // namespace

// --- The upload control's panel: move and start buttons, the progress bar, thumbnail badges and buttons.

// One chevron (or two side by side) pointing right or left.
GlyphPainter ChevronGlyph(bool right, int count)
{
    return [right, count](QPainter& painter, const QRectF& box, const QColor& ink) {
        painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const qreal half = box.height() * 0.32;
        const qreal depth = half * 0.9;
        const qreal step = count == 1 ? 0 : depth * 0.9;
        for (int i = 0; i < count; ++i) {
            const qreal x = box.center().x() + (i - (count - 1) / 2.0) * step;
            const qreal tip = right ? x + depth / 2 : x - depth / 2;
            const qreal back = right ? x - depth / 2 : x + depth / 2;
            painter.drawPolyline(QPolygonF({QPointF(back, box.center().y() - half), QPointF(tip, box.center().y()),
                QPointF(back, box.center().y() + half)}));
        }
    };
}

// The move buttons between the folder's pictures and the pictures to upload, over the panel's background.
QImage MoveButtonStrip(bool right, int count)
{
    return Strip(40, 26, 3, kDialogBack, [&](QPainter& painter, const QRectF& frame, int state) {
        const QRectF body = frame.adjusted(1.5, 1.5, -1.5, -1.5);
        painter.setPen(QPen(state == 0 ? QColor(0xC3, 0xC9, 0xD1) : QColor(0x8D, 0xAF, 0xDD), 1));
        painter.setBrush(state == 0 ? Qt::white : state == 1 ? QColor(0xEE, 0xF4, 0xFC) : QColor(0xDB, 0xE6, 0xF4));
        painter.drawRoundedRect(body, 3.5, 3.5);
        ChevronGlyph(right, count)(painter, body.translated(0, state == 2 ? 1 : 0), state == 0 ? kGlyph : kAccent);
    });
}

// An arrow up out of a tray: the glyph of uploading.
void UploadGlyph(QPainter& painter, const QRectF& box, const QColor& ink)
{
    painter.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const qreal w = box.width();
    painter.drawPolyline(QPolygonF({QPointF(box.left(), box.top() + w * 0.62), QPointF(box.left(), box.bottom()),
        QPointF(box.right(), box.bottom()), QPointF(box.right(), box.top() + w * 0.62)}));
    const QPointF tip(box.center().x(), box.top());
    painter.drawLine(tip, QPointF(tip.x(), box.top() + w * 0.72));
    painter.drawPolyline(
        QPolygonF({QPointF(tip.x() - w * 0.3, tip.y() + w * 0.3), tip, QPointF(tip.x() + w * 0.3, tip.y() + w * 0.3)}));
}

// The start button: normal, hover, pressed and disabled, 138 × 47 each.
QImage StartButtonStrip()
{
    return Strip(138, 47, 4, kDialogBack, [](QPainter& painter, const QRectF& frame, int state) {
        const QRectF body = frame.adjusted(2.5, 3.5, -2.5, -3.5);
        if (state != 2 && state != 3) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 28));
            painter.drawRoundedRect(body.translated(0, 1.5), 5, 5);
        }
        QLinearGradient fill(0, body.top(), 0, body.bottom());
        const QColor base = state == 3 ? QColor(0xB9, 0xBF, 0xC7) : state == 1 ? kAccentLight : kAccent;
        fill.setColorAt(0, state == 2 ? kAccentDark : base.lighter(112));
        fill.setColorAt(1, state == 2 ? kAccentDark.darker(108) : base);
        painter.setPen(QPen(state == 3 ? QColor(0xA3, 0xA9, 0xB1) : kAccentDark, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(body, 5, 5);
        const QPointF shift(0, state == 2 ? 1 : 0);
        const QFont font = SkinFont(16, true);
        const QString label = QString::fromUtf8("\u5F00\u59CB\u4E0A\u4F20"); // 开始上传
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(label);
        const qreal side = 18;
        const qreal left = body.center().x() - (side + 8 + textWidth) / 2;
        const QColor ink = state == 3 ? QColor(0xF1, 0xF3, 0xF6) : Qt::white;
        UploadGlyph(painter, QRectF(QPointF(left, body.center().y() - side / 2) + shift, QSizeF(side, side)), ink);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRectF(left + side + 8, body.top(), textWidth + 2, body.height()).translated(shift),
            Qt::AlignLeft | Qt::AlignVCenter, label);
    });
}

// The progress bar's picture, 40 × 22: its column 0 is stretched over the whole bar as the track, its column 20
// over the part done.
QImage ProgressBarPicture()
{
    QImage image = NewImage(40, 22, kDialogBack);
    QPainter painter(&image);
    const auto column = [&](int left, int right, const QColor& top, const QColor& bottom, const QColor& edge) {
        QLinearGradient shade(0, 1, 0, 21);
        shade.setColorAt(0, top);
        shade.setColorAt(1, bottom);
        painter.fillRect(QRect(left, 1, right - left, 20), shade);
        painter.fillRect(QRect(left, 0, right - left, 1), edge);
        painter.fillRect(QRect(left, 21, right - left, 1), edge);
    };
    column(0, 20, QColor(0xF4, 0xF6, 0xF9), QColor(0xE3, 0xE7, 0xED), QColor(0xC3, 0xC9, 0xD1));
    column(20, 40, QColor(0x9C, 0xC4, 0xF2), QColor(0x5E, 0x98, 0xE0), QColor(0x4A, 0x86, 0xD4));
    return image;
}

// The panel's icon: a cloud with an arrow up into it.
QImage UploadIconPicture(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 32.0, side / 32.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    painter.drawEllipse(QRectF(3, 10, 14, 14));
    painter.drawEllipse(QRectF(10, 4, 16, 16));
    painter.drawEllipse(QRectF(17, 11, 13, 13));
    painter.drawRoundedRect(QRectF(7, 15, 20, 9), 4, 4);
    painter.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(16, 28), QPointF(16, 12));
    painter.drawPolyline(QPolygonF({QPointF(11, 17), QPointF(16, 12), QPointF(21, 17)}));
    return image;
}

// The badge of a picture chosen for upload, 16 × 16 on magenta: a green disc with a tick.
QImage ChosenBadge()
{
    QImage image = NewImage(16, 16, kMagenta);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2E, 0x9E, 0x4F));
    painter.drawEllipse(QRect(0, 0, 15, 15));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawPolyline(QPolygon({QPoint(4, 8), QPoint(7, 11), QPoint(12, 4)}));
    return image;
}

// A thumbnail's button, 18 × 18, normal and hot side by side, on magenta.
QImage ThumbButtonStrip(const GlyphPainter& glyph)
{
    return Strip(18, 18, 2, kMagenta, [&](QPainter& painter, const QRectF& frame, int state) {
        painter.setPen(QPen(state == 0 ? QColor(0x8A, 0x92, 0x9C) : kAccentDark, 1));
        painter.setBrush(state == 0 ? QColor(0xF4, 0xF6, 0xF9) : QColor(0xD2, 0xE2, 0xF7));
        painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        glyph(painter, frame.adjusted(3, 3, -3, -3), state == 0 ? kGlyph : kAccentDark);
    });
}

// A quarter turn to the left (anticlockwise) or to the right: three quarters of a circle and the arrowhead at
// its end.
GlyphPainter TurnGlyph(bool right)
{
    return [right](QPainter& painter, const QRectF& box, const QColor& ink) {
        painter.save();
        if (right) {
            painter.translate(box.center().x() * 2, 0);
            painter.scale(-1, 1);
        }
        painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        const QRectF arc = box.adjusted(1, 2, -1, 0);
        painter.drawArc(arc, 90 * 16, 250 * 16);
        const QPointF end(arc.right(), arc.center().y());
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawPolygon(QPolygonF({end + QPointF(0, -3.5), end + QPointF(-3, 0.5), end + QPointF(3, 0.5)}));
        painter.restore();
    };
}

// The picture upload marks: 10 × 11 on white, an arrow up into a bar, in the colour of who uploaded it.
void PaintUploadMark(QPainter& painter, int left, const QColor& colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRect(left + 1, 0, 8, 2);
    painter.drawRect(left + 4, 5, 2, 6);
    painter.drawPolygon(QPolygon({QPoint(left + 5, 2), QPoint(left + 1, 6), QPoint(left + 9, 6)}));
}

const QColor kUploadedByControl(0x2F, 0x6F, 0xC6);
const QColor kUploadedByProgram(0x2E, 0x8B, 0x3E);

QImage UploadMark(const std::vector<QColor>& colours)
{
    QImage image = NewImage(10 * static_cast<int>(colours.size()), 11, Qt::white);
    QPainter painter(&image);
    for (size_t i = 0; i < colours.size(); ++i)
        PaintUploadMark(painter, 10 * static_cast<int>(i), colours[i]);
    return image;
}

void SaveUploadControlSkin()
{
    Save(MoveButtonStrip(true, 1), "upload_add.png");
    Save(MoveButtonStrip(true, 2), "upload_add_all.png");
    Save(MoveButtonStrip(false, 1), "upload_remove.png");
    Save(MoveButtonStrip(false, 2), "upload_remove_all.png");
    Save(StartButtonStrip(), "upload_start.png");
    Save(
        ButtonStrip(QString::fromUtf8("\u6253\u5F00\u76F8\u518C"), false, 88, 22), "upload_open_album.png"); // 打开相册
    Save(ProgressBarPicture(), "upload_progress.png");
    SaveBytes(IconFile({UploadIconPicture(32), UploadIconPicture(16)}), "upload_panel.ico");
    Save(ChosenBadge(), "upload_chosen.png");
    Save(ThumbButtonStrip(TurnGlyph(false)), "upload_turn_left.png");
    Save(ThumbButtonStrip(TurnGlyph(true)), "upload_turn_right.png");
    Save(ThumbButtonStrip(MagnifierGlyph(true)), "upload_preview.png");
    Save(UploadMark({kUploadedByControl}), "upload_mark_control.png");
    Save(UploadMark({kUploadedByProgram}), "upload_mark_program.png");
    Save(UploadMark({kUploadedByControl, kUploadedByProgram}), "upload_mark_both.png");
}

// --- The picture scan: its progress window and the scan folder settings dialog.

// The three scan modes' pictures, 16 × 16: one pass (a magnifier), stop scanning (a barred circle), keep in
// sync (two turning arrows).
enum class ScanMode { OnePass, Stop, Sync };

void PaintScanMode(QPainter& painter, ScanMode mode)
{
    painter.setRenderHint(QPainter::Antialiasing);
    switch (mode) {
    case ScanMode::OnePass:
        painter.setPen(QPen(kAccentDark, 1.8));
        painter.setBrush(QColor(0xDC, 0xE9, 0xFA));
        painter.drawEllipse(QRectF(2, 2, 8.5, 8.5));
        painter.setPen(QPen(kAccentDark, 2.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(9.6, 9.6), QPointF(13.8, 13.8));
        break;
    case ScanMode::Stop:
        painter.setPen(QPen(QColor(0xB8, 0x3A, 0x32), 1.8));
        painter.setBrush(QColor(0xFB, 0xE3, 0xE0));
        painter.drawEllipse(QRectF(2, 2, 12, 12));
        painter.drawLine(QPointF(4.4, 11.6), QPointF(11.6, 4.4));
        break;
    case ScanMode::Sync: {
        const QColor green(0x2E, 0x8B, 0x48);
        painter.setPen(QPen(green, 1.8, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 150 * 16);
        painter.drawArc(QRectF(2.5, 2.5, 11, 11), 210 * 16, 150 * 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(green);
        painter.drawPolygon(QPolygonF({QPointF(14.8, 4.2), QPointF(14.4, 9), QPointF(10.2, 6.6)}));
        painter.drawPolygon(QPolygonF({QPointF(1.2, 11.8), QPointF(1.6, 7), QPointF(5.8, 9.4)}));
        break;
    }
    }
}

QImage ScanModePicture(ScanMode mode, const QColor& back)
{
    QImage image = NewImage(16, 16, back, QImage::Format_ARGB32);
    QPainter painter(&image);
    PaintScanMode(painter, mode);
    return image;
}

// A 16 × 16 folder picture with a clear background, closed or open.
QImage FolderIconPicture(bool open)
{
    const QImage strip = FolderPictures();
    QImage image = strip.copy(open ? 16 : 0, 0, 16, 16).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < 16; ++x) {
            if (row[x] == qRgb(255, 255, 255))
                row[x] = qRgba(0, 0, 0, 0);
        }
    }
    return image;
}

// The scan progress window's caption strip, 24 pixels high: left end and right end (rounded, magenta outside)
// and the middle column.
constexpr int kScanCaptionHeight = 24;

QImage ScanCaptionPart(int width, int rounded)
{
    QImage image = NewImage(width, kScanCaptionHeight, kMagenta);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath shape;
    if (rounded == 0) {
        shape.addRect(0, 0, width, kScanCaptionHeight);
    } else {
        const qreal r = 6;
        const qreal x = rounded < 0 ? 0 : width - 2 * r;
        shape.addRect(rounded < 0 ? r : 0, 0, width - r, kScanCaptionHeight);
        shape.addRect(0, r, width, kScanCaptionHeight - r);
        shape.addEllipse(QRectF(x, 0, 2 * r, 2 * r));
        shape.setFillRule(Qt::WindingFill);
    }
    QLinearGradient gradient(0, 0, 0, kScanCaptionHeight);
    gradient.setColorAt(0, kCaptionTop);
    gradient.setColorAt(1, kCaptionBottom);
    painter.fillPath(shape.simplified(), gradient);
    painter.setPen(kCaptionHighlight);
    painter.drawLine(rounded < 0 ? 5 : 0, 0, rounded > 0 ? width - 6 : width - 1, 0);
    return image;
}

// A small button of the scan progress window with its label, over the dialog's background.
QImage ScanButtonStrip(const QString& label, bool primary)
{
    return ButtonStrip(label, primary, 54, 18);
}

// The scan progress window's animation, 48 × 48: a magnifier circling over a picture.
std::string ScanAnimation()
{
    constexpr int frames = 12;
    return CoverageAnimation(48, frames, 10, kDialogBack, kAccentDark, [](QPainter& painter, int f) {
        // The picture: a frame with a hill and a sun, faint.
        painter.setPen(QPen(QColor(110, 110, 110), 1.5));
        painter.setBrush(QColor(28, 28, 28));
        painter.drawRoundedRect(QRectF(5.5, 9.5, 30, 24), 2, 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(90, 90, 90));
        painter.drawPolygon(
            QPolygonF({QPointF(7, 32), QPointF(17, 20), QPointF(24, 27), QPointF(28, 23), QPointF(34, 32)}));
        painter.drawEllipse(QRectF(26, 13, 5, 5));
        // The magnifier, going round.
        const double angle = f * 2 * M_PI / frames;
        const QPointF lens(27 + 7 * std::cos(angle), 24 + 7 * std::sin(angle));
        painter.setPen(QPen(QColor(255, 255, 255), 3.2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(QColor(60, 60, 60));
        painter.drawEllipse(lens, 8, 8);
        painter.drawLine(lens + QPointF(5.8, 5.8), lens + QPointF(12, 12));
    });
}

// The full-screen viewer: the slideshow bar's buttons over the bar's grey, in white glyphs with a lighter plate
// while pointed at or pressed, and the mark painted on the black screen while the show plays.
const QColor kSlideShowBarBack(173, 175, 181);

QImage SlideShowButtonStrip(int width, int height, const QString& label, const GlyphPainter& glyph)
{
    return Strip(width, height, 3, kSlideShowBarBack, [&](QPainter& painter, const QRectF& frame, int state) {
        const QRectF body = frame.adjusted(1.5, 1.5, -1.5, -1.5);
        if (state > 0) {
            painter.setPen(QPen(QColor(0xF4, 0xF5, 0xF7), 1));
            painter.setBrush(state == 1 ? QColor(0xC4, 0xC7, 0xCE) : QColor(0x96, 0x99, 0xA2));
            painter.drawRoundedRect(body, 4, 4);
        }
        const QColor ink = state == 2 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x2A, 0x2E, 0x38);
        PaintGlyphAndLabel(painter, body, std::min<qreal>(18, body.height() - 4), state == 2, label, glyph, ink);
    });
}

void PlayGlyph(QPainter& painter, const QRectF& box, const QColor& ink)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPolygon(QPolygonF({box.topLeft() + QPointF(box.width() * 0.25, box.height() * 0.12),
        box.topLeft() + QPointF(box.width() * 0.9, box.height() * 0.5),
        box.topLeft() + QPointF(box.width() * 0.25, box.height() * 0.88)}));
}

void ExitGlyph(QPainter& painter, const QRectF& box, const QColor& ink)
{
    painter.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
    DrawCross(painter, box.center(), box.width() * 0.2, ink);
}

void FlipGlyph(QPainter& painter, const QRectF& box, const QColor& ink)
{
    ArrowGlyph(0, -1)(painter, QRectF(box.left(), box.top(), box.width() / 2, box.height()), ink);
    ArrowGlyph(0, 1)(painter, QRectF(box.center().x(), box.top(), box.width() / 2, box.height()), ink);
}

// The small interval buttons: a triangle pointing left (minus) or right (plus), without a plate.
QImage SlideShowIntervalStrip(bool up)
{
    return Strip(10, 12, 3, kSlideShowBarBack, [up](QPainter& painter, const QRectF& frame, int state) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(state == 0 ? QColor(0x2A, 0x2E, 0x38) : state == 1 ? QColor(0x1F, 0x5F, 0xBF) : Qt::white);
        const QPointF c = frame.center();
        const qreal d = up ? 1 : -1;
        painter.drawPolygon(QPolygonF({c + QPointF(-3 * d, -4.5), c + QPointF(3.5 * d, 0), c + QPointF(-3 * d, 4.5)}));
    });
}

// The playing mark: a pale play sign in a ring on black, which the viewer draws with black left out.
QImage SlideShowPlayingMark()
{
    QImage image = NewImage(40, 40, Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor pale(0xC8, 0xCC, 0xD4);
    painter.setPen(QPen(pale, 2.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(3, 3, 34, 34));
    PlayGlyph(painter, QRectF(11, 10, 20, 20), pale);
    return image;
}

void SaveSlideShowSkin()
{
    Save(SlideShowButtonStrip(136, 31, QString::fromUtf8("\u9000\u51FA\u5E7B\u706F\u7247"), ExitGlyph),
        "slideshow_exit.png"); // 退出幻灯片
    Save(SlideShowButtonStrip(28, 31, {}, PlayGlyph), "slideshow_play.png");
    Save(SlideShowButtonStrip(25, 31, {}, ArrowGlyph(-1, 0)), "slideshow_previous.png");
    Save(SlideShowButtonStrip(25, 31, {}, ArrowGlyph(1, 0)), "slideshow_next.png");
    Save(SlideShowButtonStrip(31, 31, {}, TurnGlyph(false)), "slideshow_turn_left.png");
    Save(SlideShowButtonStrip(31, 31, {}, FlipGlyph), "slideshow_flip.png");
    Save(SlideShowButtonStrip(31, 31, {}, TurnGlyph(true)), "slideshow_turn_right.png");
    Save(SlideShowIntervalStrip(false), "slideshow_interval_down.png");
    Save(SlideShowIntervalStrip(true), "slideshow_interval_up.png");
    Save(SlideShowPlayingMark(), "slideshow_playing.png");
}

void SaveScanSkin()
{
    Save(ScanCaptionPart(12, -1), "scan_caption_left.png");
    Save(ScanCaptionPart(1, 0), "scan_caption_middle.png");
    Save(ScanCaptionPart(12, 1), "scan_caption_right.png");
    Save(ScanButtonStrip(QString::fromUtf8("\u505C\u6B62"), false), "scan_stop.png"); // 停止
    Save(ScanButtonStrip(QString::fromUtf8("\u8BBE\u7F6E"), true), "scan_settings.png"); // 设置
    SaveBytes(ScanAnimation(), "scan_animation.gif");
    SaveBytes(IconFile({FolderIconPicture(false)}), "scan_folder.ico");
    SaveBytes(IconFile({FolderIconPicture(true)}), "scan_folder_open.ico");
    const QColor clear(0, 0, 0, 0);
    SaveBytes(IconFile({ScanModePicture(ScanMode::OnePass, clear)}), "scan_one_pass.ico");
    SaveBytes(IconFile({ScanModePicture(ScanMode::Stop, clear)}), "scan_stop.ico");
    SaveBytes(IconFile({ScanModePicture(ScanMode::Sync, clear)}), "scan_sync.ico");
    Save(ScanModePicture(ScanMode::OnePass, kDialogBack), "scan_legend_one_pass.png");
    Save(ScanModePicture(ScanMode::Stop, kDialogBack), "scan_legend_stop.png");
    Save(ScanModePicture(ScanMode::Sync, kDialogBack), "scan_legend_sync.png");
}

// --- The properties window.

// A tab over the properties window's pages, 42 × 22, three frames alike (the tabs always look pressed): a
// rounded top in the pages' border colour, open at the bottom where it meets its page.
QImage PropertiesTab(const QString& label)
{
    return Strip(42, 22, 3, kDialogBack, [&](QPainter& painter, const QRectF& frame, int) {
        QPainterPath tab;
        const QRectF body = frame.adjusted(0.5, 0.5, -0.5, 0);
        tab.moveTo(body.bottomLeft());
        tab.lineTo(body.left(), body.top() + 4);
        tab.quadTo(body.topLeft(), QPointF(body.left() + 4, body.top()));
        tab.lineTo(body.right() - 4, body.top());
        tab.quadTo(body.topRight(), QPointF(body.right(), body.top() + 4));
        tab.lineTo(body.bottomRight());
        painter.fillPath(tab, QColor(0xFF, 0xFF, 0xFF));
        painter.setPen(QPen(QColor(198, 198, 198), 1));
        painter.drawPath(tab);
        painter.setFont(SkinFont(12, false));
        painter.setPen(kText);
        painter.drawText(frame.adjusted(0, 2, 0, 0), Qt::AlignCenter, label);
    });
}

// The folder picture at the top of the folder and selection pages, 32 × 32 over the page's background: the
// thumbnail view's folder.
QImage PropertiesFolderPicture()
{
    QImage image = NewImage(32, 32, kDialogBack);
    QPainter painter(&image);
    painter.drawImage(0, 0, DecorationPicture(Decoration::Folder, 32));
    return image;
}

// The Exif rows' picture, 16 × 16 on the transparent grey RGB(192, 192, 192): a small camera.
QImage ExifRowPicture()
{
    QImage image = NewImage(16, 16, QColor(192, 192, 192));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x4A, 0x55, 0x63), 1));
    painter.setBrush(QColor(0x6C, 0x7A, 0x8C));
    painter.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
    painter.drawRect(QRectF(5.5, 2.5, 5, 2));
    painter.setBrush(QColor(0xDC, 0xE9, 0xFA));
    painter.drawEllipse(QPointF(8, 9), 2.6, 2.6);
    return image;
}

void SavePropertiesSkin()
{
    Save(PropertiesTab(QString::fromUtf8("\u5E38\u89C4")), "properties_tab_general.png"); // 常规
    Save(PropertiesTab(QStringLiteral("Exif")), "properties_tab_exif.png");
    Save(PropertiesFolderPicture(), "properties_folder.png");
    Save(ExifRowPicture(), "properties_exif_row.png");
}

// The picture search pane on its white ground: the pane's close cross, the buttons of four frames (the fourth
// greyed for a disabled button), the further options' toggle in both directions and a small busy animation.
QImage SearchButtonStrip(const QString& label, bool primary, int width, int height)
{
    const QImage three = ButtonStrip(label, primary, width, height, Qt::white);
    QImage four = NewImage(width * 4, height, Qt::white);
    QPainter painter(&four);
    painter.drawImage(0, 0, three);
    painter.drawImage(width * 3, 0, three.copy(0, 0, width, height));
    painter.fillRect(QRect(width * 3, 0, width, height), QColor(255, 255, 255, 150));
    return four;
}

QImage SearchCloseStrip()
{
    return Strip(16, 16, 3, Qt::white, [](QPainter& painter, const QRectF& frame, int state) {
        if (state > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(state == 1 ? QColor(0xE6, 0xEF, 0xFB) : QColor(0xD2, 0xE2, 0xF7));
            painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 3, 3);
        }
        DrawCross(painter, frame.center() + QPointF(0, state == 2 ? 1 : 0), 3.6, kText);
    });
}

QImage SearchOptionsToggle(bool shown)
{
    const QString label = QString::fromUtf8(shown ? "\u9AD8\u7EA7\u641C\u7D22<<" : "\u9AD8\u7EA7\u641C\u7D22>>");
    return Strip(90, 20, 3, Qt::white, [&](QPainter& painter, const QRectF& frame, int state) {
        painter.setPen(state == 0 ? kAccent : kAccentLight);
        QFont font = SkinFont(12, false);
        font.setUnderline(state != 0);
        painter.setFont(font);
        painter.drawText(frame.translated(0, state == 2 ? 1 : 0), Qt::AlignLeft | Qt::AlignVCenter, label);
    });
}

void SaveSearchSkin()
{
    Save(SearchCloseStrip(), "search_close.png");
    Save(SearchButtonStrip(QString::fromUtf8("\u52A0\u5165\u5230\u6211\u7684\u6536\u85CF"), false, 112, 22),
        "search_add_favourites.png"); // 加入到我的收藏
    Save(
        SearchButtonStrip(QString::fromUtf8("\u5F00\u59CB\u641C\u7D22"), true, 84, 24), "search_start.png"); // 开始搜索
    Save(
        SearchButtonStrip(QString::fromUtf8("\u505C\u6B62\u641C\u7D22"), false, 84, 24), "search_stop.png"); // 停止搜索
    Save(SearchOptionsToggle(false), "search_more_options.png");
    Save(SearchOptionsToggle(true), "search_fewer_options.png");
    SaveBytes(TurningDots(16, 5.6, 1.4), "search_busy.gif");
}

// The export options page: a file-type icon of 16 × 16 on the list's transparent grey, a page with its corner
// turned and a band of the type's colour carrying its initial.
const QColor kTypeIconMask(192, 192, 192);

QImage FileTypeIcon(const QColor& band, const QString& initial)
{
    QImage image = NewImage(16, 16, kTypeIconMask);
    QPainter painter(&image);
    painter.setPen(QColor(0x8A, 0x93, 0xA0));
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygon({QPoint(2, 0), QPoint(10, 0), QPoint(13, 3), QPoint(13, 15), QPoint(2, 15)}));
    painter.fillRect(QRect(1, 7, 14, 7), band);
    painter.setPen(Qt::white);
    painter.setFont(SkinFont(7, true));
    painter.drawText(QRect(1, 7, 14, 7), Qt::AlignCenter, initial);
    return image;
}

// A head and shoulders in the colour given, inside the box (a portrait's sitter).
void PaintSitter(QPainter& painter, const QRectF& box, const QColor& colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const qreal headRadius = box.width() * 0.2;
    painter.drawEllipse(QPointF(box.center().x(), box.top() + box.height() * 0.36), headRadius, headRadius * 1.15);
    QPainterPath shoulders;
    shoulders.moveTo(box.left() + box.width() * 0.12, box.bottom());
    shoulders.quadTo(box.center().x(), box.top() + box.height() * 0.5, box.right() - box.width() * 0.12, box.bottom());
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
}

// A five-pointed star of the given outer radius.
QPolygonF StarShape(QPointF centre, qreal radius)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? radius * 0.42 : radius;
        star << centre + QPointF(r * std::cos(angle), r * std::sin(angle));
    }
    return star;
}

// The star search notice's upper picture, 584 × 192, a link to the star search's site: a night-blue stage with
// scattered stars, the user's portrait beside a star's, and the invitation to the site.
QImage StarSearchSitePicture()
{
    constexpr int width = 584, height = 192;
    QImage image = NewImage(width, height, Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient stage(0, 0, width, height);
    stage.setColorAt(0, QColor(0x1E, 0x2A, 0x6E));
    stage.setColorAt(1, QColor(0x5A, 0x22, 0x7E));
    painter.fillRect(image.rect(), stage);
    const QPointF sparkles[] = {{24, 22}, {70, 172}, {160, 20}, {282, 176}, {312, 24}, {560, 24}, {568, 168},
        {478, 180}, {306, 118}, {12, 120}};
    for (std::size_t i = 0; i < std::size(sparkles); ++i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 236, 170, 90 + static_cast<int>(i % 3) * 50));
        painter.drawPolygon(StarShape(sparkles[i], 3 + static_cast<qreal>(i % 3) * 2));
    }
    // Two portraits side by side: the user's and the star's, with the likeness between them.
    const auto portrait = [&painter](const QRectF& frame, const QColor& back, const QColor& sitter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 70));
        painter.drawRoundedRect(frame.translated(3, 4), 6, 6);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(frame, 6, 6);
        const QRectF picture = frame.adjusted(6, 6, -6, -6);
        painter.fillRect(picture, back);
        painter.save();
        painter.setClipRect(picture);
        PaintSitter(painter, picture, sitter);
        painter.restore();
    };
    portrait(QRectF(40, 44, 86, 104), QColor(0xCF, 0xE3, 0xF7), QColor(0x4A, 0x6F, 0x9E));
    portrait(QRectF(190, 44, 86, 104), QColor(0xFB, 0xE7, 0xB5), QColor(0xB0, 0x6A, 0x2A));
    painter.setBrush(QColor(0xF5, 0xB9, 0x2E));
    painter.setPen(QPen(QColor(0xC9, 0x80, 0x16), 1.2));
    painter.drawPolygon(StarShape(QPointF(270, 52), 15));
    painter.setPen(QColor(0xFF, 0xE0, 0x8A));
    painter.setFont(SkinFont(34, true));
    painter.drawText(QRectF(129, 72, 58, 44), Qt::AlignCenter, QString::fromUtf8("\u2248"));
    painter.setPen(Qt::white);
    painter.setFont(SkinFont(40, true));
    painter.drawText(QRectF(334, 40, width - 340, 52), Qt::AlignLeft | Qt::AlignVCenter,
        QString::fromUtf8("\u660E\u661F\u641C")); // 明星搜
    painter.setPen(QColor(0xE4, 0xDD, 0xF7));
    painter.setFont(SkinFont(16, false));
    painter.drawText(QRectF(336, 94, width - 340, 24), Qt::AlignLeft | Qt::AlignVCenter,
        QString::fromUtf8("\u770B\u770B\u54EA\u4E2A\u660E\u661F\u6700\u50CF\u4F60")); // 看看哪个明星最像你
    const QRectF button(336, 130, 176, 32);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF5, 0xB9, 0x2E));
    painter.drawRoundedRect(button, 16, 16);
    painter.setPen(QColor(0x3A, 0x22, 0x06));
    painter.setFont(SkinFont(14, true));
    painter.drawText(button, Qt::AlignCenter,
        QString::fromUtf8("\u8FDB\u5165\u660E\u661F\u641C\u7F51\u7AD9 \u00BB")); // 进入明星搜网站 »
    return image;
}

// The star search notice's lower picture, 584 × 168: the three steps of a search, one card each.
QImage StarSearchStepsPicture()
{
    constexpr int width = 584, height = 168;
    QImage image = NewImage(width, height, kDialogBack);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QString steps[] = {
        QString::fromUtf8("\u9009\u4E2D\u4E00\u5F20\u6709\u4EBA\u8138\u7684\u56FE\u7247"), // 选中一张有人脸的图片
        QString::fromUtf8("\u70B9\u51FB\u5DE5\u5177\u680F\u7684\u201C\u660E\u661F\u641C\u201D"), // 点击工具栏的“明星搜”
        QString::fromUtf8(
            "\u5728\u6D4F\u89C8\u5668\u4E2D\u770B\u6700\u50CF\u4F60\u7684\u660E\u661F"), // 在浏览器中看最像你的明星
    };
    constexpr qreal gap = 10;
    constexpr qreal cardWidth = (width - 2 * gap) / 3;
    for (int i = 0; i < 3; ++i) {
        const QRectF card(i * (cardWidth + gap), 6, cardWidth, height - 12);
        painter.setPen(QPen(QColor(0xD5, 0xDB, 0xE6), 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        // The step's number.
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAccent);
        const QPointF badge = card.topLeft() + QPointF(20, 20);
        painter.drawEllipse(badge, 12, 12);
        painter.setPen(Qt::white);
        painter.setFont(SkinFont(15, true));
        painter.drawText(QRectF(badge - QPointF(12, 12), QSizeF(24, 24)), Qt::AlignCenter, QString::number(i + 1));
        // The step's picture.
        const QRectF art(card.center().x() - 30, card.top() + 22, 60, 60);
        if (i == 0) {
            painter.setPen(QPen(QColor(0xB8, 0xC4, 0xD6), 1));
            painter.setBrush(QColor(0xCF, 0xE3, 0xF7));
            painter.drawRect(art.adjusted(0.5, 0.5, -0.5, -0.5));
            painter.save();
            painter.setClipRect(art);
            PaintSitter(painter, art.adjusted(8, 6, -8, 0), QColor(0x4A, 0x6F, 0x9E));
            painter.restore();
            painter.setPen(QPen(kWarm, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(art.center().x() - 12, art.top() + 9, 24, 26));
        } else if (i == 1) {
            const QRectF plate = art.adjusted(4, 8, -4, -8);
            painter.setPen(QPen(QColor(0xB8, 0xC4, 0xD6), 1));
            painter.setBrush(QColor(0xF1, 0xF4, 0xF9));
            painter.drawRoundedRect(plate, 5, 5);
            PaintStarIcon(painter, QPointF(plate.center().x() - 11, plate.top() + 10));
        } else {
            painter.setPen(QPen(QColor(0xB8, 0xC4, 0xD6), 1));
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(art.adjusted(0, 6, 0, -6), 3, 3);
            painter.fillRect(QRectF(art.left() + 1, art.top() + 7, art.width() - 2, 9), kAccentLight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xF5, 0xB9, 0x2E));
            painter.drawPolygon(StarShape(art.center() + QPointF(0, 6), 14));
        }
        painter.setPen(kText);
        painter.setFont(SkinFont(13, false));
        painter.drawText(QRectF(card.left() + 10, card.top() + 92, card.width() - 20, 52),
            Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, steps[i]);
    }
    return image;
}

// The outlook bar's folder headers, 200 x 96: four strips of 24 rows, as high as a header of a 12-pixel font, the
// selected folder's (0), a lighter one (1), the other folders' (2) and a pressed one (3). The bar draws each strip as
// its left 100 columns, column 100 stretched and the right 60 columns, so the label stays in the left part and the
// arrow in the right one.
constexpr int kFolderHeaderWidth = 200;
constexpr int kFolderStripHeight = 24;

QImage FolderHeader(const QString& label, const std::function<void(QPainter&, const QRectF&, const QColor&)>& glyph)
{
    struct StripLook {
        QColor top;
        QColor bottom;
        QColor ink;
        bool open;
    };
    const StripLook looks[] = {
        {kAccentLight, kAccentDark, Qt::white, true},
        {QColor(0xF7, 0xF9, 0xFC), QColor(0xE2, 0xE7, 0xEF), kText, false},
        {QColor(0xF1, 0xF3, 0xF8), QColor(0xD9, 0xDF, 0xE8), kText, false},
        {QColor(0xD9, 0xDF, 0xE8), QColor(0xF1, 0xF3, 0xF8), kText, false},
    };
    QImage image = NewImage(kFolderHeaderWidth, kFolderStripHeight * 4, Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(SkinFont(12, true));
    for (int strip = 0; strip < 4; ++strip) {
        const StripLook& look = looks[strip];
        const QRectF area(0, strip * kFolderStripHeight, kFolderHeaderWidth, kFolderStripHeight);
        QLinearGradient gradient(area.topLeft(), area.bottomLeft());
        gradient.setColorAt(0, look.top);
        gradient.setColorAt(1, look.bottom);
        painter.fillRect(area, gradient);
        painter.fillRect(QRectF(area.left(), area.top(), area.width(), 1), QColor(0xFF, 0xFF, 0xFF, 0x90));
        painter.fillRect(QRectF(area.left(), area.bottom() - 1, area.width(), 1), QColor(0xA9, 0xB1, 0xBC));
        glyph(painter, QRectF(8, area.top() + 4, 16, 16), look.ink);
        painter.setPen(look.ink);
        painter.drawText(QRectF(30, area.top(), 70, area.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
        // The arrow points to where the page is: below an open folder, to the right of a closed one.
        const QPointF tip(kFolderHeaderWidth - 20, area.center().y());
        QPainterPath arrow;
        if (look.open) {
            arrow.moveTo(tip + QPointF(-5, -2));
            arrow.lineTo(tip + QPointF(0, 3));
            arrow.lineTo(tip + QPointF(5, -2));
        } else {
            arrow.moveTo(tip + QPointF(-2, -5));
            arrow.lineTo(tip + QPointF(3, 0));
            arrow.lineTo(tip + QPointF(-2, 5));
        }
        painter.setPen(QPen(look.ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(arrow);
    }
    return image;
}

void InfoGlyph(QPainter& painter, const QRectF& box, const QColor& ink)
{
    painter.setPen(QPen(ink, 1.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(box.adjusted(1, 1, -1, -1));
    painter.fillRect(QRectF(box.center().x() - 0.8, box.top() + 7, 1.6, 5), ink);
    painter.fillRect(QRectF(box.center().x() - 0.8, box.top() + 4, 1.6, 1.6), ink);
}

void FriendsGlyph(QPainter& painter, const QRectF& box, const QColor& ink)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(QRectF(box.left() + 2, box.top() + 2, 5, 5));
    painter.drawEllipse(QRectF(box.left() + 9, box.top() + 2, 5, 5));
    painter.drawRoundedRect(QRectF(box.left(), box.top() + 8, 8, 7), 3, 3);
    painter.drawRoundedRect(QRectF(box.left() + 8, box.top() + 8, 8, 7), 3, 3);
}

void AlbumGlyph(QPainter& painter, const QRectF& box, const QColor& ink)
{
    painter.setPen(QPen(ink, 1.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(1, 3, -1, -2));
    QPainterPath hill;
    hill.moveTo(box.left() + 3, box.bottom() - 4);
    hill.lineTo(box.left() + 7, box.top() + 8);
    hill.lineTo(box.left() + 10, box.bottom() - 6);
    hill.lineTo(box.right() - 3, box.bottom() - 4);
    painter.drawPath(hill);
}

void SpaceGlyph(QPainter& painter, const QRectF& box, const QColor& ink)
{
    painter.setPen(QPen(ink, 1.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(box.adjusted(1, 1, -1, -1));
    painter.drawEllipse(QRectF(box.center().x() - 3, box.top() + 1, 6, box.height() - 2));
    painter.drawLine(QPointF(box.left() + 1, box.center().y()), QPointF(box.right() - 1, box.center().y()));
}

void MessageGlyph(QPainter& painter, const QRectF& box, const QColor& ink)
{
    painter.setPen(QPen(ink, 1.4));
    painter.setBrush(Qt::NoBrush);
    const QRectF envelope = box.adjusted(1, 3, -1, -3);
    painter.drawRect(envelope);
    painter.drawPolyline(QPolygonF(
        {envelope.topLeft(), QPointF(envelope.center().x(), envelope.center().y() + 1), envelope.topRight()}));
}

// A friend row's action icon: a 25 x 25 block on the friend list's background. The row's cell shows the block
// from two pixels left of its edge and draws its hover mark along block row 15 and column 16, so the glyph keeps
// above and left of those.
QImage FriendRowIcon(const std::function<void(QPainter&, const QRectF&, const QColor&)>& glyph)
{
    QImage image(25, 25, QImage::Format_RGB32);
    image.fill(QColor(0xF9, 0xF9, 0xF9));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    glyph(painter, QRectF(2, 1, 13, 13), QColor(0x3A, 0x6E, 0xA5));
    return image;
}

// The web album page: its new-album button, the album icon of its tree, the strip above an open album (a light
// band, the dark back tab's tip) and the picture it shows while the user is signed out.
QImage WebAlbumStripBand()
{
    QImage image = NewImage(1, 18, Qt::white);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, 18);
    gradient.setColorAt(0, QColor(0xF7, 0xF9, 0xFC));
    gradient.setColorAt(1, QColor(0xDD, 0xE3, 0xEC));
    painter.fillRect(QRectF(0, 0, 1, 18), gradient);
    return image;
}

QImage WebAlbumBackTabTip()
{
    QImage image = WebAlbumStripBand().scaled(12, 18);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    painter.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(0, 18), QPointF(12, 9)}));
    return image;
}

QImage WebAlbumIconPicture()
{
    QImage image = NewImage(16, 16, QColor(0, 0, 0, 0), QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    AlbumGlyph(painter, QRectF(0, 0, 16, 16), kAccent);
    return image;
}

QImage WebAlbumSignedOutPicture()
{
    QImage image = NewImage(400, 600, QColor(0xF4, 0xF6, 0xFA));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(60, 60);
    painter.scale(4, 4);
    AlbumGlyph(painter, QRectF(0, 0, 16, 16), QColor(0xC2, 0xCB, 0xD8));
    return image;
}

// The transfer window's stop buttons: a dialog button strip with a fourth, disabled frame.
QImage TransferStopStrip(const QString& label)
{
    const QImage active = ButtonStrip(label, false, 78, 22);
    QImage image = NewImage(78 * 4, 22, kDialogBack);
    QPainter painter(&image);
    painter.drawImage(0, 0, active);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF body = QRectF(78 * 3, 0, 78, 22).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(QColor(0xD9, 0xDD, 0xE2), 1));
    painter.setBrush(QColor(0xF1, 0xF2, 0xF4));
    painter.drawRoundedRect(body, 3.5, 3.5);
    painter.setFont(SkinFont(12, false));
    painter.setPen(QColor(0xB4, 0xBA, 0xC2));
    painter.drawText(body, Qt::AlignCenter, label);
    return image;
}

// A small button over the caption (three frames 16 × 18, like the close button): a window outline, low and
// wide for the compact strip, tall for the full window.
QImage TransferPageStrip(bool toStrip)
{
    constexpr int width = 16, height = 18, top = 6;
    return Strip(width, height, 3, Qt::black, [&](QPainter& painter, const QRectF& frame, int state) {
        painter.save();
        painter.translate(0, -top);
        PaintCaption(painter, QRectF(frame.left(), top, width, height));
        painter.restore();
        const QRectF button = frame.adjusted(0.5, 0.5, -0.5, -0.5);
        if (state > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(state == 1 ? QColor(0x5E, 0x67, 0x73) : QColor(0x3A, 0x40, 0x48));
            painter.drawRoundedRect(button, 3, 3);
        }
        const QColor ink = state == 0 ? QColor(0xD5, 0xD9, 0xDE) : Qt::white;
        const QPointF centre = button.center() + QPointF(0, state == 2 ? 1 : 0);
        painter.setPen(QPen(ink, 1.4));
        painter.setBrush(Qt::NoBrush);
        if (toStrip) {
            painter.drawRect(QRectF(centre.x() - 4.5, centre.y() + 1.5, 9, 3));
        } else {
            painter.drawRect(QRectF(centre.x() - 4.5, centre.y() - 4, 9, 8));
            painter.drawLine(QPointF(centre.x() - 4.5, centre.y() - 2), QPointF(centre.x() + 4.5, centre.y() - 2));
        }
    });
}

// The compact strip's mark of one direction: an arrow in a ring of the direction's colour over the caption.
QImage TransferStripMark(bool upload)
{
    constexpr int side = 24;
    QImage image = NewImage(side, side, Qt::black);
    QPainter painter(&image);
    painter.translate(0, -1);
    PaintCaption(painter, QRectF(0, 0, side, kCaptionHeight));
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = upload ? QColor(180, 255, 0) : QColor(0, 247, 255);
    painter.setPen(QPen(colour, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(3.5, 3.5, 17, 17));
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal tipY = upload ? 7.5 : 16.5;
    const qreal tailY = upload ? 16.5 : 7.5;
    const qreal wing = upload ? 3.5 : -3.5;
    painter.drawLine(QPointF(12, tipY), QPointF(12, tailY));
    painter.drawPolyline(QPolygonF({QPointF(8.5, tipY + wing), QPointF(12, tipY), QPointF(15.5, tipY + wing)}));
    return image;
}

// The pictures into the folder's sub-folder. Whatever else it holds stays: run from its build folder, the program
// downloads frames into the same folder.
void SaveShipped(
    const QString& folder, const char* subfolder, const std::vector<mlt::skin::ShippedPicture>& pictures, int quality)
{
    QDir target(folder + '/' + QString::fromLatin1(subfolder));
    if (!target.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "mlt_skin_gen: cannot make %s\n", qPrintable(target.path()));
        g_failed = true;
        return;
    }
    g_outputFolder = target.path();
    for (const mlt::skin::ShippedPicture& shipped : pictures)
        SaveJpeg(shipped.picture, qPrintable(shipped.name + QStringLiteral(".jpg")), quality);
}

int main(int argc, char** argv)
{
    const bool shipped = argc == 3 && std::string(argv[1]) == "--shipped";
    if (argc != 2 && !shipped) {
        std::fprintf(stderr, "usage: mlt_skin_gen <output folder>\n       mlt_skin_gen --shipped <program folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    if (shipped) {
        const QString folder = QString::fromLocal8Bit(argv[2]);
        // A frame's coding ripples along its window's edge, which the editor must tell from the frame: finer.
        SaveShipped(folder, "PhotoFrame", mlt::skin::ArtFrames(), 96);
        SaveShipped(folder, "Backgrounds", mlt::skin::Backgrounds(), 90);
        return g_failed ? 1 : 0;
    }
    g_outputFolder = QString::fromLocal8Bit(argv[1]);

    Save(CaptionCap(true), "caption_left.png");
    {
        QImage middle = NewImage(8, kCaptionHeight, Qt::black);
        QPainter painter(&middle);
        PaintCaption(painter, QRectF(0, 0, 8, kCaptionHeight));
        painter.end();
        Save(middle, "caption_middle.png");
    }
    Save(CaptionCap(false), "caption_right.png");
    // Ships beside the program: the web pictures page loads it from there.
    SaveJpeg(WebDownloadPlaceholder(), "download.jpg");
    SaveInfoBarSkin();
    Save(CloseStrip(), "close_button.png");
    // The browse button fits the narrowest place it is given, 28 dialog units beside the side views' boxes.
    Save(ButtonStrip(QString::fromUtf8("\u6D4F\u89C8..."), false, 46, 21), "button_browse.png"); // 浏览...
    // The device import's source button opens a menu of drives.
    Save(ButtonStrip(QString::fromUtf8("\u9009\u62E9 \u25BE"), false, 43, 25), "button_source.png"); // 选择 ▾
    Save(FileTypeIcon(QColor(0x2F, 0x7D, 0xD1), QStringLiteral("J")), "type_jpeg.png");
    Save(FileTypeIcon(QColor(0x4C, 0x9A, 0x3F), QStringLiteral("B")), "type_bmp.png");
    Save(FileTypeIcon(QColor(0xD9, 0x7A, 0x1E), QStringLiteral("G")), "type_gif.png");
    Save(FileTypeIcon(QColor(0x8A, 0x4F, 0xC2), QStringLiteral("P")), "type_png.png");
    // OK and Cancel fit the 36 dialog units their dialogs give them, a web album's beside its painted border.
    Save(ButtonStrip(QString::fromUtf8("\u786E\u5B9A"), true, kOkCancelWidth), "button_ok.png"); // 确定
    // The login panel: sign in, register, cancel the wait, the proxy section's toggle and its test, the banner
    // and the busy animation.
    Save(ButtonStrip(QString::fromUtf8("\u767B\u9646"), true, 38, 20), "login_sign_in.png"); // 登陆
    Save(ButtonStrip(QString::fromUtf8("\u6CE8\u518C"), false, 38, 20), "login_register.png"); // 注册
    Save(ButtonStrip(QString::fromUtf8("\u53D6\u6D88\u767B\u9646"), false, 70, 20), "login_cancel.png"); // 取消登陆
    Save(ButtonStrip(QString::fromUtf8("\u4EE3\u7406"), false, 61, 20), "login_proxy.png"); // 代理
    Save(ButtonStrip(QString::fromUtf8("\u4EE3\u7406\u6D4B\u8BD5"), false, 64, 20, kDialogBack, 4),
        "login_proxy_test.png"); // 代理测试
    Save(LoginBanner(), "login_banner.png");
    SaveBytes(TurningDots(32, 11, 2.6), "login_busy.gif");
    // The left panel: its bottom band and its busy animation.
    Save(PanelBottomBand(), "panel_bottom_band.png");
    SaveBytes(TurningDots(32, 11, 2.6), "panel_busy.gif");
    Save(ButtonStrip(QString::fromUtf8("\u53D6\u6D88"), false, kOkCancelWidth), "button_cancel.png"); // 取消
    Save(ButtonStrip(QString::fromUtf8("\u4FDD\u5B58"), true), "button_save.png"); // 保存
    Save(ButtonStrip(QString::fromUtf8("\u4E22\u5F03"), false), "button_discard.png"); // 丢弃
    // The webcam dialog's format, settings and snapshot buttons; the format button's frame sets their size.
    Save(ButtonStrip(QString::fromUtf8("\u683C\u5F0F"), false), "webcam_format.png"); // 格式
    Save(ButtonStrip(QString::fromUtf8("\u8BBE\u7F6E"), false), "webcam_source.png"); // 设置
    Save(ButtonStrip(QString::fromUtf8("\u62CD\u7167"), true), "webcam_snapshot.png"); // 拍照
    Save(InformationPicture(), "message_information.png");
    Save(QuestionPicture(), "message_question.png");
    Save(SegmentStrip(), "progress_segments.png");
    SaveBytes(BusyAnimation(), "busy.gif");
    Save(NoticePicture(446, 202), "notice.png");
    Save(HandCursor(), "cursor_hand.png");
    Save(GrabCursor(), "cursor_grab.png");
    Save(RowBand(QColor(0xE8, 0xF1, 0xFC), QColor(0xC6, 0xDB, 0xF5)), "tree_row_hot.png");
    Save(RowBand(QColor(0xBF, 0xD8, 0xF7), QColor(0x8E, 0xB8, 0xEC)), "tree_row_hot_selected.png");
    Save(RowBand(QColor(0xCF, 0xE2, 0xF9), QColor(0xA6, 0xC7, 0xF0)), "tree_row_selected.png");
    Save(ExpandButton(false), "tree_collapsed.png");
    Save(ExpandButton(true), "tree_expanded.png");
    Save(CheckBox(true), "tree_checked.png");
    Save(CheckBox(false), "tree_unchecked.png");
    Save(FolderPictures(), "folder_pictures.png");
    Save(CheckStates(), "check_states.png");
    Save(SearchBoxFrame(), "search_box_frame.png");
    // Each channel is as large as the place its slider is given, its groove at the middle of the 12-pixel thumb
    // drawn at the slider's top margin: 7 in the main window, 4 in the editor.
    Save(SliderChannel(116, 30, 13), "slider_channel.png");
    Save(SliderChannel(104, 20, 10, kEditorPanelBack), "slider_channel_editor.png");
    Save(SliderThumb(), "slider_thumb.png");
    Save(NameRowStrip(), "name_row.png");
    Save(PersonIcon(), "person.png");
    Save(WebMark(true), "mark_uploaded.png");
    Save(WebMark(false), "mark_imported.png");
    Save(WebMarkBoth(), "mark_both.png");
    Save(FaceRecognitionPicture(), "face_recognition.png");
    Save(LinkArrow(), "link_arrow.png");
    Save(ButtonStrip(QString::fromUtf8("\u6CE8\u518C"), true), "button_register.png"); // 注册
    Save(ButtonStrip(QString::fromUtf8("\u5F00\u59CB\u91CD\u547D\u540D"), true, 88, 24),
        "button_start_rename.png"); // 开始重命名
    Save(ButtonStrip(QString::fromUtf8("\u5E2E\u52A9"), false), "button_help.png"); // 帮助
    Save(DownloadWatermark(), "download_watermark.png");
    Save(BottomBarBand(4), "bottom_bar.png");
    Save(BottomBarArrow(true), "bottom_bar_open.png");
    Save(BottomBarArrow(false), "bottom_bar_folded.png");
    Save(PaneCaptionGrip(), "pane_caption_grip.png");
    Save(PaneCaptionBand(8), "pane_caption.png");
    Save(SideSplitterGrip(true), "side_grip_right.png");
    Save(SideSplitterGrip(false), "side_grip_left.png");
    SaveBytes(DecorationIcon(Decoration::Drive), "decoration_drive.ico");
    SaveBytes(DecorationIcon(Decoration::Folder), "decoration_folder.ico");
    SaveBytes(DecorationIcon(Decoration::Placeholder), "decoration_placeholder.ico");
    Save(FrameCaptionLeft(), "frame_caption_left.png");
    Save(FrameCaptionPart(1), "frame_caption_middle.png");
    Save(FrameCaptionPart(7), "frame_caption_right.png");
    Save(FrameSizeGrip(), "frame_size_grip.png");
    Save(FrameButtonStrip(FrameButton::Close), "frame_close.png");
    Save(FrameButtonStrip(FrameButton::Minimise), "frame_minimise.png");
    Save(FrameButtonStrip(FrameButton::Maximise), "frame_maximise.png");
    Save(FrameButtonStrip(FrameButton::Restore), "frame_restore.png");
    // The main window's browse area.
    const auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };
    Save(FlatButtonStrip(31, 30, 4, {}, ArrowGlyph(0, -1)), "history_up.png");
    Save(FlatButtonStrip(56, 30, 4, text("\u540E\u9000"), ArrowGlyph(-1, 0)), "history_back.png"); // 后退
    Save(FlatButtonStrip(27, 30, 4, {}, ArrowGlyph(1, 0)), "history_forward.png");
    Save(FlatButtonStrip(140, 30, 3, text("\u666E\u901A\u6A21\u5F0F"), GridGlyph), "view_thumbnails.png"); // 普通模式
    Save(FlatButtonStrip(140, 30, 3, text("\u6D4F\u89C8\u6A21\u5F0F"), PictureGlyph), "view_single.png"); // 浏览模式
    Save(FlatButtonStrip(140, 30, 3, text("\u7F16\u8F91\u56FE\u7247"), PencilGlyph), "view_editor.png"); // 编辑图片
    Save(FlatButtonStrip(75, 30, 3, text("\u6392\u5E8F"), SortGlyph), "sort_button.png"); // 排序
    Save(FlatButtonStrip(31, 30, 4, {}, MagnifierGlyph(true)), "zoom_in.png");
    Save(FlatButtonStrip(18, 30, 4, {}, MagnifierGlyph(false)), "zoom_out.png");
    Save(DarkButtonStrip(66, 46, 4, {}, ArrowGlyph(-1, 0)), "picture_previous.png");
    Save(DarkButtonStrip(66, 46, 4, {}, ArrowGlyph(1, 0)), "picture_next.png");
    Save(DarkButtonStrip(74, 46, 4, {}, OneToOneGlyph), "picture_actual_size.png");
    Save(DarkButtonStrip(74, 46, 4, {}, FitGlyph), "picture_fit.png");
    Save(DarkButtonStrip(115, 46, 3, text("\u6253\u5F00\u76EE\u5F55"), FolderGlyph),
        "picture_open_folder.png"); // 打开目录
    for (int page = 0; page < 5; ++page)
        Save(TabPicture(page), QStringLiteral("tab_page_%1.png").arg(page).toLatin1().constData());
    Save(PaneTreePictures(), "pane_tree_pictures.png");
    Save(PaneButtonStrip(text("\u65B0\u5EFA\u76F8\u518C"), PictureGlyph), "new_album.png"); // 新建相册
    Save(PaneButtonStrip(text("\u65B0\u5EFA\u4EBA\u7269"),
             [](QPainter& p, const QRectF& box, const QColor& ink) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(ink);
                 p.drawEllipse(QRectF(box.left() + 5, box.top() + 1, 6, 6));
                 p.drawRoundedRect(QRectF(box.left() + 2, box.top() + 8, 12, 7), 3, 3);
             }),
        "new_person.png"); // 新建人物
    SaveBytes(LoadingAnimation(), "loading.gif");
    Save(NavigatorClose(), "navigator_close.png");
    Save(ToolbarButtonStrip(QString::fromUtf8("\u4EBA\u8138\u8BC6\u522B"), 3, PaintFaceIcon),
        "toolbar_face.png"); // 人脸识别
    Save(ToolbarButtonStrip(QString::fromUtf8("\u5168\u5C4F\u6D4F\u89C8"), 3, PaintFullScreenIcon),
        "toolbar_full_screen.png"); // 全屏浏览
    Save(ToolbarButtonStrip(QString::fromUtf8("\u4EBA\u7269\u6D4F\u89C8"), 3, PaintPersonsIcon),
        "toolbar_persons.png"); // 人物浏览
    Save(ToolbarButtonStrip(QString::fromUtf8("\u7F16\u8F91\u56FE\u7247"), 3, PaintEditIcon),
        "toolbar_edit.png"); // 编辑图片
    Save(ToolbarButtonStrip(QString::fromUtf8("\u5927\u5934\u8D34"), 4, PaintStickerIcon),
        "toolbar_sticker.png"); // 大头贴
    Save(ToolbarButtonStrip(QString::fromUtf8("\u660E\u661F\u641C"), 3, PaintStarIcon), "toolbar_star.png"); // 明星搜
    Save(ToolbarCollapseStrip(), "toolbar_collapse.png");
    Save(ToolbarSearchStrip(), "toolbar_search.png");
    Save(ToolbarSeparator(), "toolbar_separator.png");
    Save(ToolbarSearchLeft(), "toolbar_search_left.png");
    Save(AboutBanner(), "about_banner.png");
    Save(TipsCaptionPart(8, false), "tips_caption.png");
    Save(TipsCaptionPart(27, true), "tips_caption_right.png");
    Save(TipsCaptionBulb(), "tips_caption_bulb.png");
    Save(TipsCloseStrip(), "tips_caption_close.png");
    Save(ButtonStrip(QString::fromUtf8("\u4E0B\u4E00\u63D0\u793A"), true, 76, 23, kTipsBack),
        "tips_next.png"); // 下一提示
    Save(ButtonStrip(QString::fromUtf8("\u5173\u95ED"), false, 50, 23, kTipsBack), "tips_close.png"); // 关闭
    Save(TipsLinkPicture(false), "tips_site.png");
    Save(TipsLinkPicture(true), "tips_help.png");
    Save(StarSearchSitePicture(), "star_search_site.png");
    Save(StarSearchStepsPicture(), "star_search_steps.png");
    SaveUploadControlSkin();
    SaveEditorSkin();
    SaveScanSkin();
    SaveSlideShowSkin();
    SavePropertiesSkin();
    SaveSearchSkin();
    // The face naming and import faces dialogs.
    Save(ButtonStrip(text("\u7ED3\u675F\u547D\u540D"), true, 96, 32), "face_end_naming.png"); // 结束命名
    Save(ButtonStrip(text("\u786E\u8BA4\u672C\u9875"), true, 96, 32), "face_confirm_page.png"); // 确认本页
    Save(ButtonStrip(text("\u7ED3\u675F\u786E\u8BA4"), false, 96, 32), "face_end_confirming.png"); // 结束确认
    Save(ButtonStrip(text("\u6DFB\u52A0\u59D3\u540D"), true, 72, 22), "face_add_name.png"); // 添加姓名
    Save(FlatButtonStrip(196, 17, 3, {}, ArrowGlyph(0, -1)), "face_names_up.png");
    Save(FlatButtonStrip(196, 17, 3, {}, ArrowGlyph(0, 1)), "face_names_down.png");
    Save(ConfirmationPicture(), "face_confirmation.png");
    Save(DeletionMark(), "face_deletion_mark.png");
    Save(DragCursor(false), "cursor_drag.png");
    Save(DragCursor(true), "cursor_drag_outside.png");
    Save(ButtonStrip(text("\u5BFC\u5165"), true, 76, 23), "face_import.png"); // 导入
    // The face search window and the recognition popup.
    Save(ButtonStrip(text("\u547D\u540D"), true, 54, 18), "face_search_name.png"); // 命名
    Save(FaceAreaPlaceholder(), "face_search_placeholder.png");
    Save(ButtonStrip(text("\u7ACB\u5373\u786E\u8BA4"), true, 84, 22), "face_recognition_open.png"); // 立即确认
    // The face name box's drop button and the face action popup's three rows (four frames: the last disabled).
    Save(NameBoxDropStrip(), "face_name_drop.png");
    Save(FlatButtonStrip(124, 26, 4, text("1.\u67E5\u627E\u4EBA\u8138"), MagnifierGlyph(true)),
        "face_action_search.png"); // 1.查找人脸
    Save(FlatButtonStrip(124, 26, 4, text("2.\u547D\u540D\u4EBA\u8138"), PencilGlyph),
        "face_action_name.png"); // 2.命名人脸
    Save(FlatButtonStrip(124, 26, 4, text("3.\u83B7\u53D6\u7ED3\u679C"), CheckGlyph),
        "face_action_confirm.png"); // 3.获取结果
    // The outlook bar's folder headers: information, friends, albums, web pictures.
    Save(FolderHeader(text("\u6211\u7684\u8D44\u6599"), InfoGlyph), "outbar_information.png"); // 我的资料
    Save(FolderHeader(text("\u6211\u7684\u597D\u53CB"), FriendsGlyph), "outbar_friends.png"); // 我的好友
    Save(FolderHeader(text("\u7F51\u7EDC\u76F8\u518C"), AlbumGlyph), "outbar_albums.png"); // 网络相册
    Save(FolderHeader(text("\u7F51\u7EDC\u7A7A\u95F4"), SpaceGlyph), "outbar_space.png"); // 网络空间
    // The transfer window.
    Save(TransferStopStrip(text("\u505C\u6B62\u4E0A\u4F20")), "transfer_stop_upload.png"); // 停止上传
    Save(TransferStopStrip(text("\u505C\u6B62\u4E0B\u8F7D")), "transfer_stop_download.png"); // 停止下载
    Save(ButtonStrip(text("\u8D2D\u4E70\u6D41\u91CF\u5238"), true, 78, 22), "transfer_buy_traffic.png"); // 购买流量券
    Save(ButtonStrip(text("\u5982\u4F55\u8D5A\u79EF\u5206"), true, 78, 22), "transfer_earn_points.png"); // 如何赚积分
    Save(TransferPageStrip(true), "transfer_to_strip.png");
    Save(TransferPageStrip(false), "transfer_to_window.png");
    Save(TransferStripMark(true), "transfer_strip_upload.png");
    Save(TransferStripMark(false), "transfer_strip_download.png");
    SaveBytes(mlt::skin::ChimeWave(), "transfer_done.wav");
    Save(WebThumbnailMark(QColor(0xBF, 0xD8, 0xF7), QColor(0x2F, 0x4D, 0x98)), "web_thumb_selected.png");
    Save(WebThumbnailMark(QColor(0xDD, 0xE8, 0xF8), QColor(0x8E, 0xB8, 0xEC)), "web_thumb_hover.png");
    // The friend list's row icons: send a message, the friend's albums, the friend's space.
    Save(FriendRowIcon(MessageGlyph), "friend_message.png");
    Save(FriendRowIcon(AlbumGlyph), "friend_albums.png");
    Save(FriendRowIcon(SpaceGlyph), "friend_space.png");
    // The web album page.
    Save(PaneButtonStrip(text("\u65B0\u5EFA\u76F8\u518C"), AlbumGlyph, 30), "webalbum_new.png"); // 新建相册
    SaveBytes(IconFile({WebAlbumIconPicture()}), "webalbum.ico");
    Save(WebAlbumStripBand(), "webalbum_strip.png");
    Save(WebAlbumBackTabTip(), "webalbum_back_tip.png");
    Save(WebAlbumSignedOutPicture(), "webalbum_signed_out.png");
    return g_failed ? 1 : 0;
}
