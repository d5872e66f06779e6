#pragma once
#include <curl/curl.h>
#include "platform/security/Key.h"
