#include "FbxSceneKit.h"

#include "fbx/FbxDeformer.h"
#include "fbx/FbxGeometry.h"
#include "fbx/FbxMaterial.h"
#include "fbx/FbxScene.h"

#include <gtest/gtest.h>

FbxNode* BuildFbxTexturedCube(FbxManager* pManager, FbxScene* pScene, const char* szName, double dHalf)
{
    FbxSurfacePhong* pPhong = FbxSurfacePhong::Create(pManager, "Bark");
    pPhong->Diffuse.Set(FbxDouble3(1.0, 1.0, 1.0));
    FbxFileTexture* pTexture = FbxFileTexture::Create(pManager, "Bark_Color");
    pTexture->SetTextureUse(FbxTexture::eStandard);
    pTexture->SetMappingType(FbxTexture::eUV);
    pTexture->SetMaterialUse(FbxFileTexture::eModelMaterial);
    pTexture->SetSwapUV(false);
    pTexture->SetPremultiplyAlpha(false);
    pTexture->SetBlendMode(FbxTexture::eOver);
    pTexture->SetFileName("bark.png");
    pTexture->SetRelativeFileName("bark.png");
    pTexture->UVSet.Set(FbxString("uv0"));
    FbxProperty diffuse(pPhong->GetRootHandle().Find(FbxSurfaceMaterial::sDiffuse));
    EXPECT_TRUE(diffuse.IsValid());
    diffuse.ConnectSrcObject(pTexture);

    FbxNode* pNode = FbxNode::Create(pManager, szName);
    pScene->GetRootNode()->AddChild(pNode);
    FbxMesh* pMesh = FbxMesh::Create(pManager, szName);
    auto* pMaterials = FbxLayerElementMaterial::Create(pMesh, "material");
    pMaterials->SetMappingMode(FbxLayerElement::eByPolygon);
    pMaterials->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    auto* pNormals = FbxLayerElementNormal::Create(pMesh, "normal");
    auto* pUVs = FbxLayerElementUV::Create(pMesh, "uv0");
    auto* pColors = FbxLayerElementVertexColor::Create(pMesh, "color");
    auto* pBlend = FbxLayerElementUV::Create(pMesh, "blend_ao");
    for (FbxLayerElement* p : std::initializer_list<FbxLayerElement*>{pNormals, pUVs, pColors, pBlend})
    {
        p->SetMappingMode(FbxLayerElement::eByPolygonVertex);
        p->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    }
    while (pMesh->GetLayerCount() < 2)
        pMesh->CreateLayer();
    pMesh->InitControlPoints(8);
    pMaterials->GetIndexArray().SetCount(6);
    pMesh->GetLayer(0)->SetMaterials(pMaterials);
    pMesh->GetLayer(0)->SetNormals(pNormals);
    pMesh->GetLayer(0)->SetUVs(pUVs, FbxLayerElement::eTextureDiffuse);
    pMesh->GetLayer(0)->SetVertexColors(pColors);
    pMesh->GetLayer(1)->SetUVs(pBlend, FbxLayerElement::eTextureDiffuse);
    pNode->SetNodeAttribute(pMesh);
    pNode->SetShadingMode(FbxNode::eFullShading);
    for (int n = 0; n < 8; ++n)
        pMesh->SetControlPointAt(FbxVector4(n & 1 ? dHalf : -dHalf, n & 2 ? dHalf : -dHalf, n & 4 ? dHalf : -dHalf), n);
    const int aFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    const double aNormals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    const int nSlot = pNode->AddMaterial(pPhong);
    int nVertex = 0;
    for (int f = 0; f < 6; ++f)
    {
        pMesh->BeginPolygon(nSlot, -1, -1, false);
        for (int c = 0; c < 4; ++c, ++nVertex)
        {
            pNormals->GetDirectArray().Add(FbxVector4(aNormals[f][0], aNormals[f][1], aNormals[f][2], 1.0));
            pUVs->GetDirectArray().Add(FbxVector2(c == 1 || c == 2 ? 1.0 : 0.0, c >= 2 ? 1.0 : 0.0));
            pColors->GetDirectArray().Add(FbxColor(0.1 * f, 0.5, 1.0, 1.0));
            pBlend->GetDirectArray().Add(FbxVector2(0.25, 0.75));
            pMesh->AddPolygon(aFaces[f][c], nVertex);
            pNormals->GetIndexArray().Add(nVertex);
            pColors->GetIndexArray().Add(nVertex);
            pBlend->GetIndexArray().Add(nVertex);
        }
        pMesh->EndPolygon();
    }
    return pNode;
}

void BuildFbxSkinnedStrip(FbxManager* pManager, FbxScene* pScene)
{
    FbxSkeleton* pRootSkeleton = FbxSkeleton::Create(pScene, "");
    pRootSkeleton->SetSkeletonType(FbxSkeleton::eRoot);
    pRootSkeleton->Size.Set(100.0);
    FbxNode* pRoot = FbxNode::Create(pScene, "Root");
    pRoot->SetNodeAttribute(pRootSkeleton);
    pScene->GetRootNode()->AddChild(pRoot);
    FbxNode* aBones[2];
    FbxNode* pParent = pRoot;
    for (int n = 0; n < 2; ++n)
    {
        FbxSkeleton* pSkeleton = FbxSkeleton::Create(pScene, "");
        pSkeleton->SetSkeletonType(FbxSkeleton::eLimbNode);
        pSkeleton->Size.Set(10.0);
        aBones[n] = FbxNode::Create(pScene, n == 0 ? "Bone_1_Start" : "Bone_2_Start");
        aBones[n]->LclTranslation.Set(FbxDouble3(0.0, 0.0, n == 0 ? 0.0 : 2.0));
        aBones[n]->SetNodeAttribute(pSkeleton);
        pParent->AddChild(aBones[n]);
        pParent = aBones[n];
    }
    FbxNode* pNode = FbxNode::Create(pManager, "Strip");
    pScene->GetRootNode()->AddChild(pNode);
    FbxMesh* pMesh = FbxMesh::Create(pManager, "Strip");
    pMesh->CreateLayer();
    pMesh->InitControlPoints(6);
    for (int n = 0; n < 6; ++n)
        pMesh->SetControlPointAt(FbxVector4(n % 2, 0.0, double(n / 2) * 2.0), n);
    pNode->SetNodeAttribute(pMesh);
    pNode->AddMaterial(FbxSurfacePhong::Create(pManager, "Default"));
    for (int q = 0; q < 2; ++q)
    {
        pMesh->BeginPolygon(0);
        for (int c : {0, 1, 3, 2})
            pMesh->AddPolygon(q * 2 + c);
        pMesh->EndPolygon();
    }
    FbxSkin* pSkin = FbxSkin::Create(pManager, "");
    for (int b = 0; b < 2; ++b)
    {
        FbxCluster* pCluster = FbxCluster::Create(pManager, "");
        pCluster->SetLink(aBones[b]);
        pCluster->SetLinkMode(FbxCluster::eNormalize);
        for (int n = 0; n < 6; ++n)
            if ((n < 2) == (b == 0))
                pCluster->AddControlPointIndex(n, 1.0);
        pCluster->SetTransformLinkMatrix(aBones[b]->EvaluateGlobalTransform());
        pSkin->AddCluster(pCluster);
    }
    pMesh->AddDeformer(pSkin);
    pManager->CreateMissingBindPoses(pScene);
}
