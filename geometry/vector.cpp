#include "geometry/vector.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/random.h"

Vec4* Vec4Create()
{
    Vec4* v = static_cast<Vec4*>(std::malloc(sizeof(Vec4)));
    if (v) *v = Vec4{0, 0, 0, 1};
    return v;
}

void Vec4Destroy(Vec4** v)
{
    std::free(*v);
    *v = nullptr;
}

void Vec4Add(Vec4* out, const Vec4* a, const Vec4* b)
{
    *out = Vec4{a->x + b->x, a->y + b->y, a->z + b->z, a->w * b->w};
}

void Vec4Subtract(Vec4* out, const Vec4* a, const Vec4* b)
{
    *out = Vec4{a->x - b->x, a->y - b->y, a->z - b->z, a->w * b->w};
}

void Vec4Cross(Vec4* out, const Vec4* a, const Vec4* b)
{
    *out = Vec4{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x, a->w * b->w};
}

void Vec4Scale(Vec4* out, const Vec4* v, double s)
{
    *out = Vec4{v->x * s, v->y * s, v->z * s, v->w};
}

double Vec4Dot(const Vec4* a, const Vec4* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

double Vec4LengthSquared(const Vec4* v) { return Vec4Dot(v, v); }

double Vec4Length(const Vec4* v) { return std::sqrt(Vec4LengthSquared(v)); }

void Vec4Normalize(Vec4* out, const Vec4* v)
{
    double len = Vec4Length(v);
    Vec4Scale(out, v, len == 0.0 ? 1.0 : 1.0 / len);
}

double Vec4Distance(const Vec4* a, const Vec4* b)
{
    Vec4 d;
    Vec4Subtract(&d, b, a);
    return Vec4Length(&d);
}

int32_t Vec4Compare(const Vec4* a, const Vec4* b)
{
    // Written as "all less than" so that a NaN anywhere compares unequal.
    if (std::fabs(a->x - b->x) < EPSILON && std::fabs(a->y - b->y) < EPSILON && std::fabs(a->z - b->z) < EPSILON)
        return 0;
    return 1;
}

void Vec4Lerp(Vec4* out, const Vec4* a, const Vec4* b, double t)
{
    *out = Vec4{a->x + t * (b->x - a->x), a->y + t * (b->y - a->y), a->z + t * (b->z - a->z), a->w};
}

void Vec4MoveToward(Vec4* out, const Vec4* a, const Vec4* b, double d)
{
    double dist = Vec4Distance(a, b);
    Vec4Lerp(out, a, b, dist > 0.0 ? d / dist : 0.0);
}

void Vec4Transform(Vec4* p, const Matrix4* mat)
{
    const double* m = mat->m;
    double x = p->x, y = p->y, z = p->z;
    p->x = x * m[0] + y * m[4] + z * m[8] + m[12];
    p->y = x * m[1] + y * m[5] + z * m[9] + m[13];
    p->z = x * m[2] + y * m[6] + z * m[10] + m[14];
    p->w = x * m[3] + y * m[7] + z * m[11] + m[15];
}

double Vec4Angle(const Vec4* v, int32_t axis)
{
    Vec4 n;
    Vec4Normalize(&n, v);
    if (axis == 1) return std::atan2(n.y, n.x);
    if (axis == 3) return std::acos(n.z);
    return 0.0;
}

double Vec4AngleBetween(const Vec4* a, const Vec4* b)
{
    Vec4 na, nb;
    Vec4Normalize(&na, a);
    Vec4Normalize(&nb, b);
    double d = Vec4Dot(&na, &nb);
    if (d > 1.0) d = 1.0;
    if (d < -1.0) d = -1.0;
    return std::acos(d);
}

void Vec4PlaneNormal(Vec4* out, const Vec4* a, const Vec4* b, const Vec4* c)
{
    Vec4 u, v, n;
    Vec4Subtract(&u, b, a);
    Vec4Normalize(&u, &u);
    Vec4Subtract(&v, c, a);
    Vec4Normalize(&v, &v);
    Vec4Cross(&n, &u, &v);
    Vec4Normalize(out, &n);
}

void Vec4CatmullRom(Vec4* out, const Vec4* p0, const Vec4* p1, const Vec4* p2, const Vec4* p3, double t)
{
    double w0 = 0.5 * t * (t * (2 - t) - 1);
    double w1 = 0.5 * (t * t * (3 * t - 5) + 2);
    double w2 = 0.5 * t * (t * (4 - 3 * t) + 1);
    double w3 = 0.5 * t * t * (t - 1);
    Vec4 a, b, c, d;
    Vec4Scale(&a, p0, w0);
    Vec4Scale(&b, p1, w1);
    Vec4Scale(&c, p2, w2);
    Vec4Scale(&d, p3, w3);
    Vec4Add(&a, &a, &b);
    Vec4Add(&a, &a, &c);
    Vec4Add(out, &a, &d);
}

void Vec4Print(const Vec4* v) { std::printf("%.7f, %7f, %7f, %7f\n", v->x, v->y, v->z, v->w); }

Matrix4* Mat4Create()
{
    Matrix4* m = static_cast<Matrix4*>(std::malloc(sizeof(Matrix4)));
    if (m) Mat4Identity(m);
    return m;
}

void Mat4Destroy(Matrix4** m)
{
    std::free(*m);
    *m = nullptr;
}

void Mat4Identity(Matrix4* m)
{
    std::memset(m->m, 0, sizeof(m->m));
    m->m[0] = m->m[5] = m->m[10] = m->m[15] = 1.0;
}

void Mat4Multiply(Matrix4* dst, const Matrix4* a, const Matrix4* b)
{
    Matrix4 r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            double s = 0.0;
            for (int k = 0; k < 4; k++) s += a->m[4 * i + k] * b->m[4 * k + j];
            r.m[4 * i + j] = s;
        }
    *dst = r;
}

