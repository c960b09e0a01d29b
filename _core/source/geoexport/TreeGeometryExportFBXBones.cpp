// The FBX exporter's bone skeleton and point caches: start and end nodes per bone, and per batch the vertex cache
// deformers of the mesh and the spine curve with their frames, in PC2 files or Maya caches.
#include "geoexport/TreeGeometryExportFBX.h"

#include "fbx/FbxDeformer.h"
#include "fbx/FbxGeometry.h"
#include "fbx/FbxScene.h"
#include "fbx/FbxTime.h"
#include "geoexport/ExportFileNames.h"
#include "geoexport/ExportSpace.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/ParallelLoop.h"

#include <QDir>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr float c_afFbxAnimationParams[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};

// A batch name made safe as one component of a path: separators, drive colons and control characters become
// '_', and "." or ".." (which would climb out of the cache folder) become "_".
std::string CleanFbxCachePathComponent(const std::string& strName)
{
    if (strName == "." || strName == "..")
        return "_";
    std::string strClean = strName;
    // The cast matters for names in UTF-8: where char is signed, bytes from 0x80 up are negative,
    // would pass the test against 0x20 and would turn into '_'. A name such as "a/b:c" becomes
    // "a_b_c".
    for (char& c : strClean)
        if (c == '/' || c == '\\' || c == ':' || (unsigned char)c < 0x20 || c == 0x7f)
            c = '_';
    return strClean;
}

// The 32-byte PC2 header: signature, version 1, points, start frame 0, sample rate 1, samples.
bool WritePc2Header(FILE* pFile, int32_t nPoints, int32_t nSamples)
{
    // The array is zero-filled behind the 11 letters, so byte 11 ends the signature and the fields
    // start at 12. They are copied in the machine's byte order; the PC2 format is little-endian.
    char acHeader[32] = "POINTCACHE2";
    const int32_t nVersion = 1;
    const float fStart = 0.0f;
    const float fRate = 1.0f;
    std::memcpy(acHeader + 12, &nVersion, 4);
    std::memcpy(acHeader + 16, &nPoints, 4);
    std::memcpy(acHeader + 20, &fStart, 4);
    std::memcpy(acHeader + 24, &fRate, 4);
    std::memcpy(acHeader + 28, &nSamples, 4);
    return std::fwrite(acHeader, 1, sizeof(acHeader), pFile) == sizeof(acHeader);
}

// Closes a PC2 file after setting its sample count to the frames it holds: a cancelled or shortened animation
// must not announce samples that are not there.
void ClosePc2File(FILE* pFile, int32_t nFramesWritten, int32_t nAnnounced)
{
    // Null is accepted so that WritePc2Frames can hand over a spine file that was never opened.
    if (pFile == nullptr)
        return;
    // Offset 28 is where WritePc2Header puts the sample count. With 75 announced and 40 written,
    // the 75 is replaced by 40; equal counts leave the header as it is.
    if (nFramesWritten != nAnnounced && std::fseek(pFile, 28, SEEK_SET) == 0)
        std::fwrite(&nFramesWritten, 4, 1, pFile);
    std::fclose(pFile);
}

FbxVertexCacheDeformer* MakeFbxCacheDeformer(FbxScene* pScene, FbxCache* pCache, const std::string& strName)
{
    FbxVertexCacheDeformer* pDeformer = FbxVertexCacheDeformer::Create(pScene, strName.c_str());
    pDeformer->SetCache(pCache);
    // The channel name has to match the channel in the cache file. Cache and deformer are created
    // under the same name, and the Maya writer opens its channel under the cache's name, so the
    // three change together.
    pDeformer->Channel.Set(strName);
    pDeformer->Type.Set(0);
    pDeformer->Active.Set(true);
    return pDeformer;
}
} // namespace

