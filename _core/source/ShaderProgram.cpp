#include "ShaderProgram.h"

#include "ShaderCache.h"

SShaderProgram::SShaderProgram()
{
    LoadShaderCache(*this);
}
