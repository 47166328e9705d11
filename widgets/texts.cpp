#include "widgets/texts.h"

#include "model/messages.h"

wxString MessageText(int32_t index)
{
    const wchar_t* text = GetMessageRaw(index);
    return text ? wxString(text) : wxString();
}
