// The art frames that ship beside the program: playful photo-sticker frames, classic mouldings and a few keepsake
// looks, each 1600 × 1200 with a pure white window (see ShippedArt.h for the rules a frame keeps).

#include "ArtKit.h"
#include "ShippedArt.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <numbers>

namespace mlt::skin {
namespace {

using Painting = std::function<void(QPainter&)>;

// The size is in pixels, not points, so lettering keeps its size on the canvas whatever resolution
// the paint device reports. Where the named family is not installed, Qt substitutes another, and
// the glyph widths change with it.
QFont ArtFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The ground first, then a soft shadow and the liner round the window, the window in pure white, and last what
// lies over the window's edge.
QImage Frame(const QPainterPath& window, const QColor& liner, qreal linerWidth, const Painting& ground,
    const Painting& over = {}, Qt::PenJoinStyle join = Qt::RoundJoin)
{
    // A new QImage holds undefined pixels, so the fill gives every pixel a colour before `ground`
    // paints. A ground that leaves a gap shows the liner's colour there.
    QImage image(kArtWidth, kArtHeight, QImage::Format_RGB32);
    image.fill(liner);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // `ground` may leave its pen and brush set, because both are set again below. A clip or a
    // transform is not reset here, so a ground that changes one has to undo it before it returns.
    ground(painter);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so half of each stroke falls inside the window and is covered
    // by the white later. With a liner of 16 the liner's pen is 32 wide and shows 16 outside; the
    // shadow's pen is 42 wide, shows 21, and so looks out 5 beyond the liner.
    painter.setPen(QPen(QColor(0, 0, 0, 45), 2 * linerWidth + 10, Qt::SolidLine, Qt::RoundCap, join));
    painter.drawPath(window);
    painter.setPen(QPen(liner, 2 * linerWidth, Qt::SolidLine, Qt::RoundCap, join));
    painter.drawPath(window);
    // The window's edge is the liner's, not a blend of it with white: the editor shows through pure white only,
    // so a blend would stay as a light seam round the picture.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255));
    painter.drawPath(window);
    painter.setRenderHint(QPainter::Antialiasing);
    // Most of the painting order depends on this step being last: what `over` draws inside the
    // window stays on top of the white, while whatever `ground` drew there is gone. An empty
    // std::function throws when called, hence the test for frames without an overlay.
    if (over)
        over(painter);
    return image;
}

// The rectangle `inset` in from the picture's edges.
QRectF Inset(qreal inset)
{
    // With the canvas of 1600 × 1200, an inset of 198 leaves a rectangle of 1204 × 804.
    return kArtCanvas.adjusted(inset, inset, -inset, -inset);
}

QPainterPath RectangleWindow(const QRectF& rect)
{
    QPainterPath window;
    window.addRect(rect);
    return window;
}

QPainterPath RoundedWindow(const QRectF& rect, qreal radius)
{
    QPainterPath window;
    window.addRoundedRect(rect, radius, radius);
    return window;
}

// A text centred on a point, filled with `ink` inside an outline of `rim`.
void PaintOutlinedText(QPainter& painter, const QString& text, const QFont& font, QPointF centre, const QColor& ink,
    const QColor& rim, qreal rimWidth)
{
    // The text is turned into a path at the origin first, because its real bounds are known only
    // then; moving the box's centre to `centre` centres the visible glyphs, not the font's line
    // height.
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF box = path.boundingRect();
    path.translate(centre - box.center());
    painter.setBrush(Qt::NoBrush);
    // The rim is stroked before the fill, so the fill covers the inner half of the stroke and the
    // letters keep their full weight. A rim of 22 shows 11 outside each letter.
    painter.setPen(QPen(rim, rimWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPath(path);
}

// Places `count` things of sizes between the two at random points of the area where `keepClear` leaves `reach`
// of a thing's size free round it, and paints each.
void Scatter(ArtRandom& random, int count, qreal smallest, qreal largest, const QRectF& area,
    const QPainterPath& keepClear, const std::function<void(QPointF, qreal)>& paint, qreal reach = 0.6)
{
    int placed = 0;
    // The limit on attempts ends the loop when the free area is too small, so fewer than `count`
    // things may be placed. For 46 things it gives up after 2760 tries.
    for (int attempt = 0; placed < count && attempt < count * 60; ++attempt) {
        const qreal size = random.Between(smallest, largest);
        const QPointF at(random.Between(area.left(), area.right()), random.Between(area.top(), area.bottom()));
        const qreal r = size * reach;
        // The centre and eight points on a square round it stand for the whole thing. At size 110
        // and reach 0.6 the square reaches 66 to each side. Only these nine points are tested, so
        // a kept-clear shape narrower than the gaps between them could be missed.
        const QPointF probes[] = {at, at + QPointF(-r, -r), at + QPointF(0, -r), at + QPointF(r, -r),
            at + QPointF(r, 0), at + QPointF(r, r), at + QPointF(0, r), at + QPointF(-r, r), at + QPointF(-r, 0)};
        if (std::any_of(std::begin(probes), std::end(probes), [&](QPointF probe) { return keepClear.contains(probe); }))
            continue;
        // Nothing compares a thing with those placed before it, so they may overlap, the later on
        // top, and one near the area's border may hang over it. `paint` usually draws from the
        // same generator, so a change in what it draws also moves the things that follow.
        paint(at, size);
        ++placed;
    }
}

// --- Photo stickers.

QImage HeartsFrame()
{
    // The opening ends at y = 980, which leaves the strip below it for the caption centred at y =
    // 1092.
    const QRectF opening(150, 120, 1300, 860);
    const QPainterPath window = RoundedWindow(opening, 80);
    const QColor hearts[] = {
        QColor(232, 58, 110), QColor(255, 112, 146), QColor(246, 82, 96), QColor(255, 150, 178), QColor(214, 40, 92)};
    ArtRandom random(11);
    const auto ground = [&](QPainter& painter) {
        const QLinearGradient back
            = Gradient({0, 0}, {0, kArtHeight}, {{0, QColor(255, 168, 196)}, {1, QColor(255, 198, 168)}});
        painter.fillRect(kArtCanvas, back);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 70));
        // Odd rows are shifted by half a step, 32, so the dots lie in a staggered pattern. The
        // extra 64 in both limits carries the dots up to and past the far edges: rows 0 to 19 and
        // columns 0 to 25.
        for (int row = 0; row * 64 < kArtHeight + 64; ++row)
            for (int column = 0; column * 64 < kArtWidth + 64; ++column)
                painter.drawEllipse(QPointF(column * 64 + (row % 2) * 32, row * 64), 7, 7);
        // Hearts are kept off the window and off the caption's place. The two shapes must not
        // overlap: a path's default odd-even rule would count the shared part as outside and let
        // hearts in. The window ends at 980 and the caption's box starts at 1000.
        QPainterPath clear = window;
        QPainterPath caption;
        caption.addRect(QRectF(380, 1000, 840, 200));
        clear.addPath(caption);
        Scatter(random, 46, 40, 110, kArtCanvas, clear, [&](QPointF at, qreal size) {
            painter.save();
            // The heart is drawn round the origin after the move and the turn, so it turns about
            // its own middle and its highlight turns with it.
            painter.translate(at);
            painter.rotate(random.Between(-28, 28));
            // The number given to Pick is the length of the colour array, so the two change
            // together.
            painter.setBrush(hearts[random.Pick(5)]);
            painter.drawPath(HeartPath(QPointF(0, 0), size));
            painter.setBrush(QColor(255, 255, 255, 90));
            painter.drawEllipse(QPointF(-size * 0.22, -size * 0.22), size * 0.1, size * 0.07);
            painter.restore();
        });
    };
    const auto over = [&](QPainter& painter) {
        const auto bigHeart = [&](QPointF at, qreal size, qreal turn, const QColor& colour) {
            painter.save();
            painter.translate(at);
            painter.rotate(turn);
            painter.setPen(QPen(QColor(255, 236, 214), 10));
            painter.setBrush(colour);
            painter.drawPath(HeartPath(QPointF(0, 0), size));
            painter.restore();
        };
        // These hearts sit on the window's upper left and lower right corners. They belong in the
        // overlay, since the white window would cut them off if they were part of the ground.
        bigHeart(QPointF(185, 160), 190, -18, QColor(232, 58, 110));
        bigHeart(QPointF(300, 110), 96, 12, QColor(255, 120, 150));
        bigHeart(QPointF(1425, 955), 170, 16, QColor(246, 82, 96));
        PaintOutlinedText(painter, QString::fromUtf8("\u5FEB\u4E50\u6BCF\u4E00\u5929"), ArtFont(118, true),
            QPointF(800, 1092), QColor(214, 46, 104), QColor(255, 244, 214), 22); // 快乐每一天
    };
    return Frame(window, QColor(255, 224, 234), 16, ground, over);
}

QImage BubblesFrame()
{
    const QPainterPath window = RoundedWindow(QRectF(170, 150, 1260, 900), 170);
    ArtRandom random(23);
    const auto bubble = [](QPainter& painter, QPointF at, qreal size) {
        const qreal r = size / 2;
        // The gradient's centre is moved to the lower right, so the opposite side lies farthest
        // from it and gets the strongest white. At the upper left rim the distance is about 1.46
        // r, past the gradient's radius of 1.1 r, so the last colour applies; at the lower right
        // it is about 0.54 r, and the bubble is nearly clear.
        QRadialGradient body(at + QPointF(r * 0.3, r * 0.35), r * 1.1);
        body.setColorAt(0, QColor(255, 255, 255, 10));
        body.setColorAt(0.8, QColor(255, 255, 255, 45));
        body.setColorAt(1, QColor(255, 255, 255, 110));
        // The lower limits keep small bubbles visible: at size 36 the outline would be 0.9 wide
        // and is raised to 2, while at size 150 it is 3.75.
        painter.setPen(QPen(QColor(255, 255, 255, 130), std::max<qreal>(2, size / 40)));
        painter.setBrush(body);
        painter.drawEllipse(at, r, r);
        painter.setPen(QPen(QColor(255, 255, 255, 160), std::max<qreal>(3, size / 22), Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // QPainter counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // The arc starts at 100° and spans 60°, so the glint lies at the upper left, inside the
        // rim.
        painter.drawArc(QRectF(at.x() - r * 0.68, at.y() - r * 0.68, r * 1.36, r * 1.36), 100 * 16, 60 * 16);
    };
    const auto ground = [&](QPainter& painter) {
        const QLinearGradient sky
            = Gradient({0, 0}, {0, kArtHeight}, {{0, QColor(96, 186, 240)}, {1, QColor(150, 214, 246)}});
        painter.fillRect(kArtCanvas, sky);
        painter.setPen(Qt::NoPen);
        // The glows may fall anywhere, the window's area included, because Frame paints the white
        // over them afterwards.
        for (int i = 0; i < 6; ++i)
            PaintGlow(painter, QPointF(random.Between(0, kArtWidth), random.Between(0, kArtHeight)),
                random.Between(200, 420), QColor(180, 236, 255, 90));
        Scatter(random, 34, 36, 150, kArtCanvas, window, [&](QPointF at, qreal size) { bubble(painter, at, size); });
        // Each bubble leaves its glint pen set on the painter; without this the stars would get a
        // white outline.
        painter.setPen(Qt::NoPen);
        const QColor stars[] = {QColor(255, 214, 80), QColor(255, 160, 190), QColor(140, 230, 170)};
        Scatter(random, 14, 30, 56, kArtCanvas, window, [&](QPointF at, qreal size) {
            painter.setBrush(stars[random.Pick(3)]);
            painter.drawPath(StarPath(at, size / 2, size / 4.4, 5, random.Between(-20, 20)));
        });
    };
    return Frame(window, QColor(226, 242, 252), 16, ground);
}

QImage StarryNightFrame()
{
    QPainterPath window;
    // The two numbers after the centre are radii, so the window spans 150 to 1430 across and 145
    // to 1085 down.
    window.addEllipse(QPointF(790, 615), 640, 470);
    ArtRandom random(37);
    const auto ground = [&](QPainter& painter) {
        const QLinearGradient night
            = Gradient({0, 0}, {kArtWidth, kArtHeight}, {{0, QColor(22, 28, 78)}, {1, QColor(66, 40, 112)}});
        painter.fillRect(kArtCanvas, night);
        PaintGlow(painter, QPointF(1380, 180), 420, QColor(120, 110, 200, 110));
        // The moon's light, on the sky only: over the window it would veil the picture.
        PaintGlow(painter, QPointF(1400, 190), 300, QColor(255, 230, 150, 80));
        painter.setPen(Qt::NoPen);
        // These small dots need no Scatter: those that land in the window disappear under the
        // white, and the number left on the sky need not be exact.
        for (int i = 0; i < 420; ++i) {
            const qreal size = random.Between(1.2, 3.6);
            painter.setBrush(QColor(255, 246, 200, static_cast<int>(random.Between(90, 220))));
            painter.drawEllipse(QPointF(random.Between(0, kArtWidth), random.Between(0, kArtHeight)), size, size);
        }
        // The larger stars are kept clear of the window, since one cut through by its edge would
        // show.
        Scatter(random, 18, 34, 84, kArtCanvas, window, [&](QPointF at, qreal size) {
            PaintGlow(painter, at, size * 0.9, QColor(255, 230, 150, 80));
            painter.setBrush(QColor(255, 222, 110));
            painter.drawPath(StarPath(at, size / 2, size / 5, 5, random.Between(-15, 15)));
        });
    };
    const auto over = [&](QPainter& painter) {
        // A crescent moon over the window's upper right and two sparkles.
        QPainterPath moon;
        moon.addEllipse(QPointF(1420, 170), 130, 130);
        QPainterPath bite;
        // The bite's centre lies about 74 from the moon's, towards the upper right, so the
        // crescent opens that way. At the lower left 130 - (118 - 74) = 86 of the moon is left,
        // its thickest part.
        bite.addEllipse(QPointF(1475, 120), 118, 118);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 226, 130));
        painter.drawPath(moon.subtracted(bite));
        painter.setBrush(QColor(255, 214, 90));
        painter.drawPath(StarPath(QPointF(230, 1030), 62, 14, 4));
        painter.drawPath(StarPath(QPointF(320, 1100), 30, 7, 4));
    };
    return Frame(window, QColor(228, 220, 250), 16, ground, over);
}

QImage ChalkboardFrame()
{
    const QRectF opening(240, 220, 1120, 760);
    // The window has square corners, so Frame is called with mitred joins; the round joins it uses
    // by default would round off the liner's outer corners.
    const QPainterPath window = RectangleWindow(opening);
    ArtRandom random(41);
    const QColor chalk(236, 236, 224);
    const auto ground = [&](QPainter& painter) {
        // The wooden edge, then the board with its smudges.
        const QLinearGradient wood
            = Gradient({0, 0}, {kArtWidth, kArtHeight}, {{0, QColor(205, 160, 108)}, {1, QColor(168, 118, 70)}});
        painter.fillRect(kArtCanvas, wood);
        // The board starts 54 in from the picture's edges, and what remains uncovered of the wood
        // fill becomes the wooden edge.
        const QRectF board = Inset(54);
        painter.fillRect(board, QColor(40, 74, 60));
        painter.setPen(QPen(QColor(120, 80, 44), 6));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(board);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 14; ++i)
            PaintGlow(painter,
                QPointF(random.Between(board.left(), board.right()), random.Between(board.top(), board.bottom())),
                random.Between(120, 320), QColor(200, 220, 210, 26));
        // From here the chalk drawing cannot run onto the wooden edge.
        painter.setClipRect(board);
        painter.setPen(QPen(chalk, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        // Doodles round the photograph.
        painter.drawPath(StarPath(QPointF(150, 180), 56, 24, 5, -8));
        painter.drawPath(HeartPath(QPointF(1470, 190), 110));
        painter.drawEllipse(QPointF(150, 560), 46, 46);
        // Eight rays stand 45° apart and run from 62 to 88 from the centre, which leaves a gap
        // round the disc of radius 46. As y grows downwards, ray 2 goes straight down, from (150,
        // 622) to (150, 648).
        for (int ray = 0; ray < 8; ++ray) {
            const qreal angle = ray * std::numbers::pi / 4;
            painter.drawLine(QPointF(150 + 62 * std::cos(angle), 560 + 62 * std::sin(angle)),
                QPointF(150 + 88 * std::cos(angle), 560 + 88 * std::sin(angle)));
        }
        QPainterPath swirl;
        swirl.moveTo(1420, 480);
        swirl.cubicTo(1520, 520, 1500, 640, 1430, 640);
        swirl.cubicTo(1370, 640, 1380, 570, 1440, 580);
        painter.drawPath(swirl);
        painter.drawPath(HeartPath(QPointF(1460, 860), 70));
        painter.drawPath(StarPath(QPointF(170, 900), 40, 17, 5, 12));
        painter.setPen(QPen(QColor(236, 236, 224, 180), 5, Qt::DashLine, Qt::RoundCap));
        // The dashed line runs 44 outside the opening, clear of the liner, which takes 20, and of
        // the shadow, which takes 5 more.
        painter.drawRect(opening.adjusted(-44, -44, 44, 44));
        painter.setPen(Qt::NoPen);
        painter.setBrush(chalk);
        QPainterPath text;
        text.addText(0, 0, ArtFont(84, true), QString::fromUtf8("\u4ECA\u5929\u771F\u5F00\u5FC3")); // 今天真开心
        // Subtracting the centre of the glyphs' bounds puts the middle of the visible text at
        // (800, 1072).
        text.translate(QPointF(800, 1072) - text.boundingRect().center());
        painter.drawPath(text);
        // Frame goes on with the same painter, so a clip left on would also apply to the liner,
        // the window and the overlay.
        painter.setClipping(false);
    };
    const auto over = [&](QPainter& painter) {
        // Two strips of tape hold the photograph.
        const auto tape = [&painter](QPointF at, qreal turn) {
            painter.save();
            painter.translate(at);
            painter.rotate(turn);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(236, 220, 158, 215));
            // The strip is centred on the origin, so it turns about its own middle. Negative turns
            // are anticlockwise on the screen, which lays the left strip and the right one across
            // their corners as mirror images.
            painter.drawRect(QRectF(-95, -30, 190, 60));
            painter.restore();
        };
        tape(QPointF(opening.left() + 10, opening.top() + 6), -38);
        tape(QPointF(opening.right() - 10, opening.top() + 6), 38);
    };
    return Frame(window, QColor(240, 236, 222), 20, ground, over, Qt::MiterJoin);
}

// --- Classic mouldings.

// A moulding round the whole picture, `band` wide, its four sides mitred at the corners; each side painted by
// `side` in its own coordinates, the length running along x and the band's depth along y, 0 at the outer edge.
void PaintMoulding(QPainter& painter, qreal band, const std::function<void(QPainter&, qreal length)>& side)
{
    // One side of the moulding: where its local origin lies on the picture, how far its axes are
    // turned, and how long it is.
    struct Side {
        QPointF origin;
        qreal turn;
        qreal length;
    };
    // The sides go clockwise, each starting at the corner where the one before ends. The turn
    // makes local x follow the edge and local y point into the picture: on the right side the
    // local point (100, 20) lands at (1580, 100).
    const Side sides[] = {
        {QPointF(0, 0), 0, kArtWidth},
        {QPointF(kArtWidth, 0), 90, kArtHeight},
        {QPointF(kArtWidth, kArtHeight), 180, kArtWidth},
        {QPointF(0, kArtHeight), 270, kArtHeight},
    };
    for (const Side& s : sides) {
        painter.save();
        painter.translate(s.origin);
        painter.rotate(s.turn);
        QPainterPath mitre;
        // A side's outline is a trapezium, cut at 45° at both ends. For the top side with a band
        // of 112 it runs (0, 0), (1600, 0), (1488, 112), (112, 112). The band must be less than
        // half the shorter side, or the inner edge would turn back on itself.
        mitre.moveTo(0, 0);
        mitre.lineTo(s.length, 0);
        mitre.lineTo(s.length - band, band);
        mitre.lineTo(band, band);
        mitre.closeSubpath();
        // The clip is set after the move and the turn, because it is read in the coordinates of
        // that moment. It lets `side` paint a plain strip, even past its ends, and still meet its
        // neighbours on the diagonal.
        painter.setClipPath(mitre);
        side(painter, s.length);
        // Restoring drops the clip, the turn and whatever pen and brush `side` left, so the next
        // side starts from the picture's own coordinates.
        painter.restore();
    }
}

QImage WalnutFrame()
{
    constexpr qreal kBand = 112;
    constexpr qreal kMat = 86;
    // The window is inset by 112 + 86 = 198. Frame's liner takes the innermost 10 of the mat.
    const QPainterPath window = RectangleWindow(Inset(kBand + kMat));
    ArtRandom random(53);
    const auto ground = [&](QPainter& painter) {
        // The mat, then the wood over its outer part.
        painter.fillRect(kArtCanvas, QColor(238, 230, 212));
        // The mat gets its grain before the moulding is painted, so the wood covers it and shows
        // only its own grain lines.
        PaintGrain(painter, kArtCanvas, random, 9000, 14);
        PaintMoulding(painter, kBand, [&](QPainter& p, qreal length) {
            // Position 0 is the outer edge and 1 the inner. The light stops at 0.12 and 0.9 put
            // two bright ridges about 13 and 101 in from the outside. The gradient uses the side's
            // own coordinates, so the ridges keep that depth on all four sides.
            QLinearGradient profile(0, 0, 0, kBand);
            profile.setColorAt(0, QColor(92, 54, 28));
            profile.setColorAt(0.12, QColor(150, 96, 54));
            profile.setColorAt(0.45, QColor(122, 74, 38));
            profile.setColorAt(0.8, QColor(96, 56, 28));
            profile.setColorAt(0.9, QColor(160, 112, 66));
            profile.setColorAt(1, QColor(70, 40, 20));
            p.fillRect(QRectF(0, 0, length, kBand), profile);
            // The grain runs along the side.
            for (int line = 0; line < 70; ++line) {
                // The lines are drawn anew for each side, so the four sides differ in their grain.
                const qreal y = random.Between(4, kBand - 4);
                const qreal phase = random.Between(0, 6.3);
                const qreal wave = random.Between(0.004, 0.012);
                QPainterPath grain;
                grain.moveTo(0, y);
                // Two sine waves are added, the second 3.1 times as quick, so the line does not
                // look regular. Together they move it by at most 3.5 + 1.2 = 4.7 from its base,
                // and the main wave is roughly 520 to 1570 long.
                for (qreal x = 0; x <= length; x += 24)
                    grain.lineTo(x, y + std::sin(x * wave + phase) * 3.5 + std::sin(x * wave * 3.1) * 1.2);
                p.setPen(QPen(QColor(58, 30, 12, static_cast<int>(random.Between(25, 80))), random.Between(1, 2.6)));
                p.setBrush(Qt::NoBrush);
                p.drawPath(grain);
            }
        });
        // The mat's cut edge throws a thin shadow on the mat.
        painter.setPen(QPen(QColor(60, 36, 18, 90), 6));
        painter.setBrush(Qt::NoBrush);
        // The line is 6 wide and centred 3 inside the moulding's inner edge, so it covers exactly
        // the first 6 of the mat.
        painter.drawRect(Inset(kBand + 3));
    };
    return Frame(window, QColor(246, 238, 220), 10, ground, {}, Qt::MiterJoin);
}

QImage GildedFrame()
{
    constexpr qreal kBand = 132;
    constexpr qreal kLiner = 34;
    // The linen shows in a strip 34 wide between moulding and window, of which Frame's own liner
    // takes the inner 10.
    const QPainterPath window = RectangleWindow(Inset(kBand + kLiner));
    ArtRandom random(67);
    const QColor darkGold(120, 84, 24);
    const QColor gold(204, 160, 62);
    const QColor brightGold(246, 214, 120);
    const auto ground = [&](QPainter& painter) {
        // The linen liner, then the gilded moulding with its beads and corner ornaments.
        painter.fillRect(kArtCanvas, QColor(232, 222, 196));
        painter.setPen(QPen(QColor(190, 176, 140, 60), 1));
        // The threads run over the whole canvas, 5 apart both ways; the moulding and the window
        // then cover all but the strip between them. Being translucent, the threads are darker
        // where they cross.
        for (int x = 0; x < kArtWidth; x += 5)
            painter.drawLine(QPointF(x, 0), QPointF(x, kArtHeight));
        for (int y = 0; y < kArtHeight; y += 5)
            painter.drawLine(QPointF(0, y), QPointF(kArtWidth, y));
        PaintMoulding(painter, kBand, [&](QPainter& p, qreal length) {
            // The stops alternate dark and bright to suggest rounds and hollows across the band.
            // The dark stop at 0.5, followed by a bright one at 0.62, forms the hollow for the
            // beads at 0.56.
            QLinearGradient profile(0, 0, 0, kBand);
            profile.setColorAt(0, darkGold);
            profile.setColorAt(0.1, brightGold);
            profile.setColorAt(0.3, gold);
            profile.setColorAt(0.5, darkGold);
            profile.setColorAt(0.62, brightGold);
            profile.setColorAt(0.8, gold);
            profile.setColorAt(0.93, brightGold);
            profile.setColorAt(1, darkGold);
            p.fillRect(QRectF(0, 0, length, kBand), profile);
            // A row of beads in the hollow and fine ribbing on the outer round.
            p.setPen(Qt::NoPen);
            // Beads of radius 9 stand 26 apart, which leaves 8 between them, at a depth of 0.56 ×
            // 132, about 74. Those that run into a corner are cut by the mitre. The gradient is
            // made for each bead because its centre is a position on the painter, not relative to
            // the shape.
            for (qreal x = 0; x <= length; x += 26) {
                QRadialGradient bead(QPointF(x - 3, 0.56 * kBand - 3), 11);
                bead.setColorAt(0, brightGold.lighter(106));
                bead.setColorAt(1, darkGold);
                p.setBrush(bead);
                p.drawEllipse(QPointF(x, 0.56 * kBand), 9, 9);
            }
            p.setPen(QPen(QColor(110, 76, 20, 90), 2));
            // Each rib leans 6 over a step of 9 and runs from about 21 to about 42 deep, across
            // the bright outer round and clear of the beads.
            for (qreal x = 0; x <= length; x += 9)
                p.drawLine(QPointF(x, 0.16 * kBand), QPointF(x + 6, 0.32 * kBand));
        });
        // Corner ornaments: a rosette with four leaves.
        const QPointF corners[] = {{kBand / 2, kBand / 2}, {kArtWidth - kBand / 2, kBand / 2},
            {kArtWidth - kBand / 2, kArtHeight - kBand / 2}, {kBand / 2, kArtHeight - kBand / 2}};
        // The ornaments come after the moulding so that they cover the mitred joints. Each is
        // centred in the band's corner square, 66 from both edges.
        for (const QPointF& corner : corners) {
            painter.save();
            painter.translate(corner);
            painter.setPen(QPen(darkGold, 3));
            for (int leaf = 0; leaf < 4; ++leaf) {
                // The turns add up, since nothing is restored inside the loop: the leaves end up
                // at 90°, 180°, 270° and 360°, along the picture's edges and across them. A leaf
                // is 70 long, so its tip reaches 4 past the band onto the linen.
                painter.rotate(90);
                QRadialGradient shade(QPointF(0, -34), 40);
                shade.setColorAt(0, brightGold);
                shade.setColorAt(1, gold);
                painter.setBrush(shade);
                QPainterPath petal;
                petal.moveTo(0, 0);
                petal.cubicTo(-34, -20, -20, -62, 0, -70);
                petal.cubicTo(20, -62, 34, -20, 0, 0);
                painter.drawPath(petal);
            }
            QRadialGradient boss(QPointF(-6, -6), 26);
            boss.setColorAt(0, brightGold.lighter(104));
            boss.setColorAt(1, darkGold);
            painter.setBrush(boss);
            // The boss is drawn after the leaves and hides the point where their roots meet.
            painter.drawEllipse(QPointF(0, 0), 22, 22);
            painter.restore();
        }
        // Here the grain comes last, over linen, moulding and ornaments alike, which gives them
        // one common surface.
        PaintGrain(painter, kArtCanvas, random, 6000, 18);
    };
    return Frame(window, QColor(240, 232, 210), 10, ground, {}, Qt::MiterJoin);
}

// --- Keepsakes.

QImage InstantPhotoFrame()
{
    // The margins are 110 at the sides and 100 at the top but 250 at the bottom, where the
    // handwriting goes.
    const QRectF opening(110, 100, 1380, 850);
    const QPainterPath window = RectangleWindow(opening);
    ArtRandom random(71);
    const auto ground = [&](QPainter& painter) {
        painter.fillRect(kArtCanvas, QColor(242, 238, 226));
        PaintGrain(painter, kArtCanvas, random, 16000, 16);
        painter.setPen(QPen(QColor(198, 194, 182), 5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(Inset(2));
        QFont hand = ArtFont(92, false);
        hand.setItalic(true);
        painter.setFont(hand);
        painter.setPen(QColor(42, 62, 140));
        // The text is centred in a box as wide as the picture, from y = 960 to 1180, so it needs
        // no measuring and stays below the window, which ends at 950.
        painter.drawText(QRectF(0, 960, kArtWidth, 220), Qt::AlignCenter,
            QString::fromUtf8("\u7F8E\u597D\u65F6\u5149")); // 美好时光
        painter.setPen(QPen(QColor(42, 62, 140), 6, Qt::SolidLine, Qt::RoundCap));
        QPainterPath flourish;
        flourish.moveTo(980, 1120);
        flourish.cubicTo(1060, 1090, 1130, 1140, 1210, 1100);
        painter.drawPath(flourish);
    };
    const auto over = [&](QPainter& painter) {
        painter.save();
        painter.translate(800, 92);
        painter.rotate(-3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(232, 224, 180, 220));
        // The strip is 88 high and centred at y = 92, while the window begins at 100, so its lower
        // part lies over the photograph's top edge. That is why it is painted in the overlay.
        painter.drawRect(QRectF(-170, -44, 340, 88));
        painter.restore();
    };
    return Frame(window, QColor(236, 232, 222), 6, ground, over, Qt::MiterJoin);
}

QImage FilmFrame()
{
    const QRectF opening(110, 200, 1380, 800);
    const QPainterPath window = RoundedWindow(opening, 18);
    const auto ground = [&](QPainter& painter) {
        QLinearGradient film(0, 0, 0, kArtHeight);
        film.setColorAt(0, QColor(34, 30, 28));
        film.setColorAt(0.5, QColor(20, 18, 18));
        film.setColorAt(1, QColor(34, 30, 28));
        painter.fillRect(kArtCanvas, film);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(214, 208, 196));
        // The holes are 50 wide with 46 between them. There are 17 in a row, and the last,
        // starting at 1562, runs off the right edge like film that goes on.
        for (qreal x = 26; x < kArtWidth; x += 96) {
            painter.drawRoundedRect(QRectF(x, 60, 50, 70), 9, 9);
            // The lower row mirrors the upper: it ends at 1140, 60 from the bottom, just as the
            // upper begins 60 from the top.
            painter.drawRoundedRect(QRectF(x, kArtHeight - 130, 50, 70), 9, 9);
        }
        painter.setFont(ArtFont(34, true));
        // Text is drawn with the pen, which was switched off for the holes.
        painter.setPen(QColor(232, 152, 46));
        // drawText with a point puts the baseline there. At 172 the numbers sit between the holes,
        // which end at 130, and the window at 200; at 1050 the lower words sit between the
        // window's end at 1000 and the holes at 1070. The columns start at 160, 540, 920 and 1300.
        for (int frame = 0; frame < 4; ++frame) {
            const qreal x = 160 + frame * 380;
            painter.drawText(QPointF(x, 172), QStringLiteral("%1").arg(12 + frame));
            painter.drawText(QPointF(x + 90, 172), QString::fromUtf8("\u25B6 %1A").arg(12 + frame));
            painter.drawText(QPointF(x, kArtHeight - 150), QStringLiteral("MIRELTO 400"));
        }
    };
    return Frame(window, QColor(224, 222, 216), 14, ground);
}

QImage StampFrame()
{
    const QRectF paper(130, 96, 1340, 1008);
    // The opening is measured from the paper, so the two move together. The bottom margin of 120,
    // against 72 at the top, makes room for the printed line below the picture.
    const QRectF opening = paper.adjusted(76, 72, -76, -120);
    const QPainterPath window = RectangleWindow(opening);
    ArtRandom random(83);
    const QColor kraft(190, 152, 108);
    const auto ground = [&](QPainter& painter) {
        painter.fillRect(kArtCanvas, kraft);
        PaintGrain(painter, kArtCanvas, random, 22000, 30);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 40));
        // The shadow is the paper's shape moved right and down. It must come before the paper,
        // which leaves just the two offset edges in sight.
        painter.drawRect(paper.translated(8, 10));
        painter.setBrush(QColor(240, 232, 212));
        painter.drawRect(paper);
        // Perforations: the kraft shows through round bites along the paper's edge.
        painter.setBrush(kraft);
        constexpr qreal kBite = 17;
        constexpr qreal kStep = 47;
        // The step is adjusted so that whole steps fit and a bite falls on every corner: 1340 / 47
        // rounds to 29 steps of about 46.2, and 1008 / 47 to 21 steps of 48. The + 1 in the limit
        // keeps the last bite when the repeated additions overshoot the edge by a rounding error.
        for (qreal x = paper.left(); x <= paper.right() + 1; x += paper.width() / std::round(paper.width() / kStep)) {
            painter.drawEllipse(QPointF(x, paper.top()), kBite, kBite);
            painter.drawEllipse(QPointF(x, paper.bottom()), kBite, kBite);
        }
        for (qreal y = paper.top(); y <= paper.bottom() + 1; y += paper.height() / std::round(paper.height() / kStep)) {
            painter.drawEllipse(QPointF(paper.left(), y), kBite, kBite);
            painter.drawEllipse(QPointF(paper.right(), y), kBite, kBite);
        }
        const QColor print(186, 48, 52);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(print, 5));
        painter.drawRect(paper.adjusted(44, 42, -44, -42));
        painter.setPen(QPen(print, 2));
        painter.drawRect(paper.adjusted(56, 54, -56, -54));
        painter.setPen(print);
        painter.setFont(ArtFont(64, true));
        // Both texts use the same box under the opening, one set to the right and one to the left,
        // so they share a line in spite of their different sizes.
        painter.drawText(QRectF(opening.left(), opening.bottom() + 4, opening.width(), 96),
            Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8("80\u5206")); // 80分
        painter.setFont(ArtFont(40, false));
        painter.drawText(QRectF(opening.left(), opening.bottom() + 4, opening.width(), 96),
            Qt::AlignLeft | Qt::AlignVCenter,
            QString::fromUtf8("\u7F8E\u597D\u65F6\u5149 \u00B7 2024")); // 美好时光 · 2024
    };
    const auto over = [&](QPainter& painter) {
        // A postmark over the window's upper right corner.
        const QColor ink(52, 60, 92, 170);
        // The centre lies 40 in from the opening's right and 30 below its top, so the rings of
        // radius 118 fall partly on the picture and partly on the paper. The ink is translucent
        // and mixes with what is already painted under it.
        const QPointF centre(opening.right() - 40, opening.top() + 30);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ink, 7));
        painter.drawEllipse(centre, 118, 118);
        painter.setPen(QPen(ink, 3));
        painter.drawEllipse(centre, 96, 96);
        painter.setFont(ArtFont(38, true));
        painter.setPen(ink);
        painter.drawText(
            QRectF(centre.x() - 90, centre.y() - 30, 180, 60), Qt::AlignCenter, QStringLiteral("2024.05.20"));
        painter.setPen(QPen(ink, 6, Qt::SolidLine, Qt::RoundCap));
        // Four waves stand 40 apart, from 60 above the centre to 60 below. They end 130 left of
        // the centre, short of the outer ring. The phase depends on x alone, so the waves run
        // parallel; one period is 2π / 0.06, about 105.
        for (int line = 0; line < 4; ++line) {
            QPainterPath wave;
            const qreal y = centre.y() - 60 + line * 40;
            wave.moveTo(centre.x() - 330, y);
            for (qreal x = centre.x() - 330; x <= centre.x() - 130; x += 10)
                wave.lineTo(x, y + 12 * std::sin((x - centre.x()) * 0.06));
            painter.drawPath(wave);
        }
    };
    return Frame(window, QColor(240, 232, 212), 8, ground, over, Qt::MiterJoin);
}

