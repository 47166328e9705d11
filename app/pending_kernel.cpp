// Stand-ins for kernel modules that have not landed yet (see pending_kernel.h): the
// smallest bodies that let the program run.
#include "app/pending_kernel.h"
