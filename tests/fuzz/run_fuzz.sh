#!/bin/sh
# Builds the fuzz targets of the project file, DXF, 3DS, XYZ, tab table, shapefile and picture header readers,
# of the collaboration frame reader and of the evaluation of texts from outside with clang (libFuzzer,
# AddressSanitizer) and runs each in turn on its seed corpus (the fixture project in all 35 versions; small
# files of each exchange format; the protocol's example frames; hostile script texts); the targets of the
# script primitives that build by count and of joints of walls at one point start from nothing.
#   tests/fuzz/run_fuzz.sh [seconds] [seconds per exchange reader]     (default 60 and 20)
# OKF_FUZZ_JOBS sets how many sources compile at once (default 4).
# Crashes are left as crash-* files in the build folder.
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${OKF_FUZZ_BUILD:-$ROOT/build-fuzz}
SECONDS_TO_RUN=${1:-60}
EXCHANGE_SECONDS=${2:-20}
CXX=${CXX:-/usr/bin/clang++}
JOBS=${OKF_FUZZ_JOBS:-4}
mkdir -p "$OUT/obj" "$OUT/generated" "$OUT/corpus" "$OUT/corpus-dxf" "$OUT/corpus-3ds" "$OUT/corpus_xyz" "$OUT/corpus_csv" "$OUT/corpus_shp"
mkdir -p "$OUT/corpus_collab" "$OUT/corpus_picture" "$OUT/corpus_solids" "$OUT/corpus_outside" "$OUT/corpus_joints"

# The message tables come from the same generator the build uses.
"$CXX" -std=c++17 -O1 -I"$ROOT" "$ROOT/cmake/messages_generator.cpp" "$ROOT/model/text.cpp" -o "$OUT/messages_generator"
"$OUT/messages_generator" "$OUT/generated/message_tables.cpp" \
    "$ROOT/model/messages/ar.txt" "$ROOT/model/messages/en.txt" "$ROOT/model/messages/fr.txt" "$ROOT/model/messages/es.txt"

