#include "widgets/ViewPreferences.h"

int g_nSelectionStyle = 0;
