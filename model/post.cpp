#include "model/post.h"

#include <cmath>
#include <cstdlib>

#include "model/beam.h"
#include "model/beam_analysis.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/task.h"

namespace {

// Levels are sums of typed heights: 5.6 + 2.8 is not 8.4 in binary, so a post that
// reaches the floor above does so within a micrometre, not exactly; so do positions that
// went through arithmetic.
constexpr double LEVEL_TOLERANCE = 1e-6;

}  // namespace

PostRecord* PostCreate()
{
    PostRecord* p = static_cast<PostRecord*>(std::calloc(1, sizeof(PostRecord)));
    if (!p) return nullptr;
    if (!ElementHeaderCreate(p, KIND_POST)) {
        PostDestroy(&p);
        return nullptr;
    }
    PostInit(p);
    return p;
}

void PostDestroy(PostRecord** post)
{
    PostRecord* p = *post;
    if (!p) return;
    ElementHeaderDestroy(p);
    std::free(p);
    *post = nullptr;
}

void PostInit(PostRecord* post)
{
    post->selected = 0;
    post->group = nullptr;
    post->task = nullptr;
    post->floor = nullptr;
    post->composite = nullptr;
    post->position = Vec4Make(0, 0, 0, 1);
    post->length = 0.2;
    post->height = 3.0;
    post->angle = 0.0;
}

PostRecord* PostCopy(const PostRecord* post)
{
    PostRecord* copy = PostCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, post)) {
        PostDestroy(&copy);
        return nullptr;
    }
    copy->task = post->task;
    copy->floor = post->floor;
    copy->composite = post->composite;
    copy->position = post->position;
    copy->length = post->length;
    copy->height = post->height;
    copy->angle = post->angle;
    return copy;
}

void PostLink(PostRecord* post)
{
    ListAppend(post->group->members, post);
    ListAppend(post->task->elements, post);
    ListAppend(post->floor->posts, post);
    ListAppend(post->composite->users, post);
}

void PostUnlink(PostRecord* post)
{
    ListRemoveItemFromTail(post->group->members, post);
    ListRemoveItemFromTail(post->task->elements, post);
    ListRemoveItemFromTail(post->floor->posts, post);
    ListRemoveItemFromTail(post->composite->users, post);
}

double PostWeight(const PostRecord* post)
{
    return CompositeWeight(post->composite) * post->length * post->height;
}

double PostAxialLoad(const PostRecord* post)
{
    double load = PostWeight(post);
    ListNode* node = g_document->floors->head;
    while (node && node->item != post->floor) node = node->next;
    if (!node || !node->next) return load;
    const FloorRecord* above = static_cast<const FloorRecord*>(node->next->item);
    if (std::fabs(post->floor->level + post->height - above->level) > LEVEL_TOLERANCE) return load;
    // A load dropped for a last-bit difference would make the post look safer than it is.
    auto under = [post](const Vec4& p) {
        return std::fabs(p.x - post->position.x) <= LEVEL_TOLERANCE && std::fabs(p.y - post->position.y) <= LEVEL_TOLERANCE;
    };
    for (PostRecord* q : ListItems<PostRecord>(above->posts))
        if (under(q->position)) load += PostAxialLoad(q);
    for (BeamRecord* b : ListItems<BeamRecord>(above->beams)) {
        if (under(b->start))
            load += BeamShearForce(b, 0.0);
        else if (under(b->end))
            load -= BeamShearForce(b, Vec4Distance(&b->start, &b->end));
    }
    return load;
}

namespace {

constexpr ElementFieldDescriptor kPostFields[] = {
    {ELEMENT_FIELD(PostRecord, task), 343, -1, ROLE_TASK, element_kind::kAny},
    {ELEMENT_FIELD(PostRecord, floor), -1, -1, ROLE_FLOOR, element_kind::kAny},
    {ELEMENT_FIELD(PostRecord, composite), 1196, -1, ROLE_COMPOSITE, element_kind::kAny},
    {ELEMENT_FIELD(PostRecord, position), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(PostRecord, length), 732, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(PostRecord, height), 713, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(PostRecord, angle), 631, 592, ROLE_NONE, element_kind::kAny},
};

}  // namespace

const ElementKindDescriptor kPostDescriptor = {
    KIND_POST, "post", 264, ELEMENT_LIFE(PostRecord, Post),
    element_kind::PointCentre<PostRecord, &PostRecord::position>,
    element_kind::ZoneHoldsCentre,
    kPostFields, element_kind::CountOf(kPostFields), nullptr,
    element_kind::TransformPoint<PostRecord, &PostRecord::position>, element_kind::MirrorPoint<PostRecord, &PostRecord::position>, nullptr,
    nullptr, nullptr,
};
