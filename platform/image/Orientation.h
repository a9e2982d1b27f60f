#pragma once
// How a picture's stored pixels become the picture as it is seen: one of the eight values of the Exif
// Orientation tag, taken apart into a transposition (rows become columns, the top-left corner stays) followed by
// mirrors of the columns and of the rows. Turns and flips are orientations too, and they compose as the turns do.

#include <array>
#include <cstddef>

struct Orientation {
    bool transpose = false;
    // After the transposition: left and right change places.
    bool mirrorColumns = false;
    // After the transposition: top and bottom change places.
    bool mirrorRows = false;

    static constexpr Orientation Upright() { return {}; }
    static constexpr Orientation TurnedRight() { return {true, true, false}; }
    static constexpr Orientation TurnedLeft() { return {true, false, true}; }
    static constexpr Orientation FlippedTopBottom() { return {false, false, true}; }
    static constexpr Orientation FlippedLeftRight() { return {false, true, false}; }

    // Exif's values 1 to 8; any other value counts as upright, as readers of the tag take it.
    static constexpr Orientation FromExif(int value);
    constexpr int ToExif() const;

    // This orientation, then `next` applied to what it shows.
    constexpr Orientation Then(Orientation next) const
    {
        // A transposition carried past the mirrors of this orientation swaps which of them is which.
        const bool columns = next.transpose ? mirrorRows : mirrorColumns;
        const bool rows = next.transpose ? mirrorColumns : mirrorRows;
        return {transpose != next.transpose, columns != next.mirrorColumns, rows != next.mirrorRows};
    }

    constexpr bool IsUpright() const { return *this == Upright(); }
    constexpr bool operator==(const Orientation&) const = default;
};

// The orientations in the order of their Exif values.
inline constexpr std::array<Orientation, 8> kOrientationsByExifValue{{
    {false, false, false},
    {false, true, false},
    {false, true, true},
    {false, false, true},
    {true, false, false},
    {true, true, false},
    {true, true, true},
    {true, false, true},
}};

constexpr Orientation Orientation::FromExif(int value)
{
    return value >= 1 && value <= 8 ? kOrientationsByExifValue[static_cast<std::size_t>(value - 1)] : Upright();
}

constexpr int Orientation::ToExif() const
{
    for (std::size_t i = 0; i < kOrientationsByExifValue.size(); ++i) {
        if (kOrientationsByExifValue[i] == *this)
            return static_cast<int>(i) + 1;
    }
    return 1;
}
