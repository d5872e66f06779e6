#pragma once
#include "veskit/QZSandboxSDK.h"
