// Drawing of the anchor marker in the current GL context.
#include <GL/glew.h>

#include "nodes/LeafRoutines/AnchorCross.h"
#include "oxacommon/OxaVector.h"

void DrawAnchorCross(const OxaVec3& vecPoint, float h)
{
    glBegin(GL_LINES);
    for (const OxaVec3& vecAxis : {OxaVec3::AxisX, OxaVec3::AxisY, OxaVec3::AxisZ})
    {
        const OxaVec3 a = vecPoint - vecAxis * h;
        const OxaVec3 b = vecPoint + vecAxis * h;
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(b.x, b.y, b.z);
    }
    glEnd();
}
