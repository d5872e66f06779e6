#pragma once
#include "platform/ui/View.h"
