#pragma once
// Fixture of the layer check: allowed lines, and one violation of each rule.
#include <unicode/unistr.h>
#include <unistd.h>
