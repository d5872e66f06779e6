#include <mbedtls/aes.h>
#include "veskit/Internal.h"
