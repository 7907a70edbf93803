// The core is headers only; this file gives its library an object.
#include "core/current_line.h"
#include "core/fault_reporter.h"
#include "core/numeric.h"
#include "core/pass_control.h"
#include "core/settings.h"
