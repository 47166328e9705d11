#pragma once
// Shared by the DXF and 3DS tests: files in memory, a scratch folder, and an outside
// program whose output the test reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/list.h"
#include "model/element_kind.h"

// The source tree's test folder, found from the data folder the build passes.
inline std::string ExchangeTestSource(const char* name) { return std::string(OKF_TEST_DATA) + "/../model/io/" + name; }

// A temporary file holding the bytes, read from its start; the caller closes it.
inline FILE* ExchangeOpenBytes(const std::string& bytes)
{
    FILE* f = std::tmpfile();
    if (!f) return nullptr;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// A fresh folder under /tmp, removed with what it holds by the destructor.
struct ScratchFolder {
    std::string path;
    ScratchFolder()
    {
        char pattern[] = "/tmp/okf-exchange-XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~ScratchFolder()
    {
        if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
    }
};

// Runs a command and returns its standard output; fails the test when it does not exit 0.
inline std::string ExchangeRun(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return out;
    }
    char buffer[512];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command << "\n" << out;
    return out;
}

// The records an import made and the caller did not take.
struct MadeList {
    List* list = ListCreate(nullptr, nullptr);
    void (*destroy)(void*) = ElementDestroy;
    ~MadeList()
    {
        for (ListNode* n = list->head; n; n = n->next) destroy(n->item);
        ListDestroy(&list);
    }
    template <typename T>
    std::vector<T*> OfKind(uint32_t kind) const
    {
        std::vector<T*> found;
        for (ListNode* n = list->head; n; n = n->next) {
            const ElementKindDescriptor* d = ElementDescriptorFor(n->item);
            if (d && d->kind == kind) found.push_back(static_cast<T*>(n->item));
        }
        return found;
    }
};
