#pragma once
// CTextureStreamerAPI: the interface of the background texture loader through which the asset library requests
// the packed textures of its materials. The tree window makes the loader and hands it to its model's library,
// which owns it from then on and deletes it through this interface.
#include "render/TextureMapPictures.h"

#include <cstdint>

struct STextureRequest;

class CTextureStreamerAPI
{
    public:
        virtual ~CTextureStreamerAPI();

        // Makes the request's texture: loads or generates both maps, brings them to one power-of-two size within
        // MaxResolution, packs them into BGRA bytes, measures alpha and appends the smaller levels. Works on the
        // request alone (loads of different requests may run at once); no message is printed, a map that cannot
        // be read sets its part's Failed and the texture is still made. With pHeld, a map file whose picture it
        // holds is taken from there instead of being read.
        static void ActualLoad(STextureRequest& request, const HeldPictureLookup* pHeld = nullptr);

        // Hands a request to the loader. Immediate: loaded at once on the calling thread. Otherwise a loader with
        // a thread of its own loads it in the background and leaves a placeholder in the request meanwhile. This
        // base has no thread and loads every request at once.
        virtual void Load(STextureRequest& request, bool bImmediate);
        // Moves the oldest request finished in the background, its pixels with it, into the caller's request;
        // false when none is waiting (this base never has one).
        virtual bool FetchResult(STextureRequest& request);

        // The colour of the placeholder a packed texture shows until its pictures have loaded (0xAARRGGBB): half
        // alpha white for texture 5 (the height), the flat normal for texture 1, white for the others.
        static uint32_t GetPlaceholderColor(int32_t nTextureIndex);
        // Replaces the request's pixels by a 16 x 16 picture of one colour (0xAARRGGBB), a single level.
        static void FillSolidPixels(STextureRequest& request, uint32_t uiColor);
};
