// Vectors, quaternions, colours and the scalar helpers the game's rules are written in.
// Angles in degrees at the interface; Euler order is the usual game-engine one (Z, then X, then Y).
#pragma once

#include <cmath>
#include <string>

namespace kestrune {

// Declares small value types for positions, rotations, colours and transforms, with the scalar
// helpers used alongside them. They are plain aggregates passed by value, and their defaults are
// usable as they stand: zero vectors, identity rotation and matrix, opaque white. Angles enter in
// degrees and these constants convert them at the trigonometric calls. A typical path goes from
// Euler angles to a Quaternion, into a Matrix4 through TRS, and on to points through
// MultiplyPoint.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vector2 {
    float x = 0, y = 0;
    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    // Equality in these types is exact, component by component, so results of arithmetic that
    // should match may still differ; Mathf::Approximately is the tolerant test for scalars.
    friend bool operator==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }

    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    // Spares the square root when only comparing lengths; compare it with a squared limit.
    float SqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 Normalized() const;

    Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
    friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vector3 operator*(float s, Vector3 a) { return {a.x * s, a.y * s, a.z * s}; }
    // Has no check for a zero divisor, so Normalized tests the length before it divides.
    friend Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    friend bool operator==(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

float Dot(Vector3 a, Vector3 b);
// Perpendicular to both inputs, with a length of twice the area of the triangle they span. Order
// matters: X cross Y is +Z, Y cross X is -Z.
Vector3 Cross(Vector3 a, Vector3 b);
Vector3 Scale(Vector3 a, Vector3 b);  // component-wise product
float Distance(Vector3 a, Vector3 b);
Vector3 Lerp(Vector3 a, Vector3 b, float t);  // t clamped to 0..1

// A rotation stored as an axis times sin(half angle) in x, y, z and cos(half angle) in w. Rotating
// vectors, Inverse, Slerp and Angle all assume unit length, which long chains of products slowly
// lose through rounding; Normalized restores it.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
    // Rotation by z degrees about Z, then x about X, then y about Y.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
    static Quaternion AngleAxis(float deg, Vector3 axis);
    Vector3 EulerAngles() const;  // each in [0, 360)
    // This is the conjugate, which undoes the rotation only for a unit quaternion.
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    Quaternion Normalized() const;

    friend Quaternion operator*(Quaternion a, Quaternion b);
    friend Vector3 operator*(Quaternion q, Vector3 v);
    // Compares the stored numbers, so q and -q are unequal although they rotate alike; Angle
    // reports about 0 for such a pair.
    friend bool operator==(Quaternion a, Quaternion b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
};

// Takes the shorter arc at constant angular speed, with t clamped to 0..1.
Quaternion Slerp(Quaternion a, Quaternion b, float t);
float Angle(Quaternion a, Quaternion b);  // degrees between two rotations

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // "#rrggbb" or "#rrggbbaa"; false on anything else.
    static bool FromHex(const std::string& hex, Color& out);
    std::string ToHex() const;
    friend bool operator==(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
};

// Blends all four channels separately, alpha included, without weighting the colour by alpha.
Color Lerp(Color a, Color b, float t);

// Column-major 4x4, as OpenGL takes it.
struct Matrix4 {
    // Element (row, column) sits at m[column * 4 + row], so the translation is in m[12] to m[14].
    // Functions that fill only some entries depend on this identity default.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Matrix4 TRS(Vector3 t, Quaternion r, Vector3 s);
    static Matrix4 Perspective(float fovYDeg, float aspect, float nearZ, float farZ);
    static Matrix4 Orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);
    static Matrix4 LookAt(Vector3 eye, Vector3 target, Vector3 up);
    Matrix4 Inverse() const;
    Vector3 MultiplyPoint(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;
    friend Matrix4 operator*(const Matrix4& a, const Matrix4& b);
};

namespace Mathf {
float Clamp(float v, float lo, float hi);
float Clamp01(float v);
int Clamp(int v, int lo, int hi);
float Lerp(float a, float b, float t);  // t clamped to 0..1
// Moves at most maxDelta and never passes the target; a negative maxDelta moves away from it.
float MoveTowards(float current, float target, float maxDelta);
float Sign(float v);  // 1 for v >= 0, else -1
bool Approximately(float a, float b);
// Critically damped spring toward target, the follow camera's smoothing.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float deltaTime,
                   float maxSpeed = INFINITY);
}  // namespace Mathf

}  // namespace kestrune
