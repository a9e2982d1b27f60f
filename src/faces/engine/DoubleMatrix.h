#pragma once
// A matrix of doubles addressed as an image: element (x, y) is column x of row y. The aligned grey face and
// the Gabor masks are matrices.

#include <vector>

class DoubleMatrix {
public:
    DoubleMatrix(int cols, int rows) : m_cols(cols), m_rows(rows), m_values(static_cast<std::size_t>(cols) * rows) {}

    int Cols() const { return m_cols; }
    int Rows() const { return m_rows; }
    double& operator()(int x, int y) { return m_values[Index(x, y)]; }
    double operator()(int x, int y) const { return m_values[Index(x, y)]; }
    const double* Row(int y) const { return m_values.data() + Index(0, y); }
    double* Row(int y) { return m_values.data() + Index(0, y); }

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * m_cols + x; }

    int m_cols;
    int m_rows;
    std::vector<double> m_values;
};