void CTreeGeometryFBXExporter::GetCacheFolders(const STreeGeometryBatch& batch, std::string& strRelative,
                                               std::string& strAbsolute, std::string& strFileStem)
{
    // The stem is settled on a batch's first call and looked up afterwards: spine curve and mesh
    // both come here, and counting again would split one batch over two folders.
    auto itStem = m_mapCacheStems.find(&batch);
    if (itStem == m_mapCacheStems.end())
    {
        const std::string strBase = CleanFbxCachePathComponent(batch.Name);
        std::string strStem = strBase;
        if (m_setCacheStems.count(strStem) != 0)
        {
            // Counting on from where the last namesake stopped: thousands of branches each have "Leaves".
            int& nCount = m_mapNextCacheCount.try_emplace(strBase, 2).first->second;
            // nCount refers into the map, so its increments are kept for the next namesake. Three
            // batches named Leaves get Leaves, Leaves_2 and Leaves_3; the loop steps over a count
            // whose name another batch already took.
            do
                strStem = strBase + "_" + std::to_string(nCount++);
            while (m_setCacheStems.count(strStem) != 0);
        }
        m_setCacheStems.insert(strStem);
        itStem = m_mapCacheStems.emplace(&batch, strStem).first;
    }
    strFileStem = itStem->second;
    // For out/oak.fbx and the stem Leaves, the relative folder is oak_fpc/Leaves/ and the absolute
    // one is out/oak_fpc/Leaves/.
    const std::string strFolder = GetExportFileStem(GetExportBaseName(m_strFilename)) + "_fpc";
    strRelative = strFolder + "/" + strFileStem + "/";
    // Beside the export file; a name without a folder keeps the caches beside it too (in the working folder).
    const size_t nSeparator = m_strFilename.find_last_of("/\\");
    const std::string strBeside = nSeparator == std::string::npos ? std::string() : m_strFilename.substr(0, nSeparator) + "/";
    strAbsolute = strBeside + strRelative;
    // Staged on the first request, so an export without caches makes no folder. If nothing can be
    // staged, StagedCachePath gives back the final name and the files are written there directly.
    if (!m_cacheFolder.IsStaged())
        m_cacheFolder.Create(strBeside + strFolder);
    // fopen creates no folders, so this one has to exist before WritePc2Frames opens its files.
    QDir().mkpath(QString::fromStdString(StagedCachePath(strAbsolute)));
}

std::string CTreeGeometryFBXExporter::StagedCachePath(const std::string& strAbsolute) const
{
    const std::string& strTarget = m_cacheFolder.GetTargetPath();
    // The slash belongs to the comparison so that a neighbour such as oak_fpc2 is not taken for
    // oak_fpc. With the target out/oak_fpc staged at out/tmp, the file
    // out/oak_fpc/Leaves/Leaves.pc2 is written as out/tmp/Leaves/Leaves.pc2.
    if (!m_cacheFolder.IsStaged() || strAbsolute.compare(0, strTarget.size() + 1, strTarget + "/") != 0)
        return strAbsolute;
    return m_cacheFolder.GetStagingPath() + strAbsolute.substr(strTarget.size());
}

bool CTreeGeometryFBXExporter::IsCancelled()
{
    if (!m_bCancelled && g_pSysApp->CheckExportCancel())
        m_bCancelled = true;
    return m_bCancelled;
}

FbxCache* CTreeGeometryFBXExporter::SetUpSpineCache(const STreeGeometryBatch& batch, FbxNurbsCurve* pCurve)
{
    std::string strRelative, strAbsolute, strFileStem;
    GetCacheFolders(batch, strRelative, strAbsolute, strFileStem);
    const std::string strName = batch.Name + "_Spine";
    FbxCache* pCache = FbxCache::Create(m_pScene, strName.c_str());
    pCache->SetCacheFileName((strRelative + strFileStem + "_Spine.xml").c_str(),
                             (strAbsolute + strFileStem + "_Spine.xml").c_str());
    pCache->SetCacheFileFormat(FbxCache::eMayaCache);
    pCurve->AddDeformer(MakeFbxCacheDeformer(m_pScene, pCache, strName));
    return pCache;
}

