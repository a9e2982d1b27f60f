#include "Gaussian.h"

#include "SymmetricEigen.h"

namespace {

// For the symmetric, positive definite covariance the eigenvalues in decreasing order and their unit
// eigenvectors are what the clustering splits by.
void ComputeEigens(Gaussian& g)
{
    double covariance[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            covariance[i][j] = g.covariance[i][j];
    const SymmetricEigen eigen = DecomposeSymmetric(covariance);
    for (int i = 0; i < 3; ++i) {
        g.eigenvalues[i] = static_cast<float>(eigen.values[i]);
        for (int j = 0; j < 3; ++j)
            g.eigenvectors[i][j] = static_cast<float>(eigen.vectors[i][j]);
    }
}

} // namespace

float GaussianFitter::Products(int i, int j) const
{
    if (i == j)
        return m_squares[i];
    // Red with green, red with blue, green with blue: the sum of the indices less one.
    return m_crossProducts[i + j - 1];
}

void GaussianFitter::Finalize(Gaussian& g, unsigned totalCount, bool computeEigens) const
{
    if (m_count == 0) {
        g.weight = 0.0f;
        return;
    }
    const float count = static_cast<float>(m_count);
    const float mean[3] = {m_sums[0] / count, m_sums[1] / count, m_sums[2] / count};
    g.mean = {mean[0], mean[1], mean[2]};

    // The small ridge keeps the covariance of a single colour invertible.
    float(&c)[3][3] = g.covariance;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            c[i][j] = Products(i, j) / count - mean[i] * mean[j];
    for (int i = 0; i < 3; ++i)
        c[i][i] += 0.0001f;

    const float cofactor00 = c[1][1] * c[2][2] - c[1][2] * c[2][1];
    const float cofactor01 = -(c[1][0] * c[2][2] - c[1][2] * c[2][0]);
    const float cofactor02 = c[1][0] * c[2][1] - c[1][1] * c[2][0];
    g.determinant = c[0][0] * cofactor00 + c[0][1] * cofactor01 + c[0][2] * cofactor02;

    const float det = g.determinant;
    float(&inv)[3][3] = g.inverse;
    inv[0][0] = cofactor00 / det;
    inv[1][0] = cofactor01 / det;
    inv[2][0] = cofactor02 / det;
    inv[0][1] = -(c[0][1] * c[2][2] - c[0][2] * c[2][1]) / det;
    inv[1][1] = (c[0][0] * c[2][2] - c[0][2] * c[2][0]) / det;
    inv[2][1] = -(c[0][0] * c[2][1] - c[0][1] * c[2][0]) / det;
    inv[0][2] = (c[0][1] * c[1][2] - c[0][2] * c[1][1]) / det;
    inv[1][2] = -(c[0][0] * c[1][2] - c[0][2] * c[1][0]) / det;
    inv[2][2] = (c[0][0] * c[1][1] - c[0][1] * c[1][0]) / det;

    g.weight = count / static_cast<float>(totalCount);
    if (computeEigens)
        ComputeEigens(g);
}
