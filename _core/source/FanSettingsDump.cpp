// The wind settings dump of the wind object.
#include "Fan.h"

void CFan::InternalUse()
{
    // Nothing yet: the dump is not written.
}
