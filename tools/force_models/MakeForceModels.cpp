// Writes the display models of the forces into an application data folder: "Force Models/<Kind>Force.gvh" and
// "Force Models/<Kind>ForceIndicator.gvh" (run by hand: force_models app_data); its outputs are committed.
//
// The view turns every model by 90 degrees about X, so the model's -Y axis becomes the force's local -Z, the
// direction in which a Direction force pushes. Every shape lies inside the box (-18, -18, -18)..(18, 18, 18);
// the view scales it with its handle size. Files are gvh text: the triangle count, then three lines per
// triangle of position, normal and texture coordinate (x y z nx ny nz u v).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr double c_dPi = 3.14159265358979323846;
constexpr int c_nSides = 20;

struct SVec
{
        double x = 0.0, y = 0.0, z = 0.0;
};

SVec operator+(const SVec& a, const SVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
SVec operator-(const SVec& a, const SVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
SVec operator*(const SVec& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

SVec Cross(const SVec& a, const SVec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

SVec Unit(const SVec& a)
{
    const double d = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return d > 0.0 ? a * (1.0 / d) : SVec{0.0, 1.0, 0.0};
}

struct SCorner
{
        SVec p, n;
        double u = 0.0, v = 0.0;
};

class CModel
{
    public:
        // One triangle, counter-clockwise seen from its front; flat normal unless the corners carry their own.
        void Triangle(const SCorner& a, const SCorner& b, const SCorner& c) { m_vecCorners.insert(m_vecCorners.end(), {a, b, c}); }
        void Flat(const SVec& a, const SVec& b, const SVec& c)
        {
            const SVec n = Unit(Cross(b - a, c - a));
            Triangle({a, n, 0.0, 0.0}, {b, n, 1.0, 0.0}, {c, n, 1.0, 1.0});
        }
        // A surface of revolution about the Y axis through the profile points (radius, height), smooth around.
        void Lathe(const std::vector<std::pair<double, double>>& vecProfile, const SVec& centre = {})
        {
            for (size_t k = 0; k + 1 < vecProfile.size(); ++k)
            {
                const auto [r0, y0] = vecProfile[k];
                const auto [r1, y1] = vecProfile[k + 1];
                // The profile's outward normal in the (radius, height) plane.
                const double dr = r1 - r0, dy = y1 - y0;
                const double len = std::hypot(dr, dy);
                if (len == 0.0)
                    continue;
                const double nr = dy / len, ny = -dr / len;
                for (int i = 0; i < c_nSides; ++i)
                {
                    const double a0 = 2.0 * c_dPi * i / c_nSides, a1 = 2.0 * c_dPi * (i + 1) / c_nSides;
                    const auto at = [&](double r, double y, double a) { return centre + SVec{r * std::cos(a), y, -r * std::sin(a)}; };
                    const auto normal = [&](double a) { return SVec{nr * std::cos(a), ny, -nr * std::sin(a)}; };
                    const SCorner c00{at(r0, y0, a0), normal(a0), double(i) / c_nSides, double(k)};
                    const SCorner c01{at(r0, y0, a1), normal(a1), double(i + 1) / c_nSides, double(k)};
                    const SCorner c10{at(r1, y1, a0), normal(a0), double(i) / c_nSides, double(k + 1)};
                    const SCorner c11{at(r1, y1, a1), normal(a1), double(i + 1) / c_nSides, double(k + 1)};
                    if (r0 > 0.0)
                        Triangle(c00, c01, c11);
                    if (r1 > 0.0)
                        Triangle(c00, c11, c10);
                }
            }
        }
        void Sphere(const SVec& centre, double r)
        {
            std::vector<std::pair<double, double>> vecProfile;
            for (int k = 0; k <= 10; ++k)
            {
                const double t = -0.5 * c_dPi + c_dPi * k / 10.0;
                vecProfile.emplace_back(k == 0 || k == 10 ? 0.0 : r * std::cos(t), r * std::sin(t));
            }
            Lathe(vecProfile, centre);
        }
        // A ring about the Y axis: the tube of radius r around the circle of radius R at height y.
        void Torus(double R, double r, double y)
        {
            std::vector<std::pair<double, double>> vecProfile;
            for (int k = 0; k <= 12; ++k)
            {
                const double t = -0.5 * c_dPi + 2.0 * c_dPi * k / 12.0;
                vecProfile.emplace_back(R + r * std::cos(t), y + r * std::sin(t));
            }
            Lathe(vecProfile);
        }
        // An axis-aligned box about the centre with the half sizes.
        void Box(const SVec& c, const SVec& h)
        {
            const SVec q[8] = {{c.x - h.x, c.y - h.y, c.z - h.z}, {c.x + h.x, c.y - h.y, c.z - h.z},
                               {c.x + h.x, c.y + h.y, c.z - h.z}, {c.x - h.x, c.y + h.y, c.z - h.z},
                               {c.x - h.x, c.y - h.y, c.z + h.z}, {c.x + h.x, c.y - h.y, c.z + h.z},
                               {c.x + h.x, c.y + h.y, c.z + h.z}, {c.x - h.x, c.y + h.y, c.z + h.z}};
            const int aFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
            for (const auto& f : aFaces)
            {
                Flat(q[f[0]], q[f[1]], q[f[2]]);
                Flat(q[f[0]], q[f[2]], q[f[3]]);
            }
        }
        // A box about the origin turned by the angle (radians) about Y.
        void TurnedBox(const SVec& h, double a, double y0, double y1)
        {
            const auto turn = [&](double x, double y, double z, double b) {
                return SVec{x * std::cos(b) + z * std::sin(b), y, -x * std::sin(b) + z * std::cos(b)};
            };
            SVec q[8];
            for (int i = 0; i < 8; ++i)
            {
                const double y = i < 4 ? y0 : y1;
                const double x = (i % 4 == 1 || i % 4 == 2) ? h.x : -h.x;
                const double z = (i % 4 >= 2) ? h.z : -h.z;
                q[i] = turn(x, y, z, i < 4 ? 0.0 : a);
            }
            const int aFaces[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {2, 6, 7, 3}, {1, 5, 6, 2}, {0, 3, 7, 4}};
            for (const auto& f : aFaces)
            {
                Flat(q[f[0]], q[f[1]], q[f[2]]);
                Flat(q[f[0]], q[f[2]], q[f[3]]);
            }
        }
        void Octahedron(double r)
        {
            const SVec aTips[6] = {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}};
            for (int sx = 0; sx < 2; ++sx)
                for (int sy = 2; sy < 4; ++sy)
                    for (int sz = 4; sz < 6; ++sz)
                    {
                        const SVec a = aTips[sx], b = aTips[sy], c = aTips[sz];
                        // Outward winding in every octant: the normal points away from the centre.
                        const SVec n = Cross(b - a, c - a), m = a + b + c;
                        if (n.x * m.x + n.y * m.y + n.z * m.z > 0.0)
                            Flat(a, b, c);
                        else
                            Flat(a, c, b);
                    }
        }

        bool Write(const std::string& strPath) const
        {
            FILE* pFile = std::fopen(strPath.c_str(), "w");
            if (pFile == nullptr)
                return false;
            std::fprintf(pFile, "%zu\n", m_vecCorners.size() / 3);
            for (const SCorner& c : m_vecCorners)
                std::fprintf(pFile, "%.4f %.4f %.4f %.5f %.5f %.5f %.4f %.4f\n", c.p.x, c.p.y, c.p.z, c.n.x, c.n.y, c.n.z,
                             c.u, c.v);
            return std::fclose(pFile) == 0;
        }

    private:
        std::vector<SCorner> m_vecCorners;
};

// An arrow along Y from its base to its tip (either way): a shaft up to the head, and a cone to the tip. The
// profile runs upward so that the faces look outward.
void Arrow(CModel& model, double dBase, double dShaft, double dHead, double dTip, double dHeadRadius)
{
    std::vector<std::pair<double, double>> vecProfile = {
        {0.0, dBase}, {dShaft, dBase}, {dShaft, dHead}, {dHeadRadius, dHead}, {0.0, dTip}};
    if (dTip < dBase)
        vecProfile = std::vector<std::pair<double, double>>(vecProfile.rbegin(), vecProfile.rend());
    model.Lathe(vecProfile);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: force_models APP_DATA_FOLDER\n");
        return 2;
    }
    const std::string strFolder = std::string(argv[1]) + "/Force Models/";
    // A fresh application data folder gets its models folder.
    std::error_code error;
    std::filesystem::create_directories(strFolder, error);
    struct SFile
    {
            const char* m_szName;
            CModel m_model;
    };
    std::vector<SFile> vecFiles;
    const auto add = [&](const char* szName) -> CModel& { return vecFiles.emplace_back(SFile{szName, {}}).m_model; };

    // Direction: an arrow pushing along -Y, with fins at its tail as the indicator.
    Arrow(add("DirectionForce.gvh"), 16.0, 2.5, -5.0, -17.0, 7.0);
    add("DirectionForceIndicator.gvh").Torus(6.0, 1.5, 13.0);
    // Magnet: a ball, with a ring round its equator.
    add("MagnetForce.gvh").Sphere({}, 9.0);
    add("MagnetForceIndicator.gvh").Torus(13.0, 2.0, 0.0);
    // Gnarl: a faceted knot, with two small balls beside it.
    add("GnarlForce.gvh").Octahedron(13.0);
    {
        CModel& model = add("GnarlForceIndicator.gvh");
        model.Sphere({14.0, 0.0, 0.0}, 3.0);
        model.Sphere({-14.0, 0.0, 0.0}, 3.0);
    }
    // Twist: a prism turned along its height, with a ring at each end.
    add("TwistForce.gvh").TurnedBox({6.0, 0.0, 6.0}, 0.9, -13.0, 13.0);
    {
        CModel& model = add("TwistForceIndicator.gvh");
        model.Torus(11.0, 1.5, 13.0);
        model.Torus(11.0, 1.5, -13.0);
    }
    // Curl: a ring, with a ball riding on it.
    add("CurlForce.gvh").Torus(11.0, 3.0, 0.0);
    add("CurlForceIndicator.gvh").Sphere({0.0, 0.0, -11.0}, 5.0);
    // Planar: a slab, with an arrow along its normal.
    add("PlanarForce.gvh").Box({}, {16.0, 1.5, 16.0});
    Arrow(add("PlanarForceIndicator.gvh"), 1.5, 1.5, 9.0, 16.0, 4.0);
    // Return: a cube with a short arrow out of its top.
    {
        CModel& model = add("ReturnForce.gvh");
        model.Box({0.0, -4.0, 0.0}, {9.0, 9.0, 9.0});
        Arrow(model, 5.0, 2.0, 11.0, 17.0, 5.0);
    }
    // Season light: a sun, a ball with eight short rays.
    {
        CModel& model = add("SeasonLightForce.gvh");
        model.Sphere({}, 7.0);
        for (int i = 0; i < 8; ++i)
        {
            const double a = 2.0 * c_dPi * i / 8.0;
            model.Box({13.0 * std::cos(a), 0.0, 13.0 * std::sin(a)}, {2.0, 2.0, 2.0});
        }
    }
    // Knockout: a cross of two bars.
    {
        CModel& model = add("knockout_force.gvh");
        model.TurnedBox({15.0, 0.0, 2.5}, 0.0, -2.5, 2.5);
        model.TurnedBox({2.5, 0.0, 15.0}, 0.0, -2.5, 2.5);
    }
    for (const SFile& sFile : vecFiles)
        if (!sFile.m_model.Write(strFolder + sFile.m_szName))
        {
            std::fprintf(stderr, "cannot write %s%s\n", strFolder.c_str(), sFile.m_szName);
            return 1;
        }
    std::printf("%zu force models written to %s\n", vecFiles.size(), strFolder.c_str());
    return 0;
}
