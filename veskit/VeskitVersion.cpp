/*
 * Defines the framework's exported C version symbols, a number and a string.
 */
#include "veskit/VeskitVersion.h"

extern "C" {
const double VeskitVersionNumber = 1.0;
const unsigned char VeskitVersionString[] = "@(#)PROGRAM:Veskit  PROJECT:Veskit-1\n";
}
