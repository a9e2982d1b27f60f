// mlt_skin_gen <output folder>: draws the program's skin (caption strip, buttons, message pictures, the
// progress bar's segments, the busy animation, the start-up picture, the hand cursor and the download
// watermark) and writes it as PNG and GIF files for the resource compiler. Everything is drawn from code, so
// the same build draws the same files. Bitmaps that the program copies opaquely are drawn over the background they will
// sit on; magenta RGB(255,0,255) marks the pixels of the caption caps that the program draws transparently.

#include "GifWriter.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>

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
constexpr int kCaptionHeight = 28;
constexpr int kCapWidth = 12;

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

// A dialog button strip of three frames (normal, hover, pressed) with its label drawn in.
QImage ButtonStrip(const QString& label, bool primary)
{
    constexpr int width = 68, height = 24;
    return Strip(width, height, 3, kDialogBack, [&](QPainter& painter, const QRectF& frame, int state) {
        const QRectF body = frame.adjusted(1.5, 1.5, -1.5, -1.5);
        QColor fill, border, text;
        if (primary) {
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
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(body, 3.5, 3.5);
        painter.setFont(SkinFont(12, primary));
        painter.setPen(text);
        painter.drawText(body.translated(0, state == 2 ? 1 : 0), Qt::AlignCenter, label);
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

// The busy popup's animation: twelve dots turning on white, 40 × 40, twelve frames.
std::string BusyAnimation()
{
    constexpr int size = 40, frames = 12, levels = 64;
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < levels; ++i) {
        const double t = i / double(levels - 1);
        const auto mix = [t](int accent) { return static_cast<std::uint32_t>(std::lround(255 + (accent - 255) * t)); };
        palette.push_back((mix(kAccent.red()) << 16) | (mix(kAccent.green()) << 8) | mix(kAccent.blue()));
    }
    std::vector<mlt::skin::GifFrame> gif;
    for (int f = 0; f < frames; ++f) {
        // Coverage of the accent colour over white, drawn as a grey mask and mapped to the palette.
        QImage mask(size, size, QImage::Format_Grayscale8);
        mask.fill(0);
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int dot = 0; dot < 12; ++dot) {
            const int age = (f - dot + 12) % 12;
            const double angle = dot * M_PI / 6 - M_PI / 2;
            const int strength = std::max(40, 255 - age * 22);
            painter.setBrush(QColor(strength, strength, strength));
            const QPointF centre(size / 2.0 + 14 * std::cos(angle), size / 2.0 + 14 * std::sin(angle));
            painter.drawEllipse(centre, 3.2, 3.2);
        }
        painter.end();
        mlt::skin::GifFrame frame;
        frame.delayCentiseconds = 8;
        for (int y = 0; y < size; ++y) {
            const uchar* row = mask.constScanLine(y);
            for (int x = 0; x < size; ++x)
                frame.indices.push_back(static_cast<std::uint8_t>(row[x] * (levels - 1) / 255));
        }
        gif.push_back(std::move(frame));
    }
    return mlt::skin::WriteGif(size, size, palette, gif);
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
            painter.setBrush(QColor(0xF6, 0xC3, 0x4A));
            painter.drawEllipse(QPointF(picture.right() - 14, picture.top() + 12), 6, 6);
            QPainterPath hills;
            hills.moveTo(picture.bottomLeft());
            hills.lineTo(picture.left() + 22, picture.bottom() - 20);
            hills.lineTo(picture.left() + 40, picture.bottom() - 8);
            hills.lineTo(picture.left() + 54, picture.bottom() - 24);
            hills.lineTo(picture.right(), picture.bottom());
            hills.closeSubpath();
            painter.setBrush(QColor(0x3E, 0x8E, 0x63));
            painter.drawPath(hills);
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

// The hand cursor, 32 × 32 with alpha; its hot spot is the finger tip at (9, 1).
QImage HandCursor()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath hand;
    hand.addRoundedRect(QRectF(7, 1, 5, 15), 2.5, 2.5); // finger
    hand.addRoundedRect(QRectF(12, 8, 4.5, 9), 2.2, 2.2); // knuckles
    hand.addRoundedRect(QRectF(16.5, 9, 4.5, 8.5), 2.2, 2.2);
    hand.addRoundedRect(QRectF(21, 10, 4, 8), 2, 2);
    hand.addRoundedRect(QRectF(7, 12, 18, 12), 4, 4); // palm
    hand.addRoundedRect(QRectF(2.5, 11, 5.5, 8), 2.5, 2.5); // thumb
    hand.setFillRule(Qt::WindingFill);
    painter.setPen(QPen(Qt::black, 1.2));
    painter.setBrush(Qt::white);
    painter.drawPath(hand.simplified());
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mlt_skin_gen <output folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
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
    Save(CloseStrip(), "close_button.png");
    Save(ButtonStrip(QString::fromUtf8("\u786E\u5B9A"), true), "button_ok.png"); // 确定
    Save(ButtonStrip(QString::fromUtf8("\u53D6\u6D88"), false), "button_cancel.png"); // 取消
    Save(ButtonStrip(QString::fromUtf8("\u4FDD\u5B58"), true), "button_save.png"); // 保存
    Save(ButtonStrip(QString::fromUtf8("\u4E22\u5F03"), false), "button_discard.png"); // 丢弃
    Save(InformationPicture(), "message_information.png");
    Save(QuestionPicture(), "message_question.png");
    Save(SegmentStrip(), "progress_segments.png");
    SaveBytes(BusyAnimation(), "busy.gif");
    Save(NoticePicture(446, 202), "notice.png");
    Save(HandCursor(), "cursor_hand.png");
    Save(DownloadWatermark(), "download_watermark.png");
    return g_failed ? 1 : 0;
}
