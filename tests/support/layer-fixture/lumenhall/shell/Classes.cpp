#include "controllers/Home.h"
