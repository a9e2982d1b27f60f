/*
 * Checks DecomposeSymmetric on matrices with known eigenvalues and on random ones, whose
 * eigenvalues are not known beforehand. Both tests pass the result to ExpectDecomposition, which
 * needs no expected answer: it tests the defining equations themselves, with column k of the
 * vectors belonging to values[k].
 */
#include "SymmetricEigen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// A v = lambda v for every column, values decreasing, vectors orthonormal.
void ExpectDecomposition(const double a[3][3], const SymmetricEigen& eigen)
{
    // The tolerance follows the size of the diagonal, so small matrices are held to the same
    // relative accuracy; the tiny term keeps it above zero for a zero matrix.
    const double scale = std::abs(a[0][0]) + std::abs(a[1][1]) + std::abs(a[2][2]) + 1e-300;
    EXPECT_GE(eigen.values[0], eigen.values[1]);
    EXPECT_GE(eigen.values[1], eigen.values[2]);
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3; ++i) {
            double av = 0.0;
            for (int j = 0; j < 3; ++j)
                av += a[i][j] * eigen.vectors[j][k];
            EXPECT_NEAR(eigen.values[k] * eigen.vectors[i][k], av, scale * 1e-12) << "column " << k;
        }
        for (int l = 0; l < 3; ++l) {
            double dot = 0.0;
            for (int i = 0; i < 3; ++i)
                dot += eigen.vectors[i][k] * eigen.vectors[i][l];
            EXPECT_NEAR(k == l ? 1.0 : 0.0, dot, 1e-12);
        }
    }
}

TEST(SymmetricEigen, KnownMatrices)
{
    struct Case {
        double matrix[3][3];
        double values[3];
    };
    // The last matrix is 0.0001 times the identity plus 0.01 in every entry, so its values are 3 *
    // 0.01 + 0.0001 = 0.0301 and 0.0001 twice. Repeated values leave the choice of vectors open,
    // so no vectors are listed.
    const Case cases[] = {
        {{{1, 0, 0}, {0, 3, 0}, {0, 0, 2}}, {3, 2, 1}},
        {{{2, 1, 0}, {1, 2, 0}, {0, 0, 1}}, {3, 1, 1}},
        {{{4, 0, 0}, {0, 4, 0}, {0, 0, 4}}, {4, 4, 4}},
        {{{0.0101, 0.01, 0.01}, {0.01, 0.0101, 0.01}, {0.01, 0.01, 0.0101}}, {0.0301, 0.0001, 0.0001}},
    };
    for (const Case& c : cases) {
        const SymmetricEigen eigen = DecomposeSymmetric(c.matrix);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(c.values[k], eigen.values[k], c.values[0] * 1e-12);
        ExpectDecomposition(c.matrix, eigen);
    }
    // The largest eigenvalue of the diagonal case lies along the second axis.
    EXPECT_NEAR(1.0, std::abs(DecomposeSymmetric(cases[0].matrix).vectors[1][0]), 1e-15);
}

TEST(SymmetricEigen, RandomCovariances)
{
    std::mt19937 random(2);
    std::uniform_real_distribution<double> entry(-1.0, 1.0);
    for (int trial = 0; trial < 200; ++trial) {
        double b[3][3];
        for (auto& row : b)
            for (double& x : row)
                x = entry(random);
        double a[3][3] = {};
        // B times its transpose is symmetric with no negative eigenvalue, as a covariance is; odd
        // trials shrink it by 1e-4.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    a[i][j] += b[i][k] * b[j][k] * (trial % 2 ? 1e-4 : 1.0);
        ExpectDecomposition(a, DecomposeSymmetric(a));
    }
}

} // namespace
