#pragma once
// OxaVec2, OxaVec3, OxaVec4: plain float vectors, copied freely. Normalising a zero vector leaves it zero.
// OxaVec4 also carries RGBA colours and axis-angle values (axis in x, y, z, angle in degrees in w).
#include <cmath>

struct OxaVec2
{
        float x = 0.0f;
        float y = 0.0f;

        constexpr OxaVec2() = default;
        constexpr OxaVec2(float fX, float fY) : x(fX), y(fY) {}

        constexpr OxaVec2 operator+(const OxaVec2& v) const { return {x + v.x, y + v.y}; }
        constexpr OxaVec2 operator-(const OxaVec2& v) const { return {x - v.x, y - v.y}; }
        constexpr OxaVec2 operator-() const { return {-x, -y}; }
        constexpr OxaVec2 operator*(float f) const { return {x * f, y * f}; }
        constexpr OxaVec2 operator/(float f) const { return {x / f, y / f}; }
        OxaVec2& operator+=(const OxaVec2& v)
        {
            x += v.x;
            y += v.y;
            return *this;
        }
        OxaVec2& operator-=(const OxaVec2& v)
        {
            x -= v.x;
            y -= v.y;
            return *this;
        }
        OxaVec2& operator*=(float f)
        {
            x *= f;
            y *= f;
            return *this;
        }
        constexpr bool operator==(const OxaVec2& v) const { return x == v.x && y == v.y; }
        constexpr bool operator!=(const OxaVec2& v) const { return !(*this == v); }

        float Length() const { return std::sqrt(x * x + y * y); }
        void Normalize()
        {
            const float fLength = Length();
            if (fLength != 0.0f)
            {
                x /= fLength;
                y /= fLength;
            }
        }
        OxaVec2 Normalized() const
        {
            OxaVec2 v = *this;
            v.Normalize();
            return v;
        }

        static const OxaVec2 Zero;
        static const OxaVec2 One;
        static const OxaVec2 AxisX;
        static const OxaVec2 AxisY;
};

struct OxaVec3
{
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;

        constexpr OxaVec3() = default;
        constexpr OxaVec3(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}

        constexpr OxaVec3 operator+(const OxaVec3& v) const { return {x + v.x, y + v.y, z + v.z}; }
        constexpr OxaVec3 operator-(const OxaVec3& v) const { return {x - v.x, y - v.y, z - v.z}; }
        constexpr OxaVec3 operator-() const { return {-x, -y, -z}; }
        constexpr OxaVec3 operator*(float f) const { return {x * f, y * f, z * f}; }
        constexpr OxaVec3 operator/(float f) const { return {x / f, y / f, z / f}; }
        OxaVec3& operator+=(const OxaVec3& v)
        {
            x += v.x;
            y += v.y;
            z += v.z;
            return *this;
        }
        OxaVec3& operator-=(const OxaVec3& v)
        {
            x -= v.x;
            y -= v.y;
            z -= v.z;
            return *this;
        }
        OxaVec3& operator*=(float f)
        {
            x *= f;
            y *= f;
            z *= f;
            return *this;
        }
        constexpr bool operator==(const OxaVec3& v) const { return x == v.x && y == v.y && z == v.z; }
        constexpr bool operator!=(const OxaVec3& v) const { return !(*this == v); }

        float Length() const { return std::sqrt(x * x + y * y + z * z); }
        void Normalize()
        {
            const float fLength = Length();
            if (fLength != 0.0f)
            {
                x /= fLength;
                y /= fLength;
                z /= fLength;
            }
        }
        OxaVec3 Normalized() const
        {
            OxaVec3 v = *this;
            v.Normalize();
            return v;
        }

        static const OxaVec3 Zero;
        static const OxaVec3 One;
        static const OxaVec3 AxisX;
        static const OxaVec3 AxisY;
        static const OxaVec3 AxisZ;
};

struct OxaVec4
{
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float w = 0.0f;

        constexpr OxaVec4() = default;
        constexpr OxaVec4(float fX, float fY, float fZ, float fW) : x(fX), y(fY), z(fZ), w(fW) {}
        constexpr OxaVec4(const OxaVec3& v, float fW) : x(v.x), y(v.y), z(v.z), w(fW) {}

        constexpr OxaVec4 operator+(const OxaVec4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
        constexpr OxaVec4 operator-(const OxaVec4& v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
        constexpr OxaVec4 operator-() const { return {-x, -y, -z, -w}; }
        constexpr OxaVec4 operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
        constexpr OxaVec4 operator/(float f) const { return {x / f, y / f, z / f, w / f}; }
        OxaVec4& operator+=(const OxaVec4& v)
        {
            x += v.x;
            y += v.y;
            z += v.z;
            w += v.w;
            return *this;
        }
        OxaVec4& operator-=(const OxaVec4& v)
        {
            x -= v.x;
            y -= v.y;
            z -= v.z;
            w -= v.w;
            return *this;
        }
        OxaVec4& operator*=(float f)
        {
            x *= f;
            y *= f;
            z *= f;
            w *= f;
            return *this;
        }
        constexpr bool operator==(const OxaVec4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
        constexpr bool operator!=(const OxaVec4& v) const { return !(*this == v); }

        constexpr OxaVec3 GetXYZ() const { return {x, y, z}; }
        constexpr void SetXYZ(const OxaVec3& v)
        {
            x = v.x;
            y = v.y;
            z = v.z;
        }
        float Length() const { return std::sqrt(x * x + y * y + z * z + w * w); }
        void Normalize()
        {
            const float fLength = Length();
            if (fLength != 0.0f)
            {
                x /= fLength;
                y /= fLength;
                z /= fLength;
                w /= fLength;
            }
        }

        static const OxaVec4 Zero;
        static const OxaVec4 One;
        static const OxaVec4 AxisZ;
        static const OxaVec4 AxisW;
};

constexpr OxaVec2 operator*(float f, const OxaVec2& v)
{
    return v * f;
}
constexpr OxaVec3 operator*(float f, const OxaVec3& v)
{
    return v * f;
}
constexpr OxaVec4 operator*(float f, const OxaVec4& v)
{
    return v * f;
}

constexpr float Dot(const OxaVec2& a, const OxaVec2& b)
{
    return a.x * b.x + a.y * b.y;
}
constexpr float Dot(const OxaVec3& a, const OxaVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr float Dot(const OxaVec4& a, const OxaVec4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Linear interpolation a + (b - a) * t, for scalars and vectors alike (t = 0 gives a, t = 1 gives b up to
// rounding).
constexpr float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
constexpr OxaVec3 Lerp(const OxaVec3& a, const OxaVec3& b, float t)
{
    return a + (b - a) * t;
}
constexpr OxaVec4 Lerp(const OxaVec4& a, const OxaVec4& b, float t)
{
    return a + (b - a) * t;
}

// The angle between two directions in degrees: 0 when either has no length or their cosine is at least 1,
// 180 when it is at most -1.
float AngleBetweenDegrees(const OxaVec3& a, const OxaVec3& b);

// Right-handed: Cross(AxisX, AxisY) == AxisZ.
constexpr OxaVec3 Cross(const OxaVec3& a, const OxaVec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
