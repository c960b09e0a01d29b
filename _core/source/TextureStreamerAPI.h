#pragma once
// CTextureStreamerAPI: the interface of the background texture loader through which the asset library requests
// the packed textures of its materials. The tree window makes the loader and hands it to its model's library,
// which owns it from then on and deletes it through this interface.

struct STextureRequest;

class CTextureStreamerAPI
{
    public:
        virtual ~CTextureStreamerAPI();

        // Makes the request's texture: loads or generates both maps, brings them to one power-of-two size within
        // MaxResolution, packs them into BGRA bytes, measures alpha and appends the smaller levels. Works on the
        // request alone (loads of different requests may run at once); no message is printed, a map that cannot
        // be read sets its part's Failed and the texture is still made.
        static void ActualLoad(STextureRequest& request);
        // Hands out a finished request; false when none is waiting (the loader hands out none yet).
        static bool FetchResult(STextureRequest*& pRequest);
};
