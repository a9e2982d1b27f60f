#pragma once
// A colour of the segmentation: red, green and blue as 32-bit floats, each scaled into [0, 1) by the driver.

struct FloatColor {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;

    // The squared Euclidean distance of two colours.
    static float Distance2(const FloatColor& a, const FloatColor& b)
    {
        const float dr = a.red - b.red;
        const float dg = a.green - b.green;
        const float db = a.blue - b.blue;
        return dr * dr + dg * dg + db * db;
    }
};
