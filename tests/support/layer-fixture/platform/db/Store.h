#pragma once
#include <sqlite3.h>
#include "platform/security/Key.h"
