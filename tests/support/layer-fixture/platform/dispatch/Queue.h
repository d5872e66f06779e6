#pragma once
#include <thread>
#include "platform/foundation/Text.h"
