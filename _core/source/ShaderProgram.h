#pragma once
// SShaderProgram: what a caller keeps of one render-mode shader program, the GL program name and the location
// of its constant-block uniform "CB". The first record made in a process reads the program-binary cache.
#include <cstdint>

struct SShaderProgram
{
        // An empty record {0, -1}.
        SShaderProgram();

        uint32_t m_uiProgram = 0;   // 0: no program
        int32_t m_nCBLocation = -1; // -1: no "CB" uniform
};