QImage GardenFrame()
{
    const QRectF opening(150, 140, 1300, 920);
    const QPainterPath window = RoundedWindow(opening, 46);
    ArtRandom random(97);
    const QColor petals[] = {QColor(244, 132, 166), QColor(250, 170, 120), QColor(196, 156, 232), QColor(255, 200, 80),
        QColor(240, 100, 120)};
    const auto leaf = [](QPainter& painter, QPointF at, qreal size, qreal turn) {
        painter.save();
        painter.translate(at);
        painter.rotate(turn);
        // The shade and the blade are given round the origin and turned together, so the light end
        // of the gradient stays at the leaf's tip whatever the turn.
        const QLinearGradient shade
            = Gradient({0, -size / 2}, {0, size / 2}, {{0, QColor(110, 180, 100)}, {1, QColor(62, 136, 74)}});
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        QPainterPath blade;
        blade.moveTo(0, size / 2);
        blade.cubicTo(-size * 0.32, size * 0.1, -size * 0.22, -size * 0.3, 0, -size / 2);
        blade.cubicTo(size * 0.22, -size * 0.3, size * 0.32, size * 0.1, 0, size / 2);
        painter.drawPath(blade);
        painter.setPen(QPen(QColor(50, 110, 60), 2));
        painter.drawLine(QPointF(0, size * 0.45), QPointF(0, -size * 0.4));
        painter.restore();
    };
    const auto bouquet = [&](QPainter& painter, QPointF corner, qreal spread) {
        // Leaves come first so that the blossoms lie on top. Both are spread over a square
        // reaching `spread` to each side of the corner.
        for (int i = 0; i < 9; ++i)
            leaf(painter, corner + QPointF(random.Between(-spread, spread), random.Between(-spread, spread)),
                random.Between(70, 120), random.Between(0, 360));
        for (int i = 0; i < 7; ++i)
            PaintBlossom(painter, corner + QPointF(random.Between(-spread, spread), random.Between(-spread, spread)),
                random.Between(42, 78), petals[random.Pick(5)], QColor(250, 214, 90), random.Between(0, 72));
    };
    const auto ground = [&](QPainter& painter) {
        painter.fillRect(kArtCanvas, QColor(198, 230, 206));
        painter.setPen(QPen(QColor(255, 255, 255, 60), 10));
        // Each stripe rises at 45° from the bottom edge to the top. Starting one picture height
        // left of the canvas lets the first stripe end at the top left corner, so no part of the
        // upper left stays bare.
        for (int x = -kArtHeight; x < kArtWidth; x += 44)
            painter.drawLine(QPointF(x, kArtHeight), QPointF(x + kArtHeight, 0));
        // The ground's blossoms are spread first and the bouquets drawn later, in the overlay,
        // from the same generator; a change here therefore also alters the bouquets.
        Scatter(random, 26, 30, 60, kArtCanvas, window, [&](QPointF at, qreal size) {
            PaintBlossom(painter, at, size / 2, petals[random.Pick(5)], QColor(250, 214, 90), random.Between(0, 72));
        });
    };
    const auto over = [&](QPainter& painter) {
        // Two large bouquets face each other across the diagonal and two small ones fill the other
        // corners. All four reach over the window's edge.
        bouquet(painter, QPointF(170, 160), 110);
        bouquet(painter, QPointF(1430, 1040), 110);
        bouquet(painter, QPointF(1440, 150), 60);
        bouquet(painter, QPointF(160, 1050), 60);
    };
    return Frame(window, QColor(250, 240, 214), 16, ground, over);
}

