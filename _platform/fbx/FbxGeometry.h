#pragma once
// Geometry of the FBX layer: layer elements and layers, control points and deformers, polygon meshes and
// NURBS curves.
//
// Index arrays: FbxMesh::BeginPolygon(m, ...) writes m into the index array of layer 0's material element at the
// polygon's number (growing it when needed); FbxMesh::AddPolygon(cp, uv) appends uv to the index array of layer
// 0's UV element when uv >= 0. Every other index array is filled by the caller.
//
// An element's value for one polygon corner: by polygon vertex the running corner number (over all polygons in
// order), by control point the corner's control point, by polygon the polygon's number, all same 0; with an index
// array (IndexToDirect) that number is first taken through it. A number outside the arrays gives no value.
#include "fbx/FbxNode.h"

class FbxAnimCurve;
class FbxAnimLayer;
class FbxDeformer;

template <class T> class FbxLayerElementArrayTemplate
{
    public:
        int Add(const T& value)
        {
            m_aValues.push_back(value);
            return int(m_aValues.size() - 1);
        }
        void SetCount(int n) { m_aValues.resize(size_t(n > 0 ? n : 0)); }
        int GetCount() const { return int(m_aValues.size()); }
        void SetAt(int n, const T& value)
        {
            if (n >= 0 && size_t(n) < m_aValues.size())
                m_aValues[size_t(n)] = value;
        }
        T GetAt(int n) const { return n >= 0 && size_t(n) < m_aValues.size() ? m_aValues[size_t(n)] : T(); }
        void Clear() { m_aValues.clear(); }
        const std::vector<T>& Values() const { return m_aValues; }
        std::vector<T>& Values() { return m_aValues; }

    private:
        std::vector<T> m_aValues;
};

class FbxLayerContainer;

class FbxLayerElement
{
    public:
        // The numbers the exporters use: mapping 2 by polygon vertex, 3 by polygon; reference 2 index to direct.
        enum EMappingMode { eNone = 0, eByControlPoint = 1, eByPolygonVertex = 2, eByPolygon = 3, eByEdge = 4, eAllSame = 5 };
        enum EReferenceMode { eDirect = 0, eIndex = 1, eIndexToDirect = 2 };
        enum EType { eUnknown = 0, eNormal = 1, eBiNormal = 2, eTangent = 3, eMaterial = 4, eUV = 6, eVertexColor = 7, eTextureDiffuse = 14 };

        virtual ~FbxLayerElement() = default;
        const char* GetName() const { return m_strName.c_str(); }
        void SetName(const char* szName) { m_strName = szName ? szName : ""; }
        void SetMappingMode(EMappingMode eMode) { m_eMapping = eMode; }
        EMappingMode GetMappingMode() const { return m_eMapping; }
        void SetReferenceMode(EReferenceMode eMode) { m_eReference = eMode; }
        EReferenceMode GetReferenceMode() const { return m_eReference; }
        FbxLayerElementArrayTemplate<int>& GetIndexArray() { return m_aIndices; }
        const FbxLayerElementArrayTemplate<int>& GetIndexArray() const { return m_aIndices; }

        // The direct-array position of the value of one corner (see the top of this file), or -1.
        int GetValueIndex(int nPolygon, int nCorner, int nControlPoint) const;
        virtual int GetDirectCount() const = 0;
        // Rebuilds the direct array from the old one: value n becomes old value aFrom[n].
        virtual void RemapDirectArray(const std::vector<int>& aFrom) = 0;

    protected:
        std::string m_strName;
        EMappingMode m_eMapping = eByControlPoint;
        EReferenceMode m_eReference = eDirect;
        FbxLayerElementArrayTemplate<int> m_aIndices;
};

