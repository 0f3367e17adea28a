// The shared fixtures of the tests; most live in their headers.
#include "tests/support/ManualClockTest.h"
