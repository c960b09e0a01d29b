// Stand-in for the cut-out editor's entry of the mesh pane, so that the material pane's "Edit..." links while the
// mesh pane is built elsewhere: it records nothing and opens nothing. It goes when the mesh pane's own arrives.
#include "asset_panes/AssetMeshPane.h"

void CAssetMeshPane::EditCutout(int)
{
}
