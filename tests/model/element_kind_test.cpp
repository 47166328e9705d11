#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "model/element.h"
#include "model/element_kind.h"
#include "tests/model/model_fixture.h"

namespace {

constexpr uint32_t kEveryKind[ELEMENT_KIND_COUNT] = {
    KIND_ANCHOR, KIND_BEAM,   KIND_CAMERA, KIND_POST,   KIND_DEPENDENCY, KIND_DIMENSION, KIND_ELEVATION, KIND_FLOOR,
    KIND_LEGEND, KIND_LAMP,   KIND_OPENING, KIND_PART,  KIND_CURVE,      KIND_RASTER,    KIND_SYMBOL,    KIND_SKILL,
    KIND_SLAB,   KIND_SPACE,  KIND_TASK,   KIND_TEXT,   KIND_VIEW,       KIND_WALL,
};

// A record of the kind made through its descriptor, destroyed through it.
struct Fresh {
    const ElementKindDescriptor* kind;
    void* record;
    explicit Fresh(const ElementKindDescriptor* k) : kind(k), record(k->create()) {}
    ~Fresh() { ElementDestroy(record); }
};

TEST(ElementKindTable, EveryKindBitHasExactlyOneDescriptor)
{
    std::set<const ElementKindDescriptor*> seen;
    std::set<std::string> names;
    for (uint32_t bit : kEveryKind) {
        const ElementKindDescriptor* d = ElementDescriptorOf(bit);
        ASSERT_NE(d, nullptr) << std::hex << bit;
        EXPECT_EQ(d->kind, bit);
        EXPECT_TRUE(seen.insert(d).second) << d->name;
        EXPECT_TRUE(names.insert(d->name).second) << d->name;
        EXPECT_GT(d->message, 0) << d->name;
        EXPECT_NE(d->create, nullptr) << d->name;
        EXPECT_NE(d->destroy, nullptr) << d->name;
        // Linking and unlinking come as a pair.
        EXPECT_EQ(d->link == nullptr, d->unlink == nullptr) << d->name;
        EXPECT_EQ(d->draw, nullptr) << d->name;
    }
    for (int32_t i = 0; i < ELEMENT_KIND_COUNT; i++) EXPECT_EQ(ElementKindDescriptors()[i], ElementDescriptorOf(kEveryKind[i]));
    for (uint32_t other : {0u, KIND_WALL | KIND_BEAM, 0x400000u, 0x80000000u})
        EXPECT_EQ(ElementDescriptorOf(other), nullptr) << std::hex << other;
    EXPECT_EQ(ElementDescriptorFor(nullptr), nullptr);
}

TEST(ElementKindTable, FieldsAreTypedSizedAndApart)
{
    for (const ElementKindDescriptor* const* d = ElementKindDescriptors(); d != ElementKindDescriptors() + ELEMENT_KIND_COUNT;
         d++) {
        const ElementKindDescriptor* kind = *d;
        Fresh fresh(kind);
        ASSERT_NE(fresh.record, nullptr) << kind->name;
        EXPECT_EQ(static_cast<ElementHeader*>(fresh.record)->kind, kind->kind);
        EXPECT_EQ(ElementDescriptorFor(fresh.record), kind);
        std::set<int32_t> roles;
        for (int32_t i = 0; i < kind->fieldCount; i++) {
            const ElementFieldDescriptor& f = kind->fields[i];
            SCOPED_TRACE(std::string(kind->name) + "." + f.name);
            const uint32_t expected[] = {sizeof(int32_t), sizeof(double), sizeof(Vec4), 0, sizeof(void*)};
            if (f.type == FIELD_TEXT) {
                EXPECT_GT(f.size, 1u);
            } else {
                EXPECT_EQ(f.size, expected[f.type]);
            }
            if (f.role != ROLE_NONE) {
                EXPECT_TRUE(roles.insert(f.role).second);
            }
            EXPECT_EQ(ElementFieldNamed(kind, f.name), &f);
            // The header is not a field; fields never overlap but for a coordinate of its point.
            char* at = static_cast<char*>(f.slot(fresh.record));
            EXPECT_GE(at, static_cast<char*>(fresh.record) + sizeof(ElementHeader));
            for (int32_t j = 0; j < i; j++) {
                const ElementFieldDescriptor& g = kind->fields[j];
                char* other = static_cast<char*>(g.slot(fresh.record));
                const bool apart = at + f.size <= other || other + g.size <= at;
                const std::string prefix = std::string(g.name) + ".";
                EXPECT_TRUE(apart || std::strncmp(f.name, prefix.c_str(), prefix.size()) == 0) << g.name;
            }
        }
    }
}

// A value of the field's type that no fresh record holds, distinct per field.
std::vector<char> Sample(const ElementFieldDescriptor& f, int32_t k, void* reference)
{
    std::vector<char> value(f.size, 0);
    switch (f.type) {
    case FIELD_INT: {
        int32_t v = f.range.bounded ? static_cast<int32_t>(f.range.maximum) - (k % 2) : 1000 + k;
        std::memcpy(value.data(), &v, sizeof v);
        break;
    }
    case FIELD_DOUBLE: {
        double v = 17.25 + k;
        std::memcpy(value.data(), &v, sizeof v);
        break;
    }
    case FIELD_POINT: {
        Vec4 v = Vec4Make(k + 0.5, -k, 3 * k, 1);
        std::memcpy(value.data(), &v, sizeof v);
        break;
    }
    case FIELD_TEXT:
        std::snprintf(value.data(), value.size(), "%s #%d", f.name, k);
        break;
    case FIELD_REFERENCE:
        std::memcpy(value.data(), &reference, sizeof reference);
        break;
    }
    return value;
}

TEST(ElementKindTable, EveryFieldReadsBackWhatWasWritten)
{
    char stand_in[64];  // a referenced record the fresh record must not follow
    for (int32_t n = 0; n < ELEMENT_KIND_COUNT; n++) {
        const ElementKindDescriptor* kind = ElementKindDescriptors()[n];
        Fresh fresh(kind);
        for (int32_t i = 0; i < kind->fieldCount; i++) {
            const ElementFieldDescriptor& f = kind->fields[i];
            SCOPED_TRACE(std::string(kind->name) + "." + f.name);
            std::vector<char> before(f.size), after(f.size);
            ElementFieldRead(fresh.record, &f, before.data());
            const std::vector<char> value = Sample(f, i, stand_in + i);
            EXPECT_FALSE(ElementFieldEquals(&f, before.data(), value.data()));
            ElementFieldWrite(fresh.record, &f, value.data());
            ElementFieldRead(fresh.record, &f, after.data());
            EXPECT_TRUE(ElementFieldEquals(&f, after.data(), value.data()));
            // Put it back: destroying follows the references a record holds.
            ElementFieldWrite(fresh.record, &f, before.data());
        }
    }
}

TEST(ElementKindTable, TextsStayTerminatedAndNaNNeverEquals)
{
    const ElementFieldDescriptor* name = ElementFieldNamed(&kSpaceDescriptor, "name");
    ASSERT_NE(name, nullptr);
    Fresh space(&kSpaceDescriptor);
    std::vector<char> full(name->size, 'x');
    ElementFieldWrite(space.record, name, full.data());
    EXPECT_EQ(std::strlen(static_cast<char*>(name->slot(space.record))), name->size - 1);

    const ElementFieldDescriptor* height = ElementFieldNamed(&kWallDescriptor, "height");
    const double nan = NAN;
    EXPECT_FALSE(ElementFieldEquals(height, &nan, &nan));
}

// Which kinds the shared accessors reach, as the element header's accessors list them.
struct RoleCase {
    ElementFieldRole role;
    uint32_t kinds;
};
const RoleCase kRoles[] = {
    {ROLE_TASK, KIND_BEAM | KIND_POST | KIND_OPENING | KIND_PART | KIND_CURVE | KIND_SYMBOL | KIND_SKILL | KIND_SLAB |
                    KIND_SPACE | KIND_TEXT | KIND_WALL},
    {ROLE_FLOOR, KIND_BEAM | KIND_POST | KIND_PART | KIND_CURVE | KIND_SYMBOL | KIND_SLAB | KIND_TEXT | KIND_WALL |
                     KIND_DIMENSION | KIND_LEGEND | KIND_RASTER},
    {ROLE_COMPOSITE, KIND_BEAM | KIND_POST | KIND_SLAB | KIND_WALL},
    {ROLE_FRAME, KIND_OPENING},
    {ROLE_GLAZING, KIND_OPENING},
    {ROLE_WIDTH, KIND_CURVE | KIND_SLAB},
    {ROLE_SMOOTH, KIND_CURVE | KIND_SLAB},
    {ROLE_COLOUR, KIND_CURVE | KIND_SLAB | KIND_TEXT},
    {ROLE_FLOOD, KIND_LAMP | KIND_SYMBOL | KIND_SLAB | KIND_SPACE},
    {ROLE_STIPPLE, KIND_CURVE | KIND_SLAB},
};

TEST(ElementKindTable, SharedFieldsBelongToTheKindsThatHaveThem)
{
    for (const RoleCase& c : kRoles) {
        uint32_t kinds = 0;
        for (int32_t n = 0; n < ELEMENT_KIND_COUNT; n++)
            if (ElementFieldWithRole(ElementKindDescriptors()[n], c.role)) kinds |= ElementKindDescriptors()[n]->kind;
        EXPECT_EQ(kinds, c.kinds) << "role " << c.role;
    }
}

// The style accessors over every kind: the kinds that have the field keep what is set,
// the others answer 0 and keep nothing.
TEST(ElementKindTable, StyleAccessorsReachTheirKindsOnly)
{
    struct Accessor {
        ElementFieldRole role;
        void (*set)(void*, int32_t);
        int32_t (*get)(const void*);
    };
    const Accessor accessors[] = {
        {ROLE_WIDTH, ElementSetWidth, ElementGetWidth},       {ROLE_SMOOTH, ElementSetSmooth, ElementGetSmooth},
        {ROLE_COLOUR, ElementSetColour, ElementGetColour},    {ROLE_FLOOD, ElementSetFlood, ElementGetFlood},
        {ROLE_STIPPLE, ElementSetStipple, ElementGetStipple},
    };
    for (const Accessor& a : accessors) {
        uint32_t kinds = 0;
        for (const RoleCase& c : kRoles)
            if (c.role == a.role) kinds = c.kinds;
        for (uint32_t bit : kEveryKind) {
            Fresh fresh(ElementDescriptorOf(bit));
            a.set(fresh.record, 123);
            EXPECT_EQ(a.get(fresh.record), (kinds & bit) ? 123 : 0) << fresh.kind->name << " role " << a.role;
        }
    }
}

TEST_F(ModelTest, CopyAndDestroyThroughTheDescriptorOfEveryKind)
{
    for (uint32_t bit : kEveryKind) {
        const ElementKindDescriptor* kind = ElementDescriptorOf(bit);
        SCOPED_TRACE(kind->name);
        Fresh fresh(kind);
        void* copy = ElementCopy(fresh.record);
        if (!kind->copy) {
            EXPECT_EQ(copy, nullptr);
            continue;
        }
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, fresh.record);
        EXPECT_EQ(ElementKindOf(copy), static_cast<int32_t>(bit));
        EXPECT_GE(static_cast<ElementHeader*>(copy)->id, 0);  // a copy takes an id
        for (int32_t i = 0; i < kind->fieldCount; i++) {
            const ElementFieldDescriptor& f = kind->fields[i];
            EXPECT_TRUE(ElementFieldEquals(&f, f.slot(copy), f.slot(fresh.record))) << f.name;
        }
        ElementDestroy(copy);
    }
}

TEST_F(ModelTest, LinkAndUnlinkThroughTheDescriptor)
{
    struct Case {
        uint32_t kind;
        List* list;
    };
    const Case cases[] = {
        {KIND_CAMERA, g_document->cameras}, {KIND_ELEVATION, g_document->elevations}, {KIND_LAMP, g_document->lamps},
        {KIND_VIEW, g_document->views},
    };
    for (const Case& c : cases) {
        const ElementKindDescriptor* kind = ElementDescriptorOf(c.kind);
        SCOPED_TRACE(kind->name);
        const uint32_t before = c.list->count;
        void* record = kind->create();
        static_cast<ElementHeader*>(record)->group = group;
        ElementLink(record);
        EXPECT_EQ(c.list->count, before + 1);
        EXPECT_EQ(c.list->tail->item, record);
        ElementUnlink(record);
        EXPECT_EQ(c.list->count, before);
        ElementDestroy(record);
    }
}

}  // namespace
