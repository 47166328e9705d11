#include "model/model_ports.h"

ModelPorts g_modelPorts = {nullptr, nullptr, nullptr, nullptr, nullptr};
int32_t g_maquetteUserProcedures = 0;
int32_t g_maquettePartVariables = 0;