template <class T> class FbxLayerElementTemplate : public FbxLayerElement
{
    public:
        FbxLayerElementArrayTemplate<T>& GetDirectArray() { return m_aDirect; }
        const FbxLayerElementArrayTemplate<T>& GetDirectArray() const { return m_aDirect; }
        int GetDirectCount() const override { return m_aDirect.GetCount(); }
        void RemapDirectArray(const std::vector<int>& aFrom) override
        {
            std::vector<T> aValues;
            aValues.reserve(aFrom.size());
            for (int n : aFrom)
                aValues.push_back(m_aDirect.GetAt(n));
            m_aDirect.Values() = std::move(aValues);
        }
        // The value of one corner; false (and the value untouched) when the element has none there.
        bool GetCornerValue(int nPolygon, int nCorner, int nControlPoint, T& value) const
        {
            const int n = GetValueIndex(nPolygon, nCorner, nControlPoint);
            if (n < 0)
                return false;
            value = m_aDirect.GetAt(n);
            return true;
        }

    private:
        FbxLayerElementArrayTemplate<T> m_aDirect;
};

// Elements are made for a container (a mesh), which owns them; a layer only points at them.
template <class TElement> TElement* CreateLayerElement(FbxLayerContainer* pOwner, const char* szName);

#define GROVANITH_FBX_LAYER_ELEMENT(NAME, VALUE)                                                               \
    class NAME : public FbxLayerElementTemplate<VALUE>                                                         \
    {                                                                                                          \
        public:                                                                                                \
            static NAME* Create(FbxLayerContainer* pOwner, const char* szName) { return CreateLayerElement<NAME>(pOwner, szName); } \
    };
GROVANITH_FBX_LAYER_ELEMENT(FbxLayerElementNormal, FbxVector4)
GROVANITH_FBX_LAYER_ELEMENT(FbxLayerElementBinormal, FbxVector4)
GROVANITH_FBX_LAYER_ELEMENT(FbxLayerElementTangent, FbxVector4)
GROVANITH_FBX_LAYER_ELEMENT(FbxLayerElementUV, FbxVector2)
GROVANITH_FBX_LAYER_ELEMENT(FbxLayerElementVertexColor, FbxColor)
#undef GROVANITH_FBX_LAYER_ELEMENT

// Only the index array is used: the material slots of the node, so a corner's value index is its slot.
class FbxLayerElementMaterial : public FbxLayerElementTemplate<int>
{
    public:
        static FbxLayerElementMaterial* Create(FbxLayerContainer* pOwner, const char* szName) { return CreateLayerElement<FbxLayerElementMaterial>(pOwner, szName); }
        int GetDirectCount() const override { return 0x7fffffff; }
};

class FbxLayer
{
    public:
        void SetNormals(FbxLayerElementNormal* p) { m_pNormals = p; }
        void SetBinormals(FbxLayerElementBinormal* p) { m_pBinormals = p; }
        void SetTangents(FbxLayerElementTangent* p) { m_pTangents = p; }
        // UV sets of other uses than the diffuse texture are not written; the type is kept for the caller.
        void SetUVs(FbxLayerElementUV* p, FbxLayerElement::EType eType = FbxLayerElement::eTextureDiffuse)
        {
            m_pUVs = p;
            m_eUVType = eType;
        }
        void SetVertexColors(FbxLayerElementVertexColor* p) { m_pColors = p; }
        void SetMaterials(FbxLayerElementMaterial* p) { m_pMaterials = p; }
        FbxLayerElementNormal* GetNormals() const { return m_pNormals; }
        FbxLayerElementBinormal* GetBinormals() const { return m_pBinormals; }
        FbxLayerElementTangent* GetTangents() const { return m_pTangents; }
        FbxLayerElementUV* GetUVs(FbxLayerElement::EType = FbxLayerElement::eTextureDiffuse) const { return m_pUVs; }
        FbxLayerElementVertexColor* GetVertexColors() const { return m_pColors; }
        FbxLayerElementMaterial* GetMaterials() const { return m_pMaterials; }

    private:
        FbxLayerElementNormal* m_pNormals = nullptr;
        FbxLayerElementBinormal* m_pBinormals = nullptr;
        FbxLayerElementTangent* m_pTangents = nullptr;
        FbxLayerElementUV* m_pUVs = nullptr;
        FbxLayerElement::EType m_eUVType = FbxLayerElement::eTextureDiffuse;
        FbxLayerElementVertexColor* m_pColors = nullptr;
        FbxLayerElementMaterial* m_pMaterials = nullptr;
};

