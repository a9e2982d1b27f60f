/*
 * Works on a copy of the matrix, turning one pair of axes at a time until the elements off the
 * diagonal are negligible beside the whole. The same turns, applied to an identity matrix, build
 * the eigenvectors in its columns. The diagonal left at the end holds the eigenvalues, which are
 * then sorted together with their columns.
 */
#include "SymmetricEigen.h"

#include <cmath>
#include <utility>

namespace {

constexpr int kMaxSweeps = 50;

double OffDiagonal(const double m[3][3])
{
    return std::abs(m[0][1]) + std::abs(m[0][2]) + std::abs(m[1][2]);
}

// Rotates in the (p, q) plane so that m[p][q] becomes 0: m := J' m J, vectors := vectors J.
void Rotate(double m[3][3], double vectors[3][3], int p, int q)
{
    // Needs m[p][q] other than 0, which the caller checks. The smaller root t is taken, so the
    // turn is at most 45 degrees: for diagonal 2, 2 and m[p][q] = 1, theta is 0, t is 1 and the
    // diagonal becomes 1, 3.
    const double theta = (m[q][q] - m[p][p]) / (2.0 * m[p][q]);
    const double t = std::abs(theta) > 1e150 ? 0.5 / theta
                                             : std::copysign(1.0, theta) / (std::abs(theta) + std::hypot(theta, 1.0));
    const double c = 1.0 / std::sqrt(t * t + 1.0);
    const double s = t * c;
    for (int k = 0; k < 3; ++k) {
        const double kp = m[k][p];
        const double kq = m[k][q];
        m[k][p] = c * kp - s * kq;
        m[k][q] = s * kp + c * kq;
    }
    // Reads the columns already turned above; both halves together keep m symmetric.
    for (int k = 0; k < 3; ++k) {
        const double pk = m[p][k];
        const double qk = m[q][k];
        m[p][k] = c * pk - s * qk;
        m[q][k] = s * pk + c * qk;
    }
    for (int k = 0; k < 3; ++k) {
        const double kp = vectors[k][p];
        const double kq = vectors[k][q];
        vectors[k][p] = c * kp - s * kq;
        vectors[k][q] = s * kp + c * kq;
    }
}

} // namespace

SymmetricEigen DecomposeSymmetric(const double matrix[3][3])
{
    double m[3][3];
    SymmetricEigen result = {{}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = matrix[i][j];

    const double scale = std::abs(m[0][0]) + std::abs(m[1][1]) + std::abs(m[2][2]) + OffDiagonal(m);
    // A turn can refill an element zeroed before it, hence repeated sweeps. A zero matrix gets
    // none and keeps the identity vectors.
    for (int sweep = 0; sweep < kMaxSweeps && OffDiagonal(m) > scale * 1e-17; ++sweep) {
        constexpr int kPlanes[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        for (const auto& plane : kPlanes)
            if (m[plane[0]][plane[1]] != 0.0)
                Rotate(m, result.vectors, plane[0], plane[1]);
    }

    for (int k = 0; k < 3; ++k)
        result.values[k] = m[k][k];
    // Decreasing order; the columns of the vectors follow their values.
    for (int i = 0; i < 2; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (result.values[j] > result.values[i]) {
                std::swap(result.values[i], result.values[j]);
                for (int k = 0; k < 3; ++k)
                    std::swap(result.vectors[k][i], result.vectors[k][j]);
            }
    return result;
}
