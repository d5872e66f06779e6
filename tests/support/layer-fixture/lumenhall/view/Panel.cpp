#include "view/Screen.h"
#include "shell/Panels.h"