// Mesh and spine samples come out of one pass over the frames, so the spine cache prepared by
// SetUpSpineCache is filled here too. pMesh is null when 3D geometry is switched off; the frames
// still run, as the spine may need them.
void CTreeGeometryFBXExporter::ExportBatchAnimation(STreeGeometryBatch& batch, FbxMesh* pMesh, FbxCache* pSpineCache)
{
    std::string strRelative, strAbsolute, strFileStem;
    GetCacheFolders(batch, strRelative, strAbsolute, strFileStem);
    FbxCache* pCache = FbxCache::Create(m_pScene, batch.Name.c_str());
    const int32_t nFormat = m_pGeometry->ExportSettings.FBXCacheFormat;
    if (nFormat == 2)
    {
        // Name and format of the spine cache have to change together, and before WritePc2Frames
        // reads the name back to open the file.
        if (pSpineCache)
        {
            pSpineCache->SetCacheFileName((strRelative + strFileStem + "_Spine.pc2").c_str(),
                                          (strAbsolute + strFileStem + "_Spine.pc2").c_str());
            pSpineCache->SetCacheFileFormat(FbxCache::eMaxPointCacheV2);
        }
        pCache->SetCacheFileFormat(FbxCache::eMaxPointCacheV2);
        pCache->SetCacheFileName((strRelative + strFileStem + ".pc2").c_str(),
                                 (strAbsolute + strFileStem + ".pc2").c_str());
    }
    else
    {
        pCache->SetCacheFileFormat(FbxCache::eMayaCache);
        pCache->SetCacheFileName((strRelative + strFileStem + ".xml").c_str(),
                                 (strAbsolute + strFileStem + ".xml").c_str());
    }
    FbxVertexCacheDeformer* pDeformer = MakeFbxCacheDeformer(m_pScene, pCache, batch.Name);
    if (pMesh)
        pMesh->AddDeformer(pDeformer);

    // Format 2 is PC2; 0 and 1 are the two Maya binary forms, told apart in
    // WriteStagedMayaCacheFrames.
    if (nFormat == 2)
        WritePc2Frames(batch, pCache, pSpineCache);
    else if (nFormat == 0 || nFormat == 1)
        WriteMayaCacheFrames(batch, pCache, pSpineCache);
}

void CTreeGeometryFBXExporter::MakeCacheSamples(const STreeGeometryBatch& batch, std::vector<OxaVec3>& vecMesh,
                                                const std::vector<OxaVec3>* pSpineRaw,
                                                std::vector<OxaVec3>& vecSpine) const
{
    // Each index touches only its own element, so the indices can be worked on in any order.
    // Taking the address of x as a point relies on OxaVec3 being three packed floats.
    ForEachIndex(int64_t(vecMesh.size()), 4096, [&](int64_t i) {
        float afExport[3];
        float afOut[3];
        ExportPosition(batch, &vecMesh[size_t(i)].x, afExport);
        TransformExportPoint(m_afCacheAxes, afExport, afOut);
        vecMesh[size_t(i)] = OxaVec3(afOut[0], afOut[1], afOut[2]);
    });
    if (pSpineRaw == nullptr)
        return;
    const std::vector<OxaVec3>& vecSpineRaw = *pSpineRaw;
    const int64_t n = int64_t(vecSpineRaw.size());
    // Sized before the loop so that each index can write its own slot 3 * i: 4 raw points give 10
    // samples, with the points at 0, 3, 6 and 9. Zero points are a case of their own because 3 * 0
    // - 2 is negative.
    vecSpine.assign(n > 0 ? size_t(3 * n - 2) : 0, OxaVec3());
    ForEachIndex(n, 4096, [&](int64_t i) {
        float afExport[3];
        float afOut[3];
        ExportPosition(batch, &vecSpineRaw[size_t(i)].x, afExport);
        TransformExportPoint(m_afCacheAxes, afExport, afOut);
        vecSpine[size_t(3 * i)] = OxaVec3(afOut[0], afOut[1], afOut[2]);
    });
    // Needs both neighbours of a gap, so it runs after the loop above is done. The quarter points
    // match the curve's handles in ExportBatchRecursive; other weights would bend the curve once
    // the cache drives it.
    for (int64_t k = 0; k + 1 < n; ++k)
    {
        const OxaVec3 a = vecSpine[size_t(3 * k)];
        const OxaVec3 b = vecSpine[size_t(3 * k + 3)];
        vecSpine[size_t(3 * k + 1)] = OxaVec3((3 * a.x + b.x) / 4, (3 * a.y + b.y) / 4, (3 * a.z + b.z) / 4);
        vecSpine[size_t(3 * k + 2)] = OxaVec3((a.x + 3 * b.x) / 4, (a.y + 3 * b.y) / 4, (a.z + 3 * b.z) / 4);
    }
}

