#pragma once
// CTextureStreamerAPI: the interface of the background texture loader through which the asset library requests
// the packed textures of its materials. The tree window makes the loader and hands it to its model's library,
// which owns it from then on and deletes it through this interface.

class CTextureStreamerAPI
{
    public:
        virtual ~CTextureStreamerAPI();
};
