#pragma once
// One three-dimensional Gaussian over red, green and blue, and the accumulator that fits one to samples.

#include "FloatColor.h"

struct Gaussian {
    FloatColor mean;
    float covariance[3][3]; // row-major, rows and columns in the order red, green, blue
    float determinant;
    float inverse[3][3];
    float weight; // share of the mixture's samples in this component; 0 for an empty component
    // Filled only by fits that ask for them; column k of the eigenvectors belongs to eigenvalue k.
    float eigenvalues[3]; // decreasing
    float eigenvectors[3][3];

    // The unit eigenvector of the largest eigenvalue.
    FloatColor PrincipalAxis() const { return {eigenvectors[0][0], eigenvectors[1][0], eigenvectors[2][0]}; }
};

class GaussianFitter {
public:
    // Called for every pixel in every pass of the fits, so defined here, where it can be inlined.
    void Add(const FloatColor& color)
    {
        const float channels[3] = {color.red, color.green, color.blue};
        for (int i = 0; i < 3; ++i) {
            m_sum[i] += channels[i];
            // The products are symmetric: sums below the diagonal would repeat those above it, product for product.
            for (int j = i; j < 3; ++j)
                m_products[i][j] += channels[i] * channels[j];
        }
        ++m_count;
    }
    // Fits g to the samples added so far. Without samples only the weight changes (to 0): the rest of g keeps
    // its previous values. The eigen fields change only when computeEigens is set.
    void Finalize(Gaussian& g, unsigned totalCount, bool computeEigens) const;

private:
    // Running sums held in 32-bit floats, each addition rounded, as the colour model is defined.
    float m_sum[3] = {};
    float m_products[3][3] = {}; // on and above the diagonal
    unsigned m_count = 0;
};

// The dot product, in 32-bit floats, in the order red, green, blue.
inline float Dot(const FloatColor& a, const FloatColor& b)
{
    return a.red * b.red + a.green * b.green + a.blue * b.blue;
}