void CTreeGeometryFBXExporter::ForEachFrameSamples(
    STreeGeometryBatch& batch, bool bSpine,
    const std::function<void(const std::vector<OxaVec3>&, const std::vector<OxaVec3>&)>& fnWrite)
{
    std::vector<OxaVec3> vecSpine;
    // When the frames depend on more than the wind, the geometry is rebuilt for each one, and the
    // whole animation is run through again for each batch.
    if (!m_pGeometry->HasWindOnlyFrames())
    {
        std::vector<OxaVec3> vecMesh, vecSpineRaw;
        m_pGeometry->PrepareWindAnimation();
        while (m_pGeometry->BuildGeometry())
        {
            // Leaving early gives the writers fewer frames than announced, which ClosePc2File then
            // corrects in the header.
            if (IsCancelled())
                return;
            ReportProgress("Exporting animation");
            int nUnused = -1;
            m_pGeometry->ComputeAnimation(1, batch, &nUnused, c_afFbxAnimationParams, vecMesh);
            if (bSpine)
            {
                // The variable was passed by address to the first call, so the second one gets a
                // fresh -1.
                nUnused = -1;
                m_pGeometry->ComputeAnimation(2, batch, &nUnused, c_afFbxAnimationParams, vecSpineRaw);
            }
            MakeCacheSamples(batch, vecMesh, bSpine ? &vecSpineRaw : nullptr, vecSpine);
            fnWrite(vecMesh, vecSpine);
        }
        return;
    }

    // Wind frames depend on their wind alone, the same for every batch: the winds are stepped once per export,
    // and a batch's frames are computed a run at a time, a frame per thread, and written in order. A run is
    // long (up to 256 frames, its samples within about 64 MB), so that even a small batch of a big tree, with
    // thousands of them, gives the threads enough frames to share.
    if (!m_optWindMotions)
        m_optWindMotions = m_pGeometry->CollectWindMotions();
    const std::vector<STreeWindMotion>& vecMotions = *m_optWindMotions;
    const int64_t nAll = int64_t(vecMotions.size());
    // Raw spine points and about three samples for each make the factor 4. At 12 bytes a point,
    // 100000 mesh points without a spine take 1200000 bytes, which gives runs of 55 frames; 10000
    // points would allow 559 and are held to 256. A frame larger than the limit still gets a run
    // of one.
    const size_t nFrameBytes = sizeof(OxaVec3) * (batch.PointIndices.size() + (bSpine ? 4 * batch.Spine.size() : 0));
    const int64_t nByMemory = int64_t((size_t(64) << 20) / std::max<size_t>(nFrameBytes, 1));
    const int64_t nRun = std::clamp<int64_t>(nByMemory, 1, 256);
    std::vector<std::vector<OxaVec3>> vecMeshes, vecSpinesRaw, vecSpines;
    for (int64_t nFirst = 0; nFirst < nAll; nFirst += nRun)
    {
        if (IsCancelled())
            return;
        const int32_t nFrames = int32_t(std::min(nRun, nAll - nFirst));
        // Sized before the frames are computed, because the callback fills element f from the
        // thread that has the frame and must not grow the vector.
        vecSpines.resize(size_t(nFrames));
        m_pGeometry->ComputeWindFrames(vecMotions.data() + nFirst, nFrames, batch, bSpine, vecMeshes, vecSpinesRaw,
                                       [&](int32_t f) {
                                           MakeCacheSamples(batch, vecMeshes[size_t(f)],
                                                            bSpine ? &vecSpinesRaw[size_t(f)] : nullptr,
                                                            vecSpines[size_t(f)]);
                                       });
        // Writing waits until the run is computed and goes in frame order on the calling thread,
        // since the writers append to a file and keep their own frame count or time.
        for (int32_t f = 0; f < nFrames; ++f)
        {
            ReportProgress("Exporting animation");
            fnWrite(vecMeshes[size_t(f)], vecSpines[size_t(f)]);
        }
    }
}

