#include "veskit/Internal.h"
#include "platform/system/Host.h"
#include <mbedtls/aes.h>
#include <fcntl.h>
#include "lumenhall/App.h"
