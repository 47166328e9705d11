#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/element_kind.h"
#include "model/lamp.h"
#include "model/opening.h"
#include "model/space.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"
#include "tools/journal.h"

namespace {

// The field the test handler writes; the property tools name theirs by their type.
const char* s_field = nullptr;
void WriteField(Transaction* t) { PropertyEditWrite(t, s_field); }

constexpr int32_t kEditType = 104;

class PropertyEditTest : public ModelTest {
protected:
    FakeServices services;

    void SetUp() override
    {
        ModelTest::SetUp();
        JournalInstall();
        g_undoHandlers[kEditType] = WriteField;
    }
    void TearDown() override
    {
        ModelTest::TearDown();
        TransactionTypesReset();
    }

    // Records an edit of `field` on `elements` from the template, pushes and applies it;
    // null when nothing differed.
    Transaction* Edit(List* elements, const void* source, const char* field)
    {
        s_field = field;
        Transaction* t = TransactionCreate();
        t->type = kEditType;
        if (!PropertyEditRecord(t, elements, source, field)) {
            TransactionDestroy(&t);
            return nullptr;
        }
        JournalPush(t);
        ApplyTransaction();
        return t;
    }
};

// Each case makes two records of one kind and a template; the first record already holds
// the template's value, so only the second is edited.
struct Case {
    uint32_t kind;
    const char* field;
    void (*set)(void* record, int32_t which);  // 0 the template's value, 1 another
};

void SetDouble(void* r, const char* field, double v)
{
    const ElementFieldDescriptor* f = ElementFieldNamed(ElementDescriptorFor(r), field);
    *static_cast<double*>(f->slot(r)) = v;
}

const Case kCases[] = {
    {KIND_WALL, "height", [](void* r, int32_t which) { SetDouble(r, "height", which ? 2.25 : 3.5); }},
    {KIND_LAMP, "position.z", [](void* r, int32_t which) { SetDouble(r, "position.z", which ? 1.0 : 4.0); }},
    {KIND_OPENING, "style", [](void* r, int32_t which) { static_cast<OpeningRecord*>(r)->style = which ? 0 : 2; }},
    {KIND_SPACE, "name",
     [](void* r, int32_t which) { std::strcpy(static_cast<SpaceRecord*>(r)->name, which ? "Hall" : "Office"); }},
};

TEST_F(PropertyEditTest, EditThroughTheDescriptorUndoesAndRedoes)
{
    for (const Case& c : kCases) {
        const ElementKindDescriptor* kind = ElementDescriptorOf(c.kind);
        const ElementFieldDescriptor* field = ElementFieldNamed(kind, c.field);
        ASSERT_NE(field, nullptr) << kind->name << "." << c.field;
        SCOPED_TRACE(std::string(kind->name) + "." + c.field);
        void* source = kind->create();
        void* same = kind->create();
        void* other = kind->create();
        c.set(source, 0);
        c.set(same, 0);
        c.set(other, 1);
        std::vector<char> was(field->size), now(field->size);
        ElementFieldRead(other, field, was.data());

        List* elements = ListCreate(ListComparePointer, nullptr);
        ListAppend(elements, same);
        ListAppend(elements, other);
        Transaction* t = Edit(elements, source, c.field);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->objects->count, 2u);  // one pair: the record that differed
        EXPECT_EQ(ListItemAt(t->objects, 1), other);
        // The template changes later; redo writes what was recorded.
        c.set(source, 1);
        for (int round = 0; round < 2; round++) {
            ElementFieldRead(other, field, now.data());
            EXPECT_TRUE(ElementFieldEquals(field, now.data(), field->slot(same)));
            UndoTransaction();
            ElementFieldRead(other, field, now.data());
            EXPECT_TRUE(ElementFieldEquals(field, now.data(), was.data()));
            ApplyTransaction();
        }
        // Nothing left to change: no pair, no transaction.
        c.set(source, 0);
        EXPECT_EQ(Edit(elements, source, c.field), nullptr);

        ListDestroy(&elements);
        // The journal goes before its records: its cells are its own, the records are not.
        ListClear(g_document->journal);
        for (void* r : {source, same, other}) ElementDestroy(r);
    }
}

TEST_F(PropertyEditTest, KindsWithoutTheFieldArePassedOver)
{
    WallRecord* wall = AddWall(0, 0, 4, 0);
    wall->height = 2;
    LampRecord* lamp = LampCopy(g_document->lampTemplate);
    List* elements = ListCreate(ListComparePointer, nullptr);
    ListAppend(elements, lamp);
    ListAppend(elements, wall);
    g_document->wallTemplate->height = 3;
    Transaction* t = Edit(elements, g_document->wallTemplate, "height");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->objects->count, 2u);
    EXPECT_EQ(wall->height, 3);
    UndoTransaction();
    EXPECT_EQ(wall->height, 2);
    ListDestroy(&elements);
    LampDestroy(&lamp);
}

}  // namespace
