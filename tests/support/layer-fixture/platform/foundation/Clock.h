#pragma once
#include "platform/foundation/Text.h"
#include "platform/dispatch/Queue.h"