void CTreeGeometryFBXExporter::WritePc2Frames(STreeGeometryBatch& batch, FbxCache* pMeshCache, FbxCache* pSpineCache)
{
    static_assert(sizeof(OxaVec3) == 12, "a PC2 point is three packed floats");
    FbxString strRelative, strAbsolute;
    pMeshCache->GetCacheFileName(strRelative, strAbsolute);
    FILE* pMeshFile = std::fopen(StagedCachePath(strAbsolute.c_str()).c_str(), "wb");
    if (pMeshFile == nullptr)
        return;
    const SExportSettings& sSettings = m_pGeometry->ExportSettings;
    // The header is written before the frames are known, so it starts from this estimate: 30
    // frames per second over 2.5 seconds announce 75.
    const float fSamples = sSettings.AnimationFPS * sSettings.AnimationLength;
    // Truncated toward zero; a product beyond int32 announces none rather than overflowing.
    const int32_t nAnnounced = std::isfinite(fSamples) && fSamples >= 0.0f && fSamples < 2147483520.0f ? int32_t(fSamples) : 0;
    WritePc2Header(pMeshFile, int32_t(batch.PointIndices.size()), nAnnounced);

    FILE* pSpineFile = nullptr;
    // Has to equal the number of spine samples from MakeCacheSamples, since a PC2 reader steps
    // through the file by this count: 5 spine points give 13.
    const int32_t nSpinePoints = batch.Spine.empty() ? 0 : int32_t(3 * batch.Spine.size() - 2);
    if (pSpineCache)
    {
        pSpineCache->GetCacheFileName(strRelative, strAbsolute);
        pSpineFile = std::fopen(StagedCachePath(strAbsolute.c_str()).c_str(), "wb");
        if (pSpineFile)
            WritePc2Header(pSpineFile, nSpinePoints, nAnnounced);
    }

    int32_t nFrames = 0;
    // Spine samples are asked for only if the spine file could be opened; otherwise the mesh cache
    // is written alone.
    ForEachFrameSamples(batch, pSpineFile != nullptr,
                        [&](const std::vector<OxaVec3>& vecMesh, const std::vector<OxaVec3>& vecSpine) {
                            std::fwrite(vecMesh.data(), sizeof(OxaVec3), vecMesh.size(), pMeshFile);
                            if (pSpineFile)
                                std::fwrite(vecSpine.data(), sizeof(OxaVec3), vecSpine.size(), pSpineFile);
                            ++nFrames;
                        });
    ClosePc2File(pMeshFile, nFrames, nAnnounced);
    ClosePc2File(pSpineFile, nFrames, nAnnounced);
}

