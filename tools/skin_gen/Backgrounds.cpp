// The backgrounds that ship beside the program: twelve 1600 × 1200 scenes, from a beach at sunset to a studio
// backdrop, painted in soft gradients so that a cut-out stands on them as on a photograph.

#include "ArtKit.h"
#include "ShippedArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

namespace mlt::skin {
namespace {

// PinePath and PineSnowPath must agree on this, or snow and boughs part company. Tiers step down
// by 0.2 of the height and are 0.42 deep, so four of them span 0.6 + 0.42 = 1.02 of the height; a
// different count needs a different step.
constexpr int kPineTiers = 4;

// Sets up the canvas, runs `paint` once before returning, and hands back the finished picture. The
// painter starts with Qt's default thin black pen, so a scene has to switch the pen off, itself or
// through a helper that does, before it fills shapes without outlines.
QImage Scene(const std::function<void(QPainter&)>& paint)
{
    QImage image(kArtWidth, kArtHeight, QImage::Format_RGB32);
    // A new QImage holds undefined pixels. The fill gives translucent colours a known ground to
    // blend with, and the format has no alpha, so the result is opaque.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return image;
}

void FillVertical(QPainter& painter, const QRectF& area, ColourStops stops)
{
    // The stops are fractions of the area, not of the picture: in an area from 0 to 700, stop 0.45
    // lies at y = 315. fillRect takes its own brush, so the painter's current pen and brush stay
    // as they were.
    painter.fillRect(area, Gradient({0, area.top()}, {0, area.bottom()}, stops));
}

// A ridge from the left edge to the right round height `base`, rising and falling by up to `rise`, `roughness`
// halving the detail at each level; closed down to the picture's bottom.
QPainterPath Ridge(ArtRandom& random, qreal base, qreal rise, qreal roughness, qreal bottom = kArtHeight)
{
    // Each level puts a new point between every two neighbours, so the 2 starting heights become
    // 3, 5, 9 and at last 257, one every 6.25 pixels across the picture. A ridge therefore uses
    // 257 random numbers, and another level count would change everything drawn after it from the
    // same source.
    constexpr int kLevels = 8;
    std::vector<qreal> heights{base + random.Between(-rise, rise) * 0.5, base + random.Between(-rise, rise) * 0.5};
    qreal spread = rise;
    for (int level = 0; level < kLevels; ++level) {
        std::vector<qreal> finer;
        for (std::size_t i = 0; i + 1 < heights.size(); ++i) {
            finer.push_back(heights[i]);
            // Midpoint displacement: the earlier heights stay as they are and only the new
            // midpoint moves. The offsets of the levels add up, so a height can stray from `base`
            // by more than `rise`; the first midpoint alone can reach 1.5 times `rise`.
            finer.push_back((heights[i] + heights[i + 1]) / 2 + random.Between(-spread, spread));
        }
        finer.push_back(heights.back());
        heights = std::move(finer);
        // With a rise of 260 and a roughness of 0.52, the offsets shrink from 260 to about 135,
        // then 70. A larger roughness keeps more of the jaggedness in the fine detail.
        spread *= roughness;
    }
    QPainterPath ridge;
    ridge.moveTo(0, bottom);
    // Dividing by one less than the count puts the last height exactly on the right edge.
    for (std::size_t i = 0; i < heights.size(); ++i)
        ridge.lineTo(kArtWidth * static_cast<qreal>(i) / static_cast<qreal>(heights.size() - 1), heights[i]);
    ridge.lineTo(kArtWidth, bottom);
    ridge.closeSubpath();
    return ridge;
}

// A smooth rolling hill through the given heights, evenly spread from the left edge to the right.
QPainterPath Hill(std::initializer_list<qreal> heights)
{
    const std::vector<qreal> h(heights);
    QPainterPath hill;
    hill.moveTo(0, kArtHeight);
    hill.lineTo(0, h.front());
    // Needs at least two heights, because the width is shared out over the gaps between them: five
    // heights give four gaps of 400 pixels.
    const qreal step = static_cast<qreal>(kArtWidth) / static_cast<qreal>(h.size() - 1);
    for (std::size_t i = 1; i < h.size(); ++i) {
        const qreal x0 = step * static_cast<qreal>(i - 1);
        const qreal x1 = step * static_cast<qreal>(i);
        // Both control points lie halfway across the gap, each level with its own end of the
        // curve. So the slope is flat at every given height, neighbouring pieces join without a
        // kink, and the hill never passes above or below the heights it was given.
        hill.cubicTo(x0 + step / 2, h[i - 1], x1 - step / 2, h[i], x1, h[i]);
    }
    hill.lineTo(kArtWidth, kArtHeight);
    hill.closeSubpath();
    return hill;
}

// A soft cloud: a light body with its shaded underside.
void PaintCloud(QPainter& painter, QPointF at, qreal width, const QColor& light, const QColor& shade)
{
    const QPainterPath cloud = CloudPath(at, width);
    // The shading spans 0.4 of the width because the cloud rises 0.38 above `at`. The cloud's base
    // is cut 0.06 above `at`, so its lowest edge shows about 85 per cent of the way to `shade`.
    const QLinearGradient body = Gradient({0, at.y() - width * 0.4}, {0, at.y()}, {{0, light}, {1, shade}});
    // The pen stays off and the cloud's gradient stays in the brush after the call, so a caller
    // has to set its own brush before the next shape.
    painter.setPen(Qt::NoPen);
    painter.setBrush(body);
    painter.drawPath(cloud);
}

// A pine: tiers of boughs narrowing to the top, `height` high, standing on its foot; its parts overlap, so it is
// filled, not outlined.
QPainterPath PinePath(QPointF foot, qreal height)
{
    QPainterPath pine;
    pine.setFillRule(Qt::WindingFill);
    for (int tier = 0; tier < kPineTiers; ++tier) {
        // For a pine 100 high, the first tier runs from 100 to 58 above the foot and is 28 wide at
        // its base; the fourth runs from 40 above to 2 below it and is 64 wide. Each tier starts
        // above the end of the one before, which leaves no gaps.
        const qreal top = foot.y() - height + tier * height * 0.2;
        const qreal bottom = top + height * 0.42;
        const qreal half = height * (0.14 + tier * 0.06);
        // Every triangle runs top, right, left, the same way round as the rectangle Qt adds for
        // the trunk, so the winding rule fills the overlaps as solid.
        pine.moveTo(foot.x(), top);
        pine.lineTo(foot.x() + half, bottom);
        pine.lineTo(foot.x() - half, bottom);
        pine.closeSubpath();
    }
    pine.addRect(QRectF(foot.x() - height * 0.03, foot.y() - height * 0.12, height * 0.06, height * 0.12));
    return pine;
}

// The snow lying on each tier of such a pine: the upper part of every bough.
QPainterPath PineSnowPath(QPointF foot, qreal height)
{
    QPainterPath snow;
    snow.setFillRule(Qt::WindingFill);
    for (int tier = 0; tier < kPineTiers; ++tier) {
        // The same top and half-width as in PinePath; a change to either formula has to be made in
        // both.
        const qreal top = foot.y() - height + tier * height * 0.2;
        const qreal half = height * (0.14 + tier * 0.06);
        // 0.42 is the depth of a tier and 0.45 the part of it under snow. Using 0.45 for the width
        // as well puts the snow's lower corners exactly on the sloping edges of the bough.
        const qreal depth = height * 0.42 * 0.45;
        snow.moveTo(foot.x(), top);
        snow.lineTo(foot.x() + half * 0.45, top + depth);
        // The two curves draw the snow's lower edge: it arches up between the corners and the
        // middle, and hangs a little lower at the middle, at 1.05 of the depth.
        snow.quadTo(foot.x() + half * 0.2, top + depth * 0.8, foot.x(), top + depth * 1.05);
        snow.quadTo(foot.x() - half * 0.2, top + depth * 0.8, foot.x() - half * 0.45, top + depth);
        snow.closeSubpath();
    }
    return snow;
}

// A shaft of light from the top edge, between `top` (left and right) there and `bottom` at `depth`, fading as
// it falls.
void PaintShaft(
    QPainter& painter, std::pair<qreal, qreal> top, std::pair<qreal, qreal> bottom, qreal depth, const QColor& light)
{
    // The gradient follows y alone, so a slanting shaft fades evenly by height. The pen is left as
    // the caller has it; it has to be off already, or the shaft gets an outline.
    QLinearGradient fading(0, 0, 0, depth);
    fading.setColorAt(0, light);
    QColor gone = light;
    gone.setAlpha(0);
    fading.setColorAt(1, gone);
    painter.setBrush(fading);
    QPainterPath shaft;
    shaft.moveTo(top.first, 0);
    shaft.lineTo(top.second, 0);
    // The right corner comes before the left one here, since the top edge was drawn from left to
    // right; the other order would cross the sides.
    shaft.lineTo(bottom.second, depth);
    shaft.lineTo(bottom.first, depth);
    shaft.closeSubpath();
    painter.drawPath(shaft);
}

// A round out-of-focus light: a faint disc with a slightly brighter rim.
void PaintBokeh(QPainter& painter, QPointF at, qreal radius, QColor colour)
{
    // The rim is the colour moved 30 per cent towards white. The white carries the colour's own
    // alpha, so mixing leaves the alpha unchanged. At radius 100 the pen is 6 wide and covers 97
    // to 103, and it remains set after the call.
    painter.setPen(QPen(Mix(colour, QColor(255, 255, 255, colour.alpha()), 0.3), radius * 0.06));
    QRadialGradient fill(at, radius);
    QColor inner = colour;
    // Multiplying first keeps the integer division from giving zero: an alpha of 80 becomes 53.
    // The middle is thus fainter than the edge, the reverse of PaintGlow.
    inner.setAlpha(colour.alpha() * 2 / 3);
    fill.setColorAt(0, inner);
    fill.setColorAt(1, colour);
    painter.setBrush(fill);
    painter.drawEllipse(at, radius, radius);
}

QImage SunsetBeach()
{
    return Scene([](QPainter& painter) {
        // Each scene starts its own source with its own seed, so changing one scene leaves the
        // others alone. Within a scene, one more or one fewer draw shifts everything random that
        // follows.
        ArtRandom random(211);
        constexpr qreal kHorizon = 700;
        FillVertical(painter, QRectF(0, 0, kArtWidth, kHorizon),
            {{0, QColor(58, 44, 110)}, {0.45, QColor(196, 84, 120)}, {0.8, QColor(250, 150, 96)},
                {1, QColor(255, 206, 136)}});
        const QPointF sun(1020, 640);
        // Besides the light, this call switches the pen off, which the strips of haze and the
        // sun's disc below depend on.
        PaintGlow(painter, sun, 520, QColor(255, 190, 120, 150));
        for (int i = 0; i < 7; ++i) {
            const qreal y = random.Between(180, 560);
            painter.setBrush(QColor(255, 168, 150, 70));
            painter.drawEllipse(
                QPointF(random.Between(0, kArtWidth), y), random.Between(180, 380), random.Between(8, 20));
        }
        painter.setBrush(QColor(255, 236, 180));
        painter.drawEllipse(sun, 92, 92);
        // Painted after the sun on purpose: the disc reaches down to 732 and the horizon is at
        // 700, so the water hides its lowest 32 pixels and the sun looks half set.
        FillVertical(painter, QRectF(0, kHorizon, kArtWidth, kArtHeight - kHorizon),
            {{0, QColor(120, 82, 130)}, {0.5, QColor(60, 54, 110)}, {1, QColor(34, 40, 86)}});
        // The sun's path on the water, and the small waves.
        for (int i = 0; i < 60; ++i) {
            const qreal depth = random.Between(0, 1);
            // Squaring crowds the glints towards the horizon, as distance would: a depth of 0.5
            // lies only 90 of the 360 pixels down, at y = 796. Nearer glints are also wider,
            // thicker and fainter, with alpha falling from 170 to 60.
            const qreal y = kHorizon + 6 + depth * depth * 360;
            const qreal half = 30 + depth * 170 * random.Between(0.4, 1.0);
            painter.setBrush(QColor(255, 200, 140, static_cast<int>(170 - depth * 110)));
            painter.drawRoundedRect(QRectF(sun.x() - half + random.Between(-30, 30), y, 2 * half, 3 + depth * 6), 3, 3);
        }
        painter.setPen(QPen(QColor(255, 220, 220, 40), 2));
        for (int i = 0; i < 90; ++i) {
            const qreal y = random.Between(kHorizon + 10, 1000);
            const qreal x = random.Between(0, kArtWidth);
            painter.drawLine(QPointF(x, y), QPointF(x + random.Between(20, 90), y));
        }
        // The beach and its foam.
        QPainterPath sand;
        // The sand comes after the water because the glints run down to 1066 and beyond, past the
        // line where the beach begins; painted earlier, it would have them lying on it.
        sand.moveTo(0, 1000);
        sand.cubicTo(400, 950, 900, 1060, kArtWidth, 980);
        sand.lineTo(kArtWidth, kArtHeight);
        sand.lineTo(0, kArtHeight);
        sand.closeSubpath();
        const QLinearGradient sandShade
            = Gradient({0, 960}, {0, kArtHeight}, {{0, QColor(226, 170, 128)}, {1, QColor(176, 120, 92)}});
        painter.setPen(QPen(QColor(255, 236, 226, 200), 8));
        painter.setBrush(sandShade);
        painter.drawPath(sand);
        // A palm's silhouette on the left.
        painter.setPen(QPen(QColor(42, 26, 44), 26, Qt::SolidLine, Qt::RoundCap));
        QPainterPath trunk;
        trunk.moveTo(140, kArtHeight);
        trunk.cubicTo(170, 900, 240, 600, 330, 380);
        // An open path is filled as if its ends were joined, so without this the bend of the trunk
        // would be filled with the sand's gradient.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(trunk);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(42, 26, 44));
        for (int frond = 0; frond < 7; ++frond) {
            painter.save();
            painter.translate(330, 380);
            // The fronds turn round the trunk's upper end at 330, 380. Seven steps of 42 degrees
            // run from −160, to the left and slightly up, over the top to 92, almost straight
            // down, leaving the lower left open.
            painter.rotate(-160 + frond * 42);
            QPainterPath leaf;
            leaf.moveTo(0, 0);
            leaf.cubicTo(90, -60, 220, -30, 300, 60);
            leaf.cubicTo(210, 10, 100, 10, 0, 10);
            painter.drawPath(leaf);
            painter.restore();
        }
    });
}

QImage MountainLake()
{
    return Scene([](QPainter& painter) {
        ArtRandom random(223);
        constexpr qreal kShore = 760;
        FillVertical(painter, QRectF(0, 0, kArtWidth, kShore),
            {{0, QColor(92, 150, 222)}, {0.7, QColor(176, 210, 240)}, {1, QColor(214, 230, 244)}});
        PaintCloud(painter, QPointF(360, 230), 420, QColor(255, 255, 255, 230), QColor(220, 230, 244, 230));
        PaintCloud(painter, QPointF(1180, 170), 300, QColor(255, 255, 255, 210), QColor(214, 226, 242, 210));
        struct Range {
            qreal base, rise;
            QColor top, bottom;
        };
        const Range ranges[] = {
            {400, 260, QColor(168, 184, 212), QColor(140, 160, 194)},
            {560, 170, QColor(104, 132, 166), QColor(86, 114, 148)},
            {680, 80, QColor(62, 102, 98), QColor(48, 84, 78)},
        };
        std::vector<QPainterPath> ridges;
        // The ridges are kept because they are painted twice, upright and mirrored; building them
        // again would draw new random numbers, and the reflection would not match. They end at the
        // shore, not at the picture's bottom, so that both halves meet there.
        for (const Range& range : ranges)
            ridges.push_back(Ridge(random, range.base, range.rise, 0.52, kShore));
        // Paints the ranges from far to near in whatever transform is set. An alpha below 1 lets
        // the ground beneath show through, which the reflection uses.
        const auto paintRanges = [&](qreal alpha) {
            for (std::size_t i = 0; i < ridges.size(); ++i) {
                const QRectF box = ridges[i].boundingRect();
                QLinearGradient shade(0, box.top(), 0, kShore);
                QColor top = ranges[i].top;
                QColor bottom = ranges[i].bottom;
                top.setAlphaF(alpha);
                bottom.setAlphaF(alpha);
                shade.setColorAt(0, top);
                shade.setColorAt(1, bottom);
                painter.setPen(Qt::NoPen);
                painter.setBrush(shade);
                painter.drawPath(ridges[i]);
                if (i == 0) {
                    // Snow on the far peaks, fading down their slopes.
                    painter.save();
                    // The snow is a plain rectangle 150 high, so only this clip keeps it off the
                    // sky between the peaks. The surrounding save and restore bring back the
                    // earlier clip, which matters in the mirrored pass.
                    painter.setClipPath(ridges[i]);
                    const QLinearGradient snow = Gradient({0, box.top()}, {0, box.top() + 150},
                        {{0, QColor(248, 250, 253, static_cast<int>(235 * alpha))}, {1, QColor(248, 250, 253, 0)}});
                    painter.fillRect(QRectF(0, box.top(), kArtWidth, 150), snow);
                    painter.restore();
                }
            }
        };
        paintRanges(1.0);
        // The lake mirrors the mountains, a little darker and bluer.
        painter.fillRect(QRectF(0, kShore, kArtWidth, kArtHeight - kShore), QColor(150, 184, 214));
        painter.save();
        // The clip is set before the flip, in ordinary picture coordinates. A ridge may dip below
        // the shore line, and its mirror image would then rise above it, onto the upright
        // mountains.
        painter.setClipRect(QRectF(0, kShore, kArtWidth, kArtHeight - kShore));
        // Together with the negative scale this maps y to 1520 − y: the shore at 760 stays put,
        // and a point at 560 lands at 960. The translation has to come first, since it must not be
        // flipped itself.
        painter.translate(0, 2 * kShore);
        painter.scale(1, -1);
        paintRanges(0.75);
        painter.restore();
        // The wash goes over the reflection and not under it, so it tints the mirrored mountains
        // too, more strongly towards the bottom.
        FillVertical(painter, QRectF(0, kShore, kArtWidth, kArtHeight - kShore),
            {{0, QColor(60, 100, 150, 60)}, {1, QColor(30, 60, 100, 170)}});
        painter.setPen(QPen(QColor(255, 255, 255, 50), 2));
        for (int i = 0; i < 140; ++i) {
            const qreal y = random.Between(kShore + 4, kArtHeight);
            const qreal x = random.Between(0, kArtWidth);
            painter.drawLine(QPointF(x, y), QPointF(x + random.Between(30, 140), y));
        }
        // Pines along the shore.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(30, 64, 48));
        // The step is drawn anew after each tree, so the number of pines depends on the random
        // numbers. The run starts and ends 20 pixels outside the picture to leave no bare edge,
        // and the feet stand 6 pixels below the shore line, covering the seam.
        for (qreal x = -20; x < kArtWidth + 20; x += random.Between(18, 40))
            painter.drawPath(PinePath(QPointF(x, kShore + 6), random.Between(50, 110)));
    });
}

QImage StarryNight()
{
    return Scene([](QPainter& painter) {
        ArtRandom random(227);
        FillVertical(
            painter, kArtCanvas, {{0, QColor(6, 10, 34)}, {0.6, QColor(24, 34, 86)}, {1, QColor(70, 62, 124)}});
        // The milky way: a band of haze and dense small stars from lower left to upper right.
        for (int i = 0; i < 60; ++i) {
            const qreal t = random.Between(0, 1);
            // The band's middle line runs from 0, 1000 to 1600, 100 as t goes from 0 to 1. The
            // stars below repeat the same formula with a wider scatter, so both have to be moved
            // together.
            const QPointF at(t * kArtWidth + random.Between(-80, 80), 1000 - t * 900 + random.Between(-120, 120));
            PaintGlow(painter, at, random.Between(80, 200), QColor(170, 160, 230, 24));
        }
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 2600; ++i) {
            const bool inBand = i < 1600;
            // Drawn for every star, though only the first 1600 use it. Moving it into the band's
            // branch would change all the later random numbers and so the rest of the scene.
            const qreal t = random.Between(0, 1);
            const QPointF at = inBand
                ? QPointF(t * kArtWidth + random.Between(-140, 140), 1000 - t * 900 + random.Between(-160, 160))
                : QPointF(random.Between(0, kArtWidth), random.Between(0, kArtHeight));
            const qreal size = random.Between(0.6, inBand ? 1.6 : 2.4);
            painter.setBrush(QColor(255, 250, 235, static_cast<int>(random.Between(70, 240))));
            painter.drawEllipse(at, size, size);
        }
        for (int i = 0; i < 14; ++i) {
            const QPointF at(random.Between(0, kArtWidth), random.Between(0, 800));
            // The glow goes first, as it leaves its gradient in the brush; white has to be set
            // again for every star.
            PaintGlow(painter, at, 26, QColor(220, 230, 255, 140));
            painter.setBrush(QColor(255, 255, 255));
            // Four tips at 14 with notches at only 2.2 make a thin cross of rays.
            painter.drawPath(StarPath(at, 14, 2.2, 4));
        }
        // A falling star.
        const QLinearGradient trail
            = Gradient({1180, 160}, {1420, 250}, {{0, QColor(255, 255, 255, 0)}, {1, QColor(255, 255, 255, 220)}});
        painter.setPen(QPen(QBrush(trail), 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(1180, 160), QPointF(1420, 250));
        // Hills and a lone tree against the sky.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(24, 26, 52));
        // Hills are painted after the stars and hide those that fell below the skyline, which is
        // why the stars may be scattered over the whole height.
        painter.drawPath(Hill({1010, 960, 1000, 930, 990}));
        painter.setBrush(QColor(10, 12, 26));
        painter.drawPath(Hill({1120, 1060, 1080, 1110, 1040}));
        // The trunk is 16 wide from 1216, so its middle is 1224, the point the crown's ellipses
        // scatter round.
        painter.drawRect(QRectF(1216, 880, 16, 200));
        for (int i = 0; i < 9; ++i)
            painter.drawEllipse(QPointF(1224 + random.Between(-70, 70), 860 + random.Between(-60, 30)),
                random.Between(40, 70), random.Between(30, 50));
    });
}

QImage CherryBlossom()
{
    return Scene([](QPainter& painter) {
        ArtRandom random(229);
        FillVertical(painter, kArtCanvas, {{0, QColor(252, 226, 236)}, {1, QColor(236, 200, 222)}});
        for (int i = 0; i < 40; ++i)
            PaintBokeh(painter, QPointF(random.Between(0, kArtWidth), random.Between(0, kArtHeight)),
                random.Between(40, 150), QColor(255, 255, 255, static_cast<int>(random.Between(30, 80))));
        // Branches reaching in from the upper left and the right.
        const QColor bark(86, 56, 60);
        // Paints one branch and returns its path, so that the blossoms can later be placed along
        // it. The brush is off because the curve is open and would otherwise be filled.
        const auto branch = [&](QPointF from, QPointF bend, QPointF to, qreal width) {
            QPainterPath path;
            path.moveTo(from);
            path.quadTo(bend, to);
            painter.setPen(QPen(bark, width, Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
            return path;
        };
        std::vector<QPainterPath> branches;
        // The two thick branches start 40 pixels outside the picture, which hides their rounded
        // ends; the thinner ones start near a thick one and read as twigs.
        branches.push_back(branch(QPointF(-40, 120), QPointF(400, 160), QPointF(900, 60), 34));
        branches.push_back(branch(QPointF(300, 150), QPointF(420, 330), QPointF(680, 420), 16));
        branches.push_back(branch(QPointF(620, 110), QPointF(760, 200), QPointF(1000, 240), 12));
        branches.push_back(branch(QPointF(1640, 700), QPointF(1400, 620), QPointF(1180, 680), 26));
        branches.push_back(branch(QPointF(1420, 640), QPointF(1380, 520), QPointF(1260, 470), 12));
        const QColor petals[] = {QColor(255, 196, 214), QColor(250, 168, 196), QColor(255, 214, 226)};
        // The blossoms wait until all branches are painted, so no branch runs across a flower.
        for (const QPainterPath& path : branches) {
            // Runs from 0.15 to 0.99 in 13 steps, which leaves the start of the branch bare and
            // stays within the 0 to 1 that pointAtPercent takes. Five branches give 65 blossoms.
            for (qreal along = 0.15; along <= 1.0; along += 0.07) {
                const QPointF at
                    = path.pointAtPercent(along) + QPointF(random.Between(-40, 40), random.Between(-40, 40));
                PaintBlossom(painter, at, random.Between(20, 36), petals[random.Pick(3)], QColor(220, 80, 120),
                    random.Between(0, 72));
            }
        }
        // Petals on the wind.
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 70; ++i) {
            painter.save();
            painter.translate(random.Between(0, kArtWidth), random.Between(200, kArtHeight));
            // Half a turn covers every position, because an ellipse looks the same upside down.
            painter.rotate(random.Between(0, 180));
            painter.setBrush(petals[random.Pick(3)]);
            const qreal size = random.Between(8, 16);
            painter.drawEllipse(QRectF(-size, -size / 2, 2 * size, size));
            painter.restore();
        }
    });
}

QImage CityLights()
{
    return Scene([](QPainter& painter) {
        ArtRandom random(233);
        FillVertical(painter, kArtCanvas, {{0, QColor(18, 14, 40)}, {1, QColor(52, 28, 62)}});
        const QColor lights[] = {QColor(255, 182, 80), QColor(255, 110, 150), QColor(100, 160, 255),
            QColor(255, 220, 140), QColor(170, 110, 255)};
        // Far lights small and many, near ones large and few.
        for (int i = 0; i < 110; ++i) {
            const qreal nearness = random.Between(0, 1);
            QColor colour = lights[random.Pick(5)];
            // Nearness dims a light by up to half, so the large discs do not drown the small ones.
            // With a draw of 100 and a nearness of 0.5 the alpha is 75.
            colour.setAlpha(static_cast<int>(random.Between(50, 150) * (1 - nearness * 0.5)));
            PaintBokeh(painter, QPointF(random.Between(-60, kArtWidth + 60), random.Between(80, kArtHeight + 40)),
                14 + nearness * nearness * 120, colour);
        }
    });
}

QImage StudioBackdrop()
{
    return Scene([](QPainter& painter) {
        ArtRandom random(239);
        // The two lower corners are the farthest from this centre, about 1076 pixels away, so a
        // radius of 1100 just takes the gradient to the edges without a flat rim of the darkest
        // colour.
        QRadialGradient backdrop(QPointF(800, 480), 1100);
        backdrop.setColorAt(0, QColor(128, 164, 196));
        backdrop.setColorAt(0.55, QColor(74, 104, 140));
        backdrop.setColorAt(1, QColor(28, 42, 66));
        painter.fillRect(kArtCanvas, backdrop);
        // The painted canvas's mottling.
        for (int i = 0; i < 80; ++i) {
            const bool light = random.Pick(2) == 0;
            // An alpha of 22 or 26 out of 255 is about a tenth at most, so a single patch hardly
            // shows and the mottling comes from many overlapping ones.
            PaintGlow(painter, QPointF(random.Between(0, kArtWidth), random.Between(0, kArtHeight)),
                random.Between(80, 260), light ? QColor(200, 220, 240, 22) : QColor(10, 20, 40, 26));
        }
        PaintGlow(painter, QPointF(800, 520), 520, QColor(210, 226, 240, 70));
        // Comes last, so that the wide glow does not veil the specks. It draws from the scene's
        // own source, which moves on by several numbers for each speck.
        PaintGrain(painter, kArtCanvas, random, 30000, 14);
    });
}

QImage Meadow()
{
    return Scene([](QPainter& painter) {
        ArtRandom random(241);
        FillVertical(
            painter, kArtCanvas, {{0, QColor(78, 152, 228)}, {0.6, QColor(188, 220, 246)}, {1, QColor(220, 236, 248)}});
        PaintCloud(painter, QPointF(300, 300), 380, QColor(255, 255, 255), QColor(222, 232, 244));
        PaintCloud(painter, QPointF(980, 220), 520, QColor(255, 255, 255), QColor(226, 234, 246));
        PaintCloud(painter, QPointF(1450, 360), 260, QColor(255, 255, 255), QColor(222, 232, 244));
        painter.setPen(Qt::NoPen);
        // Shades a hill from its highest point to the picture's bottom, so each hill has its full
        // range of colour however high it starts. The hills have to be called from far to near, as
        // each covers the lower part of the one before.
        const auto hill = [&](const QPainterPath& path, const QColor& top, const QColor& bottom) {
            const QRectF box = path.boundingRect();
            const QLinearGradient shade = Gradient({0, box.top()}, {0, kArtHeight}, {{0, top}, {1, bottom}});
            painter.setBrush(shade);
            painter.drawPath(path);
        };
        hill(Hill({700, 640, 690, 620, 680}), QColor(150, 196, 130), QColor(110, 168, 100));
        // A tree on the middle hill.
        painter.setBrush(QColor(96, 66, 40));
        painter.drawRect(QRectF(1150, 640, 22, 120));
        for (int i = 0; i < 10; ++i) {
            const QPointF at(1161 + random.Between(-80, 80), 600 + random.Between(-60, 40));
            // The light spot sits 20 pixels up and to the left of the leaves' middle, as if lit
            // from there. Gradients are placed in picture coordinates, so each clump needs its
            // own.
            QRadialGradient canopy(at - QPointF(20, 20), 80);
            canopy.setColorAt(0, QColor(110, 176, 84));
            canopy.setColorAt(1, QColor(58, 124, 58));
            painter.setBrush(canopy);
            painter.drawEllipse(at, random.Between(50, 80), random.Between(40, 64));
        }
        hill(Hill({860, 800, 760, 820, 780}), QColor(118, 184, 92), QColor(82, 150, 64));
        hill(Hill({1000, 960, 1010, 940, 980}), QColor(96, 170, 70), QColor(60, 128, 46));
        // Flowers in the grass, larger nearer.
        const QColor flowers[]
            = {QColor(255, 255, 255), QColor(255, 220, 70), QColor(250, 130, 170), QColor(200, 150, 250)};
        for (int i = 0; i < 700; ++i) {
            // One number sets both place and size, which makes the flowers grow down the slope: a
            // depth of 0 gives a radius of 2 near y = 1000, a depth of 1 a radius of 8 near 1200.
            const qreal depth = random.Between(0, 1);
            const QPointF at(random.Between(0, kArtWidth), 1000 + depth * 200 + random.Between(-30, 10));
            painter.setBrush(flowers[random.Pick(4)]);
            const qreal size = 2 + depth * 6;
            painter.drawEllipse(at, size, size);
        }
    });
}

QImage SnowyForest()
{
    return Scene([](QPainter& painter) {
        ArtRandom random(251);
        FillVertical(painter, kArtCanvas,
            {{0, QColor(150, 174, 206)}, {0.6, QColor(214, 224, 238)}, {1, QColor(232, 238, 246)}});
        painter.setPen(Qt::NoPen);
        struct Row {
            qreal foot, smallest, largest;
            QColor colour;
        };
        // The order is from far to near: each row stands lower, is larger and darker, and is
        // painted over the one before.
        const Row rows[] = {
            {720, 120, 200, QColor(158, 178, 200)},
            {820, 180, 300, QColor(96, 128, 140)},
            {960, 280, 460, QColor(44, 86, 80)},
        };
        for (const Row& row : rows) {
            // The snow each row of trees stands in.
            painter.setBrush(QColor(236, 242, 250));
            painter.drawPath(Hill({row.foot - 10, row.foot + 20, row.foot - 20, row.foot + 10, row.foot}));
            // The gap to the next tree is 0.35 to 0.7 of the row's tallest height, 161 to 322
            // pixels in the front row. Starting up to 60 pixels outside the left edge lets a tree
            // be cut off there.
            for (qreal x = random.Between(-60, 0); x < kArtWidth + 60;
                 x += random.Between(row.largest * 0.35, row.largest * 0.7)) {
                const qreal height = random.Between(row.smallest, row.largest);
                const QPointF foot(x, row.foot + random.Between(-10, 20));
                painter.setBrush(row.colour);
                painter.drawPath(PinePath(foot, height));
                painter.setBrush(QColor(246, 248, 252, 235));
                // Takes the same foot and height as the pine just painted. Doing both per tree,
                // and not all the snow at the end, lets the next tree cover its neighbour's snow.
                painter.drawPath(PineSnowPath(foot, height));
            }
        }
        painter.setBrush(QColor(244, 247, 252));
        painter.drawPath(Hill({1080, 1050, 1090, 1040, 1070}));
        // A shadow over the front drift. It starts with an alpha of 0, so its straight upper edge
        // at 1040 does not show.
        FillVertical(
            painter, QRectF(0, 1040, kArtWidth, 160), {{0, QColor(180, 196, 226, 0)}, {1, QColor(170, 188, 224, 90)}});
        // Falling snow.
        for (int i = 0; i < 900; ++i) {
            const qreal size = random.Between(1.5, 5);
            painter.setBrush(QColor(255, 255, 255, static_cast<int>(random.Between(120, 230))));
            painter.drawEllipse(QPointF(random.Between(0, kArtWidth), random.Between(0, kArtHeight)), size, size);
        }
    });
}

QImage Underwater()
{
    return Scene([](QPainter& painter) {
        ArtRandom random(257);
        FillVertical(
            painter, kArtCanvas, {{0, QColor(40, 170, 210)}, {0.5, QColor(16, 104, 160)}, {1, QColor(8, 46, 96)}});
        // Light falling through the surface.
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 9; ++i) {
            const qreal x = random.Between(100, 1500);
            // Each shaft widens from 60 to 140 pixels and leans to the right. It has faded out at
            // 1000, the highest point of the sand.
            PaintShaft(painter, {x - 30, x + 30}, {x + 60, x + 200}, 1000, QColor(220, 250, 255, 70));
        }
        // Sand, weeds and coral on the floor.
        const QLinearGradient sand
            = Gradient({0, 1000}, {0, kArtHeight}, {{0, QColor(196, 178, 128)}, {1, QColor(140, 126, 92)}});
        painter.setBrush(sand);
        painter.drawPath(Hill({1060, 1020, 1070, 1000, 1050}));
        for (int i = 0; i < 22; ++i) {
            const qreal x = random.Between(0, kArtWidth);
            const qreal height = random.Between(160, 380);
            QPainterPath weed;
            // The sand's surface lies between 1000 and 1070, so a root at 1080 is inside the sand
            // wherever the weed stands. The tip is 160 to 380 above that.
            weed.moveTo(x, 1080);
            weed.cubicTo(x + random.Between(-60, 60), 1080 - height * 0.4, x + random.Between(-60, 60),
                1080 - height * 0.7, x + random.Between(-40, 40), 1080 - height);
            painter.setPen(QPen(QColor(40, static_cast<int>(random.Between(120, 170)), 90), random.Between(8, 16),
                Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(weed);
        }
        painter.setPen(Qt::NoPen);
        const QColor corals[] = {QColor(250, 120, 100), QColor(246, 170, 80), QColor(236, 100, 160)};
        for (int i = 0; i < 7; ++i) {
            const QPointF at(random.Between(60, 1540), random.Between(1050, 1120));
            // The colour is chosen once for each coral, so its seven knobs blend into a single
            // lump.
            painter.setBrush(corals[random.Pick(3)]);
            for (int knob = 0; knob < 7; ++knob)
                painter.drawEllipse(at + QPointF(random.Between(-50, 50), random.Between(-70, 0)),
                    random.Between(14, 26), random.Between(14, 26));
        }
        // A few small fish and rising bubbles.
        const QColor fish[] = {QColor(255, 170, 60), QColor(255, 220, 80), QColor(120, 220, 240)};
        for (int i = 0; i < 9; ++i) {
            painter.save();
            painter.translate(random.Between(100, 1500), random.Between(250, 800));
            const qreal size = random.Between(24, 46);
            // The fish is drawn with its eye on the left and its tail on the right, so the
            // mirroring makes it swim to the right. It comes after the move, and therefore flips
            // the fish on the spot and not across the picture.
            if (random.Pick(2) == 0)
                painter.scale(-1, 1);
            painter.setBrush(fish[random.Pick(3)]);
            painter.drawEllipse(QPointF(0, 0), size, size * 0.45);
            QPainterPath tail;
            // The tail begins at 0.8 of the size, inside the body that ends at 1.0, so the two
            // join without a gap. At size 40 the tail runs from 32 to 56.
            tail.moveTo(size * 0.8, 0);
            tail.lineTo(size * 1.4, -size * 0.4);
            tail.lineTo(size * 1.4, size * 0.4);
            tail.closeSubpath();
            painter.drawPath(tail);
            painter.setBrush(QColor(20, 30, 40));
            painter.drawEllipse(QPointF(-size * 0.55, -size * 0.08), size * 0.08, size * 0.08);
            painter.restore();
        }
        for (int i = 0; i < 60; ++i) {
            const qreal size = random.Between(4, 14);
            painter.setPen(QPen(QColor(220, 250, 255, 150), 2));
            painter.setBrush(QColor(220, 250, 255, 40));
            painter.drawEllipse(QPointF(random.Between(0, kArtWidth), random.Between(0, 1000)), size, size);
        }
    });
}

QImage CityDusk()
{
    return Scene([](QPainter& painter) {
        ArtRandom random(263);
        FillVertical(painter, kArtCanvas,
            {{0, QColor(30, 32, 84)}, {0.45, QColor(120, 72, 132)}, {0.7, QColor(236, 120, 110)},
                {0.82, QColor(255, 184, 112)}, {1, QColor(255, 200, 130)}});
        PaintGlow(painter, QPointF(1250, 210), 80, QColor(255, 250, 230, 120));
        painter.setBrush(QColor(252, 246, 226));
        painter.drawEllipse(QPointF(1250, 210), 34, 34);
        painter.setPen(Qt::NoPen);
        // Paints one row of towers from left to right. `lit` is the share of windows with light;
        // changing it also changes the later towers, because a lit window draws one more random
        // number for its brightness.
        const auto skyline = [&](qreal ground, qreal shortest, qreal tallest, const QColor& colour, qreal lit) {
            // The header has no step: x moves on at the end of the body, by the tower's width plus
            // a gap of 2 to 14.
            for (qreal x = random.Between(-40, 0); x < kArtWidth;) {
                const qreal width = random.Between(60, 150);
                const qreal height = random.Between(shortest, tallest);
                const QRectF tower(x, ground - height, width, height + 2);
                painter.setBrush(colour);
                painter.drawRect(tower);
                // One tower in four gets a mast. This has to stay ahead of the windows, which
                // replace the tower's colour in the brush.
                if (random.Pick(4) == 0)
                    painter.drawRect(QRectF(x + width / 2 - 3, tower.top() - 50, 6, 50));
                for (qreal y = tower.top() + 16; y < ground - 20; y += 26)
                    for (qreal wx = x + 12; wx < x + width - 16; wx += 22)
                        if (random.Between(0, 1) < lit) {
                            painter.setBrush(QColor(255, 214, 130, static_cast<int>(random.Between(150, 255))));
                            painter.drawRect(QRectF(wx, y, 9, 13));
                        }
                x += width + random.Between(2, 14);
            }
        };
        // The far row is paler and sparsely lit, and has to be painted first so that the darker
        // near row stands in front of it.
        skyline(1040, 220, 520, QColor(86, 70, 112), 0.12);
        skyline(1120, 160, 420, QColor(36, 32, 56), 0.32);
        // The street starts at 1110, above the ground line of the near towers at 1120, and so
        // covers their feet.
        FillVertical(painter, QRectF(0, 1110, kArtWidth, 90), {{0, QColor(30, 26, 46)}, {1, QColor(16, 14, 26)}});
        for (int i = 0; i < 40; ++i) {
            // Every third light is red, which makes 14 of the 40; the others are a warm white.
            QColor glow = i % 3 == 0 ? QColor(255, 80, 70, 90) : QColor(255, 220, 160, 90);
            PaintGlow(painter, QPointF(random.Between(0, kArtWidth), random.Between(1130, 1190)),
                random.Between(10, 30), glow);
        }
    });
}

QImage AutumnForest()
{
    return Scene([](QPainter& painter) {
        ArtRandom random(269);
        FillVertical(
            painter, kArtCanvas, {{0, QColor(252, 222, 160)}, {0.7, QColor(236, 184, 120)}, {1, QColor(150, 92, 52)}});
        PaintGlow(painter, QPointF(820, 360), 700, QColor(255, 240, 190, 160));
        const QColor foliage[]
            = {QColor(230, 120, 40), QColor(214, 70, 36), QColor(244, 184, 60), QColor(196, 100, 40)};
        // Paints one layer of trees, each with twelve overlapping clumps of leaves. The trunks
        // begin at 300 while the clumps' centres reach down to 420, so the crown hides most of the
        // cut upper ends. `alpha` applies to the leaves only; the bark keeps its own.
        const auto trees = [&](int count, qreal trunkWidth, qreal crownSize, const QColor& bark, int alpha) {
            for (int i = 0; i < count; ++i) {
                const qreal x = random.Between(0, kArtWidth);
                painter.setPen(Qt::NoPen);
                painter.setBrush(bark);
                painter.drawRect(QRectF(x - trunkWidth / 2, 300, trunkWidth, 900));
                for (int blob = 0; blob < 12; ++blob) {
                    QColor leaves = foliage[random.Pick(4)];
                    leaves.setAlpha(alpha);
                    painter.setBrush(leaves);
                    painter.drawEllipse(QPointF(x + random.Between(-crownSize, crownSize), random.Between(0, 420)),
                        random.Between(crownSize * 0.3, crownSize * 0.6),
                        random.Between(crownSize * 0.25, crownSize * 0.5));
                }
            }
        };
        // The thin, pale trees with fainter leaves go first, as the distant layer behind the six
        // thick ones.
        trees(9, 26, 160, QColor(150, 100, 70), 140);
        trees(6, 52, 220, QColor(82, 50, 34), 220);
        // Light between the trees, and leaves on the path.
        for (int i = 0; i < 5; ++i) {
            const qreal x = random.Between(200, 1400);
            // The light goes over the trees but under the path, which starts near 1000 and covers
            // the last stretch of each shaft. It leans to the left and widens from 70 to 140. The
            // pen is still off from the trees.
            PaintShaft(painter, {x, x + 70}, {x - 260, x - 120}, 1100, QColor(255, 244, 200, 80));
        }
        const QLinearGradient path
            = Gradient({0, 960}, {0, kArtHeight}, {{0, QColor(196, 132, 72)}, {1, QColor(140, 84, 44)}});
        painter.setBrush(path);
        painter.drawPath(Hill({1000, 980, 1010, 970, 1000}));
        for (int i = 0; i < 260; ++i) {
            painter.save();
            painter.translate(random.Between(0, kArtWidth), random.Between(980, kArtHeight));
            // A leaf has a stalk and a top, so unlike the oval petals of the cherry scene it needs
            // the full turn.
            painter.rotate(random.Between(0, 360));
            painter.setBrush(foliage[random.Pick(4)]);
            painter.drawPath(LeafPath(QPointF(0, 0), random.Between(18, 40)));
            painter.restore();
        }
    });
}

QImage RainbowSky()
{
    return Scene([](QPainter& painter) {
        ArtRandom random(271);
        FillVertical(painter, kArtCanvas,
            {{0, QColor(134, 190, 246)}, {0.7, QColor(222, 216, 246)}, {1, QColor(252, 218, 232)}});
        const QColor bands[] = {QColor(255, 90, 90), QColor(255, 160, 70), QColor(255, 226, 80), QColor(110, 210, 110),
            QColor(90, 170, 250), QColor(120, 110, 230), QColor(180, 110, 220)};
        // The centre lies 50 pixels below the picture, so of each full circle only an arch is
        // seen. The outermost band peaks at y = 350, the innermost at 590.
        const QPointF centre(800, 1250);
        // With a brush set, each circle would be filled and the colours would pile up inside the
        // arch.
        painter.setBrush(Qt::NoBrush);
        for (int band = 0; band < 7; ++band) {
            QColor colour = bands[band];
            colour.setAlpha(120);
            // The bands are 40 apart but 42 wide, so neighbours overlap by 2 pixels and no sky
            // shows between them.
            painter.setPen(QPen(colour, 42));
            const qreal radius = 900 - band * 40;
            painter.drawEllipse(centre, radius, radius);
        }
        // These clouds come after the rainbow to hide its feet. PaintCloud switches off the wide
        // pen left by the bands.
        for (int i = 0; i < 7; ++i)
            PaintCloud(painter, QPointF(random.Between(-100, 1700), random.Between(1020, 1180)),
                random.Between(380, 640), QColor(255, 255, 255), QColor(236, 226, 244));
        PaintCloud(painter, QPointF(260, 300), 300, QColor(255, 255, 255, 230), QColor(232, 232, 248, 230));
        PaintCloud(painter, QPointF(1350, 240), 360, QColor(255, 255, 255, 230), QColor(232, 232, 248, 230));
    });
}

} // namespace

// Paints all twelve scenes anew on each call and holds them together in memory: at 4 bytes a pixel
// one takes 7.68 million bytes, the whole set about 92 million. The numbers in the names follow
// the order of the list, so a scene that is moved needs a new number. The pictures themselves do
// not depend on the order, since no scene shares its random source.
std::vector<ShippedPicture> Backgrounds()
{
    std::vector<ShippedPicture> scenes;
    scenes.push_back({QStringLiteral("01-sunset-beach"), SunsetBeach()});
    scenes.push_back({QStringLiteral("02-mountain-lake"), MountainLake()});
    scenes.push_back({QStringLiteral("03-meadow"), Meadow()});
    scenes.push_back({QStringLiteral("04-cherry-blossom"), CherryBlossom()});
    scenes.push_back({QStringLiteral("05-studio"), StudioBackdrop()});
    scenes.push_back({QStringLiteral("06-city-lights"), CityLights()});
    scenes.push_back({QStringLiteral("07-city-dusk"), CityDusk()});
    scenes.push_back({QStringLiteral("08-starry-night"), StarryNight()});
    scenes.push_back({QStringLiteral("09-snowy-forest"), SnowyForest()});
    scenes.push_back({QStringLiteral("10-underwater"), Underwater()});
    scenes.push_back({QStringLiteral("11-autumn-forest"), AutumnForest()});
    scenes.push_back({QStringLiteral("12-rainbow"), RainbowSky()});
    return scenes;
}

} // namespace mlt::skin
