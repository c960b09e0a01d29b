#pragma once
// The small value types of the layer: float vectors of two to four components, the double and half vectors of the
// quaternions, and the quaternions themselves (real part first, as USD's text writes them). Components start at 0.
#include "usd/GfHalf.h"

#include <cstddef>

template <class T, size_t N> class GfVecBase
{
    public:
        T& operator[](size_t i) { return m_a[i]; }
        const T& operator[](size_t i) const { return m_a[i]; }
        T* data() { return m_a; }
        const T* data() const { return m_a; }
        static constexpr size_t dimension = N;

    protected:
        T m_a[N] = {};
};

class GfVec2f : public GfVecBase<float, 2>
{
    public:
        GfVec2f() = default;
        GfVec2f(float x, float y) { m_a[0] = x, m_a[1] = y; }
};

class GfVec3f : public GfVecBase<float, 3>
{
    public:
        GfVec3f() = default;
        GfVec3f(float x, float y, float z) { m_a[0] = x, m_a[1] = y, m_a[2] = z; }
};

class GfVec4f : public GfVecBase<float, 4>
{
    public:
        GfVec4f() = default;
        GfVec4f(float x, float y, float z, float w) { m_a[0] = x, m_a[1] = y, m_a[2] = z, m_a[3] = w; }
};

class GfVec3d : public GfVecBase<double, 3>
{
    public:
        GfVec3d() = default;
        GfVec3d(double x, double y, double z) { m_a[0] = x, m_a[1] = y, m_a[2] = z; }
};

class GfVec3h : public GfVecBase<GfHalf, 3>
{
    public:
        GfVec3h() = default;
        GfVec3h(GfHalf x, GfHalf y, GfHalf z) { m_a[0] = x, m_a[1] = y, m_a[2] = z; }
};

// A double quaternion: real part and imaginary (i, j, k) part.
class GfQuaternion
{
    public:
        GfQuaternion() = default;
        GfQuaternion(double dReal, const GfVec3d& imaginary) : m_dReal(dReal), m_Imaginary(imaginary) {}
        double GetReal() const { return m_dReal; }
        const GfVec3d& GetImaginary() const { return m_Imaginary; }

    private:
        double m_dReal = 0.0;
        GfVec3d m_Imaginary;
};

// A half quaternion, the element of "quath[]".
class GfQuath
{
    public:
        GfQuath() = default;
        GfQuath(GfHalf real, GfHalf i, GfHalf j, GfHalf k) : m_Real(real), m_Imaginary(i, j, k) {}
        GfQuath(GfHalf real, const GfVec3h& imaginary) : m_Real(real), m_Imaginary(imaginary) {}
        GfHalf GetReal() const { return m_Real; }
        const GfVec3h& GetImaginary() const { return m_Imaginary; }

    private:
        GfHalf m_Real;
        GfVec3h m_Imaginary;
};
