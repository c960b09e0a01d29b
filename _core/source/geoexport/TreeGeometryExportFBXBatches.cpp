// The FBX exporter's batch tree: a node per batch with its mesh and layer elements, its skin, its leaf-reference
// instances and its spine curve, then the point caches and the child batches.
#include "geoexport/TreeGeometryExportFBX.h"

#include "fbx/FbxDeformer.h"
#include "fbx/FbxGeometry.h"
#include "fbx/FbxMaterial.h"
#include "fbx/FbxScene.h"
#include "geoexport/ExportSpace.h"
#include "geoexport/FbxSceneSteps.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>

namespace
{
FbxDouble3 ToFbxDouble3(const float (&af)[3])
{
    return FbxDouble3(double(af[0]), double(af[1]), double(af[2]));
}

} // namespace

// With bones the nodes carry no translation and the points stay in model space. Without bones each
// node is moved by its batch's RelPosition, so the points must be relative to the batch origin or
// the offset would count twice. A point at (1, 0, 12) in a batch at (0, 0, 10) becomes (1, 0, 2)
// before AxisMatrix turns it.
void CTreeGeometryFBXExporter::ExportPosition(const STreeGeometryBatch& batch, const float* pPoint,
                                              float (&afOut)[3]) const
{
    if (m_pGeometry->ExportSettings.IncludeBones)
    {
        TransformExportPoint(m_pGeometry->AxisMatrix, pPoint, afOut);
        return;
    }
    const float afRelative[3] = {pPoint[0] - batch.AbsPosition[0], pPoint[1] - batch.AbsPosition[1],
                                 pPoint[2] - batch.AbsPosition[2]};
    TransformExportPoint(m_pGeometry->AxisMatrix, afRelative, afOut);
}