void CTreeGeometryFBXExporter::WriteMayaCacheFrames(STreeGeometryBatch& batch, FbxCache* pMeshCache,
                                                    FbxCache* pSpineCache)
{
    // Written in the staged folder, in place and unflushed; the scene names where the files end up.
    const auto Stage = [this](FbxCache* pCache) {
        FbxString strRelative, strAbsolute;
        pCache->GetCacheFileName(strRelative, strAbsolute);
        // Copied into strings of their own because the returned function runs after these locals
        // are gone and keeps the copies.
        const std::string strRel = strRelative.c_str();
        const std::string strFinal = strAbsolute.c_str();
        pCache->SetCacheFileName(strRel.c_str(), StagedCachePath(strFinal).c_str());
        pCache->SetWriteInPlace(m_cacheFolder.IsStaged());
        return std::function<void()>([pCache, strRel, strFinal] { pCache->SetCacheFileName(strRel.c_str(), strFinal.c_str()); });
    };
    const std::function<void()> fnRestoreMesh = Stage(pMeshCache);
    std::function<void()> fnRestoreSpine = [] {};
    if (pSpineCache)
        fnRestoreSpine = Stage(pSpineCache);
    // A method of its own so that its early return, when the mesh cache cannot be opened, still
    // comes back to the two restores. Without them the scene would keep the name of a staging
    // folder that Commit renames away.
    WriteStagedMayaCacheFrames(batch, pMeshCache, pSpineCache);
    fnRestoreMesh();
    fnRestoreSpine();
}

void CTreeGeometryFBXExporter::WriteStagedMayaCacheFrames(STreeGeometryBatch& batch, FbxCache* pMeshCache,
                                                          FbxCache* pSpineCache)
{
    const SExportSettings& sSettings = m_pGeometry->ExportSettings;
    const FbxCache::EMCFileCount eFileCount =
        sSettings.FBXCacheFilePerFrame ? FbxCache::eMCOneFilePerFrame : FbxCache::eMCOneFile;
    const FbxCache::EMCBinaryFormat eBinary = sSettings.FBXCacheFormat == 0 ? FbxCache::eMCX : FbxCache::eMCC;
    const double dRate = double(sSettings.AnimationFPS);
    FbxStatus status;
    if (!pMeshCache->OpenFileForWrite(eFileCount, dRate, pMeshCache->GetName(), eBinary, FbxCache::eFloatVectorArray,
                                      nullptr, &status))
        return;
    const int nChannel = pMeshCache->GetChannelIndex(pMeshCache->GetName());
    bool bSpineOpen = false;
    int nSpineChannel = -1;
    if (pSpineCache)
    {
        bSpineOpen = pSpineCache->OpenFileForWrite(eFileCount, dRate, pSpineCache->GetName(), eBinary,
                                                   FbxCache::eFloatVectorArray, nullptr, &status);
        nSpineChannel = pSpineCache->GetChannelIndex(pSpineCache->GetName());
    }

    FbxTime time(0);
    FbxTime step;
    // One frame in the global time mode that WriteScene set: at 30 frames per second the samples
    // lie at 0, 1/30, 2/30 seconds and so on.
    step.SetTime(0, 0, 0, 1, 0, FbxTime::eDefaultMode);
    ForEachFrameSamples(
        batch, bSpineOpen, [&](const std::vector<OxaVec3>& vecMesh, const std::vector<OxaVec3>& vecSpine) {
            pMeshCache->BeginWriteAt(time);
            // The count is in vectors, not floats: 100 points pass 100, although the buffer holds
            // 300 floats.
            pMeshCache->Write(nChannel, time, reinterpret_cast<const float*>(vecMesh.data()), (unsigned int)vecMesh.size());
            pMeshCache->EndWriteAt();
            if (bSpineOpen)
            {
                pSpineCache->BeginWriteAt(time);
                pSpineCache->Write(nSpineChannel, time, reinterpret_cast<const float*>(vecSpine.data()),
                                   (unsigned int)vecSpine.size());
                pSpineCache->EndWriteAt();
            }
            // Advanced once, after both writes, so that mesh and spine samples of a frame share
            // their time.
            time += step;
        });
    pMeshCache->CloseFile();
    if (bSpineOpen)
        pSpineCache->CloseFile();
}
