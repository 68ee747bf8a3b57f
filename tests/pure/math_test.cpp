// math_test.cpp: matrices, the camera rotation, the perspective and the frustum planes,
// checked against stated values and against double-precision geometry from first principles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/frustum.h"
#include "math/matrix.h"

namespace {

const double pi = 3.14159265358979323846;

// Entries of rotations and perspectives are at most a few units, so after a handful of float
// roundings they agree with exact values to well under 2e-6.
constexpr double matrixTolerance = 2e-6;

struct DMat {
    double m[16];
};

DMat toDouble(const Mat4& a) {
    DMat d;
    for (int i = 0; i < 16; ++i) d.m[i] = a[i];
    return d;
}

DMat dmul(const DMat& a, const DMat& b) {
    DMat out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) out.m[4 * c + r] += a.m[4 * k + r] * b.m[4 * c + k];
    return out;
}

// Rotation about a unit axis built by rotating each basis vector with Rodrigues' formula
// v cos + (n x v) sin + n (n . v)(1 - cos), not from the closed-form matrix.
DMat rodrigues(double degrees, double ax, double ay, double az) {
    double len = std::sqrt(ax * ax + ay * ay + az * az);
    double n[3] = {ax / len, ay / len, az / len};
    double th = degrees * pi / 180, c = std::cos(th), s = std::sin(th);
    DMat out{};
    out.m[15] = 1;
    for (int col = 0; col < 3; ++col) {
        double v[3] = {0, 0, 0};
        v[col] = 1;
        double cross[3] = {n[1] * v[2] - n[2] * v[1], n[2] * v[0] - n[0] * v[2],
                           n[0] * v[1] - n[1] * v[0]};
        double dot = n[0] * v[0] + n[1] * v[1] + n[2] * v[2];
        for (int r = 0; r < 3; ++r)
            out.m[4 * col + r] = v[r] * c + cross[r] * s + n[r] * dot * (1 - c);
    }
    return out;
}

void expectMatrixNear(const Mat4& actual, const DMat& expected, double tolerance) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected.m[i], tolerance) << "float " << i;
}

void expectMatrixEq(const Mat4& actual, const Mat4& expected) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(actual[i], expected[i]) << "float " << i;
}

// A general matrix whose every float differs, so a swapped operand or index shows.
Mat4 scrambled(float seed) {
    Mat4 a;
    for (int i = 0; i < 16; ++i) a[i] = std::sin(seed * float(i + 1)) * 3.0f;
    return a;
}

// The matrices a frame builds, held by the test as the frame loop holds them.
class MatrixTest : public ::testing::Test {
  protected:
    Mat4 cameraMatrix;
    Mat4 projectionMatrix;
    Frustum frustum;

    // The perspective into projectionMatrix; returns the half-angle tangent.
    float perspective(double aspect) {
        const Perspective p = setPerspective(aspect);
        projectionMatrix = p.matrix;
        return p.tanHalfFov;
    }
};

TEST_F(MatrixTest, DiagonalAndDefault) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Mat4 byDefault, one = mat4Diagonal(1.0), two = mat4Diagonal(2.0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(byDefault[i], identity[i]) << i;
        EXPECT_EQ(one[i], identity[i]) << i;
        EXPECT_EQ(two[i], 2.0f * identity[i]) << i; // float 15 is 2 as well
    }
}

TEST_F(MatrixTest, NormalizeGivesUnitLengthAlongTheSameDirection) {
    Vec3 n = vec3Normalize({3, -4, 12});
    EXPECT_FLOAT_EQ(n.x, 3.0f / 13);
    EXPECT_FLOAT_EQ(n.y, -4.0f / 13);
    EXPECT_FLOAT_EQ(n.z, 12.0f / 13);
}

