#pragma once
#include "view/Screen.h"
