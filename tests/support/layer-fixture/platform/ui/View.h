#pragma once
#include <cairo.h>
#include "platform/db/Store.h"
#include "platform/net/Http.h"
