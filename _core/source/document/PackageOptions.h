#pragma once
// SPackageOptions: how a model save treats the files its assets name. A plain save stores their paths relative
// to the model's folder; a package save also collects the files beside the saved model (under "Assets/" when
// they lie outside the tree's folder), optionally scaled down and converted to another image format.
#include <cstdint>
#include <string>

struct SPackageOptions
{
        // Non-zero: the save writes the engine form of an export (every mesh embedded, the engine element naming
        // the export's texture format), a file beside the export that leaves the document's own file alone.
        int32_t EngineFileMode = 0;
        bool EmbedMeshes = false;    // write every mesh with its geometry into the model file
        bool CollectAssets = false;  // copy the asset files beside the saved model
        bool Compress = false;       // pack the saved model and its files into a package file
        bool BakeTextures = false;   // the material maps were baked into "Baked/"; such paths are not collected
        bool KeepSubfolders = true;  // files inside the tree's folder keep their place below it
        std::string SourceFolder;    // the tree file's folder before the save, ending with a separator
        bool ClampTextures = false;  // scale collected images down to ClampSize
        int32_t ClampSize = 1024;    // largest width and height of a collected image
        bool ConvertTextures = false; // save collected images in TextureFormat
        std::string TextureFormat = "PNG"; // the file extension of converted images
};