TEST_F(MatrixTest, RotationMatchesRodriguesOnAnyStartingMatrix) {
    // Includes non-unit axes: the axis is normalised first.
    const struct {
        float angle, x, y, z;
    } cases[] = {{90, 0, 0, 1}, {-37.5f, 1, 0, 0}, {123, 0, 1, 0},
                 {45, 0, 0, 5}, {200, 1, 2, -2},   {-10, -0.3f, 0.1f, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.angle << " deg about " << c.x << "," << c.y << "," << c.z);
        DMat r = rodrigues(c.angle, c.x, c.y, c.z);
        cameraMatrix = Mat4();
        expectMatrixNear(rotateCamera(cameraMatrix, c.angle, {c.x, c.y, c.z}), r, matrixTolerance);
        // Multiplied on the right of the current matrix, column 3 untouched.
        Mat4 start = scrambled(0.7f);
        cameraMatrix = start;
        Mat4 rotated = rotateCamera(cameraMatrix, c.angle, {c.x, c.y, c.z});
        expectMatrixNear(rotated, dmul(toDouble(start), r), 4 * matrixTolerance);
        for (int i = 12; i < 16; ++i) EXPECT_EQ(rotated[i], start[i]);
    }
}

TEST_F(MatrixTest, RotationStatedCases) {
    Mat4 r = rotateCamera(cameraMatrix, 90, {0, 0, 1});
    const float column0[4] = {0, 1, 0, 0}, column1[4] = {-1, 0, 0, 0}, column3[4] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(r[i], column0[i], matrixTolerance);
        EXPECT_NEAR(r[4 + i], column1[i], matrixTolerance);
        EXPECT_EQ(r[12 + i], column3[i]);
    }

    Mat4 unit = rotateCamera(cameraMatrix, 33, {0, 0, 1});
    Mat4 longAxis = rotateCamera(cameraMatrix, 33, {0, 0, 5});
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(longAxis[i], unit[i]) << i;

    // A zero angle is exactly the identity rotation: the matrix comes back unchanged.
    cameraMatrix = scrambled(1.3f);
    expectMatrixEq(rotateCamera(cameraMatrix, 0, {1, 2, 3}), cameraMatrix);
}

TEST_F(MatrixTest, CameraToWorldInvertsTheRotation) {
    Vec4 v{0.25f, -2, 7, 1};
    Vec4 same = cameraToWorld(cameraMatrix, v);
    EXPECT_EQ(same.x, v.x);
    EXPECT_EQ(same.y, v.y);
    EXPECT_EQ(same.z, v.z);
    EXPECT_EQ(same.w, v.w);

    // Turned 90 degrees about y, "forward" in view space (-z) is +x in the world.
    cameraMatrix = rotateCamera(cameraMatrix, 90, {0, 1, 0});
    Vec4 forward = cameraToWorld(cameraMatrix, {0, 0, -1, 0});
    EXPECT_NEAR(forward.x, 1, matrixTolerance);
    EXPECT_NEAR(forward.y, 0, matrixTolerance);
    EXPECT_NEAR(forward.z, 0, matrixTolerance);
    EXPECT_EQ(forward.w, 0);

    // A world direction taken into view space by C and back by cameraToWorld returns.
    cameraMatrix = Mat4();
    cameraMatrix = rotateCamera(cameraMatrix, 20, {0, 0, 1});
    cameraMatrix = rotateCamera(cameraMatrix, -35, {1, 0, 0});
    cameraMatrix = rotateCamera(cameraMatrix, -150, {0, 1, 0});
    const double world[4] = {0.3, -0.8, 0.5, 0};
    double view[4] = {0, 0, 0, 0};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) view[r] += cameraMatrix[4 * k + r] * world[k];
    Vec4 back = cameraToWorld(cameraMatrix,
                              {float(view[0]), float(view[1]), float(view[2]), float(view[3])});
    EXPECT_NEAR(back.x, world[0], 1e-5);
    EXPECT_NEAR(back.y, world[1], 1e-5);
    EXPECT_NEAR(back.z, world[2], 1e-5);
}

