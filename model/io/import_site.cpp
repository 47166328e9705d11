/*
 * Fills a matrix from the site heading and the current user's origin; without a document or user
 * the origin stays zero.
 */
#include "model/io/import_site.h"

#include "model/document.h"
#include "model/settings.h"

void ImportSiteTransform(Matrix4* m)
{
    Vec4 origin = {0, 0, 0, 1};
    if (g_document && g_document->currentUser) origin = g_document->currentUser->origin;
    Matrix4 rotation, translation;
    Mat4Rotation(&rotation, 0, 0, g_siteHeading);
    Mat4Translation(&translation, origin.x, origin.y, origin.z);
    Mat4Multiply(m, &rotation, &translation);
}