class FbxLayerContainer : public FbxNodeAttribute
{
    public:
        FbxLayer* GetLayer(int n) const { return n >= 0 && size_t(n) < m_aLayers.size() ? m_aLayers[size_t(n)].get() : nullptr; }
        int GetLayerCount() const { return int(m_aLayers.size()); }
        // Appends a layer and answers its index.
        int CreateLayer();
        void AdoptElement(FbxLayerElement* pElement) { m_aElements.emplace_back(pElement); }
        // The elements made for this container, in creation order (whether a layer shows them or not).
        int GetElementCount() const { return int(m_aElements.size()); }
        FbxLayerElement* GetElement(int n) const { return n >= 0 && size_t(n) < m_aElements.size() ? m_aElements[size_t(n)].get() : nullptr; }

    protected:
        using FbxNodeAttribute::FbxNodeAttribute;

    private:
        std::vector<std::unique_ptr<FbxLayer>> m_aLayers;
        std::vector<std::unique_ptr<FbxLayerElement>> m_aElements;
};

template <class TElement> TElement* CreateLayerElement(FbxLayerContainer* pOwner, const char* szName)
{
    if (!pOwner)
        return nullptr;
    TElement* pElement = new TElement();
    pElement->SetName(szName);
    pOwner->AdoptElement(pElement);
    return pElement;
}

// The element queries over all layers, in layer order.
class FbxGeometryBase : public FbxLayerContainer
{
    public:
        // The names of the UV elements, layer by layer.
        void GetUVSetNames(FbxStringList& aNames) const;
        int GetElementNormalCount() const;
        const FbxLayerElementNormal* GetElementNormal(int n = 0) const;
        int GetElementUVCount() const;
        // The UV element of that name; the first one for null.
        const FbxLayerElementUV* GetElementUV(const char* szName = nullptr) const;
        int GetElementVertexColorCount() const;
        const FbxLayerElementVertexColor* GetElementVertexColor(int n = 0) const;
        int GetElementMaterialCount() const;
        const FbxLayerElementMaterial* GetElementMaterial(int n = 0) const;

    protected:
        using FbxLayerContainer::FbxLayerContainer;
};

class FbxGeometry : public FbxGeometryBase
{
    public:
        void InitControlPoints(int nCount) { m_aControlPoints.assign(size_t(nCount > 0 ? nCount : 0), FbxVector4()); }
        int GetControlPointsCount() const { return int(m_aControlPoints.size()); }
        FbxVector4* GetControlPoints() { return m_aControlPoints.data(); }
        const std::vector<FbxVector4>& ControlPoints() const { return m_aControlPoints; }
        std::vector<FbxVector4>& ControlPoints() { return m_aControlPoints; }
        // Ignored outside the initialised range.
        void SetControlPointAt(const FbxVector4& p, int n);

        int AddDeformer(FbxDeformer* pDeformer);
        int GetDeformerCount() const { return int(m_aDeformers.size()); }
        FbxDeformer* GetDeformer(int n) const { return n >= 0 && size_t(n) < m_aDeformers.size() ? m_aDeformers[size_t(n)] : nullptr; }
        // Deformers of one type (FbxDeformer::EDeformerType), in order.
        int GetDeformerCount(int eType) const;
        FbxDeformer* GetDeformer(int n, int eType) const;
        // The target shapes of all blend-shape deformers together.
        int GetShapeCount() const;
        // The curve of a blend-shape channel's DeformPercent on the layer, or null.
        FbxAnimCurve* GetShapeChannel(int nBlendShape, int nChannel, FbxAnimLayer* pLayer, bool bCreate = false) const;

    protected:
        using FbxGeometryBase::FbxGeometryBase;

    private:
        std::vector<FbxVector4> m_aControlPoints;
        std::vector<FbxDeformer*> m_aDeformers;
};

