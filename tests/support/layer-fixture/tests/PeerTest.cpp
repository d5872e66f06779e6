#include <sqlite3.h>
#include <fcntl.h>
#include "veskit/Internal.h"
