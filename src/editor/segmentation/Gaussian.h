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
    // Called for every pixel in every pass of the fits, so defined here, where it can be inlined. The sums and
    // products go lane by lane, each rounded as on its own: one instruction for what would be three, and no array
    // of channels that is stored and read back piecemeal, which stalled every pixel.
    void Add(const FloatColor& color)
    {
        const Lanes channels = {color.red, color.green, color.blue, 0.0f};
        m_sums += channels;
        m_squares += channels * channels;
        m_crossProducts
            += Lanes{color.red, color.red, color.green, 0.0f} * Lanes{color.green, color.blue, color.blue, 0.0f};
        ++m_count;
    }
    // Fits g to the samples added so far. Without samples only the weight changes (to 0): the rest of g keeps
    // its previous values. The eigen fields change only when computeEigens is set.
    void Finalize(Gaussian& g, unsigned totalCount, bool computeEigens) const;

private:
    // Four floats side by side; the last lane stays 0.
    using Lanes = float __attribute__((vector_size(16)));

    // The sum of the products of channels i and j.
    float Products(int i, int j) const;

    // Running sums held in 32-bit floats, each addition rounded, as the colour model is defined.
    Lanes m_sums{}; // red, green, blue
    Lanes m_squares{}; // red red, green green, blue blue
    Lanes m_crossProducts{}; // red green, red blue, green blue
    unsigned m_count = 0;
};

// The dot product, in 32-bit floats, in the order red, green, blue.
inline float Dot(const FloatColor& a, const FloatColor& b)
{
    return a.red * b.red + a.green * b.green + a.blue * b.blue;
}
