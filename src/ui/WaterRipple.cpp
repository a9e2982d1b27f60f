/*
 * Simulates water on a grid of heights and shows a picture refracted through it. Drop pushes discs
 * into one of two height buffers; each Render first draws from buffer 0, then computes one buffer
 * from the other and swaps their roles for the next call. Create must set the size before the rest
 * has any effect. Border cells stay at zero, which lets the inner loops read neighbours without
 * range checks.
 */
#include "WaterRipple.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>

namespace {

// Heights stay 32-bit however hard the water is hit.
std::int32_t Saturated(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A place for a disc of the radius at random, with the disc inside the border; -1 when none fits.
int RandomCentre(int extent, int radius)
{
    // Extent 100 and radius 10 leave 79 choices, centres 11 to 89; extent 21 leaves none.
    const std::int64_t choices = std::int64_t{extent} - 2 * std::int64_t{radius} - 1;
    if (choices <= 0)
        return -1;
    return static_cast<int>(std::rand() % choices) + radius + 1; // NOLINT(cert-msc30-c,cert-msc50-cpp)
}

DWORD Shaded(DWORD pixel, std::int64_t slope)
{
    DWORD shaded = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        // A positive slope darkens and a negative one brightens: 200 becomes 170 at slope 30 and
        // 255 at slope -80. The top byte of the result is zero.
        const std::int64_t channel = std::clamp<std::int64_t>(((pixel >> shift) & 0xFF) - slope, 0, 255);
        shaded |= static_cast<DWORD>(channel) << shift;
    }
    return shaded;
}

} // namespace

BOOL CWaterRipple::Create(int width, int height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    // One empty side empties both, so the later loops have nothing to visit.
    if (m_width == 0 || m_height == 0)
        m_width = m_height = 0;
    const std::size_t cells = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    for (auto& buffer : m_buffers)
        buffer.assign(cells, 0);
    m_current = 0;
    return cells > 0;
}

void CWaterRipple::Clear()
{
    for (auto& buffer : m_buffers)
        std::fill(buffer.begin(), buffer.end(), 0);
}

void CWaterRipple::Drop(int x, int y, int radius, int height, BOOL second)
{
    if (radius <= 0)
        return; // a disc of no radius holds no cell
    // A negative coordinate asks for a random place; if it is still negative afterwards, no disc
    // fits and the drop is left out.
    if (x < 0)
        x = RandomCentre(m_width, radius);
    if (y < 0)
        y = RandomCentre(m_height, radius);
    if (x < 0 || y < 0)
        return;
    std::vector<std::int32_t>& buffer = m_buffers[second ? 1 : 0];
    const std::int64_t radiusSquared = std::int64_t{radius} * radius;
    // The limits clip the disc to the inner cells, so a centre near or beyond the edge is allowed.
    for (int dy = std::max(-radius, 1 - y); dy < std::min(radius, m_height - y - 1); ++dy) {
        for (int dx = std::max(-radius, 1 - x); dx < std::min(radius, m_width - x - 1); ++dx) {
            if (std::int64_t{dx} * dx + std::int64_t{dy} * dy < radiusSquared) {
                std::int32_t& cell
                    = buffer[static_cast<std::size_t>(y + dy) * static_cast<std::size_t>(m_width) + (x + dx)];
                cell = Saturated(std::int64_t{cell} + height);
            }
        }
    }
}

void CWaterRipple::Render(const DWORD* source, DWORD* target)
{
    if (!source || !target)
        return;
    // Drawing comes before the step, so a drop into buffer 0 shows at once at full height.
    Refract(source, target);
    StepWaves();
    m_current ^= 1;
}

void CWaterRipple::Refract(const DWORD* source, DWORD* target) const
{
    // The water's shape is always read from buffer 0.
    const std::vector<std::int32_t>& heights = m_buffers[0];
    const std::int64_t width = m_width;
    const std::int64_t cells = width * m_height;
    for (std::int64_t y = 1; y < m_height - 1; ++y) {
        for (std::int64_t i = y * width + 1; i < (y + 1) * width - 1; ++i) {
            const std::int64_t here = heights[static_cast<std::size_t>(i)];
            const std::int64_t slope = here - heights[static_cast<std::size_t>(i + 1)];
            const std::int64_t below = here - heights[static_cast<std::size_t>(i + width)];
            // The height differences shift the point that is read, one pixel for every 8 units. At
            // width 100, cell 505 with slope 16 and below -8 reads 505 - 100 + 2 = 407. Source and
            // target must therefore be separate buffers.
            const std::int64_t from = i + width * (below >> 3) + (slope >> 3);
            // Pixels that would read outside the picture keep what the target already held, as do
            // the border pixels.
            if (from > 0 && from < cells)
                target[i] = Shaded(source[from], slope);
        }
    }
}

void CWaterRipple::StepWaves()
{
    const std::vector<std::int32_t>& old = m_buffers[m_current == 1 ? 0 : 1];
    std::vector<std::int32_t>& next = m_buffers[m_current == 1 ? 1 : 0];
    const std::size_t width = static_cast<std::size_t>(m_width);
    for (int y = 1; y < m_height - 1; ++y) {
        for (std::size_t i = static_cast<std::size_t>(y) * width + 1; i < (static_cast<std::size_t>(y) + 1) * width - 1;
             ++i) {
            const std::int64_t neighbours = std::int64_t{old[i - width - 1]} + old[i - width] + old[i - width + 1]
                + old[i - 1] + old[i + 1] + old[i + width - 1] + old[i + width] + old[i + width + 1];
            // Before it is overwritten, next holds the heights of two steps ago. A quarter of the
            // eight neighbours is twice their average, so level water at 100 gives 200 - 100 =
            // 100, and only the damping below lowers it.
            const std::int64_t wave = (neighbours >> 2) - next[i];
            next[i] = Saturated(wave - (wave >> kDampingShift));
        }
    }
}