QImage LaceFrame()
{
    // A window whose edge is a row of scallops.
    const QRectF core(250, 230, 1100, 740);
    constexpr qreal kScallop = 34;
    QPainterPath bumps;
    // The rectangle and the circles overlap. The winding rule joins them into one area, while the
    // default odd-even rule would turn the overlaps into holes.
    bumps.setFillRule(Qt::WindingFill);
    bumps.addRect(core);
    const auto scallops = [&](QPointF from, QPointF to) {
        const qreal length = std::hypot(to.x() - from.x(), to.y() - from.y());
        // The spacing is rounded to fit whole circles: 1100 / 68 gives 16 steps of 68.75 and 740 /
        // 68 gives 11 steps of about 67.3. An edge must be long enough to give at least one step,
        // since `count` divides below.
        const int count = static_cast<int>(std::round(length / (2 * kScallop)));
        // Going up to and including `count` puts a circle on both ends. Each corner thus gets two
        // identical circles, which the winding rule makes harmless.
        for (int i = 0; i <= count; ++i)
            bumps.addEllipse(from + (to - from) * (static_cast<qreal>(i) / count), kScallop, kScallop);
    };
    scallops(core.topLeft(), core.topRight());
    scallops(core.topRight(), core.bottomRight());
    scallops(core.bottomRight(), core.bottomLeft());
    scallops(core.bottomLeft(), core.topLeft());
    // Simplifying leaves the outer outline alone. The wide pens and the walk along the path below
    // need that; on the raw path they would also follow the rectangle and the hidden parts of
    // every circle.
    const QPainterPath window = bumps.simplified();
    ArtRandom random(101);
    const QColor lavender(190, 170, 224);
    const auto ground = [&](QPainter& painter) {
        QRadialGradient back(QPointF(800, 600), 1000);
        back.setColorAt(0, QColor(206, 190, 234));
        back.setColorAt(1, QColor(168, 144, 210));
        painter.fillRect(kArtCanvas, back);
        // A damask of small lilies.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 36));
        // Odd rows are shifted by half a step, 60, and the limits reach past the far edges so that
        // no margin stays empty there.
        for (int row = 0; row * 120 < kArtHeight + 120; ++row)
            for (int column = 0; column * 120 < kArtWidth + 120; ++column) {
                const QPointF at(column * 120 + (row % 2) * 60, row * 120);
                for (int petal = 0; petal < 3; ++petal) {
                    painter.save();
                    painter.translate(at);
                    painter.rotate(-40 + petal * 40);
                    // The ellipse's lower end touches the origin, so the three petals, turned by
                    // -40°, 0° and 40°, fan out from a common foot.
                    painter.drawEllipse(QRectF(-9, -34, 18, 34));
                    painter.restore();
                }
            }
        // The lace band round the window: a light ring pierced by a row of holes, its outer edge stitched.
        painter.setBrush(Qt::NoBrush);
        // Both strokes are centred on the window's outline, and their inner halves vanish under
        // the white. Outside it the darker one reaches 62 and the lighter one 59, which leaves a
        // rim of 3 as the edge of the lace.
        painter.setPen(QPen(lavender.darker(115), 124, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(window);
        painter.setPen(QPen(QColor(234, 226, 246), 118, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(window);
        painter.setPen(Qt::NoPen);
        painter.setBrush(lavender);
        // The position is a fraction of the outline's length, so a step of 0.0036 gives 278 holes.
        for (qreal along = 0; along < 1; along += 0.0036) {
            const QPointF on = window.pointAtPercent(along);
            const QPointF away = on - core.center();
            // The hole is pushed 40 outwards along the line from the window's centre. With a
            // radius of 6 it stays inside the band of 59. The outline never passes through the
            // centre, so the length divided by is not zero.
            painter.drawEllipse(on + away / std::hypot(away.x(), away.y()) * 40, 6, 6);
        }
        PaintGrain(painter, kArtCanvas, random, 4000, 12);
    };
    const auto over = [&](QPainter& painter) {
        // A bow at the top.
        painter.save();
        painter.translate(800, core.top() - 40);
        const QColor ribbon(150, 92, 196);
        painter.setPen(QPen(ribbon.darker(120), 4));
        painter.setBrush(ribbon);
        // The factor -1 or 1 mirrors every x, so one set of points gives both halves of the bow.
        for (const int side : {-1, 1}) {
            QPainterPath loop;
            loop.moveTo(0, 0);
            loop.cubicTo(side * 70, -90, side * 170, -40, side * 150, 20);
            loop.cubicTo(side * 130, 70, side * 60, 30, 0, 0);
            painter.drawPath(loop);
            QPainterPath tail;
            tail.moveTo(0, 0);
            // The bow's origin is at y = 190, so the tails hang down to 310, over the top of the
            // window, whose scallops begin at 196.
            tail.lineTo(side * 60, 120);
            tail.lineTo(side * 90, 100);
            tail.lineTo(side * 20, 0);
            painter.drawPath(tail);
        }
        // The knot is drawn last, over the point where loops and tails meet.
        painter.drawEllipse(QPointF(0, 0), 28, 24);
        painter.restore();
    };
    return Frame(window, QColor(236, 224, 250), 10, ground, over);
}

QImage AutumnFrame()
{
    const QRectF opening(180, 160, 1240, 880);
    const QPainterPath window = RoundedWindow(opening, 30);
    ArtRandom random(113);
    const QColor leaves[]
        = {QColor(228, 116, 40), QColor(200, 58, 40), QColor(236, 178, 50), QColor(168, 96, 46), QColor(214, 82, 30)};
    const auto leafAt = [&](QPainter& painter, QPointF at, qreal size) {
        painter.save();
        painter.translate(at);
        // The turn and the colour are picked here, so the ground and the overlay share this one
        // way of drawing a leaf and differ just in place, size and layer.
        painter.rotate(random.Between(-70, 70));
        const QColor colour = leaves[random.Pick(5)];
        const QLinearGradient shade
            = Gradient({0, -size / 2}, {0, size / 2}, {{0, colour.lighter(112)}, {1, colour.darker(112)}});
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawPath(LeafPath(QPointF(0, 0), size));
        painter.setPen(QPen(colour.darker(150), 2.5));
        // The middle vein points straight up, since y grows downwards, and the others lie 50° to
        // either side of it. For size 100 the ends are (0, -36) and about (±28, -23).
        for (const qreal angle : {-90.0, -40.0, -140.0})
            painter.drawLine(QPointF(0, 0),
                QPointF(size * 0.36 * std::cos(angle * std::numbers::pi / 180),
                    size * 0.36 * std::sin(angle * std::numbers::pi / 180)));
        painter.restore();
    };
    const auto ground = [&](QPainter& painter) {
        const QLinearGradient back
            = Gradient({0, 0}, {kArtWidth, kArtHeight}, {{0, QColor(242, 222, 186)}, {1, QColor(228, 196, 150)}});
        // The plain ground and its grain come before the leaves, so the leaves keep clean colours.
        painter.fillRect(kArtCanvas, back);
        PaintGrain(painter, kArtCanvas, random, 12000, 18);
        // Leaves reach in under the window's liner.
        Scatter(
            random, 70, 60, 140, kArtCanvas, window, [&](QPointF at, qreal size) { leafAt(painter, at, size); }, 0.15);
    };
    // These leaves lie over the window's edge at two opposite corners, two at the upper left and
    // three at the lower right. Unlike the scattered ones, they are not cut by the white.
    const auto over = [&](QPainter& painter) {
        for (const QPointF at :
            {QPointF(200, 180), QPointF(290, 150), QPointF(1400, 1020), QPointF(1310, 1060), QPointF(1420, 930)})
            leafAt(painter, at, random.Between(120, 170));
    };
    return Frame(window, QColor(250, 238, 216), 14, ground, over);
}

// Photo stickers are drawn at half the size: on a common screen their canvas then leaves room beside it, where the
// photograph waits to be dragged in, and a sticker is small.
QImage Sticker(const QImage& frame)
{
    // Both sides are halved, so ignoring the aspect ratio distorts nothing: 1600 × 1200 becomes
    // 800 × 600.
    return frame.scaled(kArtWidth / 2, kArtHeight / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// Paints the whole set and returns it in the order of the numbers in the names, which is not the
// order of the functions above. Eight frames go through Sticker and come out at half size; walnut,
// gilded, garden and autumn keep the full size. A new frame needs a name of its own and a decision
// between the two sizes.
std::vector<ShippedPicture> ArtFrames()
{
    std::vector<ShippedPicture> frames;
    frames.push_back({QStringLiteral("01-hearts"), Sticker(HeartsFrame())});
    frames.push_back({QStringLiteral("02-walnut"), WalnutFrame()});
    frames.push_back({QStringLiteral("03-gilded"), GildedFrame()});
    frames.push_back({QStringLiteral("04-instant-photo"), Sticker(InstantPhotoFrame())});
    frames.push_back({QStringLiteral("05-bubbles"), Sticker(BubblesFrame())});
    frames.push_back({QStringLiteral("06-film"), Sticker(FilmFrame())});
    frames.push_back({QStringLiteral("07-garden"), GardenFrame()});
    frames.push_back({QStringLiteral("08-starry-night"), Sticker(StarryNightFrame())});
    frames.push_back({QStringLiteral("09-stamp"), Sticker(StampFrame())});
    frames.push_back({QStringLiteral("10-lace"), Sticker(LaceFrame())});
    frames.push_back({QStringLiteral("11-chalkboard"), Sticker(ChalkboardFrame())});
    frames.push_back({QStringLiteral("12-autumn"), AutumnFrame()});
    return frames;
}

} // namespace mlt::skin
