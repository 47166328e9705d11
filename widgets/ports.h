#pragma once
// What one window asks of another it does not own, gathered in one record. Each port
// has a harmless default until its provider is there to answer.
#include <cstdint>

struct InterfacePorts {
    // Whether the group page shows column k (the field k + 1); no column counts as
    // selected while no group page is open.
    int32_t (*groupColumnSelected)(int32_t column);
};

extern InterfacePorts g_ports;
