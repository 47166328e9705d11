#pragma once
// The thermal performance report: a fixed form of labels and headings in the interface
// language, the same for every document.
#include <string>

std::wstring ThermalPerformanceReport();