void Mat4Transpose(Matrix4* dst, const Matrix4* src)
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) dst->m[4 * i + j] = src->m[4 * j + i];
}

// Determinant of the 3x3 minor that leaves out row r and column c.
static double Minor3(const double* m, int r, int c)
{
    double a[9];
    int k = 0;
    for (int i = 0; i < 4; i++) {
        if (i == r) continue;
        for (int j = 0; j < 4; j++) {
            if (j == c) continue;
            a[k++] = m[4 * i + j];
        }
    }
    return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
           a[2] * (a[3] * a[7] - a[4] * a[6]);
}

double Mat4Determinant(const Matrix4* mat)
{
    double d = 0.0;
    for (int c = 0; c < 4; c++) d += ((c & 1) ? -1.0 : 1.0) * mat->m[c] * Minor3(mat->m, 0, c);
    return d;
}

void Mat4Adjugate(Matrix4* dst, const Matrix4* mat)
{
    Matrix4 src = *mat;  // every input is read before any output is written
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            dst->m[4 * j + i] = (((i + j) & 1) ? -1.0 : 1.0) * Minor3(src.m, i, j);
}

void Mat4Invert(Matrix4* dst, const Matrix4* m)
{
    double det = Mat4Determinant(m);
    Mat4Adjugate(dst, m);
    double f = 1.0 / det;
    for (double& e : dst->m) e *= f;
}

void Mat4Translation(Matrix4* m, double tx, double ty, double tz)
{
    Mat4Identity(m);
    m->m[12] = tx;
    m->m[13] = ty;
    m->m[14] = tz;
}

void Mat4Scaling(Matrix4* m, double sx, double sy, double sz)
{
    Mat4Identity(m);
    m->m[0] = sx == 0.0 ? 1.0 : sx;
    m->m[5] = sy == 0.0 ? 1.0 : sy;
    m->m[10] = sz == 0.0 ? 1.0 : sz;
}

void Mat4Rotation(Matrix4* m, double rx, double ry, double rz)
{
    Mat4Identity(m);
    Matrix4 r;
    if (rx != 0.0) {
        double c = std::cos(rx), s = std::sin(rx);
        Mat4Identity(&r);
        r.m[5] = c; r.m[6] = s; r.m[9] = -s; r.m[10] = c;
        Mat4Multiply(m, m, &r);
    }
    if (ry != 0.0) {
        double c = std::cos(ry), s = std::sin(ry);
        Mat4Identity(&r);
        r.m[0] = c; r.m[2] = -s; r.m[8] = s; r.m[10] = c;
        Mat4Multiply(m, m, &r);
    }
    if (rz != 0.0) {
        double c = std::cos(rz), s = std::sin(rz);
        Mat4Identity(&r);
        r.m[0] = c; r.m[1] = s; r.m[4] = -s; r.m[5] = c;
        Mat4Multiply(m, m, &r);
    }
}

void Mat4AxisRotation(Matrix4* m, double x1, double y1, double z1, double x2, double y2, double z2, double angle)
{
    Vec4 u{x2 - x1, y2 - y1, z2 - z1, 1.0};
    Vec4Normalize(&u, &u);
    double az = Vec4Angle(&u, 1), pol = Vec4Angle(&u, 3);
    Matrix4 f;
    Mat4Translation(m, -x1, -y1, -z1);
    Mat4Rotation(&f, 0, 0, -az);    Mat4Multiply(m, m, &f);
    Mat4Rotation(&f, 0, -pol, 0);   Mat4Multiply(m, m, &f);
    Mat4Rotation(&f, 0, 0, angle);  Mat4Multiply(m, m, &f);
    Mat4Rotation(&f, 0, pol, 0);    Mat4Multiply(m, m, &f);
    Mat4Rotation(&f, 0, 0, az);     Mat4Multiply(m, m, &f);
    Mat4Translation(&f, x1, y1, z1); Mat4Multiply(m, m, &f);
}

