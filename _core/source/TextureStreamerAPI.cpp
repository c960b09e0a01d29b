#include "TextureStreamerAPI.h"

CTextureStreamerAPI::~CTextureStreamerAPI() = default;
