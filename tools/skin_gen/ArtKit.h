#pragma once
// Shapes, glows and a repeatable random source for the art frames and backgrounds that ship beside the program.

#include <QColor>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <initializer_list>
#include <utility>

class QPainter;

namespace mlt::skin {

// Every frame and background is drawn at this size.
constexpr int kArtWidth = 1600;
constexpr int kArtHeight = 1200;
inline const QRectF kArtCanvas(0, 0, kArtWidth, kArtHeight);

// The same numbers at every build on every machine (xorshift), so that a build draws the same pictures.
class ArtRandom {
public:
    explicit ArtRandom(std::uint32_t seed) : m_state(seed == 0 ? 1 : seed) {}
    // Uniform in [low, high).
    double Between(double low, double high);
    // One of count choices, 0 to count − 1.
    int Pick(int count);

private:
    std::uint32_t m_state;
};

using ColourStops = std::initializer_list<std::pair<qreal, QColor>>;
// A gradient along the line from `from` (stop 0) to `to` (stop 1).
QLinearGradient Gradient(QPointF from, QPointF to, ColourStops stops);

// The colour a fraction t of the way from a to b, alpha too.
QColor Mix(const QColor& a, const QColor& b, qreal t);

// A heart `width` wide, about as high, standing upright round its centre.
QPainterPath HeartPath(QPointF centre, qreal width);
// A star of `points` tips between the outer and inner radius, its first tip turned this far from straight up.
QPainterPath StarPath(QPointF centre, qreal outer, qreal inner, int points, qreal turnDegrees = 0);
// A maple-like leaf `size` long, pointing up, with its stalk below the centre; its parts overlap, so it is
// filled, not outlined.
QPainterPath LeafPath(QPointF centre, qreal size);
// A cloud `width` wide, its flat base at the centre's height.
QPainterPath CloudPath(QPointF centre, qreal width);

// A soft round light: the colour at the centre fading out at the radius.
void PaintGlow(QPainter& painter, QPointF centre, qreal radius, const QColor& colour);
// A blossom of five petals round a round heart, turned this far.
void PaintBlossom(
    QPainter& painter, QPointF centre, qreal radius, const QColor& petal, const QColor& heart, qreal turnDegrees);
// A sprinkle of fine grain over the area, darker and lighter by up to `strength` of alpha, as paper or film has.
void PaintGrain(QPainter& painter, const QRectF& area, ArtRandom& random, int specks, int strength);

} // namespace mlt::skin
