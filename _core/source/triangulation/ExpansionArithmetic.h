#pragma once
// Exact sums and products of doubles as expansions: a value held as a sum of doubles that do not overlap,
// ordered by increasing magnitude, so the sign of the whole is the sign of its largest part. Used only
// where a double determinant falls within its rounding bound, so the vectors here are allocated rarely.
// Exact unless a product underflows (parts below about 1e-290), far below any coordinate the callers use.
#include <cmath>
#include <vector>

namespace ExpansionArithmetic
{
using Expansion = std::vector<double>;

// s + e == a + b exactly, e the rounding error of s.
inline void TwoSum(double a, double b, double& s, double& e)
{
    s = a + b;
    const double bVirtual = s - a;
    const double aVirtual = s - bVirtual;
    e = (a - aVirtual) + (b - bVirtual);
}

// Requires |a| >= |b| (or a == 0).
inline void FastTwoSum(double a, double b, double& s, double& e)
{
    s = a + b;
    e = b - (s - a);
}

// p + e == a * b exactly (fused multiply-add gives the rounding error of the product).
inline void TwoProduct(double a, double b, double& p, double& e)
{
    p = a * b;
    e = std::fma(a, b, -p);
}

inline Expansion FromDifference(double a, double b)
{
    double s, e;
    TwoSum(a, -b, s, e);
    Expansion result;
    if (e != 0.0)
        result.push_back(e);
    if (s != 0.0 || result.empty())
        result.push_back(s);
    return result;
}

// Adds one double to an expansion; zero parts are dropped.
inline Expansion Grow(const Expansion& e, double b)
{
    Expansion result;
    result.reserve(e.size() + 1);
    double q = b;
    for (double part : e)
    {
        double sum, err;
        TwoSum(q, part, sum, err);
        if (err != 0.0)
            result.push_back(err);
        q = sum;
    }
    if (q != 0.0 || result.empty())
        result.push_back(q);
    return result;
}

// Shortens an expansion to about as many parts as its value needs.
inline Expansion Compress(const Expansion& e)
{
    if (e.size() < 2)
        return e;
    const size_t m = e.size();
    Expansion g(m);
    size_t bottom = m - 1;
    double q = e[m - 1];
    for (size_t i = m - 1; i-- > 0;)
    {
        double sum, small;
        FastTwoSum(q, e[i], sum, small);
        if (small != 0.0)
        {
            g[bottom--] = sum;
            q = small;
        }
        else
            q = sum;
    }
    g[bottom] = q;
    Expansion result;
    for (size_t i = bottom + 1; i < m; ++i)
    {
        double sum, small;
        FastTwoSum(g[i], q, sum, small);
        q = sum;
        if (small != 0.0)
            result.push_back(small);
    }
    result.push_back(q);
    return result;
}

inline Expansion Add(const Expansion& e, const Expansion& f)
{
    Expansion result = e;
    for (double part : f)
        result = Grow(result, part);
    return Compress(result);
}

inline Expansion Negate(Expansion e)
{
    for (double& part : e)
        part = -part;
    return e;
}

inline Expansion Subtract(const Expansion& e, const Expansion& f) { return Add(e, Negate(f)); }

// e times one double, exactly.
inline Expansion Scale(const Expansion& e, double b)
{
    Expansion result;
    result.reserve(2 * e.size());
    double q, h;
    TwoProduct(e[0], b, q, h);
    if (h != 0.0)
        result.push_back(h);
    for (size_t i = 1; i < e.size(); ++i)
    {
        double product, productError, sum;
        TwoProduct(e[i], b, product, productError);
        TwoSum(q, productError, sum, h);
        if (h != 0.0)
            result.push_back(h);
        FastTwoSum(product, sum, q, h);
        if (h != 0.0)
            result.push_back(h);
    }
    if (q != 0.0 || result.empty())
        result.push_back(q);
    return result;
}

inline Expansion Multiply(const Expansion& e, const Expansion& f)
{
    Expansion result{0.0};
    for (double part : f)
        result = Add(result, Scale(e, part));
    return result;
}

// -1, 0 or +1.
inline int Sign(const Expansion& e)
{
    for (size_t i = e.size(); i-- > 0;)
        if (e[i] != 0.0)
            return e[i] > 0.0 ? 1 : -1;
    return 0;
}
} // namespace ExpansionArithmetic