void Mat4Perspective(Matrix4* m, double d)
{
    Mat4Identity(m);
    m->m[15] = 0.0;
    m->m[11] = -1.0 / d;
}

void Mat4SphericalView(Matrix4* mat, double distance, double a1, double a2)
{
    Mat4Identity(mat);
    double* m = mat->m;
    double s1 = std::sin(a1), c1 = std::cos(a1), s2 = std::sin(a2), c2 = std::cos(a2);
    m[0] = -s1; m[1] = -c1 * s2; m[2] = -c1 * c2;
    m[4] = c1;  m[5] = -s1 * s2; m[6] = -s1 * c2;
    m[8] = 0;   m[9] = c2;       m[10] = -s2;
    m[14] = distance;
}

void Mat4GetScale(double out[3], const Matrix4* mat)
{
    const double* m = mat->m;
    out[0] = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    out[1] = std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]);
    out[2] = std::sqrt(m[8] * m[8] + m[9] * m[9] + m[10] * m[10]);
}

void Mat4GetRotation(double out[3], const Matrix4* mat)
{
    const double* m = mat->m;
    double s[3];
    Mat4GetScale(s, mat);
    double a = m[6] / s[1], b = m[10] / s[2];
    out[0] = std::atan2(a, b);
    out[1] = std::atan2(-m[2] / s[0], std::sqrt(a * a + b * b));
    out[2] = std::atan2(m[1] / s[0], m[0] / s[0]);
}

void Mat4Decompose(double scale[3], double rotation[3], double translation[3], const Matrix4* m)
{
    Mat4GetScale(scale, m);
    Mat4GetRotation(rotation, m);
    translation[0] = m->m[12];
    translation[1] = m->m[13];
    translation[2] = m->m[14];
}

void Mat4DecomposeInverse(double scale[3], double rotation[3], double translation[3], const Matrix4* mat)
{
    const double* m = mat->m;
    Mat4GetScale(scale, mat);
    double a = m[9] / scale[1], b = m[10] / scale[2];
    rotation[0] = -std::atan2(a, b);
    rotation[1] = -std::atan2(-m[8] / scale[0], std::sqrt(a * a + b * b));
    rotation[2] = -std::atan2(m[4] / scale[0], m[0] / scale[0]);
    translation[0] = m[12] / scale[0];
    translation[1] = m[13] / scale[1];
    translation[2] = m[14] / scale[2];
}

void Mat4Print(const Matrix4* mat)
{
    std::printf("Matrix:\n");
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) std::printf("%lf  ", mat->m[4 * r + c]);
        std::printf("\n");
    }
    double s[3], r[3], t[3];
    Mat4Decompose(s, r, t, mat);
    std::printf("Scale      : %lf, %lf, %lf\n", s[0], s[1], s[2]);
    std::printf("Rotation   : %lf, %lf, %lf\n", RadToDeg(r[0]), RadToDeg(r[1]), RadToDeg(r[2]));
    std::printf("Translation: %lf, %lf, %lf\n", t[0], t[1], t[2]);
    std::printf("\n");
}

double RadToDeg(double x) { return x * 180.0 / PI; }

double DegToRad(double x) { return x * PI / 180.0; }

static double Wrap(double x, double period)
{
    double q = x / period;
    double f = q - static_cast<int32_t>(q);
    double r = f * period;
    return r < 0 ? r + period : r;
}

double WrapRadians(double x) { return Wrap(x, 2.0 * PI); }

double WrapDegrees(double x) { return Wrap(x, 360.0); }

double RandomUnit() { return RandomNext() / 32767.0; }

int32_t RandomInt(int32_t a, int32_t b)
{
    int32_t lo = a < b ? a : b, hi = a < b ? b : a;
    return lo + RandomNext() % (hi - lo + 1);
}

double LinearMap(double x, double x0, double x1, double y0, double y1)
{
    double f = (y1 - y0) / (x1 - x0);
    return f * x + (y0 - x0 * f);
}

void SrgbToLinear(const double in[3], double out[3])
{
    for (int i = 0; i < 3; i++) {
        double c = in[i];
        out[i] = c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92;
    }
}

void LinearToSrgb(const double in[3], double out[3])
{
    for (int i = 0; i < 3; i++) {
        double c = in[i];
        out[i] = c > 0.0031308 ? 1.055 * std::pow(c, 0.4166666666666667) - 0.055 : 12.92 * c;
    }
}

int32_t ColourMix(const double a[3], const double b[3], double t, double out[3])
{
    double la[3], lb[3], mix[3];
    SrgbToLinear(a, la);
    SrgbToLinear(b, lb);
    for (int i = 0; i < 3; i++) mix[i] = (1 - t) * la[i] + t * lb[i];
    LinearToSrgb(mix, out);
    return 0;
}
