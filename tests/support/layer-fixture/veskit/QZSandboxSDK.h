#pragma once
#include "platform/foundation/Text.h"
