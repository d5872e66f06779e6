#pragma once
#include "veskit/QZSandboxSDK.h"
#include "platform/system/Host.h"