TEST_F(MatrixTest, TranslateProjectionAppliesTheTranslationOnTheRight) {
    projectionMatrix = scrambled(0.4f);
    expectMatrixEq(translateProjection(projectionMatrix, {0, 0, 0}), projectionMatrix);

    DMat t{};
    t.m[0] = t.m[5] = t.m[10] = t.m[15] = 1;
    t.m[12] = 1.5;
    t.m[13] = -2;
    t.m[14] = 0.75;
    expectMatrixNear(translateProjection(projectionMatrix, {1.5f, -2, 0.75f}),
                     dmul(toDouble(projectionMatrix), t),
                     1e-5); // entries up to ~15
}

TEST_F(MatrixTest, ProjectionTimesCameraKeepsOperandOrder) {
    cameraMatrix = scrambled(0.9f);
    expectMatrixEq(projectionTimesCamera(projectionMatrix, cameraMatrix), cameraMatrix);
    projectionMatrix = scrambled(0.2f);
    cameraMatrix = Mat4();
    expectMatrixEq(projectionTimesCamera(projectionMatrix, cameraMatrix), projectionMatrix);

    cameraMatrix = scrambled(0.9f);
    DMat pc = dmul(toDouble(projectionMatrix), toDouble(cameraMatrix));
    DMat cp = dmul(toDouble(cameraMatrix), toDouble(projectionMatrix));
    Mat4 result = projectionTimesCamera(projectionMatrix, cameraMatrix);
    // Sums of four products of entries up to 3: within 1e-5 of the exact result, while the
    // reversed product differs by far more somewhere.
    expectMatrixNear(result, pc, 1e-5);
    double largestReversed = 0;
    for (int i = 0; i < 16; ++i)
        largestReversed = std::fmax(largestReversed, std::fabs(result[i] - cp.m[i]));
    EXPECT_GT(largestReversed, 0.1);
}

TEST_F(MatrixTest, PerspectiveFloats) {
    const double tanHalf = 1 / std::sqrt(3.0); // tan 30 degrees
    for (double aspect : {16.0 / 9.0, 1.0, 0.5}) {
        SCOPED_TRACE(aspect);
        projectionMatrix = scrambled(0.6f);
        float t = perspective(aspect);
        // The literal 0.5235988 is within 3e-8 of pi/6; the float result within 6e-8 more.
        EXPECT_NEAR(t, tanHalf, 1e-7);
        EXPECT_FLOAT_EQ(projectionMatrix[0], float(1 / (aspect * double(t))));
        EXPECT_FLOAT_EQ(projectionMatrix[5], float(1 / double(t)));
        EXPECT_EQ(projectionMatrix[10], -1.00005f);
        EXPECT_EQ(projectionMatrix[11], -1.0f);
        EXPECT_EQ(projectionMatrix[14], -0.200005f);
        for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15})
            EXPECT_EQ(projectionMatrix[i], 0.0f) << i;
    }
    perspective(1.0);
    EXPECT_EQ(projectionMatrix[0], projectionMatrix[5]);
}

TEST_F(MatrixTest, PerspectiveMapsTheViewVolumeToClipSpace) {
    // The near plane at distance 0.1 maps to depth -1, the top edge of a 60-degree view to
    // y = 1 and the right edge at 16:9 to x = 1.
    perspective(16.0 / 9.0);
    const Mat4& p = projectionMatrix;
    auto clip = [&](double x, double y, double z, int row) {
        double v = p[row] * x + p[4 + row] * y + p[8 + row] * z + p[12 + row];
        double w = p[3] * x + p[7] * y + p[11] * z + p[15];
        return v / w;
    };
    double d = 50, top = d * std::tan(pi / 6), right = top * 16 / 9;
    EXPECT_NEAR(clip(0, 0, -0.1, 2), -1, 1e-5);
    EXPECT_NEAR(clip(0, top, -d, 1), 1, 1e-6);
    EXPECT_NEAR(clip(right, 0, -d, 0), 1, 1e-6);
    // Depth keeps growing toward 1 far beyond the grid: the far plane lies past 4000.
    EXPECT_LT(clip(0, 0, -4000, 2), 1);
}

