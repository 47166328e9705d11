#include "model/text_element.h"

#include <cstdlib>
#include <cstring>

#include "model/element_kind.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/task.h"

TextRecord* TextCreate()
{
    TextRecord* t = static_cast<TextRecord*>(std::calloc(1, sizeof(TextRecord)));
    if (!t) return nullptr;
    if (!ElementHeaderCreate(t, KIND_TEXT)) {
        TextDestroy(&t);
        return nullptr;
    }
    TextInit(t);
    return t;
}

void TextDestroy(TextRecord** text)
{
    TextRecord* t = *text;
    if (!t) return;
    ElementHeaderDestroy(t);
    std::free(t);
    *text = nullptr;
}

void TextInit(TextRecord* text)
{
    text->selected = 0;
    text->group = nullptr;
    text->task = nullptr;
    text->floor = nullptr;
    text->position = Vec4Make(0, 0, 0, 1);
    text->colour = 1;
    text->height = 0.5;
    text->angle = 0.0;
    std::memset(text->text, 0, sizeof text->text);
    std::strcpy(text->text, "-");
    text->aspect = 1.0;
}

TextRecord* TextCopy(const TextRecord* text)
{
    TextRecord* copy = TextCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, text)) {
        TextDestroy(&copy);
        return nullptr;
    }
    copy->task = text->task;
    copy->floor = text->floor;
    copy->position = text->position;
    copy->colour = text->colour;
    copy->height = text->height;
    copy->angle = text->angle;
    // A source whose field lost its terminator must not run the copy past its end.
    std::memcpy(copy->text, text->text, sizeof copy->text);
    copy->text[TEXT_ELEMENT_SIZE - 1] = '\0';
    copy->aspect = text->aspect;
    return copy;
}

void TextLink(TextRecord* text)
{
    ListAppend(text->group->members, text);
    ListAppend(text->task->elements, text);
    ListAppend(text->floor->texts, text);
}

void TextUnlink(TextRecord* text)
{
    ListRemoveItemFromTail(text->group->members, text);
    ListRemoveItemFromTail(text->task->elements, text);
    ListRemoveItemFromTail(text->floor->texts, text);
}

namespace {

// Texts give their zone's name but never take its thermal resistance.
bool TextInZone(const RegionRecord* zone, const void* element, bool forName)
{
    return forName && element_kind::ZoneHoldsCentre(zone, element, forName);
}

// The aspect is the plan view's measure of the drawn words, not a field.
constexpr ElementFieldDescriptor kTextFields[] = {
    {ELEMENT_FIELD(TextRecord, task), 343, -1, ROLE_TASK, element_kind::kAny},
    {ELEMENT_FIELD(TextRecord, floor), -1, -1, ROLE_FLOOR, element_kind::kAny},
    {ELEMENT_FIELD(TextRecord, position), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(TextRecord, colour), -1, -1, ROLE_COLOUR, element_kind::kColour},
    {ELEMENT_FIELD(TextRecord, height), 713, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(TextRecord, angle), 631, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(TextRecord, text), 840, -1, ROLE_NONE, element_kind::kAny},
};

}  // namespace

const ElementKindDescriptor kTextDescriptor = {
    KIND_TEXT, "text", 371, ELEMENT_LIFE(TextRecord, Text),
    element_kind::PointCentre<TextRecord, &TextRecord::position>,
    TextInZone,
    kTextFields, element_kind::CountOf(kTextFields), nullptr,
    element_kind::TransformPoint<TextRecord, &TextRecord::position>, element_kind::MirrorPoint<TextRecord, &TextRecord::position>, nullptr,
    nullptr, nullptr,
};
