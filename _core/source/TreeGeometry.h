#pragma once
// CTreeGeometry: the export geometry of one computed tree (batches, vertices, materials), built from the
// model and the export settings and handed to an exporter's Export.

class CTreeGeometry
{
    public:
        CTreeGeometry() = default;
        ~CTreeGeometry() = default;
        CTreeGeometry(const CTreeGeometry&) = delete;
        CTreeGeometry& operator=(const CTreeGeometry&) = delete;
};
