#include "tree_window/3d_display_system/DemoCamera.h"

CDemoCamera::CDemoCamera()
{
    SetName("Demo camera");
    CreateTransformProperties(true, true);
}

SGuid CDemoCamera::GetClassGuid() const
{
    // The perspective camera's identifier: both are cameras to the model file.
    return SGuid::FromHalves(0x407A9231176F12DEull, 0x9C9BCA86A46BCDAEull);
}
