#include "platform/system/Host.h"
#include <fcntl.h>
#include "veskit/Internal.h"
