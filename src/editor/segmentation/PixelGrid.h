#pragma once
// A width x height array of one element type, stored row by row with row 0 at the top of the picture:
// element (x, y) lives at index y * width + x.

#include "LargeBufferAllocator.h"

#include <cassert>
#include <cstddef>
#include <vector>

template <class T>
class PixelGrid {
public:
    PixelGrid() = default;
    PixelGrid(int width, int height, const T& value = T{})
        : m_width(width),
          m_height(height),
          m_data(static_cast<size_t>(width) * static_cast<size_t>(height), value)
    {
        assert(width >= 0 && height >= 0);
    }

    // For a grid that its owner writes whole before it reads it: elements of trivial types are left unwritten, so
    // that its pages are touched first where they are written, on as many threads as write them, and only once.
    static PixelGrid Unwritten(int width, int height)
    {
        assert(width >= 0 && height >= 0);
        PixelGrid grid;
        grid.m_width = width;
        grid.m_height = height;
        grid.m_data.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        return grid;
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    size_t Size() const { return m_data.size(); }

    T& operator()(int x, int y) { return m_data[Index(x, y)]; }
    const T& operator()(int x, int y) const { return m_data[Index(x, y)]; }
    T& operator[](size_t index) { return m_data[index]; }
    const T& operator[](size_t index) const { return m_data[index]; }
    // Row y, from the top.
    T* Row(int y) { return m_data.data() + RowStart(y); }
    const T* Row(int y) const { return m_data.data() + RowStart(y); }

    void Fill(const T& value) { m_data.assign(m_data.size(), value); }

private:
    size_t RowStart(int y) const
    {
        assert(y >= 0 && y < m_height);
        return static_cast<size_t>(y) * static_cast<size_t>(m_width);
    }
    size_t Index(int x, int y) const
    {
        assert(x >= 0 && x < m_width);
        return RowStart(y) + static_cast<size_t>(x);
    }

    int m_width = 0;
    int m_height = 0;
    std::vector<T, LargeBufferAllocator<T>> m_data;
};
