#include "App.h"
#include "view/Screen.h"
#include "veskit/Internal.h"
#include <sqlite3.h>
#include <vector>
#include "controllers/Home.h"
