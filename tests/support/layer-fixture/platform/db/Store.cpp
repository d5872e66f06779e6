#include "platform/db/Store.h"
#include "platform/net/Http.h"
