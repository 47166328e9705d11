#include "widgets/ports.h"

InterfacePorts g_ports = {
    [](int32_t) { return 0; },
};
