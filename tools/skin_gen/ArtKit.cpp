/*
 * Supplies the building blocks of a drawn picture: a seeded stream of random numbers, colour
 * helpers, closed outlines and painters that draw straight onto a QPainter. The outline functions
 * only return a path and leave pen and brush to the caller. PaintGlow and PaintGrain change the
 * painter's pen and brush and do not put them back, while PaintBlossom restores what it found.
 * Each random draw advances the one state of its source, so the number of calls decides what
 * follows.
 */
#include "ArtKit.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace mlt::skin {

double ArtRandom::Between(double low, double high)
{
    // These shifts never turn a non-zero state into zero, but zero would stay zero for good, which
    // is why the constructor swaps a zero seed for 1.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return low + (high - low) * (static_cast<double>(m_state) / 4294967296.0);
}

int ArtRandom::Pick(int count)
{
    // The fraction stays below 1, so truncating cannot reach `count`: with 4 choices, 0.76 gives
    // 3.04 and so 3.
    return static_cast<int>(Between(0, count));
}

QLinearGradient Gradient(QPointF from, QPointF to, ColourStops stops)
{
    QLinearGradient gradient(from, to);
    for (const auto& [at, colour] : stops)
        gradient.setColorAt(at, colour);
    return gradient;
}

QColor Mix(const QColor& a, const QColor& b, qreal t)
{
    // Rounds to the nearest step: from 100 to 200 at t 0.3 gives 130. A t outside 0 to 1 can push
    // a channel out of the 0 to 255 that QColor accepts.
    const auto blend = [t](int from, int to) { return static_cast<int>(std::lround(from + (to - from) * t)); };
    return QColor(
        blend(a.red(), b.red()), blend(a.green(), b.green()), blend(a.blue(), b.blue()), blend(a.alpha(), b.alpha()));
}

QPainterPath HeartPath(QPointF centre, qreal width)
{
    const qreal w = width / 2;
    const qreal x = centre.x();
    const qreal y = centre.y() - w * 0.15;
    QPainterPath heart;
    heart.moveTo(x, y + w * 0.95);
    heart.cubicTo(x - w * 0.55, y + w * 0.55, x - w * 1.05, y + w * 0.15, x - w, y - w * 0.3);
    heart.cubicTo(x - w * 0.95, y - w * 0.9, x - w * 0.15, y - w * 1.0, x, y - w * 0.45);
    heart.cubicTo(x + w * 0.15, y - w * 1.0, x + w * 0.95, y - w * 0.9, x + w, y - w * 0.3);
    heart.cubicTo(x + w * 1.05, y + w * 0.15, x + w * 0.55, y + w * 0.55, x, y + w * 0.95);
    heart.closeSubpath();
    return heart;
}

QPainterPath StarPath(QPointF centre, qreal outer, qreal inner, int points, qreal turnDegrees)
{
    QPainterPath star;
    for (int i = 0; i < points * 2; ++i) {
        // Minus 90 points the first tip straight up, since y grows downwards. With 4 points the
        // step is 45 degrees, and tips and notches alternate.
        const qreal angle = (turnDegrees - 90 + i * 180.0 / points) * std::numbers::pi / 180;
        const qreal radius = i % 2 == 0 ? outer : inner;
        const QPointF tip(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            star.moveTo(tip);
        else
            star.lineTo(tip);
    }
    star.closeSubpath();
    return star;
}

QPainterPath LeafPath(QPointF centre, qreal size)
{
    // Five lobes, the middle one longest, each a pointed arch, and a short stalk below; the lobes overlap, and
    // the winding rule fills them as one.
    const qreal r = size / 2;
    constexpr qreal kLobeAngles[] = {-90, -40, 10, 170, 220};
    constexpr qreal kLobeLengths[] = {1.0, 0.82, 0.55, 0.55, 0.82};
    constexpr qreal kSpread = 0.8;
    QPainterPath leaf;
    leaf.setFillRule(Qt::WindingFill);
    for (int i = 0; i < 5; ++i) {
        const qreal angle = kLobeAngles[i] * std::numbers::pi / 180;
        const qreal length = r * kLobeLengths[i];
        const auto towards = [&](qreal turn, qreal share) {
            return QPointF(centre.x() + length * share * std::cos(angle + turn),
                centre.y() + length * share * std::sin(angle + turn));
        };
        // Each lobe is a closed loop of its own, all running the same way round, so overlaps add
        // up under the winding rule instead of cancelling.
        leaf.moveTo(centre);
        leaf.quadTo(towards(-kSpread, 0.62), towards(0, 1));
        leaf.quadTo(towards(kSpread, 0.62), centre);
        leaf.closeSubpath();
    }
    leaf.addRect(QRectF(centre.x() - r * 0.03, centre.y(), r * 0.06, r * 0.55));
    return leaf;
}

QPainterPath CloudPath(QPointF centre, qreal width)
{
    const qreal w = width;
    const qreal x = centre.x() - w / 2;
    const qreal base = centre.y();
    QPainterPath cloud;
    cloud.addEllipse(QRectF(x, base - w * 0.22, w * 0.38, w * 0.3));
    cloud.addEllipse(QRectF(x + w * 0.18, base - w * 0.38, w * 0.36, w * 0.42));
    cloud.addEllipse(QRectF(x + w * 0.42, base - w * 0.3, w * 0.34, w * 0.36));
    cloud.addEllipse(QRectF(x + w * 0.64, base - w * 0.2, w * 0.36, w * 0.26));
    // Must come before simplified(), which merges the ellipses by this rule.
    cloud.setFillRule(Qt::WindingFill);
    QPainterPath flat;
    // Cuts 0.06 of the width above the given centre, 24 pixels for a cloud 400 wide; the extra
    // pixel at each side makes the cut span the whole cloud.
    flat.addRect(QRectF(x - 1, base - w * 0.06, w + 2, w * 0.5));
    return cloud.simplified().subtracted(flat);
}

void PaintGlow(QPainter& painter, QPointF centre, qreal radius, const QColor& colour)
{
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, colour);
    QColor edge = colour;
    edge.setAlpha(0);
    glow.setColorAt(1, edge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius, radius);
}

void PaintBlossom(
    QPainter& painter, QPointF centre, qreal radius, const QColor& petal, const QColor& heart, qreal turnDegrees)
{
    painter.save();
    painter.translate(centre);
    painter.rotate(turnDegrees);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        painter.save();
        painter.rotate(i * 72.0);
        QRadialGradient shade(QPointF(0, -radius * 0.55), radius * 0.6);
        shade.setColorAt(0, petal.lighter(108));
        shade.setColorAt(1, petal);
        painter.setBrush(shade);
        // At radius 30 the petal reaches from 30 down to 6.6 above the origin, which is just where
        // the heart, 6.6 in radius, begins.
        painter.drawEllipse(QRectF(-radius * 0.36, -radius, radius * 0.72, radius * 0.78));
        painter.restore();
    }
    painter.setBrush(heart);
    painter.drawEllipse(QPointF(0, 0), radius * 0.22, radius * 0.22);
    painter.restore();
}

void PaintGrain(QPainter& painter, const QRectF& area, ArtRandom& random, int specks, int strength)
{
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < specks; ++i) {
        const bool dark = random.Pick(2) == 0;
        painter.setBrush(QColor(dark ? 0 : 255, dark ? 0 : 255, dark ? 0 : 255, random.Pick(strength) + 1));
        const qreal size = random.Between(1, 3);
        painter.drawEllipse(
            QRectF(random.Between(area.left(), area.right()), random.Between(area.top(), area.bottom()), size, size));
    }
}

} // namespace mlt::skin
