#pragma once
// The kernel entry points that the application shell calls but that the kernel does not
// provide yet. Each stands in until its module lands; the stand-in bodies are in
// pending_kernel.cpp. The kernel headers that the shell needs besides are included here.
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
#include "tools/creation_tools.h"

