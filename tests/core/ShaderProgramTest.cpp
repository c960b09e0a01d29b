#include "render/ShaderProgram.h"
#include "render/ShaderCache.h"

#include <gtest/gtest.h>

TEST(ShaderProgram, RecordsStartEmptyAndLoadingEmptiesThem)
{
    SShaderProgram program;
    EXPECT_EQ(program.m_uiProgram, 0u);
    EXPECT_EQ(program.m_nCBLocation, -1);

    program.m_uiProgram = 12;
    program.m_nCBLocation = 3;
    LoadShaderCache(program);
    EXPECT_EQ(program.m_uiProgram, 0u);
    EXPECT_EQ(program.m_nCBLocation, -1);
}
