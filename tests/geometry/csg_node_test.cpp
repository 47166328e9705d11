/*
 * Checks a tree node that carries a quadric surface as the ten distinct coefficients of a
 * symmetric 4x4 matrix, along with a kind number, colour, name and links. Creation,
 * re-initialisation and the classification of diagonal quadrics are tried on single nodes. The
 * last test links small trees by hand and frees them through the root and through a list.
 */
#include <gtest/gtest.h>

#include "geometry/csg_node.h"
#include "base/list.h"

TEST(CsgNode, NewNodeIsUnitSphereLeaf)
{
    CsgNode* n = CsgNodeCreate();
    ASSERT_NE(n, nullptr);
    const double q[10] = {n->q11, n->q12, n->q13, n->q14, n->q22, n->q23, n->q24, n->q33, n->q34, n->q44};
    // The upper triangle row by row, for x² + y² + z² - 1 = 0.
    const double want[10] = {1, 0, 0, 0, 1, 0, 0, 1, 0, -1};
    for (int i = 0; i < 10; i++) EXPECT_EQ(q[i], want[i]) << i;
    EXPECT_EQ(n->kind, 6);
    for (double c : n->colour) EXPECT_EQ(c, 1.0);
    EXPECT_STREQ(n->name, "SHAPE");
    EXPECT_EQ(n->parent, nullptr);
    EXPECT_EQ(n->left, nullptr);
    EXPECT_EQ(n->right, nullptr);
    EXPECT_EQ(n->operation, 0);

    // Init resets a changed node, leaving its box alone.
    CsgNodeSetQuadric(n, 1, 1, -1, 0);
    n->q12 = 3;
    n->colour[2] = 0.5;
    n->name[0] = 'X';
    n->operation = 2;
    n->box.max.x = 4;
    CsgNodeInit(n);
    EXPECT_EQ(n->kind, 6);
    EXPECT_EQ(n->q12, 0);
    EXPECT_EQ(n->q33, 1);
    EXPECT_EQ(n->colour[2], 1.0);
    EXPECT_STREQ(n->name, "SHAPE");
    EXPECT_EQ(n->operation, 0);
    EXPECT_EQ(n->box.max.x, 4);
    CsgNodeDestroy(&n);
    EXPECT_EQ(n, nullptr);
}

TEST(CsgNode, SetQuadricKinds)
{
    // Signs choose the kind, not sizes: 2, 3, 4, -5 gives 6 just as 1, 1, 1, -1 does. The axis
    // matters too: 1, 1, 0, -1 gives 1, but the same shape along x, 0, 1, 1, -1, gives 0.
    struct { double a, b, c, d; int32_t kind; } cases[] = {
        {1, 1, 1, -1, 6},  {2, 3, 4, -5, 6},  {1, 1, 0, -1, 1}, {0, 0, 1, -1, 2},  {1, 1, -1, 0, 3},
        {1, 1, -1, 1, 4},  {1, 1, -1, -1, 5}, {1, -1, 1, -1, 0}, {1, 1, 1, 0, 0},  {0, 0, 0, 0, 0},
        {0, 1, 1, -1, 0},  {1, 1, 0, 1, 0},
    };
    CsgNode* n = CsgNodeCreate();
    for (const auto& k : cases) {
        n->q12 = n->q24 = 7;
        EXPECT_EQ(CsgNodeSetQuadric(n, k.a, k.b, k.c, k.d), k.kind) << k.a << k.b << k.c << k.d;
        EXPECT_EQ(n->kind, k.kind);
        EXPECT_EQ(n->q12, 0);
        EXPECT_EQ(n->q24, 0);
        const bool kept = k.kind != 0;
        // A refused quadric, kind 0, must leave zeros here, not the previous row's values.
        EXPECT_EQ(n->q11, kept ? k.a : 0);
        EXPECT_EQ(n->q22, kept ? k.b : 0);
        EXPECT_EQ(n->q33, kept ? k.c : 0);
        EXPECT_EQ(n->q44, kept ? k.d : 0);
    }
    CsgNodeDestroy(&n);
}

TEST(CsgNode, DestroyFreesSubtreesAndListOwnsNodes)
{
    // The sanitizer build reports any node left behind.
    CsgNode* root = CsgNodeCreate();
    root->operation = 3;
    root->left = CsgNodeCreate();
    root->right = CsgNodeCreate();
    root->left->parent = root->right->parent = root;
    root->right->left = CsgNodeCreate();
    root->right->left->parent = root->right;
    CsgNodeDestroy(&root);
    EXPECT_EQ(root, nullptr);
    CsgNodeDestroy(&root);  // nothing to do

    // With CsgNodeFreeItem as its release function, the list frees whole trees when cleared, the
    // child of t included, so t dangles afterwards.
    List* trees = ListCreate(ListComparePointer, CsgNodeFreeItem);
    ListAppend(trees, CsgNodeCreate());
    CsgNode* t = CsgNodeCreate();
    t->left = CsgNodeCreate();
    ListAppend(trees, t);
    ListClear(trees);
    EXPECT_EQ(trees->count, 0u);
    ListDestroy(&trees);
}