class FbxMesh : public FbxGeometry
{
    public:
        static FbxMesh* Create(FbxManager* pManager, const char* szName) { return CreateIn<FbxMesh>(pManager, nullptr, szName); }
        static FbxMesh* Create(FbxScene* pScene, const char* szName) { return CreateIn<FbxMesh>(ManagerOf(pScene), pScene, szName); }
        EType GetAttributeType() const override { return eMesh; }

        void BeginPolygon(int nMaterial = -1, int nTexture = -1, int nGroup = -1, bool bLegacy = true);
        void AddPolygon(int nControlPoint, int nTextureUV = -1);
        void EndPolygon();
        int GetPolygonCount() const { return int(m_aPolygonStarts.size()); }
        int GetPolygonSize(int nPolygon) const;
        int GetPolygonVertex(int nPolygon, int nCorner) const;
        // The running number of a polygon's first corner; -1 outside the polygons.
        int GetPolygonVertexIndex(int nPolygon) const;
        int GetPolygonVertexCount() const { return int(m_aPolygonVertices.size()); }
        const std::vector<int>& PolygonVertices() const { return m_aPolygonVertices; }
        const std::vector<int>& PolygonStarts() const { return m_aPolygonStarts; }
        // Replaces every polygon: the corners' control points and where each polygon starts among them.
        void SetPolygons(std::vector<int> aVertices, std::vector<int> aStarts);

        // The first normal element's value at a polygon corner; false without one.
        bool GetPolygonVertexNormal(int nPolygon, int nCorner, FbxVector4& normal) const;
        // The value of the UV set of that name (the first set for null) at a polygon corner; unmapped tells that
        // the set has no value there. False when there is no such set.
        bool GetPolygonVertexUV(int nPolygon, int nCorner, const char* szUVSet, FbxVector2& uv, bool& bUnmapped) const;

    private:
        friend class FbxObject;
        using FbxGeometry::FbxGeometry;
        std::vector<int> m_aPolygonVertices;
        std::vector<int> m_aPolygonStarts;
        bool m_bInPolygon = false;
};

// A blend-shape target: a full array of control points of its base geometry, the base's points where the file
// moves none.
class FbxShape : public FbxGeometry
{
    public:
        static FbxShape* Create(FbxManager* pManager, const char* szName) { return CreateIn<FbxShape>(pManager, nullptr, szName); }
        static FbxShape* Create(FbxScene* pScene, const char* szName) { return CreateIn<FbxShape>(ManagerOf(pScene), pScene, szName); }
        FbxNodeAttribute::EType GetAttributeType() const override { return eShape; }

    private:
        friend class FbxObject;
        using FbxGeometry::FbxGeometry;
};

class FbxNurbsCurve : public FbxGeometry
{
    public:
        enum EType { eOpen = 0, eClosed = 1, ePeriodic = 2 };
        enum EDimension { e2D = 2, e3D = 3 };
        static FbxNurbsCurve* Create(FbxManager* pManager, const char* szName) { return CreateIn<FbxNurbsCurve>(pManager, nullptr, szName); }
        static FbxNurbsCurve* Create(FbxScene* pScene, const char* szName) { return CreateIn<FbxNurbsCurve>(ManagerOf(pScene), pScene, szName); }
        FbxNodeAttribute::EType GetAttributeType() const override { return eNurbsCurve; }

        // Control points and a knot vector of control points + order knots (all 0 until set).
        void InitControlPoints(int nCount, EType eType);
        void SetOrder(int nOrder);
        int GetOrder() const { return m_nOrder; }
        void SetDimension(EDimension eDimension) { m_eDimension = eDimension; }
        EDimension GetDimension() const { return m_eDimension; }
        EType GetType() const { return m_eType; }
        int GetKnotCount() const { return int(m_aKnots.size()); }
        double* GetKnotVector() { return m_aKnots.data(); }
        const std::vector<double>& Knots() const { return m_aKnots; }

    private:
        friend class FbxObject;
        using FbxGeometry::FbxGeometry;
        int m_nOrder = 4;
        EDimension m_eDimension = e3D;
        EType m_eType = eOpen;
        std::vector<double> m_aKnots;
};
