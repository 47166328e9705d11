#pragma once
// The tool ids live in base/ so that the model and the interpreter can name them too.
#include "base/tool_ids.h"