void CTreeGeometryFBXExporter::ExportBatchRecursive(STreeGeometryBatch* pBatch, FbxNode* pParent)
{
    if (g_pSysApp->CheckExportCancel())
        return;
    // With wind the steps are counted per frame in ForEachFrameSamples; counting here as well
    // would run past the total of batches times frames.
    if (!m_bAnimated)
        ReportProgress("Exporting geometry");

    STreeGeometryBatch& batch = *pBatch;
    const SExportSettings& sSettings = m_pGeometry->ExportSettings;
    const auto& afAxis = m_pGeometry->AxisMatrix;
    FbxNode* pParentOrRoot = pParent ? pParent : m_pScene->GetRootNode();

    FbxNode* pNode = FbxNode::Create(m_pManager, batch.Name.c_str());
    float afRelative[3];
    TransformExportPoint(afAxis, batch.RelPosition, afRelative);
    if (!sSettings.IncludeBones)
        pNode->LclTranslation.Set(ToFbxDouble3(afRelative));
    pParentOrRoot->AddChild(pNode);

    // A batch without vertices (the root, a level node) stays a plain node: an empty mesh there becomes an empty
    // mesh object, without texture coordinates, in the programs that open the file.
    FbxMesh* pMesh = nullptr;
    if (sSettings.Include3dGeometry && !batch.Vertices.empty())
    {
        pMesh = FbxMesh::Create(m_pManager, batch.Name.c_str());
        auto* pMaterials = MakeFbxLayerElement<FbxLayerElementMaterial>(pMesh, "material", FbxLayerElement::eByPolygon);
        auto* pNormals = MakeFbxLayerElement<FbxLayerElementNormal>(pMesh, "normal");
        auto* pUVs = MakeFbxLayerElement<FbxLayerElementUV>(pMesh, "uv0");
        auto* pColors = MakeFbxLayerElement<FbxLayerElementVertexColor>(pMesh, "color");
        // Blend and AO travel as a second UV set, blend as U and AO as V. Layer 0 already holds a
        // UV element for the diffuse texture type, so this one needs a layer of its own, and the
        // mesh gets two layers before they are filled.
        auto* pBlendAO = MakeFbxLayerElement<FbxLayerElementUV>(pMesh, "blend_ao");
        while (pMesh->GetLayerCount() < 2)
            pMesh->CreateLayer();
        // One control point per entry of PointIndices, placed by the vertex the entry names, while
        // normals, colours and texture coordinates are stored per vertex. The PC2 header announces
        // the same count, so a change here has to reach the caches too.
        pMesh->InitControlPoints(int(batch.PointIndices.size()));
        pMaterials->GetIndexArray().SetCount(batch.FaceCount);
        pMesh->GetLayer(0)->SetMaterials(pMaterials);
        pMesh->GetLayer(0)->SetNormals(pNormals);
        pMesh->GetLayer(0)->SetUVs(pUVs, FbxLayerElement::eTextureDiffuse);
        pMesh->GetLayer(0)->SetVertexColors(pColors);
        pMesh->GetLayer(1)->SetUVs(pBlendAO, FbxLayerElement::eTextureDiffuse);
        pNode->SetNodeAttribute(pMesh);
        pNode->SetShadingMode(FbxNode::eFullShading);

        // Control points, with their skin weights when bones are written.
        const bool bSkinned = sSettings.IncludeBones && !m_mapBones.empty();
        CFbxBatchClusters clusters(m_pManager);
        for (size_t i = 0; i < batch.PointIndices.size(); ++i)
        {
            const uint32_t nVertex = batch.PointIndices[i];
            if (nVertex >= batch.Vertices.size())
                continue; // a broken point index keeps the origin rather than reading past the vertices
            const STreeGeometryVertex& sVertex = batch.Vertices[nVertex];
            const float afModel[3] = {sVertex.Anchor[0] + sVertex.Offset[0], sVertex.Anchor[1] + sVertex.Offset[1],
                                      sVertex.Anchor[2] + sVertex.Offset[2]};
            float afPoint[3];
            ExportPosition(batch, afModel, afPoint);
            pMesh->SetControlPointAt(FbxVector4(double(afPoint[0]), double(afPoint[1]), double(afPoint[2]), 1.0), int(i));
            if (bSkinned)
                AddFbxPointWeights(clusters, m_mapBones, m_pSkeletonRoot, sVertex.BoneID, int(i), afPoint,
                                   sSettings.FBXBonesSmooth);
        }

        // The direct arrays get exactly one entry per batch vertex, in vertex order, so that a
        // vertex number serves as the index into them. Skipping a vertex here would shift the
        // entries of those after it.
        for (const STreeGeometryVertex& sVertex : batch.Vertices)
        {
            float afNormal[3];
            TransformExportDirection(afAxis, sVertex.Normal, afNormal);
            pNormals->GetDirectArray().Add(FbxVector4(double(afNormal[0]), double(afNormal[1]), double(afNormal[2]), 1.0));
            pUVs->GetDirectArray().Add(FbxVector2(double(sVertex.Texcoord[0]), double(sVertex.Texcoord[1])));
            pColors->GetDirectArray().Add(FbxColor(double(sVertex.VertexColor[0]), double(sVertex.VertexColor[1]),
                                                   double(sVertex.VertexColor[2]), 1.0));
            pBlendAO->GetDirectArray().Add(FbxVector2(double(sVertex.Blend), double(sVertex.AO)));
        }

        // The callback adds the same vertex number to three index arrays, which keeps normals,
        // colours and blend_ao in step with each other.
        AddFbxBatchPolygons(pMesh, pNode, batch, m_mapMaterials, nullptr, [&](int nVertex) {
            pNormals->GetIndexArray().Add(nVertex);
            pColors->GetIndexArray().Add(nVertex);
            pBlendAO->GetIndexArray().Add(nVertex);
        });

        if (sSettings.IncludeBones)
            clusters.AttachSkin(pMesh);
    }

    if (sSettings.IncludeLeafReferences)
    {
        for (const auto& [nMaterial, vecItems] : batch.LeafReferencesByMaterial)
        {
            // A material ID that is missing from the table still gets its group, with an empty
            // name, so its leaf references are written all the same.
            const auto itMaterial = m_pGeometry->Materials.find(nMaterial);
            const std::string strName = itMaterial != m_pGeometry->Materials.end() ? itMaterial->second.Name : std::string();
            FbxNode* pGroup = FbxNode::Create(m_pManager, strName.c_str());
            pNode->AddChild(pGroup);

            // One triangle shared by every instance of the group.
            FbxMesh* pLeafMesh = FbxMesh::Create(m_pManager, strName.c_str());
            auto* pLeafMaterials =
                MakeFbxLayerElement<FbxLayerElementMaterial>(pLeafMesh, "MaterialLayer", FbxLayerElement::eByPolygon);
            if (pLeafMesh->GetLayerCount() < 1)
                pLeafMesh->CreateLayer();
            pLeafMesh->GetLayer(0)->SetMaterials(pLeafMaterials);
            pLeafMesh->InitControlPoints(3);
            pLeafMaterials->GetIndexArray().SetCount(1);
            // The triangle has its tip at the origin, is one unit high along y and one unit wide,
            // so an instance turns and scales about that tip.
            pLeafMesh->SetControlPointAt(FbxVector4(0.0, 0.0, 0.0, 1.0), 0);
            pLeafMesh->SetControlPointAt(FbxVector4(0.5, 1.0, 0.0, 1.0), 1);
            pLeafMesh->SetControlPointAt(FbxVector4(-0.5, 1.0, 0.0, 1.0), 2);
            // Material index 0 means the first material of the node that holds the mesh. Each
            // instance node adds its own phong, so the shared triangle can look different from one
            // instance to the next.
            pLeafMesh->BeginPolygon(0, -1, -1, true);
            for (int c = 0; c < 3; ++c)
                pLeafMesh->AddPolygon(c, -1);
            pLeafMesh->EndPolygon();

            for (const STreeGeometryItem* pItem : vecItems)
            {
                if (pItem == nullptr)
                    continue;
                FbxNode* pInstance = FbxNode::Create(m_pManager, (strName + " Instance").c_str());
                pInstance->SetNodeAttribute(pLeafMesh);
                pInstance->SetShadingMode(FbxNode::eFullShading);
                const auto itPhong = m_mapMaterials.find(uint32_t(pItem->MaterialID));
                pInstance->AddMaterial(itPhong != m_mapMaterials.end() ? itPhong->second : nullptr);
                pGroup->AddChild(pInstance);

                float afPosition[3];
                // Goes through ExportPosition like the mesh points, because the instance hangs
                // below the batch's node and takes over its translation.
                ExportPosition(batch, pItem->Position, afPosition);
                pInstance->LclTranslation.Set(ToFbxDouble3(afPosition));

                // The rotation about the item's axis, for row vectors, then into export axes.
                const double dAngle = double(pItem->RotAngle) * 0.017453292;
                const double x = pItem->RotAxis[0], y = pItem->RotAxis[1], z = pItem->RotAxis[2];
                const double c = std::cos(dAngle), s = std::sin(dAngle), C = 1.0 - c;
                // The axis has to be of unit length for this to be a pure rotation. For 90 degrees
                // about (0, 0, 1), c is 0 and s is 1, and the first row (0, 1, 0) sends x to y.
                const double adR[3][3] = {{c + C * x * x, C * x * y + s * z, C * x * z - s * y},
                                          {C * x * y - s * z, c + C * y * y, C * y * z + s * x},
                                          {C * x * z + s * y, C * y * z - s * x, c + C * z * z}};
                FbxMatrix rotation;
                for (int r = 0; r < 3; ++r)
                    for (int k = 0; k < 3; ++k)
                    {
                        double d = 0.0;
                        // With row vectors the left factor acts first; swapping the two would turn
                        // the leaf about a model-space axis after it was already brought into
                        // export axes.
                        for (int m = 0; m < 3; ++m)
                            d += adR[r][m] * double(afAxis[m][k]);
                        rotation.Set(r, k, d);
                    }
                FbxVector4 t, r, shearing, scaling;
                double dSign = 1.0;
                // Splits the matrix into Euler angles in degrees, the form LclRotation takes; the
                // instance's scale comes from the item instead.
                rotation.GetElements(t, r, shearing, scaling, dSign);
                pInstance->LclRotation.Set(FbxDouble3(r[0], r[1], r[2]));
                const double dScale = double(pItem->Scale);
                pInstance->LclScaling.Set(FbxDouble3(dScale, dScale, dScale));
            }
        }
    }

    FbxCache* pSpineCache = nullptr;
    if (sSettings.IncludeBranchSpines && !batch.Spine.empty())
    {
        const std::string strName = batch.Name + "_Spine";
        FbxNurbsCurve* pCurve = FbxNurbsCurve::Create(m_pManager, strName.c_str());
        pCurve->SetOrder(4);
        pCurve->SetDimension(FbxNurbsCurve::e3D);
        const int n = int(batch.Spine.size());
        // A cubic curve through n spine points needs two handles per gap: 3 spine points give 7
        // control points, with the spine points at 0, 3 and 6. MakeCacheSamples lays out its
        // samples the same way, and the two must agree for the cache to fit the curve.
        const int nPoints = 3 * n - 2;
        pCurve->InitControlPoints(nPoints, FbxNurbsCurve::eOpen);
        std::vector<FbxVector4>& vecPoints = pCurve->ControlPoints();
        for (int i = 0; i < n; ++i)
        {
            float afPoint[3];
            ExportPosition(batch, batch.Spine[size_t(i)].Position, afPoint);
            vecPoints[size_t(3 * i)] = FbxVector4(double(afPoint[0]), double(afPoint[1]), double(afPoint[2]), 1.0);
        }
        for (int k = 0; k + 1 < n; ++k)
        {
            const FbxVector4 a = vecPoints[size_t(3 * k)];
            const FbxVector4 b = vecPoints[size_t(3 * k + 3)];
            for (int m = 0; m < 4; ++m)
            {
                // The handles lie at a quarter and three quarters of the straight line between
                // neighbours, so from 0 to 4 they are 1 and 3. The loop includes w, where (3 + 1)
                // / 4 keeps the weight at 1.
                vecPoints[size_t(3 * k + 1)][m] = (3.0 * a[m] + b[m]) / 4.0;
                vecPoints[size_t(3 * k + 2)][m] = (a[m] + 3.0 * b[m]) / 4.0;
            }
        }
        const int nKnots = pCurve->GetKnotCount();
        double* pKnots = pCurve->GetKnotVector();
        // Four equal knots at each end make the curve begin and finish on its outer control
        // points. With 3 spine points and 11 knots this gives 0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4.
        for (int j = 0; j < nKnots; ++j)
        {
            // A single control point of order 4 has five knots; the general rule would set the
            // last one to 5 - 7 = -2, and knots must not decrease.
            if (n == 1)
                pKnots[j] = j < 4 ? 0.0 : 1.0;
            else
                pKnots[j] = j < 4 ? 0.0 : (j <= nKnots - 4 ? double(j - 3) : double(nKnots - 7));
        }
        // The curve's node becomes a sibling of the batch's node, not its child, which is why it
        // repeats the same translation.
        FbxNode* pCurveNode = FbxNode::Create(m_pManager, strName.c_str());
        pCurveNode->SetNodeAttribute(pCurve);
        if (!sSettings.IncludeBones)
            pCurveNode->LclTranslation.Set(ToFbxDouble3(afRelative));
        pParentOrRoot->AddChild(pCurveNode);
        if (sSettings.AnimationWind)
            pSpineCache = SetUpSpineCache(batch, pCurve);
    }

    if (sSettings.AnimationWind && !batch.Vertices.empty())
        ExportBatchAnimation(batch, pMesh, pSpineCache);

    for (const std::unique_ptr<STreeGeometryBatch>& pChild : batch.Children)
    {
        if (g_pSysApp->CheckExportCancel())
            break;
        // Children hang under this node, so without bones their RelPosition translations add up
        // down the tree and have to come to the AbsPosition that ExportPosition subtracts.
        ExportBatchRecursive(pChild.get(), pNode);
    }
}