// Frustum planes.

class FrustumTest : public MatrixTest {};

TEST_F(FrustumTest, IdentityGivesTheUnitCube) {
    frustum = extractFrustumPlanes(projectionMatrix);
    const float expected[6][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 1},
                                  {0, 1, 0, 1}, {0, 0, 1, 1},  {0, 0, -1, 1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(frustum.planes[i].x, expected[i][0]) << i;
        EXPECT_EQ(frustum.planes[i].y, expected[i][1]) << i;
        EXPECT_EQ(frustum.planes[i].z, expected[i][2]) << i;
        EXPECT_EQ(frustum.planes[i].w, expected[i][3]) << i;
    }
}

TEST_F(FrustumTest, BoxesAtTheBoundaryOfTheUnitCube) {
    frustum = extractFrustumPlanes(projectionMatrix);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Touching a plane from outside (s = 0 exactly) still counts as visible, as does NaN.
    const struct {
        Vec3 centre;
        bool visible;
    } cases[] = {{{0, 0, 0}, true},   {{3, 0, 0}, false},     {{2, 0, 0}, true},
                 {{-3, 0, 0}, false}, {{0, 2, 0}, true},      {{0, -3, 0}, false},
                 {{0, 0, 2}, true},   {{0, 0, -2.5f}, false}, {{nan, 0, 0}, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(patchInFrustum(frustum, c.centre, {1, 1, 1}), c.visible)
            << c.centre.x << "," << c.centre.y << "," << c.centre.z;
    }
}

TEST_F(FrustumTest, PlanesAreTheGeometricPlanesOfTheView) {
    // Camera at the origin looking down -z, 60 degrees both ways at aspect 1: each side plane
    // passes through the eye with its inward normal 30 degrees off the view axis.
    perspective(1.0);
    frustum = extractFrustumPlanes(projectionMatrix);
    double c = std::cos(pi / 6), s = std::sin(pi / 6);
    const double expected[5][4] = {
        {c, 0, -s, 0}, {-c, 0, -s, 0}, {0, -c, -s, 0}, {0, c, -s, 0}, {0, 0, -1, -0.1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(frustum.planes[i].x, expected[i][0], 1e-6) << i;
        EXPECT_NEAR(frustum.planes[i].y, expected[i][1], 1e-6) << i;
        EXPECT_NEAR(frustum.planes[i].z, expected[i][2], 1e-6) << i;
        EXPECT_NEAR(frustum.planes[i].w, expected[i][3], 1e-6) << i;
    }
    // The far plane faces the eye; its distance, a little over 4000, carries the rounding of
    // -1.00005 in a float.
    EXPECT_NEAR(frustum.planes[5].z, 1, 1e-6);
    EXPECT_GT(frustum.planes[5].w, 4000);
    EXPECT_LT(frustum.planes[5].w, 4100);
}

TEST_F(FrustumTest, ScalingTheMatrixLeavesThePlanes) {
    cameraMatrix = rotateCamera(cameraMatrix, -25, {1, 0, 0});
    cameraMatrix = rotateCamera(cameraMatrix, 70, {0, 1, 0});
    perspective(16.0 / 9.0);
    projectionMatrix = projectionTimesCamera(projectionMatrix, cameraMatrix);
    projectionMatrix = translateProjection(projectionMatrix, {-1.25f, -30, 0.5f});
    frustum = extractFrustumPlanes(projectionMatrix);
    Vec4 original[6];
    for (int i = 0; i < 6; ++i) original[i] = frustum.planes[i];

    auto extractScaled = [this](float factor) {
        Mat4 scaled = projectionMatrix;
        for (float& f : scaled.m) f *= factor;
        frustum = extractFrustumPlanes(scaled);
    };

    // A power of two scales every sum and square root exactly: identical planes.
    for (float factor : {4.0f, 0.125f}) {
        SCOPED_TRACE(factor);
        extractScaled(factor);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(frustum.planes[i].x, original[i].x) << i;
            EXPECT_EQ(frustum.planes[i].y, original[i].y) << i;
            EXPECT_EQ(frustum.planes[i].z, original[i].z) << i;
            EXPECT_EQ(frustum.planes[i].w, original[i].w) << i;
        }
    }

    // Other factors round each scaled float once. The side and near planes stay within a few
    // float steps; the far plane is row 3 - row 2, a difference of entries near 1 that leaves
    // only ~5e-5, so one rounding of 6e-8 moves it by about 1e-3 relatively.
    for (float factor : {3.7f, 0.013f}) {
        SCOPED_TRACE(factor);
        extractScaled(factor);
        for (int i = 0; i < 6; ++i) {
            double tolerance = i == 5 ? 3e-3 : 2e-6;
            EXPECT_NEAR(frustum.planes[i].x, original[i].x, tolerance) << i;
            EXPECT_NEAR(frustum.planes[i].y, original[i].y, tolerance) << i;
            EXPECT_NEAR(frustum.planes[i].z, original[i].z, tolerance) << i;
            EXPECT_NEAR(frustum.planes[i].w, original[i].w,
                        tolerance * (1 + std::fabs(original[i].w)))
                << i;
        }
    }
}

TEST_F(FrustumTest, PerspectiveCullsBehindAndBesideButKeepsTheGroundBelow) {
    // Camera 10 above the grid origin looking down -z; boxes are patch-sized (16 x 100 x 16).
    perspective(16.0 / 9.0);
    projectionMatrix = projectionTimesCamera(projectionMatrix, cameraMatrix);
    projectionMatrix = translateProjection(projectionMatrix, {0, -10, 0});
    frustum = extractFrustumPlanes(projectionMatrix);
    const Vec3 extent{8, 50, 8};
    const struct {
        Vec3 centre;
        bool visible;
    } cases[] = {{{0, -3, -40}, true}, // straight ahead
                 {{0, -3, 0}, true},   // under the camera, partly in view
                 {{0, -3, 40}, false}, // behind
                 {{200, -3, -40}, false}, {{-200, -3, -40}, false}, // far beside
                 {{0, -3, -4200}, false}};                          // beyond the far plane
    for (const auto& c : cases) {
        EXPECT_EQ(patchInFrustum(frustum, c.centre, extent), c.visible)
            << c.centre.x << "," << c.centre.y << "," << c.centre.z;
    }
    // The box behind is rejected by the near plane itself, not only by a side plane.
    const Vec4& nearPlane = frustum.planes[4];
    float s = nearPlane.x * 0 + nearPlane.y * -3 + nearPlane.z * 40 + nearPlane.w +
              std::fabs(nearPlane.x) * 8 + std::fabs(nearPlane.y) * 50 + std::fabs(nearPlane.z) * 8;
    EXPECT_LT(s, 0);

    // Turned around, the next extraction sees the box that was behind.
    cameraMatrix = rotateCamera(cameraMatrix, 180, {0, 1, 0});
    perspective(16.0 / 9.0);
    projectionMatrix = projectionTimesCamera(projectionMatrix, cameraMatrix);
    projectionMatrix = translateProjection(projectionMatrix, {0, -10, 0});
    frustum = extractFrustumPlanes(projectionMatrix);
    EXPECT_TRUE(patchInFrustum(frustum, {0, -3, 40}, extent));
    EXPECT_FALSE(patchInFrustum(frustum, {0, -3, -40}, extent));
}

} // namespace
