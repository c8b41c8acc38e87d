#include "coincident_faces.h"

#include "entity.h"
#include "mat4.h"
#include "texture.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPixelTolerance = 1.0 / 1024;
constexpr double kDepthTolerance = 1.0 / (16 << 24);
constexpr double kTexelTolerance = 1.0 / 1024;

// The drawn coordinate on the other face is c - s, with s = t / scale - position and t' = 1 - t.
bool MirroredOntoSameTexel(bool symmetric, float scale, float position, int texels) {
    if (!symmetric) return false;
    const double c = 1.0 / double(scale) - 2.0 * double(position);
    return std::isfinite(c) && std::abs(c - std::round(c)) * texels <= kTexelTolerance;
}

} // namespace

bool MeshMayMergeFaces(const TEntity* mesh) {
    return mesh->blend == BLEND_ADD && (mesh->fx & FX_FULLBRIGHT) && (mesh->fx & FX_BOTHSIDES) &&
           2 * mesh->alpha <= 1;
}

bool FacesCoincide(const Mat4& eye, int axis, double rangeNear, double rangeFar, int width,
                   int height) {
    const double n = rangeNear, f = rangeFar;
    if (!(n > 0 && f > n)) return false;
    // A vertex p and its mirror image are 2 p[axis] apart along that axis; |p[axis]| <= 1.
    double gap[3], other[2][3];
    for (int row = 0; row < 3; ++row) {
        gap[row] = 2 * eye.at(row, axis);
        other[0][row] = eye.at(row, (axis + 1) % 3);
        other[1][row] = eye.at(row, (axis + 2) % 3);
    }
    const double gapLength = std::hypot(gap[0], gap[1], gap[2]);
    // Pixels per eye unit at the near plane, the nearest that anything drawn comes: a point with
    // w >= n and |x / w|, |y / w| <= 1 moves on the screen by at most
    // (|dx| + |dy| + |dz|) / n of the half-picture when the face moves by (dx, dy, dz).
    const double pixelsPerUnit = double(std::max(width, height)) / (2 * n);
    const double shift = (std::abs(gap[0]) + std::abs(gap[1]) + std::abs(gap[2])) * pixelsPerUnit;
    // Window depth is -a / 2 - b / (2 z) + 1/2 with b = -2 f n / (f - n).
    const double depthShift = std::abs(gap[2]) * f / ((f - n) * n);
    if (shift > kPixelTolerance || depthShift > kDepthTolerance) return false;
    // Where the near or far plane cuts the faces the cut moves along them by the gap over the
    // sine of the angle between the faces and that plane. Their depths span centre +- reach.
    const double centre = eye.at(2, 3),
                 reach = std::abs(eye.at(2, 0)) + std::abs(eye.at(2, 1)) + std::abs(eye.at(2, 2));
    const auto cut = [&](double z) { return centre - reach <= z && z <= centre + reach; };
    if (!cut(-n) && !cut(-f)) return true;
    const double normal[3] = {other[0][1] * other[1][2] - other[0][2] * other[1][1],
                              other[0][2] * other[1][0] - other[0][0] * other[1][2],
                              other[0][0] * other[1][1] - other[0][1] * other[1][0]};
    const double sine = std::hypot(normal[0], normal[1]);
    return gapLength * std::hypot(normal[0], normal[1], normal[2]) * pixelsPerUnit <=
           kPixelTolerance * sine;
}

bool TexelsAgree(const TTexture* texture, const MirroredFaces& faces) {
    if (!texture || !texture->glName) return true; // drawn untextured
    return (!faces.mirrorU || MirroredOntoSameTexel(texture->symmetricU, texture->scaleU,
                                                    texture->positionU, texture->width)) &&
           (!faces.mirrorV || MirroredOntoSameTexel(texture->symmetricV, texture->scaleV,
                                                    texture->positionV, texture->height));
}
