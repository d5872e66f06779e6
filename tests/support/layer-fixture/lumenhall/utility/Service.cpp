#include "platform/ui/View.h"
#include "view/Screen.h"
