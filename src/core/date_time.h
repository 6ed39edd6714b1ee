// The DOS date and time as the records that carry them see them (the saved date of a data or
// settings file, the printer's header): the platform clock's civil time, named here so that
// the byte codecs, which sit above core only, can use it.
#pragma once

#include "platform/clock.h"
