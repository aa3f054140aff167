// The fakes are header-only; this file keeps the support library a valid target.
#include "Fakes.h"
