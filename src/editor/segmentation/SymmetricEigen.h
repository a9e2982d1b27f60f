#pragma once
// Eigen decomposition of a symmetric 3 x 3 matrix by cyclic Jacobi rotations, in double precision and without
// allocating.

struct SymmetricEigen {
    double values[3]; // decreasing
    double vectors[3][3]; // column k is the unit eigenvector of values[k]
};

SymmetricEigen DecomposeSymmetric(const double matrix[3][3]);
