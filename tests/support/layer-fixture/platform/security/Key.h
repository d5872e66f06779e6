#pragma once
#include <openssl/evp.h>
#include "platform/dispatch/Queue.h"
