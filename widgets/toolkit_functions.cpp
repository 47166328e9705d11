#include "widgets/toolkit_functions.h"

#include <dlfcn.h>

void* ToolkitSymbol(const char* name) { return name ? dlsym(RTLD_DEFAULT, name) : nullptr; }
