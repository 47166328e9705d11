#pragma once
// The kernel entry points that the application shell calls but that the kernel does not
// provide yet: the part tool's current library position. It stands in until its module
// lands; the stand-in body is in pending_kernel.cpp. The kernel headers that the shell
// needs besides are included here.
#include <cstdint>
#include <cwchar>

#include "geometry/solar.h"
#include "geometry/vector.h"
#include "model/element.h"
#include "base/list.h"

#include "model/document.h"
#include "model/io/project_file.h"
#include "model/maquette.h"
#include "model/part.h"
#include "model/pending.h"
#include "model/selection.h"
#include "model/settings.h"
#include "script/script_runner.h"

// The position in g_parts of the part that the part tool places.
extern int32_t g_currentPart;
