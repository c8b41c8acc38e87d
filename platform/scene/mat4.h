/*
 * Composes and inverts affine transforms in double precision; the renderer inverts a camera's
 * world matrix into its view and multiplies that by each mesh's world matrix. In a * b, b applies
 * first.
 */
#pragma once

// Column-major 4x4, m[column * 4 + row], as OpenGL lays matrices out. Every matrix here is
// affine (last row 0 0 0 1), so products skip that row.
struct Mat4 {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double& at(int row, int col) { return m[col * 4 + row]; }
    double at(int row, int col) const { return m[col * 4 + row]; }
};

inline Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 3; ++row) {
            double sum = a.at(row, 0) * b.at(0, col) + a.at(row, 1) * b.at(1, col) +
                         a.at(row, 2) * b.at(2, col);
            // The implied 1 under b's translation brings in a's own: translations 5 and 3 give 8.
            // Row 3 keeps its identity default.
            r.at(row, col) = col == 3 ? sum + a.at(row, 3) : sum;
        }
    return r;
}

// Inverse of an affine matrix (last row 0 0 0 1).
inline Mat4 InverseAffine(const Mat4& a) {
    const double a00 = a.at(0, 0), a01 = a.at(0, 1), a02 = a.at(0, 2);
    const double a10 = a.at(1, 0), a11 = a.at(1, 1), a12 = a.at(1, 2);
    const double a20 = a.at(2, 0), a21 = a.at(2, 1), a22 = a.at(2, 2);
    // Cofactors already transposed, so cRC is the inverse's entry before division by the
    // determinant, which must not be zero.
    const double c00 = a11 * a22 - a12 * a21, c01 = a02 * a21 - a01 * a22,
                 c02 = a01 * a12 - a02 * a11;
    const double c10 = a12 * a20 - a10 * a22, c11 = a00 * a22 - a02 * a20,
                 c12 = a02 * a10 - a00 * a12;
    const double c20 = a10 * a21 - a11 * a20, c21 = a01 * a20 - a00 * a21,
                 c22 = a00 * a11 - a01 * a10;
    const double det = a00 * c00 + a01 * c10 + a02 * c20;
    Mat4 r;
    const double inv[3][3] = {{c00, c01, c02}, {c10, c11, c12}, {c20, c21, c22}};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            r.at(row, col) = inv[row][col] / det;
        // Minus the inverted 3x3 times a's translation, so this row's three entries must be
        // written first: scale 2 with offset 6 inverts to 0.5 and -3.
        r.at(row, 3) =
            -(r.at(row, 0) * a.at(0, 3) + r.at(row, 1) * a.at(1, 3) + r.at(row, 2) * a.at(2, 3));
    }
    return r;
}
