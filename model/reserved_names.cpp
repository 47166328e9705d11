#include "model/reserved_names.h"

#include <cstring>
#include <cwchar>
#include <vector>

#include "model/messages.h"
#include "model/text.h"

namespace {

// Thermal zoning, region, province, county, procedure.
const int32_t kReservedMessages[] = {853, 937, 938, 939, 772};

}  // namespace

int IsReservedGroupName(const char* utf8Name)
{
    if (!utf8Name) return 0;
    const std::wstring name = Utf8ToWide(utf8Name);
    // The words are looked up at each call: they follow the language of the moment.
    for (int32_t message : kReservedMessages) {
        const wchar_t* word = GetMessageRaw(message);
        if (word && *word && std::wcscmp(word, name.c_str()) == 0) return 1;
    }
    return 0;
}