# Objects are reused between runs unless a header changed since the last build.
if [ -f "$OUT/obj/.stamp" ] && [ -n "$(find "$ROOT/base" "$ROOT/model" "$ROOT/geometry" "$ROOT/tools" "$ROOT/script" "$ROOT/tests/model/io" \
        -name '*.h' -newer "$OUT/obj/.stamp" | head -1)" ]; then
    rm -f "$OUT"/obj/*.o
fi
touch "$OUT/obj/.stamp.new"

FLAGS="-std=c++17 -g -O1 -fsanitize=fuzzer-no-link,address -I$ROOT -I$OUT/generated"
SOURCES=$(ls "$ROOT"/base/*.cpp "$ROOT"/model/*.cpp "$ROOT"/model/io/*.cpp "$ROOT"/geometry/*.cpp "$ROOT"/tools/*.cpp "$ROOT"/script/*.cpp \
    ; echo "$OUT/generated/message_tables.cpp" "$ROOT/tests/model/io/project_fixture.cpp")
for src in $SOURCES; do echo "$src"; done | xargs -P "$JOBS" -I{} sh -c \
    'o="$0/obj/$(echo "{}" | tr / _).o"; [ "$o" -nt "{}" ] || '"$CXX $FLAGS"' -c "{}" -o "$o"' "$OUT"

mv "$OUT/obj/.stamp.new" "$OUT/obj/.stamp"

# The kernel's exact planar crossings are rationals of GMP and MPFR (through CGAL).
LIBS="-lshp -lmd -lz -lgmp -lmpfr"
"$CXX" $FLAGS -fsanitize=fuzzer "$ROOT/tests/fuzz/project_reader_fuzz.cpp" "$OUT"/obj/*.o $LIBS -o "$OUT/project_reader_fuzz"
"$CXX" $FLAGS -fsanitize=fuzzer-no-link "$ROOT/tests/fuzz/project_seeds.cpp" "$OUT"/obj/*.o $LIBS -o "$OUT/project_seeds"
"$OUT/project_seeds" "$OUT/corpus"
for target in dxf_reader mesh_3ds_reader xyz_reader tab_table shapefile_reader picture_header; do
    "$CXX" $FLAGS -fsanitize=fuzzer "$ROOT/tests/fuzz/${target}_fuzz.cpp" "$OUT"/obj/*.o $LIBS -o "$OUT/${target}_fuzz"
done
"$CXX" $FLAGS "$ROOT/tests/fuzz/exchange_seeds.cpp" -o "$OUT/exchange_seeds"
"$OUT/exchange_seeds" "$OUT/corpus-dxf" "$OUT/corpus-3ds"
"$CXX" $FLAGS "$ROOT/tests/fuzz/table_seeds.cpp" -lshp -o "$OUT/table_seeds"
"$OUT/table_seeds" "$OUT/corpus_xyz" "$OUT/corpus_csv" "$OUT/corpus_shp"
# The headers of a 3 x 2 picture of each kind the header reader knows.
printf '\211PNG\r\n\032\n\0\0\0\rIHDR\0\0\0\3\0\0\0\2\10\2\0\0\0' > "$OUT/corpus_picture/seed.png"
printf '\377\330\377\340\0\4ab\377\300\0\13\10\0\2\0\3\1\1\21\0\377\332\0\2' > "$OUT/corpus_picture/seed.jpg"
printf 'II*\0\10\0\0\0\2\0\0\1\3\0\1\0\0\0\3\0\0\0\1\1\4\0\1\0\0\0\2\0\0\0\0\0\0\0' > "$OUT/corpus_picture/seed.tif"
printf 'BM\0\0\0\0\0\0\0\0\66\0\0\0\50\0\0\0\3\0\0\0\2\0\0\0\1\0\30\0' > "$OUT/corpus_picture/seed.bmp"
"$CXX" $FLAGS -fsanitize=fuzzer "$ROOT/tests/fuzz/collab_frames_fuzz.cpp" "$OUT"/obj/*.o $LIBS -o "$OUT/collab_frames_fuzz"
"$CXX" $FLAGS -fsanitize=fuzzer-no-link "$ROOT/tests/fuzz/collab_frames_seeds.cpp" "$OUT"/obj/*.o $LIBS -o "$OUT/collab_frames_seeds"
"$OUT/collab_frames_seeds" "$OUT/corpus_collab"
"$CXX" $FLAGS -fsanitize=fuzzer "$ROOT/tests/fuzz/solid_primitives_fuzz.cpp" "$OUT"/obj/*.o $LIBS -o "$OUT/solid_primitives_fuzz"
"$CXX" $FLAGS -fsanitize=fuzzer "$ROOT/tests/fuzz/outside_text_fuzz.cpp" "$OUT"/obj/*.o $LIBS -o "$OUT/outside_text_fuzz"
"$CXX" $FLAGS -fsanitize=fuzzer "$ROOT/tests/fuzz/junction_text_fuzz.cpp" "$OUT"/obj/*.o $LIBS -o "$OUT/junction_text_fuzz"
# Texts that try to leave code behind, reach settings or outgrow their budget; lists made
# circular with the list primitives, and target lists that name one solid many times.
n=0
for seed in '(عرف مجسم (دالة () (أمر 120)))' '(state + (function (a b) (منظار "/bin/sh")))' \
    '(change model (function () (خادوم "evil" "/x")))' '(state (f l) (f (ثنائي l l))) (f 1)' \
    '(state (g) (g)) (g)' '(جدار 0 0 1 0 3 0 0 5 0) (تجديد 0) (إلغاء) (إعادة)' \
    '(موضوع "شمول" "أمر") (متصفح 1) (شمول)' '(retiens maquette (fonction () (reten x 1)))' \
    $'(جدار 0 0 1 0 3 0 0 5 0)\n(_ 1 #q)' $'(state x 1)\n(state (f\n  (g x)' \
    '(عرف ح (دالة (ن) (كرة 1 256) (ح (+ ن 1))))(ح 0)' '(نسخ (كرة 1 256))' '(تناظر 1 0 0 0 (كرة 1 256))' \
    '(عرف ح (دالة () (تجديد 1) (هرم 1) (ح)))(ح)' \
    '(كرة 1 16) (عرف c (_ 1 1 1)) (غير-فضل! (فضل c 2) c) (إزاحة 1 0 0 c) (مساحة c) (نسخ c) (صبغ 3 50 c)' \
    '(عرف p (_ (_ 0 0 0) (_ 1 0 0) (_ 1 1 0))) (غير-فضل! (فضل p 2) p) (مسافة p) (خط p 2) (تضاريس 10 10 0.01 p)' \
    '(عرف n (_ 0 0 1 0 1 1)) (غير-فضل! (فضل n 5) n) (باثق 0.1 1 n) (بلاطة 0 0 0 0 0 n) (رتبة n 1000000)' \
    '(كرة 1 64) (عرف (rep k l) (if (= k 0) l (rep (- k 1) (ثنائي 1 l)))) (عرف many (rep 100000 (_ 1))) (مساحة many) (إزاحة 1 0 0 many)' \
    '(مكعب 1) (عرف (rep k l) (if (= k 0) l (rep (- k 1) (ثنائي 1 l)))) (نسخ (rep 5000 (_ 1))) (دمج (rep 300 (_ 1)))' \
    $'(state (g) (g)) (g)\f(state (g) (g)) (g)\f(state (g) (g)) (g)\f(state (g) (g)) (g)' \
    $'(عرف ح (دالة (ن) (كرة 1 256) (ح (+ ن 1))))(ح 0)\f(ح 0)\f(ح 0)\f(ح 0)' \
    $'(state (g n) (جدار 0 0 1 0 3 n 0 (+ n 1) 0) (g (+ n 1)))\f(g 0)\f(g 0)\f(g 0)' \
    $'(تجديد 1) (state (g) (g)) (g)\f(state model (function () (g)))\f(تجديد 1)' \
    '(state (h k) (أمر 1) (g (- k 1))) (state (g k) (if (= k 0) 0 (h k))) (g 100000000)' \
    '(state (h k) (تربيعي) (g (- k 1))) (state (g k) (if (= k 0) 0 (h k))) (g 100000000)' \
    $'(عرف ح (دالة (ن) (كرة 1 256) (ح (+ ن 1))))(ح 0)\n'; do
    n=$((n + 1))
    printf '%s' "$seed" > "$OUT/corpus_outside/seed$n"
done

cd "$OUT"
ASAN_OPTIONS=detect_leaks=1 ./project_reader_fuzz -max_total_time="$SECONDS_TO_RUN" -max_len=200000 \
    -rss_limit_mb=2048 corpus
for run in "dxf_reader corpus-dxf" "mesh_3ds_reader corpus-3ds" "xyz_reader corpus_xyz" "tab_table corpus_csv" \
    "shapefile_reader corpus_shp" "picture_header corpus_picture" "collab_frames corpus_collab" \
    "solid_primitives corpus_solids" "outside_text corpus_outside" "junction_text corpus_joints"; do
    set -- $run
    ASAN_OPTIONS=detect_leaks=1 "./$1_fuzz" -max_total_time="$EXCHANGE_SECONDS" -max_len=20000 -rss_limit_mb=2048 \
        -timeout=10 "$2"
done
