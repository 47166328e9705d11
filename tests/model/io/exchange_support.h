#pragma once
// Files and outside programs for the exchange tests.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

inline std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void Spill(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A 256-byte attribute or field text, as the group module keeps them.
inline char* Text(const char* s)
{
    char* t = static_cast<char*>(std::calloc(256, 1));
    std::strncpy(t, s, 255);
    return t;
}

inline std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Runs a command and returns what it printed (stdout and stderr) with its exit status.
inline std::string RunCommand(const std::string& command, int* status)
{
    std::string out;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        *status = -1;
        return out;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    *status = pclose(pipe);
    return out;
}

