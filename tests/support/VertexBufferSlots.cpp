#include "VertexBufferSlots.h"

#include "generators/Generator.h"

void EmptyVertexBufferSlots(CGenerator& generator)
{
    if (generator.m_vecVertexBuffers.empty())
        generator.m_vecVertexBuffers.resize(1);
    for (auto& vecSlots : generator.m_vecVertexBuffers)
        vecSlots.clear();
}
