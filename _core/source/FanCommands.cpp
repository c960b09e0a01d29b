// The wind commands of the wind object.
#include "Fan.h"

void CFan::ResetToDefaults()
{
    // Nothing yet: the properties keep the values they were created with.
}
