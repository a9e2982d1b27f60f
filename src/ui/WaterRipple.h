#pragma once
// CWaterRipple: water on a strip of picture. Two buffers of wave heights, one cell a pixel, run the wave
// equation in integers; each step refracts a still source strip into a shown target strip by the slope of the
// water, shading the pixels by the slope as it goes. Drops raise discs of water.

#include "WinTypes.h"

#include <cstdint>
#include <vector>

class CWaterRipple {
public:
    CWaterRipple() = default;
    CWaterRipple(const CWaterRipple&) = delete;
    CWaterRipple& operator=(const CWaterRipple&) = delete;
    virtual ~CWaterRipple() = default;

    // Calm water of width × height cells, buffer 0 current; FALSE, with no cells, for an empty size.
    BOOL Create(int width, int height);
    void Clear();
    // Raises by height the cells inside the disc around (x, y) (inside the outer border only), in buffer 1 when
    // second is set, else in buffer 0. A negative x or y is chosen at random so that the disc fits.
    void Drop(int x, int y, int radius, int height, BOOL second);
    // One step: the source pixels (B, G, R, unused; width × height of them, as the target) refracted into the
    // target's inner cells, then the next wave state, then the buffers change places.
    void Render(const DWORD* source, DWORD* target);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetCurrentBuffer() const { return m_current; }
    // The heights of buffer 0 or 1, row by row.
    const std::vector<std::int32_t>& GetHeights(int buffer) const { return m_buffers[buffer != 0 ? 1 : 0]; }

private:
    static constexpr int kDampingShift = 5;

    void Refract(const DWORD* source, DWORD* target) const;
    void StepWaves();

    int m_width = 0;
    int m_height = 0;
    int m_current = 0;
    std::vector<std::int32_t> m_buffers[2];
};
